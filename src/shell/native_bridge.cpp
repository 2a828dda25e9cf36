#include "shell/native_bridge.h"

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <iostream>

#include "bridge/arg_value.h"
#include "json/writer.h"

namespace olvane::shell {
namespace {

std::string owned_text(char* text) {
  std::string copy = text != nullptr ? text : "";
  g_free(text);
  return copy;
}

// Answers a held reply on the UI thread with the envelope as a JS string. The
// string is made from the bytes as they stand: a listing's envelope is tens of
// MB of UTF-8, almost always ASCII, which then needs no conversion.
void send_reply(WebKitScriptMessageReply* reply, JSCContext* context, const std::string& json) {
  GBytes* bytes = g_bytes_new_static(json.data(), json.size());
  JSCValue* value = jsc_value_new_string_from_bytes(context, bytes);
  g_bytes_unref(bytes);
  webkit_script_message_reply_return_value(reply, value);
  g_object_unref(value);
}

// A reply the page waits for, with the context its answer is made in. It is
// created, answered and released on the UI thread only: WebKit and JSC
// objects must not be unreferenced from a task's thread.
struct PendingReply {
  WebKitScriptMessageReply* reply;
  JSCContext* context;
};

// A successful reply's envelope is written around its body in place: a
// listing's body is tens of MB, written with room for it.
void answer_and_release(PendingReply* pending, bridge::Reply answer) {
  if (answer.ok) {
    answer.body.insert(0, "{\"ok\":");
    answer.body += '}';
    send_reply(pending->reply, pending->context, answer.body);
  } else {
    send_reply(pending->reply, pending->context, reply_envelope(false, answer.body));
  }
  webkit_script_message_reply_unref(pending->reply);
  g_object_unref(pending->context);
  delete pending;
}

void trace_startup_call() {
  const auto now = std::chrono::system_clock::now().time_since_epoch();
  std::cerr << "olvane-startup: take_startup_path epoch_us="
            << std::chrono::duration_cast<std::chrono::microseconds>(now).count() << std::endl;
}

}  // namespace

std::string reply_envelope(bool ok, const std::string& body) {
  json::Writer writer;
  writer.begin_object();
  if (ok) {
    writer.key("ok");
    writer.raw(body);
  } else {
    writer.key("err");
    writer.string(body);
  }
  writer.end_object();
  return writer.take();
}

NativeBridge::NativeBridge(WebKitUserContentManager* content, app::Application& app,
                           WindowOps& window, const std::string& origins_json)
    : content_(content), app_(app), window_(window) {
  const char* trace = std::getenv(kTraceVariable);
  trace_startup_ = trace != nullptr && std::strcmp(trace, "1") == 0;
  const std::string bootstrap = "window.__olvaneOrigins = Object.freeze(" + origins_json + ");";
  WebKitUserScript* script =
      webkit_user_script_new(bootstrap.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                             WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
  webkit_user_content_manager_add_script(content_, script);
  webkit_user_script_unref(script);

  webkit_user_content_manager_register_script_message_handler_with_reply(content_, kHandlerName,
                                                                         nullptr);
  signal_ = g_signal_connect(content_, "script-message-with-reply-received::olvane",
                             G_CALLBACK(&NativeBridge::on_message), this);
  sink_ = app_.events().add_sink(
      [this](const bridge::Event& event) { emit_to_page(event.name, event.payload); });
}

NativeBridge::~NativeBridge() {
  app_.events().remove_sink(sink_);
  if (view_ != nullptr)
    g_object_remove_weak_pointer(G_OBJECT(view_), reinterpret_cast<gpointer*>(&view_));
  g_signal_handler_disconnect(content_, signal_);
  webkit_user_content_manager_unregister_script_message_handler(content_, kHandlerName);
}

void NativeBridge::attach(WebKitWebView* view) {
  view_ = view;
  g_object_add_weak_pointer(G_OBJECT(view_), reinterpret_cast<gpointer*>(&view_));
}

gboolean NativeBridge::on_message(WebKitUserContentManager*, JSCValue* message,
                                  WebKitScriptMessageReply* reply, gpointer self) {
  static_cast<NativeBridge*>(self)->handle(message, reply);
  return TRUE;
}

bool NativeBridge::is_own_page() const {
  if (view_ == nullptr) return false;
  const char* uri = webkit_web_view_get_uri(view_);
  const std::string_view origin = kPageOrigin;
  return uri != nullptr && std::string_view(uri).starts_with(origin) &&
         std::string_view(uri).substr(origin.size()).starts_with("/");
}

void NativeBridge::handle(JSCValue* message, WebKitScriptMessageReply* reply) {
  JSCContext* context = jsc_value_get_context(message);
  if (!is_own_page()) return send_reply(reply, context, reply_envelope(false, "Forbidden"));

  std::string command;
  std::string args_json = "{}";
  if (jsc_value_is_object(message)) {
    JSCValue* name = jsc_value_object_get_property(message, "command");
    if (jsc_value_is_string(name)) command = owned_text(jsc_value_to_string(name));
    g_object_unref(name);
    JSCValue* args = jsc_value_object_get_property(message, "args");
    if (!jsc_value_is_undefined(args) && !jsc_value_is_null(args))
      args_json = owned_text(jsc_value_to_json(args, 0));
    g_object_unref(args);
  }
  if (trace_startup_ && command == "take_startup_path") {
    trace_startup_ = false;
    trace_startup_call();
  }

  if (is_shell_plugin_command(command)) {
    const WindowOpReply result = run_window_op(window_, command, args_json);
    return send_reply(reply, context, reply_envelope(result.ok, result.body));
  }
  auto parsed = bridge::parse_arg_value(args_json);
  if (!parsed) return send_reply(reply, context, reply_envelope(false, parsed.error()));

  // The answer may come later from a task on another thread; it is handed to
  // the UI thread, where the reply is answered and released exactly once
  // (a ReplyHandle always delivers once).
  auto* pending =
      new PendingReply{webkit_script_message_reply_ref(reply), JSC_CONTEXT(g_object_ref(context))};
  runtime::UiThread& ui = app_.handle().ui();
  bridge::ReplyHandle handle([pending, &ui](bridge::Reply answer) {
    ui.post([pending, answer = std::move(answer)]() mutable {
      answer_and_release(pending, std::move(answer));
    });
  });
  bridge::Payload payload = std::move(*parsed);
  if (!app_.dispatcher().dispatch(command, payload, handle))
    handle.failure(bridge::command_not_found_text(command));
}

void NativeBridge::emit_to_page(const std::string& name, const std::string& payload) {
  if (view_ == nullptr) return;
  json::Writer quoted;
  quoted.string(name);
  const std::string script = "window.__olvaneEmit && window.__olvaneEmit(" + quoted.take() + ", " +
                             (payload.empty() ? std::string("null") : payload) + ");";
  webkit_web_view_evaluate_javascript(view_, script.c_str(), -1, nullptr, nullptr, nullptr, nullptr,
                                      nullptr);
}

}  // namespace olvane::shell
