// Listing one folder of a connected drive: one request (two after a 401 and a
// refresh), the children remembered as nodes, sorted, with breadcrumbs.
#include <algorithm>
#include <chrono>
#include <mutex>
#include <shared_mutex>

#include "cloud/cloud_item_fields.h"
#include "cloud/cloud_json.h"
#include "cloud/cloud_listing_items.h"
#include "cloud/cloud_manager.h"
#include "cloud/cloud_path.h"

namespace olvane::cloud {
namespace {

// This caps how far breadcrumbs_of walks up. A parent chain that loops or runs deep still ends,
// and only the nearest 32 crumbs plus the provider's root are shown.
constexpr std::size_t kMaxWalkedCrumbs = 32;

net::HttpRequest authorized_get(std::string url, const std::string& token) {
  net::HttpRequest request;
  request.url = std::move(url);
  request.headers = {{"Authorization", "Bearer " + token}};
  return request;
}

// Walks from the folder up through the remembered nodes' parent ids, collecting crumbs innermost
// first, then appends the provider root and reverses them. An id missing from the map ends the
// walk and stands as its own name. For example, folder "b" whose parent "a" has parent "root"
// gives [label root, a, b].
std::vector<fs::Breadcrumb> breadcrumbs_of(const NodeMap& nodes, CloudProvider provider,
                                           const std::string& folder_id) {
  std::vector<fs::Breadcrumb> crumbs;
  std::string current = folder_id;
  while (current != "root" && crumbs.size() < kMaxWalkedCrumbs) {
    const auto found = nodes.find({provider, current});
    if (found == nodes.end()) {
      crumbs.push_back({current, cloud_path_of(provider, current)});
      break;
    }
    crumbs.push_back({found->second.name, cloud_path_of(provider, current)});
    if (!found->second.parent_id) break;
    current = *found->second.parent_id;
  }
  crumbs.push_back({provider_label(provider), cloud_path_of(provider, "root")});
  std::reverse(crumbs.begin(), crumbs.end());
  return crumbs;
}

// Negative counts are clamped before the unsigned conversion.
std::uint64_t micros_since(std::chrono::steady_clock::time_point start) {
  const auto elapsed = std::chrono::steady_clock::now() - start;
  const auto micros = std::chrono::duration_cast<std::chrono::microseconds>(elapsed).count();
  return micros < 0 ? 0 : static_cast<std::uint64_t>(micros);
}

}  // namespace

runtime::Task<Result<fs::RemoteListing>> CloudManager::list_dir(std::string path,
                                                                std::string sort_by,
                                                                std::string sort_dir) const {
  // The clock starts before the path is parsed, so elapsed_us also covers getting the token and
  // the request itself.
  const auto started = std::chrono::steady_clock::now();
  const std::optional<CloudLocation> location = parse_cloud_path(path);
  if (!location) co_return fail("Ruta en la nube inválida");
  const CloudProvider provider = location->provider;
  Result<std::string> token = co_await access_token(provider);
  if (!token) co_return tl::unexpected(std::move(token.error()));

  const std::string url = list_children_url(*endpoints, provider, location->item_id);
  net::HttpResult reply = co_await http->send(authorized_get(url, *token));
  // A 401 gets one refresh and one retry. If the retry is also refused with 401, the request ends
  // with the reconnect message instead of refreshing again.
  if (reply && reply->status == 401) {
    token = co_await refresh_session(provider);
    if (!token) co_return tl::unexpected(std::move(token.error()));
    reply = co_await http->send(authorized_get(url, *token));
    if (reply && reply->status == 401)
      co_return fail("Tu sesión de " + provider_label(provider) +
                     " expiró o fue revocada. Haz clic en Reconectar para renovar el acceso.");
  }
  // This check sits after the retry block, so a transport failure of either attempt ends up here.
  if (!reply) co_return fail("Error listando " + provider_label(provider) + ": " + reply.error());
  if (!reply->is_success())
    co_return fail(provider_label(provider) + " error (" + net::status_text(reply->status) +
                   "): " + reply->body);

  Result<ListedItems> items = parse_listed_items(provider, location->item_id, reply->body);
  if (!items) co_return tl::unexpected(std::move(items.error()));
  {
    // Only the listed children are stored here. The breadcrumbs built below rely on the folder's
    // own node, which an earlier listing of its parent remembered.
    std::unique_lock lock(nodes->mutex);
    for (auto& [id, node] : items->nodes)
      nodes->value.insert_or_assign({provider, id}, std::move(node));
  }
  fs::RemoteListing listing;
  listing.listing.entries = std::move(items->entries);
  sort_remote_entries(listing.listing.entries, sort_by, fs::is_descending(sort_dir));
  // Folders are only counted; files are counted and their sizes summed.
  for (const fs::FileEntry& entry : listing.listing.entries) {
    if (entry.is_dir) {
      ++listing.listing.total_dirs;
    } else {
      ++listing.listing.total_files;
      listing.listing.total_size += entry.size;
    }
  }
  {
    std::shared_lock lock(nodes->mutex);
    listing.breadcrumbs = breadcrumbs_of(nodes->value, provider, location->item_id);
  }
  listing.listing.path = cloud_path_of(provider, location->item_id);
  // The parent is the second-to-last crumb: [root, a, b] gives a's path. A listing of the root has
  // a single crumb and so no parent.
  if (listing.breadcrumbs.size() > 1)
    listing.listing.parent = listing.breadcrumbs[listing.breadcrumbs.size() - 2].path;
  listing.listing.elapsed_us = micros_since(started);
  co_return listing;
}

}  // namespace olvane::cloud
