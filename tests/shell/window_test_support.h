// Helpers the real-window tests share: pumping the GTK main loop until a
// condition holds, running a script in the page and running a command, on
// this thread or beside the window's loop.
#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <future>
#include <optional>
#include <string>
#include <thread>

namespace olvane::shell::window_test {

inline bool pump_until(const std::function<bool()>& done,
                       std::chrono::milliseconds limit = std::chrono::seconds(30)) {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < end) {
    while (g_main_context_iteration(nullptr, FALSE)) {
    }
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return done();
}

inline std::string command_output(const std::string& command) {
  std::string out;
  if (FILE* pipe = ::popen(command.c_str(), "r")) {
    char buffer[256];
    while (std::fgets(buffer, sizeof buffer, pipe)) out += buffer;
    ::pclose(pipe);
  }
  return out;
}

struct CommandOutcome {
  int status = -1;
  std::string out;
};

// Runs a shell command on another thread while this one serves the window
// (the pointer and keys the command sends, the clipboard it may read from us).
inline CommandOutcome run_pumping(const std::string& command) {
  auto done = std::async(std::launch::async, [command] {
    CommandOutcome outcome;
    if (FILE* pipe = ::popen(command.c_str(), "r")) {
      char buffer[4096];
      std::size_t read = 0;
      while ((read = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
        outcome.out.append(buffer, read);
      outcome.status = ::pclose(pipe);
    }
    return outcome;
  });
  pump_until([&] { return done.wait_for(std::chrono::seconds(0)) == std::future_status::ready; },
             std::chrono::seconds(30));
  return done.get();
}

// Runs `body` as an async function in the page; the JSON of its result, or
// nothing when the script failed.
inline std::optional<std::string> run_in_page(WebKitWebView* view, const std::string& body) {
  struct Outcome {
    bool done = false;
    std::optional<std::string> json;
  } outcome;
  webkit_web_view_call_async_javascript_function(
      view, body.c_str(), -1, nullptr, nullptr, nullptr, nullptr,
      [](GObject* source, GAsyncResult* result, gpointer data) {
        auto& out = *static_cast<Outcome*>(data);
        GError* error = nullptr;
        JSCValue* value = webkit_web_view_call_async_javascript_function_finish(
            WEBKIT_WEB_VIEW(source), result, &error);
        if (value != nullptr) {
          char* json = jsc_value_to_json(value, 0);
          out.json = json != nullptr ? json : "undefined";
          g_free(json);
          g_object_unref(value);
        } else {
          g_error_free(error);
        }
        out.done = true;
      },
      &outcome);
  pump_until([&] { return outcome.done; });
  return outcome.json;
}

// The test artifacts folder (OLVANE_E2E_ARTIFACTS, else the temporary folder).
inline std::filesystem::path artifacts_folder() {
  const char* dir = std::getenv("OLVANE_E2E_ARTIFACTS");
  std::filesystem::path path = dir ? dir : std::filesystem::temp_directory_path();
  std::filesystem::create_directories(path);
  return path;
}

// The whole window, frame included, into `file` (ImageMagick's import), after
// `settle` in which the web view paints what the page holds.
inline bool screenshot_window(GtkWindow* window, const std::filesystem::path& file,
                              std::chrono::milliseconds settle = std::chrono::seconds(1)) {
  pump_until([] { return false; }, settle);
  GdkRectangle frame{};
  gdk_window_get_frame_extents(gtk_widget_get_window(GTK_WIDGET(window)), &frame);
  const std::string crop = std::to_string(frame.width) + "x" + std::to_string(frame.height) + "+" +
                           std::to_string(frame.x) + "+" + std::to_string(frame.y);
  return std::system(("import -window root -crop " + crop + " " + file.string()).c_str()) == 0;
}

}  // namespace olvane::shell::window_test
