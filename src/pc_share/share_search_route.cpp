/*
 * Answers a file search. The trimmed "q" and the optional "root" come from the request's query. A
 * query shorter than two bytes gets an empty answer with no search. Any other query runs on a
 * blocking thread, which calls the server's search with a limit of 80 and keeps only the hits the
 * path policy allows.
 */
#include "fs/file_entry_json.h"
#include "pc_share/path_policy.h"
#include "pc_share/share_browse_routes.h"
#include "pc_share/share_reply.h"
#include "platform/text_case.h"

namespace olvane::pc_share {
namespace {

// Counts bytes after trimming, so a single two-byte UTF-8 character such as "é" already meets the
// minimum.
constexpr std::size_t kMinQueryBytes = 2;
// Applied by the search before policy filtering, so fewer than 80 items can come back even when
// more allowed matches exist.
constexpr std::uint64_t kSearchLimit = 80;

// The hits of one search that the policy lets through.
Result<std::vector<fs::FileEntry>> search_allowed(const PcShareServer& server,
                                                  const platform::PathMap& drives,
                                                  const PcShareConfig& config, std::string query,
                                                  std::string_view root) {
  search::SearchQuery search_query;
  search_query.query = std::move(query);
  search_query.limit = kSearchLimit;
  // A root the policy refuses is not reported: the search runs over everything.
  if (!platform::trim_unicode_whitespace(root).empty())
    if (auto resolved = resolve_allowed_path(drives, root, config))
      search_query.root = std::move(*resolved);
  // A search failure is passed up as is and becomes a 500 reply in the route.
  auto result = server.search.search(search_query, drives);
  if (!result) return tl::unexpected(std::move(result.error()));
  return filter_allowed_hits(drives, result->items, config);
}

}  // namespace

// GCC 12 pairs Asio's coroutine frame allocation with the wrong deallocation
// and warns; the pair is Asio's own and matches.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

runtime::Task<Result<void>> search_route(RouteContext& context) {
  const QueryPairs& query = context.request.query;
  // Trimmed, so " a " is one byte long and gets the empty answer.
  const std::string text =
      std::string(platform::trim_unicode_whitespace(query_param(query, "q").value_or("")));
  // The root is not trimmed here; search_allowed trims it only to test for blank.
  const std::string root = query_param(query, "root").value_or("");
  if (text.size() < kMinQueryBytes) {
    // Same shape as a real answer, with zero matches.
    const nlohmann::json none = {{"items", nlohmann::json::array()}, {"totalMatches", 0}};
    co_return co_await send_json(context.connection, 200, none);
  }
  const PcShareServer& server = context.server;
  const platform::PathMap& drives = context.app.drives();
  const PcShareConfig& config = context.config;
  auto entries = co_await runtime::run_blocking(
      [&] { return search_allowed(server, drives, config, text, root); });
  if (!entries) co_return co_await send_error(context.connection, 500, entries.error().text);
  const nlohmann::json body = {{"items", fs::file_entries_to_json(*entries)},
                               {"totalMatches", entries->size()}};
  co_return co_await send_json(context.connection, 200, body);
}

#pragma GCC diagnostic pop

}  // namespace olvane::pc_share
