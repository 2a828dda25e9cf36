/*
 * Drives the MCP JSON-RPC handler inside a live test application. Each message runs as a coroutine
 * on the app's executor and is awaited through a future, and its reply, or the lack of one, is
 * compared with exact compact JSON. The fixture also copies the server's activity log under its
 * shared lock. That checks that each tool call leaves one entry and that the log stays capped.
 */
#include "mcp/mcp_jsonrpc.h"

#include <gtest/gtest.h>

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/use_future.hpp>

#include "app/test_app.h"
#include "mcp/mcp_fixture.h"
#include "mcp/mcp_status.h"
#include "mcp/mcp_tools.h"

namespace olvane::mcp {
namespace {

using nlohmann::json;

class McpJsonRpc : public ::testing::Test {
 protected:
  // Spawns handle_jsonrpc on the application executor and blocks until it finishes. std::nullopt
  // means the message produced no reply.
  std::optional<json> handle(json message) {
    auto reply = boost::asio::co_spawn(app_.app().runtime().executor(),
                                       handle_jsonrpc(server(), std::move(message)),
                                       boost::asio::use_future);
    return reply.get();
  }
  McpServer& server() { return *app_.app().states().find<McpServer>(); }
  // Copies the entries while holding the shared lock, so assertions work on a snapshot and never
  // read the live deque.
  std::vector<McpLogEntry> log() {
    std::shared_lock lock(server().activity_log->mutex);
    return {server().activity_log->value.begin(), server().activity_log->value.end()};
  }

  // ScopedHome is declared before TestApp, so the application is built inside the temporary home
  // and destroyed before that home goes away.
  testing::ScopedHome home_;
  testing::TestApp app_;
};

TEST_F(McpJsonRpc, CatalogueMatchesTheTranscribedDescriptors) {
  const json fixture = json::parse(testing::read_file(OLVANE_MCP_TEST_DIR "/tool_catalogue.json"));
  // The catalogue must match the checked-in descriptor file byte for byte and hold kToolCount
  // tools. The first tool's schema must be an object with empty properties: both finds return the
  // same offset only if that exact text starts where "inputSchema" does.
  EXPECT_EQ(tool_definitions().dump(), fixture.dump());
  EXPECT_EQ(tool_definitions().size(), kToolCount);
  EXPECT_EQ(tool_definitions()[0].dump().find(R"("inputSchema":{"properties":{},"type":"object"})"),
            tool_definitions()[0].dump().find("\"inputSchema\""));
}

TEST_F(McpJsonRpc, RepliesCarryTheIdAndSortedMembers) {
  // Reply members come out sorted (id, jsonrpc, result), and the id is echoed unchanged.
  EXPECT_EQ(handle(json::parse(R"({"id":7,"method":"ping"})"))->dump(),
            R"({"id":7,"jsonrpc":"2.0","result":{}})");
  // The id is echoed even when it is an array holding an object, and a params value of 5, which is
  // not an object, does not stop initialize from answering.
  const auto init = handle(json::parse(R"({"id":[1,{"b":2}],"method":"initialize","params":5})"));
  EXPECT_TRUE(
      init->dump().starts_with(R"({"id":[1,{"b":2}],"jsonrpc":"2.0","result":{"capabilities")"));
  EXPECT_EQ((*init)["result"]["capabilities"].dump(),
            R"({"resources":{"listChanged":false},"tools":{"listChanged":false}})");
  EXPECT_EQ((*init)["result"]["serverInfo"].dump(), R"({"name":"olvane","version":"0.1.3"})");
  // An unsupported method gets JSON-RPC error -32601, and the message names the method.
  EXPECT_EQ(handle(json::parse(R"({"id":1,"method":"resources/templates/list"})"))->dump(),
            R"({"error":{"code":-32601,"message":"Método MCP no soportado: )"
            R"(resources/templates/list"},"id":1,"jsonrpc":"2.0"})");
  // A notification, and a message that is not an object at all, both produce no reply.
  EXPECT_EQ(handle(json::parse(R"({"id":1,"method":"notifications/cancelled"})")), std::nullopt);
  EXPECT_EQ(handle(json::parse(R"("ping")")), std::nullopt);
}

TEST_F(McpJsonRpc, ContextResourceIsTheLiveContextIndented) {
  {
    // Writes the UI context under its unique lock before the read, so the resource has to report
    // exactly these values.
    std::unique_lock lock(server().ui_context->mutex);
    server().ui_context->value = McpUiContext{"right", "C:\\a", "C:\\b", true, {"C:\\a\\x.txt"}};
  }
  const auto reply = handle(
      json::parse(R"({"id":1,"method":"resources/read","params":{"uri":"olvane://context"}})"));
  const json& content = (*reply)["result"]["contents"][0];
  EXPECT_EQ(content["mimeType"], "application/json");
  EXPECT_EQ(content["uri"], "olvane://context");
  // The resource text is the context pretty-printed with a two-space indent and sorted keys.
  EXPECT_EQ(content["text"],
            "{\n  \"active_pane\": \"right\",\n  \"left_path\": \"C:\\\\a\",\n"
            "  \"right_path\": \"C:\\\\b\",\n  \"selected_paths\": [\n"
            "    \"C:\\\\a\\\\x.txt\"\n  ],\n  \"split_view\": true\n}");
  // The uri must match exactly. A trailing blank makes it unknown, and the error repeats it
  // verbatim.
  const auto miss = handle(
      json::parse(R"({"id":1,"method":"resources/read","params":{"uri":"olvane://system "}})"));
  EXPECT_EQ((*miss)["error"]["message"], "Recurso desconocido: olvane://system ");
}

TEST_F(McpJsonRpc, SystemResourceListsDrivesWithSortedMembers) {
  const auto reply = handle(
      json::parse(R"({"id":1,"method":"resources/read","params":{"uri":"olvane://system"}})"));
  const json info = json::parse((*reply)["result"]["contents"][0]["text"].get<std::string>());
  EXPECT_EQ(info["drives"][0]["letter"], "C:");
  // Drive records use sorted keys, so drive_type is the first member.
  EXPECT_EQ(info["drives"][0].begin().key(), "drive_type");
}

TEST_F(McpJsonRpc, EveryToolCallLeavesOneLogEntryAndTheLogKeepsThirty) {
  // A tools/call without params has an empty tool name. It returns an isError result rather than a
  // JSON-RPC error, and it is still logged as a failure with that text as detail.
  const auto unnamed = handle(json::parse(R"({"id":1,"method":"tools/call"})"));
  EXPECT_EQ(unnamed->dump(),
            R"({"id":1,"jsonrpc":"2.0","result":{"content":[{"text":"Herramienta desconocida: ",)"
            R"("type":"text"}],"isError":true}})");
  ASSERT_EQ(log().size(), 1u);
  EXPECT_EQ(log()[0].tool, "");
  EXPECT_EQ(log()[0].detail, "Herramienta desconocida: ");
  EXPECT_FALSE(log()[0].ok);
  EXPECT_GT(log()[0].timestamp_ms, 0);

  // The app context reads no argument, so each call succeeds and is logged
  // with its "path" as detail.
  for (int i = 0; i < 31; ++i)
    handle(json{{"id", i},
                {"method", "tools/call"},
                {"params",
                 {{"name", "olvane_get_app_context"},
                  {"arguments", {{"path", "C:\\" + std::to_string(i)}}}}}});
  const auto entries = log();
  // One failed call plus 31 successful ones is 32 entries, and the log keeps kActivityLogSize of
  // them with the newest first. Call 30 therefore leads and call 1 is last.
  ASSERT_EQ(entries.size(), kActivityLogSize);
  EXPECT_EQ(entries.front().detail, "C:\\30");
  EXPECT_TRUE(entries.front().ok);
  EXPECT_EQ(entries.back().detail, "C:\\1");  // the unnamed call and the first were dropped
  // Methods other than tools/call add no entry.
  handle(json::parse(R"({"id":1,"method":"ping"})"));
  EXPECT_EQ(log().size(), kActivityLogSize);
}

TEST(McpLogEntryJson, KeepsTheFieldOrder) {
  olvane::json::Writer writer;
  // Log entries are written in field order, not sorted the way nlohmann replies are.
  write_mcp_log_entry(writer, McpLogEntry{5, "t", "d", 3, true});
  EXPECT_EQ(writer.take(),
            R"({"timestamp_ms":5,"tool":"t","detail":"d","elapsed_ms":3,"ok":true})");
}

TEST(McpToolCallDetail, PicksTheFirstStringMember) {
  // Only known keys count. A string path or root is used as is, a query is shown as query="…", and
  // an action as its bare value. query is chosen over root, an empty path string still wins, and a
  // member that is not a string is passed over. No usable key, a non-object, or null gives "OK".
  const std::pair<const char*, const char*> cases[] = {
      {R"({"path":5,"root":"C:\\r"})", "C:\\r"},
      {R"({"query":"a b","root":"x"})", "query=\"a b\""},
      {R"({"path":"","query":"q"})", ""},
      {R"({"action":"status"})", "status"},
      {R"({"other":"x"})", "OK"},
      {R"(["path"])", "OK"},
      {"null", "OK"},
  };
  for (const auto& [arguments, detail] : cases) {
    SCOPED_TRACE(arguments);
    EXPECT_EQ(tool_call_detail(json::parse(arguments)), detail);
  }
}

}  // namespace
}  // namespace olvane::mcp
