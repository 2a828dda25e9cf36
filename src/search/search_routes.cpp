#include "search/search_routes.h"

#include <chrono>
#include <mutex>
#include <shared_mutex>

#include "mirtal/phone_folders.h"
#include "platform/text_case.h"

namespace olvane::search {
namespace {

// The cloud road. Without a signed-in account it fails with the provider's
// "{} no está conectado"; the name search at the provider arrives with the
// cloud drives' HTTP client.
Result<SearchResult> search_cloud(cloud::CloudProvider provider, const cloud::CloudManager& cloud) {
  bool connected;
  {
    // The shared lock is held only for the lookup, so concurrent searches never block one another
    // here.
    std::shared_lock lock(cloud.sessions->mutex);
    connected = cloud.sessions->value.count(provider) != 0;
  }
  if (!connected) return fail(std::string(cloud::provider_label(provider)) + " no está conectado");
  // A connected provider also ends in a failure, with this text.
  return fail("No disponible todavía: search_files");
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
  if (query.root) {
    if (const auto provider = cloud_root_provider(*query.root))
      co_return search_cloud(*provider, cloud);
    if (is_phone_root(*query.root)) co_return mirtal::search_phone_manifest(phone, query.query);
  }
  // engine.search blocks on CPU and disk, so it runs through run_blocking, and its Result,
  // including a regex failure, is returned unchanged.
  co_return co_await runtime::run_blocking([&] { return engine.search(query, drives); });
}

}  // namespace olvane::search
