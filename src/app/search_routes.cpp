/*
 * Routes one search query by its root: a cloud root goes to that provider's name search, a phone
 * root to the phone manifest, and anything else to the local engine on the blocking pool. The
 * cloud road turns each found item into a SearchHit and fills in the result's counts, engine label
 * and timing itself. The phone and local roads return their own SearchResult as it comes back.
 */
#include "app/search_routes.h"

#include <chrono>
#include <mutex>
#include <shared_mutex>

#include "cloud/cloud_search.h"
#include "mirtal/phone_folders.h"
#include "platform/text_case.h"

namespace olvane::app {
namespace {

using search::SearchEngine;
using search::SearchHit;
using search::SearchQuery;
using search::SearchResult;

// Measured on the steady clock, so changes to the wall clock cannot skew the elapsed time.
std::uint64_t micros_since(std::chrono::steady_clock::time_point start) {
  return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::microseconds>(
                                        std::chrono::steady_clock::now() - start)
                                        .count());
}

// The cloud road: the provider's own name search over the whole drive; only
// the query text counts.
runtime::Task<Result<SearchResult>> search_cloud(cloud::CloudProvider provider,
                                                 const cloud::CloudManager& cloud,
                                                 std::string text) {
  // The timing covers both the provider's search and the conversion loop below.
  const auto started = std::chrono::steady_clock::now();
  auto found = co_await cloud::search_cloud_names(cloud, provider, std::move(text));
  if (!found) co_return tl::unexpected(std::move(found.error()));
  SearchResult result;
  for (cloud::CloudFound& item : *found) {
    SearchHit hit;
    hit.name = std::move(item.entry.name);
    hit.path = std::move(item.path);
    hit.parent = std::move(item.parent_path);
    hit.is_dir = item.entry.is_dir;
    hit.size = item.entry.size;
    hit.modified_ms = item.entry.modified_ms;
    hit.extension = std::move(item.entry.extension);
    hit.category = item.entry.category;
    // Every cloud hit gets the same score of 100, so the score does not tell cloud hits apart.
    hit.score = 100;
    result.items.push_back(std::move(hit));
  }
  // The cloud road has no index behind it, so both counts are simply the number of hits: 7 found
  // items give a total_matches of 7 and an indexed_count of 7.
  result.total_matches = result.indexed_count = result.items.size();
  result.engine = provider == cloud::CloudProvider::kGdrive ? "cloud-gdrive" : "cloud-onedrive";
  result.elapsed_us = micros_since(started);
  co_return result;
}

}  // namespace

std::optional<cloud::CloudProvider> cloud_root_provider(std::string_view root) {
  const std::string_view trimmed = platform::trim_unicode_whitespace(root);
  if (trimmed.starts_with("gdrive://")) return cloud::CloudProvider::kGdrive;
  if (trimmed.starts_with("onedrive://")) return cloud::CloudProvider::kOnedrive;
  return std::nullopt;
}

bool is_phone_root(std::string_view root) {
  return platform::trim_unicode_whitespace(root).starts_with("mirtal://");
}

runtime::Task<Result<SearchResult>> search_files(const SearchQuery& query,
                                                 const SearchEngine& engine,
                                                 const cloud::CloudManager& cloud,
                                                 const mirtal::MirtalManager& phone,
                                                 const platform::PathMap& drives) {
  // Cloud roots are tested before phone roots. A root that matches neither falls through to the
  // local engine, just as a missing root does.
  if (query.root) {
    if (const auto provider = cloud_root_provider(*query.root))
      co_return co_await search_cloud(*provider, cloud, query.query);
    // The phone manifest search is called directly, with no hop to the blocking pool.
    if (is_phone_root(*query.root)) co_return mirtal::search_phone_manifest(phone, query.query);
  }
  // The lambda captures by reference, which is sound only because the caller keeps the query, the
  // engine and the drives alive until this task resumes.
  co_return co_await runtime::run_blocking([&] { return engine.search(query, drives); });
}

}  // namespace olvane::app
