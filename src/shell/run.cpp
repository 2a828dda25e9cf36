#include "shell/run.h"

#include <glib-unix.h>
#include <gtk/gtk.h>

#include <chrono>
#include <clocale>
#include <csignal>
#include <cstdlib>
#include <exception>
#include <iostream>
#include <optional>
#include <string>
#include <thread>
#include <variant>
#include <vector>

#include "app/application.h"
#include "app/startup_args.h"
#include "platform/path_map.h"
#include "platform/single_instance.h"
#include "platform/stack_thread.h"
#include "shell/app_context.h"
#include "shell/app_identity.h"
#include "shell/gtk_ui_thread.h"
#include "shell/outside_command.h"
#include "shell/shell.h"

namespace olvane::shell {
namespace {

constexpr std::size_t kContextStackBytes = 0x800000;
constexpr int kContextFailure = 101;
// How long the end of the process waits for running work to end (an
// operation removing what it was writing) before it ends regardless.
constexpr std::chrono::milliseconds kShutdownGrace{800};

// SIGTERM and SIGINT end the main loop as closing the window does.
void quit_on_termination_signals() {
  for (const int signal : {SIGTERM, SIGINT})
    g_unix_signal_add(
        signal,
        [](gpointer) -> gboolean {
          gtk_main_quit();
          return G_SOURCE_CONTINUE;
        },
        nullptr);
}

int start_failed(const std::string& why) {
  std::cerr << "error al iniciar Olvane: " << why << '\n';
  return 1;
}

}  // namespace

int run(int argc, char** argv) {
  const std::vector<std::string> args(argv, argv + argc);
  platform::PathMap drives = platform::PathMap::from_environment();
  const app::StartupDecision decision = app::parse_startup_args(args, drives);
  if (const auto* pass = std::get_if<app::PassToExplorer>(&decision)) {
    hand_shell_location_over(pass->location);
    return 0;
  }
  std::optional<app::StartupPath> startup_path;
  if (const auto* open = std::get_if<app::OpenPath>(&decision)) startup_path = open->target;

  GtkUiThread ui;
  Shell* running = nullptr;
  auto claim = platform::claim_single_instance(
      platform::instance_paths(kAppIdentifier), {platform::current_directory(), args},
      [&ui, &running](platform::HandOff hand_off) {
        ui.post([&running, hand_off = std::move(hand_off)] {
          if (running != nullptr) running->on_second_instance(hand_off);
        });
      });
  if (!claim) return start_failed("single instance: " + claim.error().message());
  if (std::holds_alternative<platform::HandedOver>(*claim)) return 0;

  // The application (its threads, settings and cloud vault) and then the
  // window's context are built while GTK opens the display: they share
  // nothing with it. The locale is set first, as GTK would set it, so no
  // thread sees it change.
  std::setlocale(LC_ALL, "");
  gtk_disable_setlocale();
  std::optional<app::Application> application;
  std::optional<AppContext> context;
  OsResult<void> context_built;
  std::optional<std::string> application_failed;
  std::thread builder([&] {
    try {
      application.emplace(ui, std::move(startup_path), std::move(drives));
    } catch (const std::exception& failure) {
      // A part that cannot start (an HTTP client without libcurl) ends the
      // start-up with its message instead of taking the process down.
      application_failed = failure.what();
      return;
    }
    context_built = platform::run_on_stack_thread(
        kContextStackBytes, [&context] { context.emplace(build_app_context()); });
  });
  const bool display_open = gtk_init_check(&argc, &argv);
  builder.join();
  if (application_failed) return start_failed(*application_failed);
  if (!display_open) return start_failed("cannot open the display");
  if (!context_built) {
    std::cerr << "unable to create thread with 8MiB stack\n";
    return kContextFailure;
  }

  Shell shell(*context, *application, [] { gtk_main_quit(); });
  running = &shell;
  ui.post([&shell] { shell.setup(); });
  quit_on_termination_signals();
  gtk_main();
  running = nullptr;
  // A relaunch from now on starts a new instance instead of handing over to
  // this one, which is going away.
  std::get<std::unique_ptr<platform::InstanceListener>>(*claim).reset();
  if (!application->shut_down(kShutdownGrace)) {
    std::cerr << "olvane: work still running at exit was abandoned\n";
    std::_Exit(0);
  }
  return 0;
}

}  // namespace olvane::shell
