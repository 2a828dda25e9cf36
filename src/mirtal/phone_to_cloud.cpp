/*
 * Copies phone files into one cloud folder, one at a time and through memory only. Each file is
 * first checked against a memory limit by its manifest size, then downloaded whole with that limit
 * as a cap. The destination is parsed next, and the file is uploaded with a fresh access token as
 * a Drive multipart or OneDrive PUT request. The count of files already uploaded feeds the partial
 * failure text when a later file fails. Paths that do not parse as phone file paths are passed
 * over without counting.
 */
#include "mirtal/phone_to_cloud.h"

#include <algorithm>

#include "cloud/cloud_path.h"
#include "cloud/cloud_upload_request.h"
#include "mirtal/partial_transfer.h"
#include "mirtal/phone_api.h"
#include "platform/memory_info.h"
#include "platform/text_case.h"

namespace olvane::mirtal {
namespace {

constexpr const char* kBadDestination = "Destino en la nube inválido";

// What one file may take in memory: 2 GiB, or half the memory available.
std::uint64_t memory_limit() {
  const auto available = platform::available_memory_bytes();
  // For example, 3 GiB available gives min(2 GiB, 1.5 GiB) = 1.5 GiB; when the available memory is
  // unknown, the limit is 2 GiB.
  return available ? std::min(kCloudTransferLimit, *available / 2) : kCloudTransferLimit;
}

std::optional<cloud::CloudLocation> destination_of(std::string_view dest_cloud_path) {
  auto location = cloud::parse_cloud_path(dest_cloud_path);
  // The parsed item id must also pass is_plain_folder_id before it is put into a provider address.
  if (!location || !is_plain_folder_id(location->item_id)) return std::nullopt;
  return location;
}

// The provider's request for the file, or the text that ends the call.
Result<net::HttpRequest> upload_request(const cloud::CloudEndpoints& endpoints,
                                        const cloud::CloudLocation& folder, const std::string& name,
                                        const std::string& type, std::string bytes) {
  const bool drive = folder.provider == cloud::CloudProvider::kGdrive;
  // The media type is validated here only for OneDrive; a Drive request is built with the type as
  // given.
  if (!drive && !net::is_valid_media_type(type))
    return fail("Error subiendo '" + name + "' a OneDrive: " + net::invalid_media_type_text(type));
  auto request =
      drive ? cloud::build_drive_multipart(endpoints, folder.item_id, name, type, std::move(bytes))
            : cloud::build_onedrive_put(endpoints, folder.item_id, name, type, std::move(bytes));
  if (!request) return fail(std::move(request.error()));
  return std::move(*request);
}

runtime::Task<Result<void>> upload_file(const cloud::CloudManager& cloud,
                                        const cloud::CloudLocation& folder,
                                        const ManifestFile& file, std::string bytes) {
  const bool drive = folder.provider == cloud::CloudProvider::kGdrive;
  // An empty manifest type is sent as octet-stream; a non-empty one is sent unchanged.
  const std::string type = file.mime_type.empty() ? "application/octet-stream" : file.mime_type;
  // The token is fetched per file, after that file's download, so a token failure can end the call
  // with bytes already fetched.
  auto token = co_await cloud.access_token(folder.provider);
  if (!token) co_return tl::unexpected(std::move(token.error()));
  auto request = upload_request(*cloud.endpoints, folder, file.name, type, std::move(bytes));
  if (!request) co_return tl::unexpected(std::move(request.error()));
  // Authorization is appended to whatever headers the builder produced.
  request->headers.emplace_back("Authorization", "Bearer " + *token);
  const auto response = co_await cloud.http->send(std::move(*request));
  const std::string provider = drive ? "Drive" : "OneDrive";
  // A transport failure names "Drive" or "OneDrive"; a non-success status uses "Google Drive" or
  // "OneDrive" with the status text.
  if (!response)
    co_return fail("Error subiendo '" + file.name + "' a " + provider + ": " + response.error());
  if (!response->is_success())
    co_return fail((drive ? "Google Drive" : "OneDrive") + std::string(" rechazó subida: ") +
                   net::status_text(response->status));
  co_return Result<void>{};
}

// One phone file into the cloud folder.
runtime::Task<Result<void>> transfer_file(const MirtalManager& manager,
                                          const cloud::CloudManager& cloud, const std::string& id,
                                          const std::string& dest_cloud_path) {
  const std::uint64_t limit = memory_limit();
  // A file missing from the manifest skips this pre-check; the download cap below still bounds it.
  if (const auto entry = find_manifest_file(manager, id); entry && entry->size_bytes > limit)
    co_return fail("El archivo '" + entry->name + "' ocupa " + std::to_string(entry->size_bytes) +
                   " bytes y no cabe en memoria (límite " + std::to_string(limit) + " bytes)");
  auto downloaded = co_await download_phone_file_to_memory(manager, id, limit);
  if (!downloaded) co_return tl::unexpected(std::move(downloaded.error()));
  // Parsed only after the download, so a bad destination fails the call once the first file's
  // bytes are already in memory.
  const auto folder = destination_of(dest_cloud_path);
  if (!folder) co_return fail(kBadDestination);
  co_return co_await upload_file(cloud, *folder, downloaded->download.file,
                                 std::move(downloaded->bytes));
}

}  // namespace

bool is_plain_folder_id(std::string_view id) {
  // Whitespace inside the id splits it into more than one piece, and whitespace at its ends makes
  // the trimmed form shorter, so either one fails.
  return id.find_first_of("/?#:%\\") == std::string_view::npos &&
         platform::split_unicode_whitespace(id).size() == 1 &&
         platform::trim_unicode_whitespace(id).size() == id.size();
}

runtime::Task<Result<std::uint64_t>> mirtal_transfer_to_cloud(MirtalManager manager,
                                                              cloud::CloudManager cloud,
                                                              std::vector<std::string> phone_paths,
                                                              std::string dest_cloud_path) {
  // Counted once before the loop, for the "uploaded of total" prefix of a failure text.
  const std::uint64_t files = count_phone_files(phone_paths);
  std::uint64_t count = 0;
  for (const std::string& path : phone_paths) {
    const auto id = parse_phone_file_id(path);
    if (!id) continue;
    auto uploaded = co_await transfer_file(manager, cloud, *id, dest_cloud_path);
    if (!uploaded)
      co_return fail(partial_transfer_failure(count, files, std::move(uploaded.error().text)));
    ++count;
  }
  co_return count;
}

}  // namespace olvane::mirtal
