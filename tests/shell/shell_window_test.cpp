// The real window under Xvfb: it maps at its size and shows the page, the page
// reaches the dispatcher and hears events through the native bridge, a second
// launch hands over, the window operations reach GTK, and the MCP open tool
// brings the window back.
#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/use_future.hpp>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <tuple>
#include <utility>

#include "app/application.h"
#include "mcp/mcp_server.h"
#include "mcp/mcp_tools.h"
#include "platform/single_instance.h"
#include "shell/app_context.h"
#include "shell/gtk_ui_thread.h"
#include "shell/shell.h"
#include "window_test_support.h"

extern char** environ;

namespace olvane::shell {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using window_test::command_output;
using window_test::pump_until;
using window_test::run_in_page;
using window_test::run_pumping;

int run_command(const std::string& command) { return std::system(command.c_str()); }

class ShellWindow : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    ASSERT_TRUE(gtk_init_check(nullptr, nullptr));
    // Xvfb stamps the presses xdotool sends with the time it handles them, not
    // the time they were sent: on a loaded machine the two presses of a
    // double-click, sent 200 ms apart, can land further apart than GTK's
    // 400 ms and reach the page as two single clicks. A real pointer's events
    // carry the time they happened, so the tests give GTK a second.
    g_object_set(gtk_settings_get_default(), "gtk-double-click-time", 1000, nullptr);
  }

  void start(std::optional<app::StartupPath> startup) {
    app_.emplace(ui_, std::move(startup));
    context_.emplace(build_app_context());
    shell_.emplace(*context_, *app_, [this] { closed_ = true; });
    ui_.post([this] { shell_->setup(); });
    ASSERT_TRUE(pump_until([this] { return page_text("pane-path-left").has_value(); }))
        << "the page never showed its start-up path";
  }

  // Work the window left queued runs while the application is still there;
  // what the application queues as it stops is dropped with ui_.
  void TearDown() override {
    shell_.reset();
    pump_until([] { return false; }, 100ms);
    context_.reset();
    app_.reset();
  }

  // Runs `body` as an async function in the page; the JSON of its result.
  std::optional<std::string> in_page(const std::string& body) {
    return run_in_page(shell_->window().view(), body);
  }

  // What the web view draws, as a PNG file; false when it cannot.
  bool snapshot(const std::filesystem::path& file) {
    struct Outcome {
      bool done = false;
      bool written = false;
      std::string file;
    } outcome{false, false, file.string()};
    webkit_web_view_get_snapshot(
        shell_->window().view(), WEBKIT_SNAPSHOT_REGION_VISIBLE, WEBKIT_SNAPSHOT_OPTIONS_NONE,
        nullptr,
        [](GObject* view, GAsyncResult* result, gpointer data) {
          auto& out = *static_cast<Outcome*>(data);
          cairo_surface_t* surface =
              webkit_web_view_get_snapshot_finish(WEBKIT_WEB_VIEW(view), result, nullptr);
          if (surface != nullptr) {
            out.written =
                cairo_surface_write_to_png(surface, out.file.c_str()) == CAIRO_STATUS_SUCCESS;
            cairo_surface_destroy(surface);
          }
          out.done = true;
        },
        &outcome);
    pump_until([&] { return outcome.done; });
    return outcome.written;
  }

  std::optional<std::string> page_text(const std::string& test_id) {
    auto text = in_page("const e = document.querySelector('[data-testid=\"" + test_id +
                        "\"]'); return e ? e.textContent : null;");
    if (!text || *text == "null") return std::nullopt;
    return text;
  }

  std::string call(const std::string& command, const std::string& args = "{}") {
    return in_page("return await window.webkit.messageHandlers.olvane.postMessage({command: \"" +
                   command + "\", args: " + args + "});")
        .value_or("<no reply>");
  }

  GdkRectangle frame() {
    GdkRectangle rect{};
    gdk_window_get_frame_extents(gtk_widget_get_window(GTK_WIDGET(shell_->window().window())),
                                 &rect);
    return rect;
  }

  // The point of the first element `selector` finds, `across` of the way from
  // its left edge and halfway down, as "[x,y]" in the page; "null" when none.
  std::optional<std::string> point_of(const std::string& selector, const char* across = "1 / 2") {
    return in_page("const e = document.querySelector('" + selector +
                   "');"
                   "if (!e) return null;"
                   "const r = e.getBoundingClientRect();"
                   "return [Math.round(r.x + r.width * " +
                   across + "), Math.round(r.y + r.height / 2)];");
  }

  // Moves the real pointer to a point of the page that point_of gave; false
  // when it names none or xdotool fails.
  bool move_to(const std::optional<std::string>& point) {
    int x = 0;
    int y = 0;
    if (std::sscanf(point.value_or("").c_str(), "[%d,%d]", &x, &y) != 2) return false;
    const GdkRectangle r = frame();
    return run_command("xdotool mousemove " + std::to_string(r.x + x) + " " +
                       std::to_string(r.y + y)) == 0;
  }

  // Clicks `button` at a point of the page that point_of gave; false when it
  // names none or xdotool fails.
  bool click_at(const std::optional<std::string>& point, int button) {
    return move_to(point) && run_command("xdotool click " + std::to_string(button)) == 0;
  }

  // point_of once the point has held one place for a second: a page laying
  // out after a resize may still move the element, or drop and redraw it.
  std::optional<std::string> settled_point_of(const std::string& selector) {
    std::optional<std::string> point;
    auto held_since = std::chrono::steady_clock::now();
    pump_until([&] {
      const auto now = point_of(selector);
      if (now != point) {
        point = now;
        held_since = std::chrono::steady_clock::now();
      }
      return point && *point != "null" && std::chrono::steady_clock::now() - held_since >= 1s;
    });
    return point;
  }

  // Clicks `button` at `point` until `shown` is in the page, three times at
  // most: a page still busy laying out may miss a click.
  bool click_until_shown(const std::optional<std::string>& point, int button,
                         const std::string& shown) {
    for (int attempt = 0; attempt < 3 && !page_has(shown); ++attempt) {
      if (!click_at(point, button)) return false;
      pump_until([&] { return page_has(shown); }, 10s);
    }
    return page_has(shown);
  }

  bool page_has(const std::string& selector) {
    return in_page("return !!document.querySelector('" + selector + "');") == "true";
  }

  // Where a picture named `name` goes: the test artifacts, else the temporary folder.
  static std::filesystem::path artifact(const std::string& name) {
    const char* artifacts = std::getenv("OLVANE_E2E_ARTIFACTS");
    const auto shots = artifacts != nullptr ? std::filesystem::path(artifacts)
                                            : std::filesystem::temp_directory_path();
    std::filesystem::create_directories(shots);
    return shots / ("window-" + name + ".png");
  }

  // A picture of the window once the page has drawn a frame since the last change.
  bool shot(const std::string& name) {
    in_page("await new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r)));");
    return snapshot(artifact(name));
  }

  // The palette opened by its real key, its field focused.
  bool open_palette() {
    run_command("xdotool key ctrl+k");
    return pump_until([&] { return page_has("[data-testid=\"command-palette\"] input:focus"); });
  }

  // The id of the palette's highlighted item, as JSON.
  std::optional<std::string> palette_choice() {
    return in_page(
        "return document.querySelector('[data-testid=\"palette-item\"][data-selected=\"true\"]')"
        "?.getAttribute('data-id');");
  }

  GtkUiThread ui_;
  std::optional<app::Application> app_;
  std::optional<AppContext> context_;
  std::optional<Shell> shell_;
  bool closed_ = false;
};

TEST_F(ShellWindow, MapsAtItsSizeAndShowsThePage) {
  start(app::StartupPath{"C:\\tmp", std::nullopt});
  EXPECT_TRUE(pump_until([&] { return page_text("pane-path-left") == "\"C:\\\\tmp\""; }));
  GtkWindow* window = shell_->window().window();
  EXPECT_STREQ(gtk_window_get_title(window), "Olvane");
  EXPECT_FALSE(gtk_window_get_decorated(window));
  ASSERT_TRUE(pump_until([&] { return frame().width == 1220 && frame().height == 760; }))
      << frame().width << "x" << frame().height;
  GdkRectangle screen{};
  gdk_monitor_get_geometry(gdk_display_get_primary_monitor(gdk_display_get_default()), &screen);
  EXPECT_NEAR(frame().x, (screen.width - 1220) / 2, 40);
  EXPECT_NEAR(frame().y, (screen.height - 760) / 2, 40);

  // The page (dark, with text) gets painted on screen, not a blank window.
  const auto shot = std::filesystem::temp_directory_path() / "olvane-shell-window.png";
  const GdkRectangle r = frame();
  const std::string grab = "import -window root -crop " + std::to_string(r.width) + "x" +
                           std::to_string(r.height) + "+" + std::to_string(r.x) + "+" +
                           std::to_string(r.y) + " " + shot.string();
  const auto colours = [&] {
    if (run_command(grab) != 0) return 0;
    const std::string count = command_output("convert " + shot.string() + " -format %k info:");
    return count.empty() ? 0 : std::stoi(count);
  };
  EXPECT_TRUE(pump_until([&] { return colours() > 4; })) << "screenshot " << shot;
}

TEST_F(ShellWindow, BridgeCarriesCallsAndEvents) {
  start(std::nullopt);
  EXPECT_EQ(page_text("pane-path-left"), "\"olvane://home\"");
  EXPECT_EQ(call("take_startup_path"), "\"{\\\"ok\\\":null}\"");
  EXPECT_EQ(call("no_such_command"), "\"{\\\"err\\\":\\\"Command no_such_command not found\\\"}\"");
  EXPECT_EQ(call("plugin:window|set_size"),
            "\"{\\\"err\\\":\\\"Command plugin:window|set_size not allowed\\\"}\"");
  EXPECT_EQ(in_page("return JSON.stringify(window.__olvaneOrigins['olvane-thumb']);"),
            "\"\\\"olvane-thumb://localhost\\\"\"");
  // Answered (with no responder yet: 404 and no headers, so opaque to the page).
  EXPECT_EQ(in_page("const r = await fetch('olvane-file://localhost/file?path=x', "
                    "{mode: 'no-cors'}); return r.type;"),
            "\"opaque\"");

  // A reply's text reaches the page intact beyond ASCII.
  const auto folder = std::filesystem::temp_directory_path() / "olvane-bridge-texto";
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  std::ofstream(folder / "Canción ñandú 日本 😀.txt") << "x";
  std::string js_path = "C:";  // the folder's Windows path in a JS string literal
  for (char c : folder.string()) js_path += c == '/' ? std::string("\\\\") : std::string(1, c);
  EXPECT_EQ(in_page("const r = JSON.parse(await window.webkit.messageHandlers.olvane.postMessage("
                    "{command: 'list_directory', args: {path: '" +
                    js_path +
                    "', showHidden: false, sortBy: 'name', sortDir: 'asc'}})); "
                    "return r.ok.entries.map((e) => e.name).join('|');"),
            "\"Canción ñandú 日本 😀.txt\"");
  std::filesystem::remove_all(folder);

  app_->events().emit("open-external-path", R"({"path":"C:\\first","select_path":null})");
  app_->events().emit("open-external-path", R"({"path":"C:\\second","select_path":null})");
  // Each event opens its place in a new tab, which becomes the shown one.
  ASSERT_TRUE(pump_until([&] { return page_text("pane-path-left") == R"("C:\\second")"; }));
}

TEST_F(ShellWindow, SecondLaunchHandsOverAndExits) {
  const char* binary = std::getenv("OLVANE_BINARY");
  ASSERT_NE(binary, nullptr);
  const auto runtime_dir =
      std::filesystem::temp_directory_path() / ("olvane-shell-test-" + std::to_string(::getpid()));
  std::filesystem::create_directory(runtime_dir);
  ::chmod(runtime_dir.c_str(), 0700);
  ::setenv("XDG_RUNTIME_DIR", runtime_dir.c_str(), 1);

  // The page shows its own start-up place first: a hand-off that came while
  // it still started would be replaced by that place.
  start(app::StartupPath{"C:\\usr", std::nullopt});
  ASSERT_TRUE(pump_until([&] { return page_text("pane-path-left") == R"("C:\\usr")"; }));
  auto claim = platform::claim_single_instance(
      platform::instance_paths(context_->identifier), {}, [this](platform::HandOff hand_off) {
        ui_.post([this, hand_off = std::move(hand_off)] { shell_->on_second_instance(hand_off); });
      });
  ASSERT_TRUE(claim);
  ASSERT_TRUE(std::holds_alternative<std::unique_ptr<platform::InstanceListener>>(*claim));

  pid_t child = 0;
  const char* argv[] = {binary, "/tmp", nullptr};
  const auto launched = Clock::now();
  ASSERT_EQ(::posix_spawn(&child, binary, nullptr, nullptr, const_cast<char**>(argv), environ), 0);
  int status = -1;
  ASSERT_TRUE(pump_until([&] { return ::waitpid(child, &status, WNOHANG) == child; }));
  const auto took = Clock::now() - launched;
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  EXPECT_LT(took, 3s);  // the hand-off itself is timed by the start-up benchmark
  EXPECT_TRUE(pump_until([&] { return page_text("pane-path-left") == R"("C:\\tmp")"; }));

  claim->emplace<platform::HandedOver>();
  std::filesystem::remove_all(runtime_dir);
}

TEST_F(ShellWindow, McpOpenInAppBringsTheMinimizedWindowBack) {
  start(std::nullopt);
  GtkWindow* window = shell_->window().window();
  const auto minimized = [&] {
    GdkWindow* native = gtk_widget_get_window(GTK_WIDGET(window));
    return native != nullptr && (gdk_window_get_state(native) & GDK_WINDOW_STATE_ICONIFIED) != 0;
  };
  gtk_window_iconify(window);
  ASSERT_TRUE(pump_until(minimized));

  const auto server = app_->states().find<mcp::McpServer>();
  auto opened = boost::asio::co_spawn(
      app_->runtime().executor(),
      mcp::call_tool("olvane_open_in_app", nlohmann::json{{"path", "C:\\tmp"}}, *server),
      boost::asio::use_future);
  ASSERT_TRUE(pump_until([&] { return opened.wait_for(0s) == std::future_status::ready; }));
  const auto confirmation = opened.get();
  ASSERT_TRUE(confirmation) << confirmation.error();
  EXPECT_TRUE(pump_until([&] { return !minimized() && gtk_window_is_active(window); }));
  EXPECT_TRUE(pump_until([&] { return page_text("pane-path-left") == R"("C:\\tmp")"; }));
}

TEST_F(ShellWindow, WindowOperationsReachGtk) {
  start(std::nullopt);
  GtkWindow* window = shell_->window().window();
  ASSERT_TRUE(pump_until([&] { return frame().width == 1220; }));

  EXPECT_EQ(call("plugin:window|is_maximized"), "\"{\\\"ok\\\":false}\"");
  call("plugin:window|toggle_maximize");
  ASSERT_TRUE(pump_until([&] { return gtk_window_is_maximized(window); }));
  EXPECT_EQ(call("plugin:window|is_maximized"), "\"{\\\"ok\\\":true}\"");
  call("plugin:window|toggle_maximize");
  ASSERT_TRUE(
      pump_until([&] { return !gtk_window_is_maximized(window) && frame().width == 1220; }));

  // Hold the button on the bottom-right corner, let the page start the resize
  // drag there, and move the pointer: the window follows it.
  in_page(
      "window.__resized = []; const emit = window.__olvaneEmit;"
      "window.__olvaneEmit = (name, payload) => {"
      "  if (name === 'window-resized') window.__resized.push(payload); emit(name, payload); };");
  const GdkRectangle r = frame();
  ASSERT_EQ(run_command("xdotool mousemove " + std::to_string(r.x + r.width - 2) + " " +
                        std::to_string(r.y + r.height - 2) + " mousedown 1"),
            0);
  EXPECT_EQ(call("plugin:window|start_resize_dragging", R"({"direction":"SouthEast"})"),
            "\"{\\\"ok\\\":null}\"");
  EXPECT_EQ(call("plugin:window|start_resize_dragging", R"({"direction":"Up"})"),
            "\"{\\\"err\\\":\\\"invalid resize direction\\\"}\"");
  for (int step = 1; step <= 10; ++step) {
    run_command("xdotool mousemove " + std::to_string(r.x + r.width - 2 + 8 * step) + " " +
                std::to_string(r.y + r.height - 2 + 5 * step));
    pump_until([] { return false; }, 30ms);
  }
  run_command("xdotool mouseup 1");
  ASSERT_TRUE(pump_until([&] { return frame().width > 1220 && frame().height > 760; }))
      << frame().width << "x" << frame().height;
  EXPECT_TRUE(pump_until([&] { return in_page("return window.__resized.length > 0;") == "true"; }));

  call("plugin:window|close");
  EXPECT_TRUE(pump_until([&] { return closed_; }));
}

// The page's own title bar works the real window: a drag on its free area
// moves it, a double click there maximizes it, and its close button closes it.
TEST_F(ShellWindow, TitleBarMovesMaximizesAndCloses) {
  start(std::nullopt);
  GtkWindow* window = shell_->window().window();
  ASSERT_TRUE(pump_until([&] { return frame().width == 1220; }));
  // Where the page draws an element, in screen pixels of the window.
  const auto centre_of = [&](const std::string& selector) {
    const auto json =
        in_page("const r = document.querySelector('" + selector +
                "').getBoundingClientRect();"
                "return Math.round(r.x + r.width / 2) + ',' + Math.round(r.y + r.height / 2);");
    const std::string text = json.value_or("\"0,0\"");
    const auto comma = text.find(',');
    const GdkRectangle r = frame();
    return std::pair{r.x + std::stoi(text.substr(1, comma - 1)),
                     r.y + std::stoi(text.substr(comma + 1, text.size() - comma - 2))};
  };
  std::string id = command_output("xdotool search --onlyvisible --name '^Olvane$' | head -n 1");
  while (!id.empty() && id.back() == '\n') id.pop_back();
  ASSERT_FALSE(id.empty());
  const auto geometry = [&] { return command_output("xdotool getwindowgeometry " + id); };
  ASSERT_TRUE(pump_until([&] {
    return in_page("return !!document.querySelector('[data-testid=\"drag-area\"]');") == "true";
  }));

  const std::string before = geometry();
  const GdkRectangle start_frame = frame();
  auto [x, y] = centre_of("[data-testid=\"drag-area\"]");
  // The page asks for the move at the first motion with the button held; the
  // pointer goes on once the page has seen that motion.
  in_page(
      "window.__heldMotion = false; window.addEventListener('mousemove', "
      "(e) => { if (e.buttons & 1) window.__heldMotion = true; }, true);");
  ASSERT_EQ(
      run_command("xdotool mousemove " + std::to_string(x) + " " + std::to_string(y) +
                  " mousedown 1 mousemove " + std::to_string(x + 4) + " " + std::to_string(y + 3)),
      0);
  ASSERT_TRUE(pump_until([&] { return in_page("return window.__heldMotion;") == "true"; }));
  pump_until([] { return false; }, 300ms);
  for (int step = 1; step <= 20; ++step) {
    run_command("xdotool mousemove " + std::to_string(x + 4 + 6 * step) + " " +
                std::to_string(y + 3 + 4 * step));
    pump_until([] { return false; }, 40ms);
  }
  run_command("xdotool mouseup 1");
  ASSERT_TRUE(pump_until([&] {
    return frame().x >= start_frame.x + 60 && frame().y >= start_frame.y + 40;
  })) << "before:\n"
      << before << "after:\n"
      << geometry();
  EXPECT_NE(geometry(), before);
  EXPECT_EQ(frame().width, 1220);

  // The more-options menu as WebKitGTK draws it, kept for a person to look at.
  std::tie(x, y) = centre_of("[aria-label=\"Más opciones\"]");
  run_command("xdotool mousemove " + std::to_string(x) + " " + std::to_string(y) + " click 1");
  ASSERT_TRUE(pump_until([&] {
    return in_page("return !!document.querySelector('[data-testid=\"more-menu\"]');") == "true";
  }));
  pump_until([] { return false; }, 300ms);
  const GdkRectangle moved = frame();
  const auto shot = std::filesystem::temp_directory_path() / "olvane-shell-menu.png";
  EXPECT_EQ(run_command("import -window root -crop " + std::to_string(moved.width) + "x" +
                        std::to_string(moved.height) + "+" + std::to_string(moved.x) + "+" +
                        std::to_string(moved.y) + " " + shot.string()),
            0);
  run_command("xdotool key Escape");
  ASSERT_TRUE(pump_until([&] {
    return in_page("return !document.querySelector('[data-testid=\"more-menu\"]');") == "true";
  }));

  std::tie(x, y) = centre_of("[data-testid=\"drag-area\"]");
  run_command("xdotool mousemove " + std::to_string(x) + " " + std::to_string(y) +
              " click --repeat 2 --delay 60 1");
  ASSERT_TRUE(pump_until([&] { return gtk_window_is_maximized(window); })) << geometry();
  // The page hears the change: the button becomes "Restaurar tamaño" and the borders go.
  EXPECT_TRUE(pump_until([&] {
    return in_page(
               "return !!document.querySelector('[aria-label=\"Restaurar tamaño\"]') && "
               "!document.querySelector('[data-testid=\"resize-borders\"]');") == "true";
  }));

  std::tie(x, y) = centre_of("header [aria-label=\"Cerrar\"]");
  run_command("xdotool mousemove " + std::to_string(x) + " " + std::to_string(y));
  pump_until([] { return false; }, 300ms);
  run_command("xdotool click 1");
  EXPECT_TRUE(pump_until([&] { return closed_; })) << "close button at " << x << "," << y << "\n"
                                                   << geometry();
}

// The tool panels as WebKitGTK draws them over a real folder: each opens at
// its size with its rows, and is kept as a screenshot for a person to look at.
TEST_F(ShellWindow, ToolPanelsOpenAtTheirSizes) {
  const auto folder =
      std::filesystem::temp_directory_path() / ("olvane-panels-" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder / "copia");
  for (const auto& [name, text] :
       {std::pair{"a.bin", std::string(4096, 'a')},
        std::pair{"copia/a.bin", std::string(4096, 'a')}, std::pair{"b.txt", std::string("b")}}) {
    std::ofstream(folder / name) << text;
  }
  std::string windows_path = "C:" + folder.string();
  for (char& c : windows_path) c = c == '/' ? '\\' : c;
  start(app::StartupPath{windows_path, std::nullopt});
  ASSERT_TRUE(pump_until([&] {
    return in_page(
               "return document.querySelectorAll('[data-testid=\"entries-left\"] "
               "[data-path]').length;") == "3";
  }));

  const auto click = [&](const std::string& selector) {
    return in_page("const e = document.querySelector('" + selector +
                   "'); if (e) e.click(); return !!e;") == "true";
  };
  const auto shown = [&](const std::string& selector) {
    return pump_until(
        [&] { return in_page("return !!document.querySelector('" + selector + "');") == "true"; });
  };
  // The card's height as a share of the window's, in per cent (offset sizes:
  // the opening animation scales the card).
  const auto height_share = [&](const std::string& test_id) {
    return in_page("const e = document.querySelector('[data-testid=\"" + test_id +
                   "\"]'); return Math.round(e.offsetHeight * 100 / innerHeight);")
        .value_or("");
  };
  struct Dialog {
    std::string opener, test_id, row, close, height;
  };
  const Dialog dialogs[] = {
      {"[title=\"Renombrado masivo con Regex y vista previa\"]", "bulk-rename",
       "[data-testid=\"rename-new-name\"]", "[data-testid=\"bulk-rename\"] [aria-label=\"Cerrar\"]",
       "78"},
      {"[title=\"Buscar archivos duplicados con BLAKE3 (Ctrl+Shift+D)\"]", "duplicates",
       "[data-testid=\"duplicate-group\"]",
       "[data-testid=\"duplicates\"] [aria-label=\"Cerrar (Esc)\"]", "84"},
      {"[title=\"Analizar uso de espacio en esta carpeta\"]", "disk-usage",
       "[data-testid=\"usage-row\"]", "[data-testid=\"disk-usage\"] [aria-label=\"Cerrar\"]", "82"},
  };
  for (const Dialog& dialog : dialogs) {
    SCOPED_TRACE(dialog.test_id);
    ASSERT_TRUE(click(dialog.opener));
    ASSERT_TRUE(shown(dialog.row));
    EXPECT_EQ(height_share(dialog.test_id), dialog.height);
    // The shot waits for the card's opening animation to end.
    EXPECT_TRUE(pump_until([&] {
      return in_page("return document.querySelector('[data-testid=\"" + dialog.test_id +
                     "\"]').getAnimations().length;") == "0";
    }));
    EXPECT_TRUE(shot(dialog.test_id));
    ASSERT_TRUE(click(dialog.close));
    ASSERT_TRUE(pump_until([&] {
      return in_page("return !document.querySelector('[data-testid=\"" + dialog.test_id +
                     "\"]');") == "true";
    }));
  }

  // The drawer: 24 rem wide against the right edge, 2.5 rem below the top.
  app_->events().emit(
      "operation-progress",
      R"({"id":"op-1","kind":"copy","sources":["C:\\a"],"destination":"C:\\b","status":"running",)"
      R"("bytes_done":1048576,"bytes_total":4194304,"files_done":0,"files_total":1,)"
      R"("current_file":"C:\\a","speed_bps":1048576,"eta_secs":3,"conflict_strategy":"rename","error":null})");
  ASSERT_TRUE(shown("[data-testid=\"operations-button\"]"));
  ASSERT_TRUE(click("[data-testid=\"operations-button\"]"));
  ASSERT_TRUE(shown("[data-testid=\"operations-drawer\"] [data-testid=\"operation-card\"]"));
  EXPECT_EQ(in_page("const e = document.querySelector('[data-testid=\"operations-drawer\"]');"
                    "const rem = parseFloat(getComputedStyle(document.documentElement).fontSize);"
                    "return [e.offsetWidth / rem, e.offsetTop / rem,"
                    "        innerWidth - e.offsetLeft - e.offsetWidth];"),
            "[24,2.5,0]");
  // A running card is drawn at a height worked out from its lines: in this
  // engine's fonts too, its lines fill that height exactly.
  EXPECT_EQ(in_page("const c = document.querySelector('[data-testid=\"operation-card\"]');"
                    "const s = getComputedStyle(c);"
                    "const drawn = c.firstElementChild.getBoundingClientRect().height"
                    "  + parseFloat(s.borderTopWidth) + parseFloat(s.borderBottomWidth);"
                    "return Math.abs(drawn - c.getBoundingClientRect().height) < 0.5;"),
            "true");
  EXPECT_TRUE(pump_until([&] {
    return in_page(
               "return document.querySelector('[data-testid=\"operations-drawer\"]')"
               ".getAnimations().length;") == "0";
  }));
  EXPECT_TRUE(shot("operations-drawer"));
  std::filesystem::remove_all(folder);
}

// The palette, the instant search and the right-click menu as WebKitGTK draws
// and drives them: real key presses and a real right click.
TEST_F(ShellWindow, PaletteSearchAndContextMenuWorkByKeyboardAndPointer) {
  start(app::StartupPath{"C:\\usr", std::nullopt});
  ASSERT_TRUE(pump_until([&] { return page_text("pane-path-left") == R"("C:\\usr")"; }));
  ASSERT_TRUE(pump_until([&] { return page_has("[data-testid=\"pane-left\"] [data-path]"); }));

  ASSERT_TRUE(open_palette());
  run_command("xdotool type --delay 20 'panel dual'");
  ASSERT_TRUE(pump_until([&] { return palette_choice() == "\"split-view\""; }));
  EXPECT_TRUE(shot("palette"));
  run_command("xdotool key Return");
  ASSERT_TRUE(pump_until([&] { return page_has("[data-testid=\"pane-right\"]"); }));
  EXPECT_FALSE(page_has("[data-testid=\"command-palette\"]"));

  run_command("xdotool key ctrl+shift+f");
  ASSERT_TRUE(pump_until([&] { return page_has("[data-testid=\"instant-search\"] input:focus"); }));
  run_command("xdotool type --delay 20 'share'");
  // An answer arrives (from the index or a live scan) and is counted in the footer.
  ASSERT_TRUE(pump_until([&] {
    const auto status = page_text("search-status");
    return status && status->starts_with("\"Mostrando");
  }));
  // The index line of a large cached index, the filters and the extension's
  // placeholder drawn whole in WebKitGTK's fonts; the status is sent again
  // while the window's own index reports over it.
  const auto last_indexed_ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                                   std::chrono::system_clock::now().time_since_epoch())
                                   .count() -
                               59 * 60'000;
  const std::string status =
      R"({"indexing":false,"indexed_count":1234567,"roots":["C:\\"],"engine":"memory-index",)"
      R"("last_indexed_ms":)" +
      std::to_string(last_indexed_ms) + R"(,"mft_available":false,"from_cache":true})";
  const auto cut_in_filter_bar = [&] {
    return in_page(R"(
      const bar = document.querySelector('[data-testid="search-filters"]');
      const summary = bar?.querySelector('[data-testid="search-index-line"] span[title]');
      if (!summary || summary.textContent.split(' indexados')[0].replace(/\D/g, '') !== '1234567')
        return 'not shown';
      const box = bar.getBoundingClientRect();
      const cut = [...bar.querySelectorAll('span, button')]
        .filter((e) => e.children.length === 0 && e.textContent.trim() !== '' &&
                       e.scrollWidth > e.clientWidth + 0.5)
        .map((e) => e.textContent);
      for (const e of bar.querySelectorAll('*')) {
        const r = e.getBoundingClientRect();
        if (r.width > 0 && (r.right > box.right + 0.5 || r.left < box.left - 0.5))
          cut.push('past the edge: ' + (e.title || e.textContent || e.tagName));
      }
      const field = bar.querySelector('input[aria-label="Extensión"]');
      const style = getComputedStyle(field);
      const context = document.createElement('canvas').getContext('2d');
      context.font = `${style.fontStyle} ${style.fontWeight} ${style.fontSize} ${style.fontFamily}`;
      const room = field.clientWidth - parseFloat(style.paddingLeft) - parseFloat(style.paddingRight);
      const needs = context.measureText(field.placeholder).width;
      if (needs > room + 0.5) cut.push(`${field.placeholder} needs ${needs} px in ${room} px`);
      return cut.join('; ');)")
        .value_or("<no answer>");
  };
  std::string cut = "\"not shown\"";
  for (int attempt = 0; attempt < 10 && cut == "\"not shown\""; ++attempt) {
    app_->events().emit("index-status", status);
    pump_until([&] { return (cut = cut_in_filter_bar()) != "\"not shown\""; }, 2s);
  }
  EXPECT_EQ(cut, "\"\"");
  EXPECT_TRUE(shot("instant-search"));
  run_command("xdotool key Escape");
  ASSERT_TRUE(pump_until([&] { return !page_has("[data-testid=\"instant-search\"]"); }));

  // Opened again, the palette starts afresh: an empty field over every item,
  // the first one highlighted.
  ASSERT_TRUE(open_palette());
  EXPECT_EQ(
      in_page("return document.querySelector('[data-testid=\"command-palette\"] input').value;"),
      "\"\"");
  EXPECT_EQ(palette_choice(), "\"global-search\"");
  EXPECT_TRUE(shot("palette-again"));
  run_command("xdotool key Escape");
  ASSERT_TRUE(pump_until([&] { return !page_has("[data-testid=\"command-palette\"]"); }));

  ASSERT_TRUE(click_at(point_of("[data-testid=\"pane-left\"] [data-path]"), 3));
  ASSERT_TRUE(pump_until([&] { return page_has("[data-testid=\"context-menu\"]"); }));
  run_command("xdotool key Down");
  EXPECT_TRUE(pump_until([&] {
    return in_page(
               "return document.querySelector('[data-testid=\"context-menu\"] [data-highlighted]')"
               "?.textContent;") == "\"Abrir\"";
  }));
  EXPECT_TRUE(shot("context-menu"));
  run_command("xdotool key Escape");
  EXPECT_TRUE(pump_until([&] { return !page_has("[data-testid=\"context-menu\"]"); }));
}

// The home page narrowed by words typed in its field, and the MCP dialog, as
// WebKitGTK draws them.
TEST_F(ShellWindow, HomeFilterAndMcpDialogAreDrawn) {
  start(std::nullopt);
  ASSERT_TRUE(pump_until([&] { return page_has("[data-testid=\"home-left\"]"); }));
  const std::string field = "[data-testid=\"toolbar-left\"] input";
  const std::string note = "Ningún anclado coincide con tu búsqueda";
  const auto pinned_text = [&] { return page_text("home-pinned").value_or(""); };

  ASSERT_TRUE(in_page("document.querySelector('" + field + "').focus(); return true;"));
  run_command("xdotool type --delay 20 'zzqx'");
  ASSERT_TRUE(pump_until([&] { return pinned_text().find(note) != std::string::npos; }));
  EXPECT_EQ(pinned_text().find("Arrastra o ancla"), std::string::npos);
  EXPECT_TRUE(shot("home-filtered"));
  run_command("xdotool key ctrl+a BackSpace");
  ASSERT_TRUE(
      pump_until([&] { return pinned_text().find("Arrastra o ancla") != std::string::npos; }));
  EXPECT_EQ(pinned_text().find(note), std::string::npos);
  EXPECT_TRUE(shot("home"));

  ASSERT_TRUE(open_palette());
  run_command("xdotool type --delay 20 'antigravity'");
  ASSERT_TRUE(pump_until([&] { return palette_choice() == "\"antigravity-mcp\""; }));
  run_command("xdotool key Return");
  ASSERT_TRUE(pump_until([&] { return page_has("[data-testid=\"mcp-tools\"]"); }));
  EXPECT_TRUE(pump_until([&] {
    return in_page(
               "return document.querySelector('[data-testid=\"mcp-modal\"]')"
               ".getAnimations().length;") == "0";
  }));
  EXPECT_TRUE(shot("mcp"));
}

// The delete confirmation keeps Tab and Enter to itself, and a tag view lists
// entries whose paths hold capitals, as WebKitGTK runs them with real keys.
TEST_F(ShellWindow, DeleteConfirmationKeepsItsKeysAndTagViewShowsCapitals) {
  const auto folder =
      std::filesystem::temp_directory_path() / ("olvane-keys-" + std::to_string(::getpid()));
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder / "Obra" / "Carpeta Nueva");
  std::ofstream(folder / "Obra" / "Informe Final.pdf") << "%PDF-1.4";
  std::ofstream(folder / "Obra" / "notas.txt") << "notas";
  std::string obra = "C:" + (folder / "Obra").string();
  for (char& c : obra) c = c == '/' ? '\\' : c;
  const std::string carpeta = obra + "\\Carpeta Nueva";
  const std::string informe = obra + "\\Informe Final.pdf";
  const auto js = [](std::string text) {
    std::string out;
    for (char c : text) out += c == '\\' ? std::string("\\\\") : std::string(1, c);
    return out;
  };
  start(app::StartupPath{obra, std::nullopt});
  ASSERT_TRUE(pump_until([&] {
    return in_page(
               "return document.querySelectorAll('[data-testid=\"entries-left\"] "
               "[data-path]').length;") == "3";
  }));
  const auto row = [&](const std::string& path) {
    return "[data-testid=\"pane-left\"] [data-path=\"" + js(js(path)) + "\"]";
  };
  const auto focused = [&] {
    return in_page(
        "const a = document.activeElement;"
        "return (a.closest('[data-testid=\"delete-dialog\"]') ? 'dialog:' : 'outside:') + "
        "a.textContent;");
  };

  ASSERT_TRUE(click_at(point_of(row(carpeta)), 1));
  ASSERT_TRUE(pump_until([&] { return page_has(row(carpeta) + "[data-selected=\\\"true\\\"]"); }))
      << in_page("return document.activeElement.outerHTML.slice(0, 200);").value_or("");
  run_command("xdotool key Delete");
  ASSERT_TRUE(pump_until([&] { return page_has("[data-testid=\"delete-dialog\"]"); }));
  EXPECT_TRUE(pump_until([&] { return focused() == "\"dialog:Mover a Papelera\""; }));
  EXPECT_TRUE(shot("delete-confirmation"));
  for (const char* expected :
       {"\"dialog:Cancelar\"", "\"dialog:Mover a Papelera\"", "\"dialog:Cancelar\""}) {
    run_command("xdotool key Tab");
    EXPECT_TRUE(pump_until([&] { return focused() == expected; })) << expected;
  }
  run_command("xdotool key Return");
  ASSERT_TRUE(pump_until([&] { return !page_has("[data-testid=\"delete-dialog\"]"); }));
  pump_until([] { return false; }, 500ms);
  EXPECT_EQ(page_text("pane-path-left"), "\"" + js(obra) + "\"") << "the folder behind opened";
  EXPECT_TRUE(std::filesystem::exists(folder / "Obra" / "Carpeta Nueva"));

  // Both entries tagged red through the context menu, then their tag view.
  ASSERT_TRUE(click_at(point_of(row(informe)), 1));
  run_command("xdotool keydown ctrl");
  ASSERT_TRUE(click_at(point_of(row(carpeta)), 1));
  run_command("xdotool keyup ctrl");
  ASSERT_TRUE(click_at(point_of(row(carpeta)), 3));
  ASSERT_TRUE(pump_until([&] { return page_has("[data-testid=\"context-menu\"]"); }));
  ASSERT_TRUE(click_at(point_of("[data-testid=\"context-menu\"] [aria-label=\"Urgente\"]"), 1));
  ASSERT_TRUE(pump_until([&] { return !page_has("[data-testid=\"context-menu\"]"); }));
  run_command("xdotool key ctrl+l");
  ASSERT_TRUE(pump_until([&] { return page_has("[data-testid=\"toolbar-left\"] input:focus"); }));
  run_command("xdotool key ctrl+a");
  run_command("xdotool type --delay 20 'tag://red'");
  run_command("xdotool key Return");
  ASSERT_TRUE(pump_until([&] { return page_text("pane-path-left") == "\"tag://red\""; }));
  ASSERT_TRUE(pump_until([&] { return page_has(row(informe)) && page_has(row(carpeta)); }));
  EXPECT_EQ(in_page("return document.querySelectorAll('[data-testid=\"entries-left\"] "
                    "[data-path]').length;"),
            "2");
  EXPECT_TRUE(shot("tag-view-capitals"));
  std::filesystem::remove_all(folder);
}

// The pane layout as WebKitGTK draws it at the window's own size and at
// 620 × 420: two panes beside the inspector keep their names readable, and a
// drag on the list's scrollbar at the window's right edge scrolls the list
// instead of resizing the window.
TEST_F(ShellWindow, PanesKeepTheirNamesAndTheScrollbarScrolls) {
  const auto folder = std::filesystem::temp_directory_path() /
                      ("olvane-layout-" + std::to_string(::getpid())) / "Documentos" /
                      "Proyectos 2025" / "Informe anual";
  std::filesystem::create_directories(folder);
  for (int i = 0; i < 300; ++i) {
    std::ofstream(folder / ("Presupuesto detallado " + std::to_string(1000 + i) + ".xlsx")) << i;
  }
  std::string windows_path = "C:" + folder.string();
  for (char& c : windows_path) c = c == '/' ? '\\' : c;
  start(app::StartupPath{windows_path, std::nullopt});
  ASSERT_TRUE(pump_until([&] { return page_has("[data-testid=\"entries-left\"] [data-path]"); }));
  ASSERT_TRUE(pump_until([&] { return frame().width == 1220 && frame().height == 760; }));
  // The narrowest name drawn in each pane, in pixels.
  const auto narrowest_name = [&](const std::string& pane) {
    const auto width =
        in_page("const names = [...document.querySelectorAll('[data-testid=\"entries-" + pane +
                "\"] [data-path] > :nth-child(3)')];"
                "return names.length ? Math.round(Math.min(...names.map((n) => "
                "n.getBoundingClientRect().width))) : 0;");
    return std::stoi(width.value_or("0"));
  };

  in_page(
      "document.querySelector('[data-testid=\"entries-left\"] [data-path]').click(); return true;");
  run_command("xdotool key F3");
  ASSERT_TRUE(pump_until([&] { return page_has("[data-testid=\"pane-right\"]"); }));
  run_command("xdotool key alt+p");
  ASSERT_TRUE(pump_until([&] { return page_has("[data-testid=\"inspector\"]"); }));
  // The right pane opens on the drive; its address bar takes it to the folder.
  in_page(
      "document.querySelector('[data-testid=\"pane-right\"]').dispatchEvent("
      "new MouseEvent('click', {bubbles: true}));"
      "document.querySelector('[data-testid=\"address-right\"]').click(); return true;");
  const auto field = std::string("[data-testid=\"toolbar-right\"] input[aria-label=\"Ruta\"]");
  ASSERT_TRUE(pump_until([&] { return page_has(field + ":focus"); }));
  run_command("xdotool type --delay 5 '" + windows_path + "' && xdotool key Return");
  ASSERT_TRUE(pump_until([&] {
    return in_page(
               "const path = (pane) => "
               "document.querySelector(`[data-testid=\"pane-path-${pane}\"]`)"
               "  .textContent; return path('right') === path('left');") == "true";
  }));
  ASSERT_TRUE(pump_until(
      [&] { return page_has("[data-testid=\"entries-right\"] [data-path$=\".xlsx\"]"); }));
  in_page(
      "document.querySelector('[data-testid=\"entries-left\"] [data-path]').click(); return true;");
  ASSERT_TRUE(pump_until([&] { return page_has("[data-testid=\"inspector\"]"); }));
  EXPECT_TRUE(pump_until([&] { return narrowest_name("left") >= 120; })) << narrowest_name("left");
  EXPECT_TRUE(pump_until([&] { return narrowest_name("right") >= 120; }))
      << narrowest_name("right");
  EXPECT_TRUE(shot("split-inspector"));

  run_command("xdotool key F3");
  ASSERT_TRUE(pump_until([&] { return !page_has("[data-testid=\"pane-right\"]"); }));
  run_command("xdotool key alt+p");
  ASSERT_TRUE(pump_until([&] { return !page_has("[data-testid=\"inspector\"]"); }));

  // Press on the scrollbar's thumb at the list's top right, drag it down and let go.
  const auto thumb = in_page(
      "const list = document.querySelector('[data-testid=\"entries-left\"]');"
      "const r = list.getBoundingClientRect();"
      "const bar = list.offsetWidth - list.clientWidth;"
      "return [Math.round(r.right - bar / 2), Math.round(r.top + 12), bar, innerWidth];");
  int x = 0;
  int y = 0;
  int bar = 0;
  int inner = 0;
  ASSERT_EQ(std::sscanf(thumb.value_or("").c_str(), "[%d,%d,%d,%d]", &x, &y, &bar, &inner), 4)
      << thumb.value_or("");
  ASSERT_GT(bar, 0) << "the list shows no scrollbar";
  EXPECT_GE(inner - x, 5) << "the scrollbar reaches into the window's last pixels";
  const GdkRectangle r = frame();
  run_command("xdotool mousemove " + std::to_string(r.x + x) + " " + std::to_string(r.y + y) +
              " mousedown 1");
  for (int step = 1; step <= 10; ++step) {
    run_command("xdotool mousemove " + std::to_string(r.x + x) + " " +
                std::to_string(r.y + y + 15 * step));
    pump_until([] { return false; }, 30ms);
  }
  run_command("xdotool mouseup 1");
  EXPECT_TRUE(pump_until([&] {
    return in_page(
               "return document.querySelector('[data-testid=\"entries-left\"]').scrollTop > "
               "200;") == "true";
  }));
  pump_until([] { return false; }, 300ms);
  EXPECT_EQ(frame().width, 1220);
  EXPECT_EQ(frame().height, 760);

  // The smallest window a user is likely to make, alone and split.
  gtk_window_resize(shell_->window().window(), 620, 420);
  ASSERT_TRUE(pump_until([&] { return frame().width == 620 && frame().height == 420; }))
      << frame().width << "x" << frame().height;
  ASSERT_TRUE(pump_until([&] { return in_page("return innerWidth;") == "620"; }));
  // The page lays out again once the web view has seen the new size.
  EXPECT_TRUE(pump_until([&] { return narrowest_name("left") >= 120; })) << narrowest_name("left");
  EXPECT_TRUE(pump_until([&] { return page_has("[data-testid=\"crumbs-folded-left\"]"); }));
  EXPECT_TRUE(shot("620x420"));
  // The ellipsis of the folded crumbs opens their menu under the real pointer.
  EXPECT_TRUE(click_until_shown(settled_point_of("[data-testid=\"crumbs-folded-left\"]"), 1,
                                "[data-testid=\"crumbs-menu-left\"] [role=\"menuitem\"]"));
  pump_until([] { return false; }, 300ms);  // the menu's pop-in
  EXPECT_TRUE(shot("620x420-crumbs-menu"));
  run_command("xdotool key Escape");
  EXPECT_TRUE(pump_until([&] { return !page_has("[data-testid=\"crumbs-menu-left\"]"); }));
  run_command("xdotool key F3");
  ASSERT_TRUE(pump_until([&] { return page_has("[data-testid=\"pane-right\"] [data-path]"); }));
  EXPECT_TRUE(pump_until([&] { return narrowest_name("right") >= 100; }))
      << narrowest_name("right");
  // Nothing of either toolbar runs out of its pane, each address bar shows at
  // least 4 rem of the current folder, and the selection bar keeps off the sidebar.
  const auto misfits = [&] {
    return in_page(R"(
      const faults = [];
      for (const pane of ['left', 'right']) {
        const box = document.querySelector(`[data-testid="pane-${pane}"]`).getBoundingClientRect();
        for (const e of document.querySelectorAll(`[data-testid="toolbar-${pane}"] *`)) {
          if (!(e instanceof HTMLElement) || e.matches('.sr-only') ||
              !e.checkVisibility({visibilityProperty: true}))
            continue;
          const r = e.getBoundingClientRect();
          if (r.width > 0 && (r.right > box.right + 0.5 || r.left < box.left - 0.5))
            faults.push(`${pane}: ${e.title || e.tagName} runs out`);
        }
        const current = [...document.querySelectorAll(`[data-testid="toolbar-${pane}"] [data-crumb]`)].at(-1);
        if (!current || current.clientWidth < 56) faults.push(`${pane}: the current folder gets ${current?.clientWidth}`);
      }
      const bar = document.querySelector('[data-testid="selection-bar"]')?.getBoundingClientRect();
      const side = document.querySelector('[data-testid="sidebar"]').getBoundingClientRect();
      if (!bar || bar.left < side.right || bar.right > innerWidth) faults.push(`selection bar at ${bar?.left}`);
      return faults.join('; ');)")
        .value_or("<no answer>");
  };
  EXPECT_TRUE(pump_until([&] { return misfits() == "\"\""; })) << misfits();
  EXPECT_TRUE(shot("620x420-split"));
  std::filesystem::remove_all(folder.parent_path().parent_path().parent_path());
}

// Run under LANG=C.UTF-8 (its own ctest entry), where the web view's default
// collation is the POSIX one, by code point: names still sort by letter, case
// and accents aside, and the menus show every label whole.
TEST_F(ShellWindow, UnderACLocaleNamesSortByLetterAndMenusShowWholeLabels) {
  const auto folder =
      std::filesystem::temp_directory_path() / ("olvane-c-locale-" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder);
  for (const char* name :
       {"nube", "Árbol", "banco", "Zeta", "école", "apuntes", "ñandú", "Ébano"}) {
    std::ofstream(folder / name) << name;
  }
  std::string windows_path = "C:" + folder.string();
  for (char& c : windows_path) c = c == '/' ? '\\' : c;
  start(app::StartupPath{windows_path, std::nullopt});
  const auto shown = [&] {
    return in_page(
               "return [...document.querySelectorAll('[data-testid=\"entries-left\"] "
               "[data-path]')].map((r) => "
               "r.getAttribute('data-path').split(String.fromCharCode(92)).pop()).join(',');")
        .value_or("");
  };
  ASSERT_TRUE(pump_until([&] {
    const std::string names = shown();
    return std::count(names.begin(), names.end(), ',') == 7;
  })) << shown();
  const auto runtime = in_page("return new Intl.Collator().resolvedOptions().locale;");
  EXPECT_EQ(shown(), "\"apuntes,Árbol,banco,Ébano,école,nube,ñandú,Zeta\"")
      << "the web view's own locale: " << runtime.value_or("");

  // The file's menu, opened by a real right click, then the more-options menu.
  const auto cut_labels = [&](const std::string& menu) {
    return in_page("const root = document.querySelector('[data-testid=\"" + menu +
                   "\"]'); if (!root) return 'no menu';"
                   "const box = root.getBoundingClientRect();"
                   "const cut = [...root.querySelectorAll('span, button')].filter((e) => "
                   "e.children.length === 0 && e.textContent.trim() !== '' && "
                   "e.scrollWidth > e.clientWidth + 0.5).map((e) => e.textContent);"
                   "if (box.right > innerWidth + 0.5) cut.push('runs out of the window');"
                   "return cut.join('; ');")
        .value_or("<no answer>");
  };
  ASSERT_TRUE(click_at(point_of("[data-testid=\"pane-left\"] [data-path]", "1 / 3"), 3));
  ASSERT_TRUE(pump_until([&] { return page_has("[data-testid=\"context-menu\"]"); }));
  pump_until([] { return false; }, 300ms);  // the menu's pop-in
  EXPECT_EQ(cut_labels("context-menu"), "\"\"");
  EXPECT_TRUE(shot("c-locale-context-menu"));
  run_command("xdotool key Escape");
  ASSERT_TRUE(pump_until([&] { return !page_has("[data-testid=\"context-menu\"]"); }));

  in_page("document.querySelector('[aria-label=\"Más opciones\"]').click(); return true;");
  ASSERT_TRUE(pump_until([&] { return page_has("[data-testid=\"more-menu\"]"); }));
  pump_until([] { return false; }, 300ms);
  EXPECT_EQ(cut_labels("more-menu"), "\"\"");
  EXPECT_TRUE(shot("c-locale-more-menu"));
  run_command("xdotool key Escape");
  EXPECT_TRUE(pump_until([&] { return !page_has("[data-testid=\"more-menu\"]"); }));
  std::filesystem::remove_all(folder);
}

// The user's place as WebKitGTK keeps it: a file another program writes into
// a 10,000-file folder leaves the list where it was scrolled and selected,
// Ctrl+L followed at once by typed keys replaces the path, and the folded
// crumbs' menu of a deep path stays inside a 620 × 420 window.
TEST_F(ShellWindow, KeepsThePlaceAndTakesATypedPathAtOnce) {
  const auto root =
      std::filesystem::temp_directory_path() / ("olvane-place-" + std::to_string(::getpid()));
  std::filesystem::remove_all(root);
  const auto big = root / "grande";
  std::filesystem::create_directories(big);
  for (int i = 0; i < 10000; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "f%06d.txt", i);
    std::ofstream(big / name);
  }
  auto deep = root;
  for (int level = 1; level <= 15; ++level) {
    deep /= "Carpeta nivel " + std::string(level < 10 ? "0" : "") + std::to_string(level);
  }
  std::filesystem::create_directories(deep);
  std::ofstream(deep / "nota.txt") << "n";
  const auto windows = [](const std::filesystem::path& path) {
    std::string out = "C:" + path.string();
    for (char& c : out) c = c == '/' ? '\\' : c;
    return out;
  };
  const auto js = [](const std::string& text) {
    std::string out;
    for (char c : text) out += c == '\\' ? std::string("\\\\") : std::string(1, c);
    return out;
  };
  const std::string big_path = windows(big);
  start(app::StartupPath{big_path, std::nullopt});
  ASSERT_TRUE(pump_until([&] { return page_has("[data-testid=\"entries-left\"] [data-path]"); }));

  // Row 4,700 at the top of the list, one file under it selected.
  const std::string list = "document.querySelector('[data-testid=\"entries-left\"]')";
  const std::string chosen = "[data-path=\"" + js(js(big_path + "\\f004705.txt")) + "\"]";
  in_page(list + ".scrollTop = 4700 * 28; return true;");
  ASSERT_TRUE(pump_until([&] { return page_has(chosen); }));
  in_page("document.querySelector('" + chosen + "').click(); return true;");
  ASSERT_TRUE(pump_until([&] { return page_has(chosen + "[data-selected=\\\"true\\\"]"); }));
  const auto place = [&] {
    return in_page("return [" + list +
                   ".scrollTop, [...document.querySelectorAll("
                   "'[data-testid=\"entries-left\"] [data-selected=\"true\"]')]"
                   ".map((r) => r.dataset.path.slice(-11))];")
        .value_or("<no answer>");
  };
  const std::string before = place();
  EXPECT_EQ(before, "[131600,[\"f004705.txt\"]]");
  std::ofstream(big / "a-nuevo.txt") << "";
  ASSERT_TRUE(pump_until([&] {
    return page_text("pane-footer-left").value_or("").find("10001") != std::string::npos ||
           page_text("pane-footer-left").value_or("").find("10.001") != std::string::npos;
  })) << page_text("pane-footer-left").value_or("");
  pump_until([] { return false; }, 300ms);
  EXPECT_EQ(place(), before) << "an outside change moved the list or dropped the selection";
  EXPECT_TRUE(shot("10000-files-after-outside-change"));

  // Ctrl+L and the path typed straight after it, as one stream of real keys
  // a few milliseconds apart.
  const std::string deep_path = windows(deep);
  run_command("xdotool key --delay 0 ctrl+l type --delay 3 '" + deep_path + "'");
  run_command("xdotool key Return");
  EXPECT_TRUE(pump_until([&] {
    return page_text("pane-path-left") == "\"" + js(deep_path) + "\"";
  })) << page_text("pane-path-left").value_or("");
  ASSERT_TRUE(pump_until(
      [&] { return page_has("[data-testid=\"entries-left\"] [data-path$=\"nota.txt\"]"); }));

  // The deep path's folded crumbs in the smallest window: the menu keeps
  // inside it, and the arrows reach its last folder.
  gtk_window_resize(shell_->window().window(), 620, 420);
  ASSERT_TRUE(pump_until([&] { return frame().width == 620 && frame().height == 420; }));
  const std::string items = "[data-testid=\"crumbs-menu-left\"] [role=\"menuitem\"]";
  ASSERT_TRUE(
      click_until_shown(settled_point_of("[data-testid=\"crumbs-folded-left\"]"), 1, items));
  pump_until([] { return false; }, 300ms);  // the menu's pop-in
  const auto count =
      std::stoi(in_page("return document.querySelectorAll('" + items + "').length;").value_or("0"));
  EXPECT_GE(count, 10);
  EXPECT_EQ(in_page("const m = document.querySelector('[data-testid=\"crumbs-menu-left\"]')"
                    ".getBoundingClientRect(); return m.top >= 0 && m.bottom <= innerHeight;"),
            "true");
  EXPECT_TRUE(shot("620x420-deep-crumbs-menu"));
  for (int step = 0; step < count; ++step) run_command("xdotool key Down");
  EXPECT_TRUE(pump_until([&] {
    return in_page("const all = document.querySelectorAll('" + items +
                   "');"
                   "const last = all[all.length - 1];"
                   "const m = last.parentElement.getBoundingClientRect();"
                   "const r = last.getBoundingClientRect();"
                   "return document.activeElement === last && r.top >= m.top - 0.5 && "
                   "r.bottom <= m.bottom + 0.5 && r.bottom <= innerHeight;") == "true";
  }));
  EXPECT_TRUE(shot("620x420-deep-crumbs-menu-last"));
  run_command("xdotool key Escape");
  std::filesystem::remove_all(root);
}

// Split view as a person works it, at the window sizes people use: a
// double-click of real presses 200 ms apart on an entry of the inactive pane
// opens that entry, a folder in that pane and a file with its program, and
// leaves the sort as it was.
TEST_F(ShellWindow, DoubleClickInTheInactivePaneOpensTheEntryUnderThePointer) {
  const auto root =
      std::filesystem::temp_directory_path() / ("olvane-split-" + std::to_string(::getpid()));
  std::filesystem::remove_all(root);
  for (const char* name : {"aves", "Contratos", "fotos"})
    std::filesystem::create_directories(root / "dos" / name);
  // Bytes no program claims: opening them ends in the notice that names the file.
  std::ofstream(root / "dos" / "acta.bin", std::ios::binary) << std::string("\0\1\2\3\xfe\xff", 6);
  std::string dos = "C:" + (root / "dos").string();
  for (char& c : dos) c = c == '/' ? '\\' : c;
  const auto js = [](const std::string& text) {
    std::string out;
    for (char c : text) out += c == '\\' ? std::string("\\\\") : std::string(1, c);
    return out;
  };
  const auto row = [&](const std::string& pane, const std::string& path) {
    return "[data-testid=\"pane-" + pane + "\"] [data-path=\"" + js(js(path)) + "\"]";
  };
  const auto pane_path = [&](const std::string& pane) {
    return page_text("pane-path-" + pane).value_or("");
  };
  const std::string shown_dos = "\"" + js(dos) + "\"";
  start(app::StartupPath{dos, std::nullopt});
  ASSERT_TRUE(pump_until([&] { return page_has(row("left", dos + "\\acta.bin")); }));

  // The right pane opens on the drive; its address bar takes it to the folder.
  run_command("xdotool key F3");
  ASSERT_TRUE(pump_until([&] { return page_has("[data-testid=\"pane-right\"]"); }));
  in_page(
      "document.querySelector('[data-testid=\"pane-right\"]').dispatchEvent("
      "new MouseEvent('click', {bubbles: true}));"
      "document.querySelector('[data-testid=\"address-right\"]').click(); return true;");
  ASSERT_TRUE(pump_until([&] {
    return page_has("[data-testid=\"toolbar-right\"] input[aria-label=\"Ruta\"]:focus");
  }));
  run_command("xdotool type --delay 5 '" + dos + "' && xdotool key Return");
  ASSERT_TRUE(pump_until([&] { return page_has(row("right", dos + "\\acta.bin")); }));

  // Where each press and the double-click land, as the page sees them.
  in_page(
      "window.__landed = [];"
      "const note = (e) => {"
      "  const entry = e.target.closest('[data-path]')?.dataset.path;"
      "  const sort = e.target.closest('[data-sort]')?.dataset.sort;"
      "  window.__landed.push(e.type + ' ' + (entry === window.__target ? 'on the entry'"
      "    : entry ? entry.split(String.fromCharCode(92)).pop() : sort ? 'sort ' + sort"
      "    : e.target.tagName));"
      "};"
      "for (const type of ['mousedown', 'dblclick']) addEventListener(type, note, true);"
      // For a failure's message: each press and release with the click count
      // the toolkit gave it, its time and the element it hit, which tell a
      // double-click the toolkit did not count from one whose element went.
      "window.__trace = []; const ids = new WeakMap(); let seen = 0;"
      "const id = (n) => { if (!ids.has(n)) ids.set(n, ++seen); return ids.get(n); };"
      "for (const type of ['mousedown', 'mouseup', 'click', 'dblclick'])"
      "  addEventListener(type, (e) => window.__trace.push(e.type + ' count ' + e.detail + ' at ' +"
      "    Math.round(e.timeStamp) + ' on ' + id(e.target)), true);"
      "return true;");
  struct Size {
    int width;
    int height;
  };
  const Size sizes[] = {{1380, 860}, {1220, 760}, {620, 420}};
  struct Target {
    std::string path;
    bool is_file;
  };
  const Target targets[] = {{dos + "\\Contratos", false}, {dos + "\\acta.bin", true}};
  for (const Size& size : sizes) {
    const std::string at = std::to_string(size.width) + "x" + std::to_string(size.height);
    gtk_window_resize(shell_->window().window(), size.width, size.height);
    ASSERT_TRUE(pump_until([&] {
      return frame().width == size.width && frame().height == size.height &&
             in_page("return innerWidth;") == std::to_string(size.width);
    })) << frame().width
        << "x" << frame().height;
    for (const Target& target : targets) {
      SCOPED_TRACE(at + " " + target.path);
      // The notice of the file opened before may lie over the row.
      ASSERT_TRUE(pump_until([&] { return !page_has("[data-testid=\"toast\"]"); }));
      ASSERT_TRUE(click_at(settled_point_of(row("left", dos + "\\aves")), 1));
      ASSERT_TRUE(pump_until([&] {
        return page_has("[data-testid=\"pane-left\"].pane-active") &&
               page_has("[data-testid=\"pane-right\"]:not(.pane-active)");
      }));
      in_page("window.__landed = []; window.__trace = []; window.__target = '" + js(target.path) +
              "'; return true;");
      int x = 0;
      int y = 0;
      const auto point = settled_point_of(row("right", target.path));
      ASSERT_EQ(std::sscanf(point.value_or("").c_str(), "[%d,%d]", &x, &y), 2);
      const GdkRectangle r = frame();
      ASSERT_EQ(run_pumping("xdotool mousemove " + std::to_string(r.x + x) + " " +
                            std::to_string(r.y + y) +
                            " sleep 0.1 mousedown 1 sleep 0.06 mouseup 1 sleep 0.14"
                            " mousedown 1 sleep 0.06 mouseup 1")
                    .status,
                0);

      if (target.is_file) {
        EXPECT_TRUE(pump_until([&] {
          return page_text("toast").value_or("").find("No se pudo abrir 'acta.bin'") !=
                 std::string::npos;
        })) << page_text("toast").value_or("no notice");
        pump_until([] { return false; }, 300ms);
        EXPECT_EQ(pane_path("right"), shown_dos);
      } else {
        EXPECT_TRUE(pump_until([&] { return pane_path("right") == "\"" + js(target.path) + "\""; }))
            << pane_path("right");
        EXPECT_TRUE(shot("split-double-click-" + at));
        run_command("xdotool key alt+Left");
        ASSERT_TRUE(pump_until([&] { return page_has(row("right", dos + "\\acta.bin")); }));
      }
      EXPECT_EQ(in_page("return window.__landed;"),
                "[\"mousedown on the entry\",\"mousedown on the entry\",\"dblclick on the entry\"]")
          << in_page("return window.__trace;").value_or("");
      EXPECT_EQ(in_page("return document.querySelector('[data-testid=\"pane-right\"] "
                        "[data-sort=\"name\"]').getAttribute('aria-sort');"),
                "\"ascending\"");
      EXPECT_EQ(pane_path("left"), shown_dos);
    }
  }
  std::filesystem::remove_all(root);
}

// Tips under the real pointer, as WebKitGTK shows them: the page draws the tip
// of the button the pointer rests on, and no tip shows over the dialog that
// button opened, nor over the list once the menu item under the pointer was
// chosen, even while the page is busy (as when a dialog's code first loads)
// and the pointer moves on.
TEST_F(ShellWindow, TipsGoWithWhatTheyDescribe) {
  const auto folder =
      std::filesystem::temp_directory_path() / ("olvane-tips-" + std::to_string(::getpid()));
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  std::ofstream(folder / "informe.txt") << "informe";
  std::string windows_path = "C:" + folder.string();
  for (char& c : windows_path) c = c == '/' ? '\\' : c;
  start(app::StartupPath{windows_path, std::nullopt});
  const std::string row = "[data-testid=\"pane-left\"] [data-path]";
  ASSERT_TRUE(pump_until([&] { return page_has(row); }));

  const auto engine_tip_shown = [] {
    GList* windows = gtk_window_list_toplevels();
    bool shown = false;
    for (GList* item = windows; item != nullptr; item = item->next) {
      GtkWindow* window = GTK_WINDOW(item->data);
      shown = shown || (gtk_widget_get_visible(GTK_WIDGET(window)) &&
                        gtk_window_get_type_hint(window) == GDK_WINDOW_TYPE_HINT_TOOLTIP);
    }
    g_list_free(windows);
    return shown;
  };
  // Keeps the page busy for two seconds while the pointer moves a little
  // further; true when the engine showed a tip meanwhile.
  const auto engine_tip_while_busy = [&] {
    in_page(
        "setTimeout(() => { const end = performance.now() + 2000; "
        "while (performance.now() < end); }, 50);");
    bool shown = false;
    for (int step = 0; step < 5; ++step) {
      run_command("xdotool mousemove_relative -- 3 2");
      pump_until([&] { return shown = shown || engine_tip_shown(); }, 100ms);
    }
    pump_until([&] { return shown = shown || engine_tip_shown(); }, 2s);
    return shown;
  };
  const auto page_tip = [&] { return page_text("tooltip"); };

  const std::string usage =
      "[data-testid=\"toolbar-left\"] [title=\"Analizar uso de espacio en esta carpeta\"]";
  ASSERT_TRUE(move_to(settled_point_of(usage)));
  EXPECT_TRUE(
      pump_until([&] { return page_tip() == "\"Analizar uso de espacio en esta carpeta\""; }));
  EXPECT_FALSE(engine_tip_shown());
  EXPECT_TRUE(shot("tooltip"));
  run_command("xdotool click 1");
  ASSERT_TRUE(pump_until([&] { return page_has("[data-testid=\"disk-usage\"]"); }));
  EXPECT_FALSE(engine_tip_while_busy()) << "the engine's tip over the disk usage dialog";
  EXPECT_EQ(page_tip(), std::nullopt);
  run_command("xdotool key Escape");
  ASSERT_TRUE(pump_until([&] { return !page_has("[data-testid=\"disk-usage\"]"); }));

  ASSERT_TRUE(click_at(point_of(row), 3));
  ASSERT_TRUE(pump_until([&] { return page_has("[data-testid=\"context-menu\"]"); }));
  ASSERT_TRUE(move_to(point_of("[data-testid=\"context-menu\"] [title=\"Comprimir a ZIP\"]")));
  EXPECT_TRUE(pump_until([&] { return page_tip() == "\"Comprimir a ZIP\""; }));
  run_command("xdotool click 1");
  ASSERT_TRUE(pump_until([&] { return !page_has("[data-testid=\"context-menu\"]"); }));
  EXPECT_FALSE(engine_tip_while_busy()) << "the engine's tip over the list";
  EXPECT_EQ(page_tip(), std::nullopt);
  std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace olvane::shell
