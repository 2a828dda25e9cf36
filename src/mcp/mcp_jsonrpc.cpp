/*
 * Turns one decoded JSON-RPC message into its reply. handle_jsonrpc reads the id, method and
 * params, answers the fixed methods from static builders, and hands tools/call and resources/read
 * to coroutines that reach the server's state. Each tool call is timed and logged through
 * push_mcp_log. A failed tool still gives a JSON-RPC result with isError set, not a JSON-RPC
 * error. Resource values and tool output travel as indented JSON text inside content arrays, built
 * with the UI-context and system-information converters defined here.
 */
#include "mcp/mcp_jsonrpc.h"

#include <chrono>
#include <string_view>

#include "mcp/mcp_status.h"
#include "mcp/mcp_tool_args.h"
#include "mcp/mcp_tools.h"

namespace olvane::mcp {
namespace {

using nlohmann::json;

constexpr std::string_view kContextUri = "olvane://context";
constexpr std::string_view kSystemUri = "olvane://system";
constexpr std::string_view kJsonMime = "application/json";

// Standard JSON-RPC codes: the method is unknown, or a parameter names nothing known (here an
// unknown resource uri).
constexpr int kMethodNotFound = -32601;
constexpr int kInvalidParams = -32602;

// Empty when the member is missing or not a string, so a message without a method falls through to
// the method-not-found error.
std::string string_member(const json& value, std::string_view name) {
  const json* found = json_member(value, name);
  return found && found->is_string() ? found->get<std::string>() : std::string();
}

json error_object(int code, std::string message) {
  return json{{"code", code}, {"message", std::move(message)}};
}

// Both capabilities declare listChanged false, so clients are told not to expect list-change
// notifications.
json initialize_result() {
  return json{
      {"protocolVersion", "2025-03-26"},
      {"capabilities",
       {{"tools", {{"listChanged", false}}}, {"resources", {{"listChanged", false}}}}},
      {"serverInfo", {{"name", "olvane"}, {"version", "0.1.3"}}},
      {"instructions",
       "Conector nativo de Olvane en Windows 11. Úsalo para explorar, buscar instantáneamente "
       "con RerudivIzive, detectar duplicados BLAKE3, analizar espacio, organizar archivos y "
       "consultar Nube/Móvil conectados."},
  };
}

// The two uris listed here are the only ones read_resource accepts; adding a resource means
// changing both places.
json resources_list_result() {
  return json{{"resources",
               json::array({
                   {{"uri", kContextUri},
                    {"name", "Contexto vivo de Olvane"},
                    {"description", "Panel activo, pestañas abiertas y selección actual en Olvane"},
                    {"mimeType", kJsonMime}},
                   {{"uri", kSystemUri},
                    {"name", "Discos y accesos rápidos de Windows"},
                    {"description", "Unidades disponibles, espacio y carpetas principales"},
                    {"mimeType", kJsonMime}},
               })}};
}

runtime::Task<json> system_resource(const McpServer& server) {
  const auto app = server.app();
  // Without an application handle the drive map is empty. The lambda holds drives by reference,
  // which stays valid because the coroutine waits for run_blocking to finish.
  const platform::PathMap drives = app ? app->drives() : platform::PathMap();
  co_return system_info_to_json(
      co_await runtime::run_blocking([&] { return fs::system_info(drives); }));
}

// The result of resources/read, or the error when the uri is unknown.
runtime::Task<std::pair<std::string_view, json>> read_resource(const McpServer& server,
                                                               const json& params) {
  // A missing or non-string uri becomes empty and ends in the unknown-resource error.
  const std::string uri = string_member(params, "uri");
  json value;
  if (uri == kContextUri)
    value = ui_context_to_json(server.ui_context_copy());
  else if (uri == kSystemUri)
    value = co_await system_resource(server);
  else
    co_return std::pair{"error", error_object(kInvalidParams, "Recurso desconocido: " + uri)};
  // The value is sent as indented text in a single contents entry, not as nested JSON.
  json contents{{"uri", uri}, {"mimeType", kJsonMime}, {"text", indented_json(value)}};
  co_return std::pair{"result", json{{"contents", json::array({std::move(contents)})}}};
}

json tool_content(std::string text, bool is_error) {
  return json{{"content", json::array({{{"type", "text"}, {"text", std::move(text)}}})},
              {"isError", is_error}};
}

runtime::Task<json> call_tool_result(const McpServer& server, const json& params) {
  std::string name = string_member(params, "name");
  const json* given = json_member(params, "arguments");
  // A missing arguments member becomes an empty object; a present one is passed on as it is,
  // whatever its type.
  json arguments = given ? *given : json::object();
  const auto start = std::chrono::steady_clock::now();
  auto outcome = co_await call_tool(name, arguments, server);
  const auto elapsed = std::chrono::steady_clock::now() - start;
  // Clamped at zero before the unsigned cast, so a negative count could never wrap to a huge
  // duration.
  const auto elapsed_ms = static_cast<std::uint64_t>(std::max<std::int64_t>(
      std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count(), 0));
  // A failed tool logs its error text as the detail and replies with that same text and isError
  // true, inside a normal result.
  if (!outcome) {
    push_mcp_log(server, std::move(name), outcome.error(), elapsed_ms, false);
    co_return tool_content(outcome.error(), true);
  }
  // On success the log gets the summary from tool_call_detail, not the tool's output.
  push_mcp_log(server, std::move(name), tool_call_detail(arguments), elapsed_ms, true);
  co_return tool_content(indented_json(*outcome), false);
}

}  // namespace

// Only string members count: {"path":5,"query":"x"} skips the numeric path and gives query="x".
std::string tool_call_detail(const json& arguments) {
  const auto text = [&arguments](std::string_view name) -> const json* {
    const json* found = json_member(arguments, name);
    return found && found->is_string() ? found : nullptr;
  };
  if (const json* path = text("path")) return path->get<std::string>();
  if (const json* query = text("query")) return "query=\"" + query->get<std::string>() + "\"";
  if (const json* root = text("root")) return root->get<std::string>();
  if (const json* action = text("action")) return action->get<std::string>();
  return "OK";
}

std::string indented_json(const json& value) {
  // Turning ensure_ascii off keeps non-ASCII characters as UTF-8, and the replace handler keeps
  // dump from throwing on invalid bytes.
  return value.dump(2, ' ', false, json::error_handler_t::replace);
}

json ui_context_to_json(const McpUiContext& context) {
  return json{{"active_pane", context.active_pane},
              {"left_path", context.left_path},
              {"right_path", context.right_path},
              {"split_view", context.split_view},
              {"selected_paths", context.selected_paths}};
}

json system_info_to_json(const fs::SystemInfo& info) {
  json drives = json::array();
  for (const auto& drive : info.drives)
    drives.push_back({{"letter", drive.letter},
                      {"path", drive.path},
                      {"label", drive.label},
                      {"fs_type", drive.fs_type},
                      {"drive_type", drive.drive_type},
                      {"total_bytes", drive.total_bytes},
                      {"free_bytes", drive.free_bytes},
                      {"used_bytes", drive.used_bytes}});
  json quick_access = json::array();
  for (const auto& item : info.quick_access)
    quick_access.push_back(
        {{"id", item.id}, {"name", item.name}, {"path", item.path}, {"icon", item.icon}});
  return json{{"drives", std::move(drives)},
              {"quick_access", std::move(quick_access)},
              {"is_elevated", info.is_elevated},
              {"home_dir", info.home_dir}};
}

runtime::Task<std::optional<json>> handle_jsonrpc(McpServer server, json message) {
  const json* id = json_member(message, "id");
  // Without an id there is no reply, whatever the method; the id is copied unchanged into the
  // reply, so it keeps the type the caller gave.
  if (!id) co_return std::nullopt;
  const std::string method = string_member(message, "method");
  // Any notifications/ method stays silent even when it carries an id.
  if (method.starts_with("notifications/")) co_return std::nullopt;
  const json* given_params = json_member(message, "params");
  // Missing params act as an empty object for every method.
  const json params = given_params ? *given_params : json::object();

  json reply{{"jsonrpc", "2.0"}, {"id", *id}};
  if (method == "ping")
    reply["result"] = json::object();
  else if (method == "initialize")
    reply["result"] = initialize_result();
  else if (method == "tools/list")
    reply["result"] = json{{"tools", tool_definitions()}};
  else if (method == "tools/call")
    reply["result"] = co_await call_tool_result(server, params);
  else if (method == "resources/list")
    reply["result"] = resources_list_result();
  else if (method == "resources/read") {
    auto [member_name, value] = co_await read_resource(server, params);
    // Exactly one of "result" or "error" is set.
    reply[std::string(member_name)] = std::move(value);
  } else
    reply["error"] = error_object(kMethodNotFound, "Método MCP no soportado: " + method);
  co_return reply;
}

}  // namespace olvane::mcp
