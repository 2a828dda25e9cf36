// The first rows of a large folder in the real window: starts the
// application and its WebKitGTK window in this process, as olvane-window does
// (under the X server the caller provides), waits for the page, opens the
// small folder SMALL, then opens FOLDER the way a second launch does and
// prints the milliseconds from that request to the page showing the row
// FIRST-ROW. One opening per process: the page keeps what it listed.
//
// Usage: olvane_window_listing FOLDER FIRST-ROW SMALL SMALL-ROW
//   (Windows paths, e.g. "T:\\big" "T:\\big\\archivo-000000.txt")
#include <gtk/gtk.h>

#include <chrono>
#include <cstdio>
#include <optional>
#include <string>

#include "app/application.h"
#include "shell/app_context.h"
#include "shell/gtk_ui_thread.h"
#include "shell/shell.h"
#include "shell/window_heap.h"
#include "shell/window_test_support.h"

namespace {

using namespace olvane;
using Clock = std::chrono::steady_clock;
using shell::window_test::pump_until;
using shell::window_test::run_in_page;

// `text` as a JS string literal.
std::string js_text(const std::string& text) {
  std::string out = "\"";
  for (char c : text) {
    if (c == '\\' || c == '"') out += '\\';
    out += c;
  }
  return out + "\"";
}

std::string open_event(const std::string& path) {
  return "{\"path\":" + js_text(path) + ",\"select_path\":null}";
}

// The page script that tells whether an element matching `selector` is drawn.
std::string has_element(const std::string& selector) {
  return "return !!document.querySelector(" + js_text(selector) + ");";
}

std::string row_selector(const std::string& path) {
  std::string css_text;  // a CSS string escapes its backslashes too
  for (char c : path) css_text += c == '\\' ? std::string("\\\\") : std::string(1, c);
  return "[data-path=\"" + css_text + "\"]";
}

}  // namespace

int main(int argc, char** argv) {
  shell::start_with_window_heap(argv);
  if (argc != 5) {
    std::fprintf(stderr, "usage: %s FOLDER FIRST-ROW SMALL SMALL-ROW\n", argv[0]);
    return 2;
  }
  const std::string folder = argv[1];
  const std::string first_row = argv[2];
  const std::string small = argv[3];
  const std::string small_row = argv[4];
  if (!gtk_init_check(nullptr, nullptr)) {
    std::fprintf(stderr, "no display\n");
    return 1;
  }

  shell::GtkUiThread ui;
  app::Application app(ui, std::nullopt);
  shell::AppContext context = shell::build_app_context();
  shell::Shell window(context, app, [] {});
  ui.post([&window] { window.setup(); });
  auto* view = window.window().view();
  const auto shows = [&](const std::string& selector) {
    return run_in_page(view, has_element(selector)) == "true";
  };
  if (!pump_until([&] { return shows("[data-testid=\"pane-path-left\"]"); },
                  std::chrono::seconds(60))) {
    std::fprintf(stderr, "the page never showed its panes\n");
    return 1;
  }
  app.events().emit("open-external-path", open_event(small));
  if (!pump_until([&] { return shows(row_selector(small_row)); })) {
    std::fprintf(stderr, "the small folder never showed\n");
    return 1;
  }
  const auto started = Clock::now();
  app.events().emit("open-external-path", open_event(folder));
  if (!pump_until([&] { return shows(row_selector(first_row)); }, std::chrono::seconds(60))) {
    std::fprintf(stderr, "the large folder never showed its first row\n");
    return 1;
  }
  std::printf("window_first_rows_ms=%.1f\n",
              std::chrono::duration<double, std::milli>(Clock::now() - started).count());
  return 0;
}
