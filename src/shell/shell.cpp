/*
 * Builds the web context, schemes, window and bridge for one application, publishes the window and
 * desktop in the application's state store, and loads the page. setup() then starts background
 * services and shows the window, and on_second_instance handles the arguments of a later launch.
 */
#include "shell/shell.h"

#include <iostream>
#include <string>
#include <variant>

#include "app/startup_path_json.h"
#include "bridge/events.h"
#include "bridge/main_window.h"
#include "json/writer.h"
#include "mcp/mcp_endpoint.h"
#include "media_server/media_responder.h"
#include "mirtal/discovery.h"
#include "search/index_tasks.h"
#include "search/search_engine.h"
#include "shell/outside_command.h"
#include "shell/page_schemes.h"
#include "shellint/in_process_desktop.h"

namespace olvane::shell {
namespace {

// Builds the resize event payload: 800 by 600 gives {"width":800,"height":600}.
std::string size_payload(int width, int height) {
  json::Writer writer;
  writer.begin_object();
  writer.key("width");
  writer.i64(width);
  writer.key("height");
  writer.i64(height);
  writer.end_object();
  return writer.take();
}

}  // namespace

Shell::Shell(const AppContext& context, app::Application& app, std::function<void()> on_closed)
    : app_(app) {
  bridge::SchemeOrigins origins = bridge::custom_scheme_origins();
  // If the media responder cannot start, the failure is logged and the other origins are still
  // published and given to the page.
  if (auto media = media_server::start_media_responder(app_))
    origins.media_origin = std::move(*media);
  else
    std::cerr << "olvane: no media responder: " << media.error().message() << '\n';
  app_.states().manage(std::make_shared<bridge::SchemeOrigins>(origins));

  web_context_ = webkit_web_context_new();
  register_schemes(web_context_, *context.assets, app_.scheme_responders(), app_.handle().ui());
  content_ = webkit_user_content_manager_new();
  window_ = std::make_shared<MainWindow>(
      context, web_context_, content_,
      [this](int width, int height) {
        // Each size the window reports reaches listeners as kWindowResizedEvent.
        app_.events().emit(kWindowResizedEvent, size_payload(width, height));
      },
      std::move(on_closed));
  app_.states().manage<app::WindowFrame>(window_);
  app_.states().manage<bridge::MainWindowControl>(window_);
  desktop_ = std::make_shared<GtkDesktop>(window_->window(), app_.handle().ui());
  app_.states().manage<shellint::Desktop>(desktop_);
  // The bridge takes the window as its WindowOps, so the window is built first.
  bridge_ = std::make_unique<NativeBridge>(content_, app_, *window_, origins.to_json());
  bridge_->attach(window_->view());
  window_->load(kPageUrl);
}

Shell::~Shell() {
  // The bridge is released first, and the published window entries are cleared before the window
  // itself is released. The desktop entry is set back to the in-process one before the window
  // itself is released.
  bridge_.reset();
  app_.states().manage<app::WindowFrame>(nullptr);
  app_.states().manage<bridge::MainWindowControl>(nullptr);
  app_.states().manage<shellint::Desktop>(app_.states().find<shellint::InProcessDesktop>());
  desktop_.reset();
  window_.reset();
  g_object_unref(content_);
  g_object_unref(web_context_);
}

void Shell::setup() {
  const bridge::AppHandle app = app_.handle();
  if (const auto phone = app_.states().find<mirtal::MirtalManager>())
    mirtal::start_mirtal_discovery(app, *phone);
  mcp::setup_mcp_server(app_.mcp_for_setup(), app);
  if (const auto search = app_.states().find<search::SearchEngine>()) {
    search::start_index_startup_load(app, *search);
    search::start_index_maintenance(app, *search);
  }
  (void)app::set_window_appearance(window_.get(), true, "none");
  window_->present();
}

void Shell::on_second_instance(const platform::HandOff& hand_off) {
  const app::StartupDecision decision = app::parse_startup_args(hand_off.args, app_.drives());
  if (const auto* pass = std::get_if<app::PassToExplorer>(&decision))
    return hand_shell_location_over(pass->location);
  // A launch with no path to open still tells the page to open the home path.
  app::StartupPath place{std::string(app::kHomePath), std::nullopt};
  if (const auto* open = std::get_if<app::OpenPath>(&decision)) place = open->target;
  app_.events().emit(bridge::event_name::kOpenExternalPath, app::serialize_startup_path(place));
  window_->present();
}

}  // namespace olvane::shell
