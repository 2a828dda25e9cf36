// Quick look in the real window under Xvfb: WebKitGTK shows a PDF page in the
// quick look's frame and plays an MP4 (H.264 + AAC) and an MP3 streamed by the
// back end. The media fixtures are made by ffmpeg.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <thread>

#include "app/application.h"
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

// One A6 page filled with a pure red square, so its pixels are told apart
// from anything the window draws around it.
std::string red_square_pdf() {
  const std::string content = "1 0 0 rg 40 80 220 220 re f";
  const std::string objects[] = {
      "<< /Type /Catalog /Pages 2 0 R >>",
      "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 298 420] /Contents 4 0 R >>",
      "<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content + "\nendstream",
  };
  std::string pdf = "%PDF-1.4\n";
  std::string xref = "xref\n0 5\n0000000000 65535 f \n";
  int number = 1;
  for (const std::string& object : objects) {
    char offset[32];
    std::snprintf(offset, sizeof offset, "%010zu 00000 n \n", pdf.size());
    xref += offset;
    pdf += std::to_string(number++) + " 0 obj\n" + object + "\nendobj\n";
  }
  const std::size_t xref_at = pdf.size();
  return pdf + xref + "trailer\n<< /Size 5 /Root 1 0 R >>\nstartxref\n" + std::to_string(xref_at) +
         "\n%%EOF\n";
}

class QuickLookWindow : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { ASSERT_TRUE(gtk_init_check(nullptr, nullptr)); }

  void SetUp() override {
    folder_ =
        std::filesystem::temp_directory_path() / ("olvane-quicklook-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder_);
    std::ofstream(folder_ / "pagina.pdf", std::ios::binary) << red_square_pdf();
    std::ofstream(folder_ / "roto.pdf") << "<!DOCTYPE html><html><body>no es un PDF</body></html>";
    std::ofstream(folder_ / "nota.md")
        << "# Nota\n\n| a | b |\n|---|---|\n| 1 | 2 |\n\n```js\nconst x = 1;\n```\n";
    const std::string ffmpeg = "ffmpeg -hide_banner -loglevel error -y ";
    ASSERT_EQ(std::system((ffmpeg +
                           "-f lavfi -i testsrc=size=320x240:rate=25 -f lavfi -i "
                           "sine=frequency=440 -t 6 -c:v libx264 -pix_fmt yuv420p -c:a aac "
                           "-shortest " +
                           (folder_ / "clip.mp4").string())
                              .c_str()),
              0);
    ASSERT_EQ(std::system((ffmpeg + "-f lavfi -i sine=frequency=440 -t 6 -c:a libmp3lame " +
                           (folder_ / "tono.mp3").string())
                              .c_str()),
              0);
  }

  void TearDown() override {
    shell_.reset();
    pump_until([] { return false; }, 100ms);
    context_.reset();
    app_.reset();
    std::filesystem::remove_all(folder_);
  }

  // The folder as the page names it: drive C: is the POSIX root.
  std::string windows_path(const std::string& name = "") const {
    std::string path = "C:" + (name.empty() ? folder_ : folder_ / name).string();
    for (char& c : path)
      if (c == '/') c = '\\';
    return path;
  }

  std::string js_string(const std::string& text) const {
    std::string out = "\"";
    for (char c : text) out += c == '\\' ? std::string("\\\\") : std::string(1, c);
    return out + "\"";
  }

  void start() {
    app_.emplace(ui_, app::StartupPath{windows_path(), std::nullopt});
    context_.emplace(build_app_context());
    shell_.emplace(*context_, *app_, [] {});
    ui_.post([this] { shell_->setup(); });
  }

  std::optional<std::string> in_page(const std::string& body) {
    return run_in_page(shell_->window().view(), body);
  }

  bool page_true(const std::string& expression) {
    return in_page("return Boolean(" + expression + ");") == "true";
  }

  // Opens the quick look on an entry through its row's icon button.
  void quick_look(const std::string& name) {
    const std::string row =
        "document.querySelector('[data-testid=\"pane-left\"] [data-path=' + JSON.stringify(" +
        js_string(windows_path(name)) + ") + ']')";
    ASSERT_TRUE(pump_until([&] { return page_true(row); })) << name << " never listed";
    in_page(
        "const close = document.querySelector('[title=\"Cerrar (Esc / Space)\"]');"
        "if (close) close.click();");
    in_page(row + ".querySelector('button[title^=\"Clic en el ícono\"]').click();");
  }

  // Seconds played by the quick look's player (-1 while there is none).
  double played(const std::string& test_id) {
    const auto seconds = in_page("const m = document.querySelector('[data-testid=\"" + test_id +
                                 "\"]'); return m ? m.currentTime : -1;");
    return seconds ? std::atof(seconds->c_str()) : -1;
  }

  // The whole window into the test artifacts.
  void screenshot(const std::string& name) {
    EXPECT_TRUE(window_test::screenshot_window(shell_->window().window(), artifacts_ / name));
  }

  // What a player reports, for failure messages.
  std::string player_state(const std::string& test_id) {
    return in_page(
               "const m = document.querySelector('[data-testid=\"" + test_id +
               "\"]'); return m ? JSON.stringify({time: m.currentTime, paused: m.paused, "
               "ready: m.readyState, network: m.networkState, error: m.error && m.error.message, "
               "src: m.src}) : 'none';")
        .value_or("no answer");
  }

  // The share of pure red pixels on screen inside the quick look's PDF frame.
  double red_share_of_pdf_frame() {
    const auto rect = in_page(
        "const r = "
        "document.querySelector('[data-testid=\"quicklook-pdf\"]').getBoundingClientRect();"
        "return [r.x, r.y, r.width, r.height].map(Math.round).join(' ');");
    if (!rect) return 0;
    int x = 0, y = 0, width = 0, height = 0;
    if (std::sscanf(rect->c_str(), "\"%d %d %d %d\"", &x, &y, &width, &height) != 4) return 0;
    GdkRectangle frame{};
    gdk_window_get_frame_extents(gtk_widget_get_window(GTK_WIDGET(shell_->window().window())),
                                 &frame);
    const auto shot = folder_ / "pdf.png";
    const std::string crop = std::to_string(width) + "x" + std::to_string(height) + "+" +
                             std::to_string(frame.x + x) + "+" + std::to_string(frame.y + y);
    if (std::system(("import -window root -crop " + crop + " " + shot.string()).c_str()) != 0)
      return 0;
    const std::string share =
        command_output("convert " + shot.string() +
                       " -fx '(r>0.85&&g<0.15&&b<0.15)?1:0' -format '%[fx:mean]' info:");
    std::filesystem::copy_file(shot, artifacts_ / "quicklook-window-pdf.png",
                               std::filesystem::copy_options::overwrite_existing);
    return share.empty() ? 0 : std::atof(share.c_str());
  }

  GtkUiThread ui_;
  std::optional<app::Application> app_;
  std::optional<AppContext> context_;
  std::optional<Shell> shell_;
  std::filesystem::path folder_;
  std::filesystem::path artifacts_ = window_test::artifacts_folder();
};

TEST_F(QuickLookWindow, ShowsPdfAndPlaysVideoAndAudio) {
  start();

  quick_look("pagina.pdf");
  ASSERT_TRUE(pump_until(
      [&] { return page_true("document.querySelector('[data-testid=\"quicklook-pdf\"]')"); }));
  // The web view's PDF viewer loads its own scripts first: slow on a busy machine.
  EXPECT_TRUE(pump_until([&] { return red_share_of_pdf_frame() > 0.02; }, 90s))
      << "no page of the PDF on screen; see quicklook-window-pdf.png";

  quick_look("clip.mp4");
  EXPECT_TRUE(pump_until([&] { return played("quicklook-video") > 0.5; }))
      << "the video did not play: " << player_state("quicklook-video");

  quick_look("tono.mp3");
  EXPECT_TRUE(pump_until([&] { return played("quicklook-audio") > 0.5; }))
      << "the audio did not play: " << player_state("quicklook-audio");
}

// A file named .pdf that is no PDF gets the error view, not a viewer that
// never finishes loading; a real one still reaches the viewer, its first
// bytes read by the page through the file scheme.
TEST_F(QuickLookWindow, ShowsAnErrorForAPdfThatIsNone) {
  start();
  quick_look("roto.pdf");
  ASSERT_TRUE(pump_until([&] {
    return page_true("document.querySelector('[data-testid=\"quicklook-error\"]')");
  })) << "no error view for roto.pdf";
  EXPECT_EQ(
      in_page("return document.querySelector('[data-testid=\"quicklook-error\"]').textContent;"),
      "\"No se puede mostrar el PDF: el archivo está dañado o no se puede leer.\"");
  EXPECT_FALSE(page_true("document.querySelector('[data-testid=\"quicklook-pdf\"]')"));
  screenshot("quicklook-window-pdf-error.png");

  quick_look("pagina.pdf");
  EXPECT_TRUE(pump_until(
      [&] { return page_true("document.querySelector('[data-testid=\"quicklook-pdf\"]')"); }));
}

TEST_F(QuickLookWindow, RendersMarkdownAndTheInspector) {
  start();
  quick_look("nota.md");
  ASSERT_TRUE(pump_until([&] {
    return page_true("document.querySelector('[data-testid=\"quicklook-markdown\"] table')");
  }));
  screenshot("quicklook-window-markdown.png");
  in_page("document.querySelector('[title=\"Cerrar (Esc / Space)\"]').click();");

  // The inspector's open state is a preference kept from earlier runs: Alt+P
  // only when it is stored closed.
  in_page(
      "const prefs = JSON.parse(localStorage.getItem('olvane_prefs_v1') || '{}');"
      "if (!prefs.inspectorOpen) window.dispatchEvent("
      "new KeyboardEvent('keydown', {key: 'p', altKey: true, bubbles: true}));");
  in_page("document.querySelector('[data-testid=\"pane-left\"] [data-path=' + JSON.stringify(" +
          js_string(windows_path("nota.md")) + ") + ']').click();");
  ASSERT_TRUE(pump_until(
      [&] {
        return page_true(
            "document.querySelector('[data-testid=\"inspector-text\"]')?.textContent.includes('# "
            "Nota')");
      },
      60s));
  screenshot("inspector-window.png");
}

}  // namespace
}  // namespace olvane::shell
