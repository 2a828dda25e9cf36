// The desktop integration in the real window under Xvfb, judged by the
// desktop's own tools: xclip for the clipboard, xdotool for the popup menu and
// the file chooser, trash-list (and gio) for the Trash, xdg-mime and gio open
// for the folder handler.
#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <optional>
#include <string>
#include <thread>
#include <variant>

#include "app/application.h"
#include "bridge/arg_value.h"
#include "platform/file_uri.h"
#include "platform/single_instance.h"
#include "shell/app_context.h"
#include "shell/gtk_ui_thread.h"
#include "shell/shell.h"
#include "shellint/default_handler.h"
#include "window_test_support.h"

namespace olvane::shell {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
namespace stdfs = std::filesystem;

using window_test::pump_until;
using window_test::run_pumping;

// Drives the real window under Xvfb and checks what it does with outside desktop tools run through
// run_pumping, which keeps the GTK loop turning while a command runs. Each test builds a fresh
// tree folder beside XDG_DATA_HOME, then the Application, AppContext and Shell in that order, and
// TearDown drops them in reverse. Commands reach the dispatcher on the UI thread through call,
// which pumps until the reply lands. Paths go to the page in the drive mapping's Windows form,
// JSON-quoted by json_text; quoted wraps a shell argument in single quotes.
std::string quoted(const std::string& text) { return "'" + text + "'"; }

class DesktopIntegration : public ::testing::Test {
 protected:
  // gtk_init_check fails without a display, and the assertion then stops the whole suite.
  static void SetUpTestSuite() { ASSERT_TRUE(gtk_init_check(nullptr, nullptr)); }

  void SetUp() override {
    // XDG_DATA_HOME must be set; the tree shares its parent folder with the runtime folder made in
    // the folder handler test.
    tree_ = stdfs::path(std::getenv("XDG_DATA_HOME")).parent_path() / "tree";
    // Cleared first so no files from an earlier test show up in listings, the clipboard or the
    // Trash.
    stdfs::remove_all(tree_);
    stdfs::create_directories(tree_);
    app_.emplace(ui_, std::nullopt);
    context_.emplace(build_app_context());
    shell_.emplace(*context_, *app_, [] {});
    shell_->window().present();
    // The window must be mapped before xdotool can find it or its clipboard ownership can count.
    ASSERT_TRUE(pump_until(
        [this] { return gtk_widget_get_mapped(GTK_WIDGET(shell_->window().window())) != FALSE; }));
  }

  void TearDown() override {
    // The shell goes first, then 100 ms of pumping lets queued runs still find the application
    // alive before the context and application are dropped.
    shell_.reset();
    pump_until([] { return false; }, 100ms);
    context_.reset();
    app_.reset();
  }

  // The reply of a command through the dispatcher, as the page would get it.
  bridge::Reply call(const std::string& command, const std::string& args) {
    auto payload = bridge::parse_arg_value(args);
    EXPECT_TRUE(payload) << args;
    // Shared so the reply handle can still write into it if the wait times out and call has
    // already returned.
    auto reply = std::make_shared<std::optional<bridge::Reply>>();
    // The dispatch runs on the UI thread while this thread pumps the loop that thread serves.
    ui_.post([this, command, payload = std::move(*payload), reply]() mutable {
      bridge::Payload arguments = std::move(payload);
      bridge::ReplyHandle handle([reply](bridge::Reply answer) { *reply = std::move(answer); });
      EXPECT_TRUE(app_->dispatcher().dispatch(command, arguments, handle));
    });
    // After 30 s without an answer, the fallback Reply has ok false and the body "<no reply>",
    // which fails every later check on the body.
    EXPECT_TRUE(pump_until([&] { return reply->has_value(); }, 30s)) << command;
    return reply->value_or(bridge::Reply{false, "<no reply>", nullptr});
  }

  std::string windows(const stdfs::path& path) const {
    // value() throws when the path has no Windows form under the drive mapping.
    return app_->drives().to_windows(path.string()).value();
  }
  // Gives a quoted JSON string, for example "C:\\tmp" with its backslash escaped, ready to splice
  // into argument text.
  static std::string json_text(const std::string& text) {
    json::Writer writer;
    writer.string(text);
    return writer.take();
  }
  // Creates any missing parent folders, so a name such as "ñ/c.txt" also makes the folder ñ.
  stdfs::path put(const std::string& name, const std::string& content = "x") {
    const stdfs::path path = tree_ / name;
    stdfs::create_directories(path.parent_path());
    std::ofstream(path) << content;
    return path;
  }

  GtkUiThread ui_;
  std::optional<app::Application> app_;
  std::optional<AppContext> context_;
  std::optional<Shell> shell_;
  stdfs::path tree_;
};

// Copies one name with a space and one under a non-ASCII folder, then reads the clipboard back
// through xclip in two formats.
TEST_F(DesktopIntegration, ClipboardIsSharedWithOtherPrograms) {
  const stdfs::path a = put("a b.txt");
  const stdfs::path b = put("ñ/c.txt");
  const std::string uris = platform::file_uri(a.string()) + "\n" + platform::file_uri(b.string());
  const std::string read = "xclip -selection clipboard -t x-special/gnome-copied-files -o";
  // Runs a copy and then a cut; each result must replace the previous clipboard contents.
  for (const bool cut : {false, true}) {
    SCOPED_TRACE(cut);
    const auto reply = call("clipboard_copy_files", R"({"paths":[)" + json_text(windows(a)) + "," +
                                                        json_text(windows(b)) + R"(],"cut":)" +
                                                        (cut ? "true" : "false") + "}");
    ASSERT_TRUE(reply.ok) << reply.body;
    // gnome-copied-files holds the verb on its first line, then one URI per line with no trailing
    // newline; text/uri-list ends every URI with CRLF.
    EXPECT_EQ(run_pumping(read).out, (cut ? "cut\n" : "copy\n") + uris);
    EXPECT_EQ(run_pumping("xclip -selection clipboard -t text/uri-list -o").out,
              platform::file_uri(a.string()) + "\r\n" + platform::file_uri(b.string()) + "\r\n");
  }

  struct Case {
    const char* target;
    std::string text;
    std::string expected;
  };
  const std::string paths = json_text(windows(a)) + "," + json_text(windows(b));
  // The reverse direction: xclip owns the clipboard with one target per case. Plain UTF8_STRING
  // text is not read as files and yields an empty list.
  const Case cases[] = {
      {"x-special/gnome-copied-files", "copy\n" + uris,
       R"({"paths":[)" + paths + R"(],"cut":false})"},
      {"x-special/gnome-copied-files", "cut\n" + uris,
       R"({"paths":[)" + paths + R"(],"cut":true})"},
      {"text/uri-list", uris + "\r\n", R"({"paths":[)" + paths + R"(],"cut":false})"},
      {"UTF8_STRING", a.string(), R"({"paths":[],"cut":false})"},
  };
  const stdfs::path input = tree_ / "clipboard-input";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.target);
    // Binary mode keeps the CRLF of the uri-list case byte for byte.
    std::ofstream(input, std::ios::binary) << c.text;
    ASSERT_EQ(run_pumping("xclip -selection clipboard -t " + std::string(c.target) + " -i " +
                          quoted(input.string()) + " >/dev/null 2>&1")
                  .status,
              0);
    // The window hears that it no longer owns the clipboard.
    pump_until([] { return false; }, 300ms);
    const auto reply = call("clipboard_get_files", "{}");
    EXPECT_EQ(reply.body, c.expected);
  }

  // Ten thousand paths put there by another program.
  std::string many = "copy";
  // File URIs under the tree, 10,000 in all; the files themselves are never created.
  for (int i = 0; i < 10'000; ++i)
    many += "\n" + platform::file_uri((tree_ / ("archivo-" + std::to_string(i) + ".txt")).string());
  std::ofstream(input, std::ios::binary) << many;
  // xclip stays in the background serving the selection: its output goes
  // elsewhere so the pipe closes.
  ASSERT_EQ(run_pumping("xclip -selection clipboard -t x-special/gnome-copied-files -i " +
                        quoted(input.string()) + " >/dev/null 2>&1")
                .status,
            0);
  pump_until([] { return false; }, 300ms);
  // The time is printed rather than asserted; only the presence of the last path is checked.
  const auto started = Clock::now();
  const auto reply = call("clipboard_get_files", "{}");
  const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - started);
  EXPECT_NE(reply.body.find("archivo-9999.txt"), std::string::npos);
  std::cout << "olvane-desktop: clipboard_get_files of 10000 paths took " << took.count() << " ms"
            << std::endl;
}

// Whether a popup window of this process is on screen.
bool popup_mapped() {
  // The returned list does not own the windows, so only the list itself is freed.
  GList* windows = gtk_window_list_toplevels();
  bool mapped = false;
  for (GList* item = windows; item != nullptr; item = item->next)
    if (gtk_window_get_window_type(GTK_WINDOW(item->data)) == GTK_WINDOW_POPUP &&
        gtk_widget_get_mapped(GTK_WIDGET(item->data)))
      mapped = true;
  g_list_free(windows);
  return mapped;
}

// The pointer rests 300 pixels into the window, so the native menu pops up over it.
TEST_F(DesktopIntegration, ContextMenuAppearsAtThePointerAndActs) {
  const stdfs::path file = put("informe.txt", "texto");
  GtkWindow* window = shell_->window().window();
  int x = 0;
  int y = 0;
  gtk_window_get_position(window, &x, &y);
  ASSERT_EQ(
      run_pumping("xdotool mousemove " + std::to_string(x + 300) + " " + std::to_string(y + 300))
          .status,
      0);

  // The visible window ids before the menu; once the menu maps, a longer listing shows xdotool
  // sees it too.
  const auto windows_before = run_pumping("xdotool search --onlyvisible --name '' 2>/dev/null").out;
  const auto shown_at = Clock::now();
  ASSERT_EQ(
      call("show_native_context_menu", R"({"paths":[)" + json_text(windows(file)) + "]}").body,
      "null");
  ASSERT_TRUE(pump_until(popup_mapped, 10s)) << "no popup";
  const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - shown_at);
  std::cout << "olvane-desktop: context menu on screen after " << took.count() << " ms"
            << std::endl;
  // The desktop's tools see one more window on screen: the menu.
  const auto menu_window = [&]() -> std::string {
    const auto now = run_pumping("xdotool search --onlyvisible --name '' 2>/dev/null").out;
    return now.size() > windows_before.size() ? now : std::string();
  };
  ASSERT_TRUE(pump_until([&] { return !menu_window().empty(); }, 10s)) << "no popup";
  // A screenshot of the open menu is kept only when an artifacts folder is named.
  if (const char* artifacts = std::getenv("OLVANE_E2E_ARTIFACTS")) {
    stdfs::create_directories(artifacts);
    run_pumping("import -window root " +
                quoted((stdfs::path(artifacts) / "desktop-context-menu.png").string()));
  }

  // Escape closes it and does nothing.
  run_pumping("xdotool key Escape");
  // After Escape, 300 ms more gives any wrongly chosen action time to run before the file is
  // checked.
  ASSERT_TRUE(pump_until([] { return !popup_mapped(); }, 10s));
  pump_until([] { return false; }, 300ms);
  EXPECT_TRUE(stdfs::exists(file));

  // The last entries are Mover a la Papelera and Propiedades.
  ASSERT_EQ(
      call("show_native_context_menu", R"({"paths":[)" + json_text(windows(file)) + "]}").body,
      "null");
  ASSERT_TRUE(pump_until(popup_mapped, 10s));
  // From a menu with nothing highlighted, two Ups land on the second-to-last entry, which is the
  // move to the Trash.
  run_pumping("xdotool key Up Up Return");
  ASSERT_TRUE(pump_until([&] { return !stdfs::exists(file); }, 10s));
  // trash-list must read the same Trash as the window, which lives under the test's XDG_DATA_HOME.
  const std::string env = "XDG_DATA_HOME=" + quoted(std::getenv("XDG_DATA_HOME")) + " ";
  EXPECT_NE(run_pumping(env + "trash-list").out.find(file.string()), std::string::npos);
  // gio is checked only where it runs; its listing holds the name, not the full path.
  if (const auto gio = run_pumping(env + "gio trash --list 2>/dev/null"); gio.status == 0) {
    EXPECT_NE(gio.out.find("informe.txt"), std::string::npos) << gio.out;
  }

  // A path that is gone shows nothing (once the last menu has closed: on a
  // loaded machine it may still be on screen when its action has run).
  ASSERT_TRUE(pump_until([] { return !popup_mapped(); }, 10s));
  // The file no longer exists: the command still answers null, and no popup maps within 500 ms.
  ASSERT_EQ(
      call("show_native_context_menu", R"({"paths":[)" + json_text(windows(file)) + "]}").body,
      "null");
  pump_until([] { return false; }, 500ms);
  EXPECT_FALSE(popup_mapped());
}

// The command is posted by hand rather than through call, because its reply comes only after
// xdotool drives the chooser.
TEST_F(DesktopIntegration, FolderChooserRepliesTheTypedFolderOrNull) {
  const stdfs::path folder = tree_ / "fotos";
  stdfs::create_directories(folder);
  for (const bool cancel : {false, true}) {
    SCOPED_TRACE(cancel);
    auto reply = std::make_shared<std::optional<bridge::Reply>>();
    ui_.post([this, reply] {
      bridge::Payload arguments = bridge::parse_arg_value("{}").value();
      bridge::ReplyHandle handle([reply](bridge::Reply answer) { *reply = std::move(answer); });
      app_->dispatcher().dispatch("pick_folder", arguments, handle);
    });
    // One search fails when a window goes away while xdotool walks the tree
    // (an X error ends it): search again until the chooser shows.
    ASSERT_TRUE(pump_until(
        [] {
          return run_pumping(
                     "xdotool search --onlyvisible --name 'Seleccionar carpeta' 2>/dev/null")
                     .status == 0;
        },
        20s));
    // A pause so the chooser has keyboard focus before keys are sent.
    pump_until([] { return false; }, 500ms);
    if (cancel)
      run_pumping("xdotool key Escape");
    else
      // A "/" opens the chooser's location field, which takes the rest.
      run_pumping("xdotool type / && sleep 0.5 && xdotool type --delay 20 " +
                  quoted(folder.string().substr(1) + "/") + " && sleep 0.3 && xdotool key Return");
    ASSERT_TRUE(pump_until([&] { return reply->has_value(); }, 20s));
    EXPECT_TRUE((*reply)->ok) << (*reply)->body;
    // Cancelling replies null; choosing replies the folder's Windows path as a JSON string.
    EXPECT_EQ((*reply)->body, cancel ? "null" : json_text(windows(folder)));
  }
}

TEST_F(DesktopIntegration, FolderHandlerTakesAndGivesBackFolders) {
  const char* launcher = std::getenv("OLVANE_BINARY");
  ASSERT_NE(launcher, nullptr);
  const stdfs::path data = std::getenv("XDG_DATA_HOME");
  const stdfs::path config = std::getenv("XDG_CONFIG_HOME");
  // Both folders are wiped so xdg-mime starts from no default, then a dummy handler is made the
  // default for folders.
  stdfs::remove_all(data / "applications");
  stdfs::remove_all(config);
  stdfs::create_directories(data / "applications");
  std::ofstream(data / "applications" / "otro-gestor.desktop")
      << "[Desktop Entry]\nType=Application\nName=Otro\nExec=true %U\nMimeType=inode/directory;\n";
  const auto query = [] { return run_pumping("xdg-mime query default inode/directory").out; };
  ASSERT_EQ(run_pumping("xdg-mime default otro-gestor.desktop inode/directory").status, 0);
  ASSERT_EQ(query(), "otro-gestor.desktop\n");

  // The running window receives what a second launch hands over.
  const auto runtime_dir = data.parent_path() / "runtime";
  // Set before the claim; processes started later by gio open inherit the same XDG_RUNTIME_DIR.
  stdfs::create_directories(runtime_dir);
  ::chmod(runtime_dir.c_str(), 0700);
  ::setenv("XDG_RUNTIME_DIR", runtime_dir.c_str(), 1);
  // The hand-off callback posts to ui_, so on_second_instance runs on the UI thread.
  auto claim = platform::claim_single_instance(
      platform::instance_paths(context_->identifier), {}, [this](platform::HandOff hand_off) {
        ui_.post([this, hand_off = std::move(hand_off)] { shell_->on_second_instance(hand_off); });
      });
  ASSERT_TRUE(claim);
  std::vector<std::string> opened;
  // Collects the payload of each open-external-path event the shell emits.
  app_->events().add_sink([&opened](const bridge::Event& event) {
    if (event.name == "open-external-path") opened.push_back(event.payload);
  });

  // Passing true makes olvane.desktop the default; passing false later gives the default back to
  // the previous handler.
  const auto registered =
      shellint::set_default_file_explorer(app_->drives(), std::string(launcher), true);
  ASSERT_TRUE(registered) << registered.error().text;
  EXPECT_TRUE(registered->is_default);
  EXPECT_EQ(query(), "olvane.desktop\n");

  const stdfs::path folder = tree_ / "abierta con olvane";
  stdfs::create_directories(folder);
  ASSERT_EQ(run_pumping("gio open " + quoted(folder.string())).status, 0);
  ASSERT_TRUE(pump_until([&] { return !opened.empty(); }, 15s));
  // substr(1) drops the opening quote so the escaped path matches inside the larger payload.
  EXPECT_NE(opened.front().find(json_text(windows(folder)).substr(1)), std::string::npos)
      << opened.front();

  const auto unregistered =
      shellint::set_default_file_explorer(app_->drives(), std::string(launcher), false);
  ASSERT_TRUE(unregistered);
  EXPECT_FALSE(unregistered->is_default);
  EXPECT_EQ(query(), "otro-gestor.desktop\n");
  // Replacing the listener in the claim releases it while the shell still exists.
  claim->emplace<platform::HandedOver>();
}

}  // namespace
}  // namespace olvane::shell
