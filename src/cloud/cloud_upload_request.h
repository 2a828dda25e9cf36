// The upload requests of the two drives, built from the bytes of a file held
// in memory or from an open regular file; both forms put the very same bytes
// on the wire. The caller adds the Authorization header and sends the request
// through the cloud HTTP client.
//
// The file form never holds the file: its body is read from disk in pieces
// while the request is sent, and its Content-Length (the file's length when
// the request is built, plus the multipart framing) is known beforehand. A
// file that is shorter when it is read fails the transfer; one that grew is
// sent up to the length it had.
//
// Building is pure apart from a length query (fstat) of the open file. A
// request is sent once: its body is consumed as it goes.
#pragma once

#include <string>
#include <string_view>
#include <variant>

#include "cloud/cloud_endpoints.h"
#include "net/http_types.h"
#include "platform/readable_file.h"
#include "platform/result.h"
#include "tl/expected.hpp"

namespace olvane::cloud {

// What an upload sends: bytes in memory, or an open file read from its start.
using UploadContent = std::variant<std::string, platform::ReadableFile>;

// Four random 64-bit values, each as 16 lower-case hex digits, joined by "-":
// 67 characters, new at every call.
[[nodiscard]] std::string multipart_boundary();

// POST {google_apis}/upload/drive/v3/files?uploadType=multipart with
// Content-Type "multipart/form-data; boundary={boundary}" and, every line
// ending in CR LF:
//
//   --{boundary}
//   Content-Disposition: form-data; name="metadata"
//   Content-Type: application/json; charset=UTF-8
//
//   {"name":"{name}","parents":["{folder_id}"]}
//   --{boundary}
//   Content-Disposition: form-data; name="file"
//   Content-Type: {mime_type}
//
//   {the content}
//   --{boundary}--
//
// The file part has no filename. Fails with the HTTP client's text when
// `mime_type` is not a media type it can send (net::is_valid_media_type), or
// with the system's error text when the open file's length cannot be read.
[[nodiscard]] tl::expected<net::HttpRequest, std::string> build_drive_multipart(
    const CloudEndpoints& endpoints, std::string_view folder_id, std::string_view name,
    std::string_view mime_type, UploadContent content);

// PUT {graph}/v1.0/me/drive/root:/{name}:/content (folder "root") or
// .../items/{folder_id}:/{name}:/content, the name's UTF-8 bytes all
// percent-encoded but A-Z, a-z and 0-9 ("Año 2024.pdf" ->
// "A%C3%B1o%202024%2Epdf"), the folder id as a path segment
// (encode_id_segment); Content-Type `mime_type` as given (a value the client
// cannot send fails when the request is sent); the body is the content.
// Fails only when the open file's length cannot be read (the system's text).
[[nodiscard]] tl::expected<net::HttpRequest, std::string> build_onedrive_put(
    const CloudEndpoints& endpoints, std::string_view folder_id, std::string_view name,
    std::string_view mime_type, UploadContent content);

}  // namespace olvane::cloud
