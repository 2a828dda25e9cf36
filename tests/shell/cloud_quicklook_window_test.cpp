// Quick look of cloud files in the real window under Xvfb: WebKitGTK shows a
// Drive text and a Drive picture streamed from the olvane-cloud scheme, both
// served by the loopback cloud fake.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>

#include "app/application.h"
#include "cloud/cloud_manager.h"
#include "shell/app_context.h"
#include "shell/gtk_ui_thread.h"
#include "shell/shell.h"
#include "window_test_support.h"

namespace olvane::shell {
namespace {

using namespace std::chrono_literals;
using window_test::command_output;
using window_test::pump_until;
using window_test::run_in_page;

// GTK is initialised once for the whole suite. Each test starts the loopback cloud fake as a
// daemon, keeps its state in a per-process temp folder and seeds it through control before start()
// builds the app and the shell.
class CloudQuickLookWindow : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { ASSERT_TRUE(gtk_init_check(nullptr, nullptr)); }

  // The test needs the environment variable that names the fake's script. The fake's port is read
  // from its state folder. The 4x3 picture is generated with ImageMagick and embedded as base64 in
  // the served contents.
  void SetUp() override {
    const char* fake = std::getenv("OLVANE_CLOUD_FAKE");
    ASSERT_NE(fake, nullptr) << "OLVANE_CLOUD_FAKE must name cloud_fake.py";
    const std::string state = (folder_ / "fake").string();
    std::filesystem::create_directories(folder_);
    ASSERT_EQ(std::system(("python3 " + std::string(fake) + " --daemon --state " + state).c_str()),
              0);
    fake_stop_ = "python3 " + std::string(fake) + " --stop --state " + state;
    base_ = "http://127.0.0.1:" + command_output("cat " + state + "/port") + "/s/window";
    const std::string picture = (folder_ / "foto.png").string();
    ASSERT_EQ(std::system(("convert -size 4x3 xc:'#3070c0' PNG24:" + picture).c_str()), 0);
    const std::string png64 = command_output("base64 -w0 " + picture);
    control(
        "drive",
        R"([{"id":"n1","name":"notas.txt","mimeType":"text/plain","size":"31","parents":["root"]},)"
        R"({"id":"f1","name":"foto.png","mimeType":"image/png","size":"200","parents":["root"]}])");
    control("contents", R"({"n1":{"text":"Pan, queso y café en la nube\n","type":"text/plain"},)"
                        R"("f1":{"type":"image/png","base64":")" +
                            png64 + R"("}})");
  }

  // The shell goes first. Pumping for 100 ms with a predicate that is never true lets pending GTK
  // callbacks run before the context and app they may use are destroyed.
  void TearDown() override {
    shell_.reset();
    pump_until([] { return false; }, 100ms);
    context_.reset();
    app_.reset();
    std::system(fake_stop_.c_str());
    std::filesystem::remove_all(folder_);
  }

  // The body goes through a file and --data-binary, so it avoids shell quoting. --noproxy keeps
  // loopback off any proxy, and -f makes HTTP errors fail the assertion.
  void control(const std::string& what, const std::string& body) {
    const std::string file = (folder_ / "control.json").string();
    FILE* out = std::fopen(file.c_str(), "wb");
    std::fwrite(body.data(), 1, body.size(), out);
    std::fclose(out);
    ASSERT_EQ(std::system(("curl -sf --noproxy '*' -o /dev/null --data-binary @" + file + " " +
                           base_ + "/_control/" + what)
                              .c_str()),
              0);
  }

  void start() {
    app_.emplace(ui_, app::StartupPath{"gdrive://root", std::nullopt}, std::nullopt,
                 cloud::CloudEndpoints::at_test_base(base_));
    cloud::CloudSession session;
    session.provider = cloud::CloudProvider::kGdrive;
    session.access_token = "window-token";
    session.expires_at_secs = cloud::now_unix_secs() + 3600;
    session.zero_trace = true;
    auto& sessions = *app_->states().find<cloud::CloudManager>()->sessions;
    {
      std::unique_lock lock(sessions.mutex);
      sessions.value.insert_or_assign(session.provider, session);
    }
    context_.emplace(build_app_context());
    shell_.emplace(*context_, *app_, [] {});
    ui_.post([this] { shell_->setup(); });
  }

  // Wrapping the expression in Boolean makes the page return exactly "true" or "false".
  bool page_true(const std::string& expression) {
    return run_in_page(shell_->window().view(), "return Boolean(" + expression + ");") == "true";
  }

  // Waits for the row to be listed, then closes any quick look still open, then clicks the row's
  // icon button to open this one.
  void quick_look(const std::string& path) {
    const std::string row =
        "document.querySelector('[data-testid=\"pane-left\"] [data-path=\"" + path + "\"]')";
    ASSERT_TRUE(pump_until([&] { return page_true(row); })) << path << " never listed";
    run_in_page(shell_->window().view(),
                "const close = document.querySelector('[title=\"Cerrar (Esc / Space)\"]');"
                "if (close) close.click();");
    run_in_page(shell_->window().view(),
                row + ".querySelector('button[title^=\"Clic en el ícono\"]').click();");
  }

  // A busy machine paints late: a longer wait than the other window tests.
  void screenshot(const std::string& name) {
    EXPECT_TRUE(window_test::screenshot_window(shell_->window().window(),
                                               window_test::artifacts_folder() / name, 4s));
  }

  GtkUiThread ui_;
  std::optional<app::Application> app_;
  std::optional<AppContext> context_;
  std::optional<Shell> shell_;
  // The process id in the name keeps concurrent test runs from sharing a folder.
  std::filesystem::path folder_ = std::filesystem::temp_directory_path() /
                                  ("olvane-cloud-window-" + std::to_string(::getpid()));
  std::string base_;
  std::string fake_stop_;
};

TEST_F(CloudQuickLookWindow, ShowsADriveTextAndPicture) {
  start();
  quick_look("gdrive://n1");
  EXPECT_TRUE(pump_until([&] {
    return page_true(
        "document.querySelector('[data-testid=\"quicklook\"]')?.textContent.includes('queso y "
        "café')");
  }));
  screenshot("cloud-quicklook-window-text.png");

  quick_look("gdrive://f1");
  // A naturalWidth of 4 matches the 4x3 picture served by the fake, which shows it loaded through
  // the olvane-cloud scheme.
  EXPECT_TRUE(pump_until([&] {
    return page_true(
        "document.querySelector('[data-testid=\"quicklook-image\"]')?.naturalWidth === 4");
  })) << "the picture did not load from olvane-cloud";
  screenshot("cloud-quicklook-window-image.png");
}

}  // namespace
}  // namespace olvane::shell
