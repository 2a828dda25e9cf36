// A small application for the loopback bridge tests: a UI thread, a runtime,
// an event hub, a dispatcher with three test commands and a two-file page.
#pragma once

#include <brotli/encode.h>

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "bridge/app_handle.h"
#include "bridge/dispatcher.h"
#include "bridge/events.h"
#include "bridge/scheme_responders.h"
#include "bridge/state_registry.h"
#include "devbridge/routes.h"
#include "json/writer.h"
#include "page/page_assets.h"
#include "runtime/runtime.h"
#include "runtime/ui_thread.h"

namespace olvane::devbridge::testing {

// The shared secret every test presents, as a bearer token, a session cookie or a query value.
inline constexpr const char* kToken =
    "0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef";
inline const std::string kBearer = std::string("Bearer ") + kToken;
inline constexpr const char* kPageHtml = "<!doctype html><title>Olvane</title>";
inline constexpr const char* kAppJs = "export const x = 1;";

// greet {name}: "hola <name>"; refuse: a failure with quotes; later: 7, from
// the blocking pool.
inline void greet(bridge::Call& call) {
  // greet's reply is a JSON string, so the envelope shows it quoted, as in {"ok":"hola Ana"}.
  json::Writer writer;
  writer.string("hola " + call.args().text("name"));
  call.reply_json(std::move(writer));
}
inline void refuse(bridge::Call& call) { call.reply_failure("no \"se\" pudo"); }
inline runtime::Task<void> later(bridge::Call& call) {
  // Awaits the runtime's blocking pool; after resuming, the reply is written as the bare JSON
  // number 7.
  const int value = co_await runtime::run_blocking([] { return 7; });
  call.reply_json(std::to_string(value));
}

class Page {
 public:
  // Both assets are added before the table is built over assets_.
  Page() {
    add("index.html", kPageHtml);
    add("assets/app.js", kAppJs);
    table_ = std::make_unique<page::PageAssetTable>(assets_);
  }
  const page::PageAssetTable& table() const { return *table_; }

 private:
  void add(std::string_view path, std::string_view body) {
    // The buffer is sized for Brotli's worst case. The actual compressed size comes back through
    // `size`, and the string is trimmed to it.
    std::string& packed = packed_.emplace_back(BrotliEncoderMaxCompressedSize(body.size()), '\0');
    std::size_t size = packed.size();
    BrotliEncoderCompress(BROTLI_DEFAULT_QUALITY, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC,
                          body.size(), reinterpret_cast<const std::uint8_t*>(body.data()), &size,
                          reinterpret_cast<std::uint8_t*>(packed.data()));
    packed.resize(size);
    // Each asset points into its packed string and carries both the compressed and the original
    // lengths.
    assets_.push_back({path, page::mime_for_path(path),
                       reinterpret_cast<const unsigned char*>(packed.data()), packed.size(),
                       body.size()});
  }

  std::deque<std::string> packed_;  // stable addresses for the assets
  std::vector<page::PageAsset> assets_;
  std::unique_ptr<page::PageAssetTable> table_;
};

struct TestApp {
  // Nothing may run on the UI thread once the dispatcher is gone.
  ~TestApp() {
    runtime.stop();
    ui.drain();
  }

  // Members are built in this order and destroyed in reverse. The dispatcher holds an AppHandle
  // over runtime, ui, events and states, so it goes before them.
  runtime::OwnUiThread ui;
  runtime::Runtime runtime{2, 2};
  bridge::EventHub events{ui};
  bridge::StateRegistry states;
  bridge::Dispatcher dispatcher{
      bridge::AppHandle(runtime, ui, events, states),
      {bridge::sync_command("greet", greet), bridge::sync_command("refuse", refuse),
       bridge::async_command("later", later)}};
  Page page;
  bridge::SchemeResponders schemes;

  // Each call builds fresh routes over the shared page, dispatcher, events and schemes; test_hooks
  // turns on the /test/ endpoints.
  std::shared_ptr<Routes> make_routes(std::uint16_t port, bool test_hooks) {
    return std::make_shared<Routes>(RouteConfig{{kToken, port}, test_hooks}, page.table(), ui,
                                    dispatcher, events, schemes);
  }
};

}  // namespace olvane::devbridge::testing
