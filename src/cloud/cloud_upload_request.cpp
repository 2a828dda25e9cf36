/*
 * Builds the two drives' upload requests, whose bodies either hold the content in memory or stream
 * it from an open file. body_of wraps the content and any multipart framing in a PiecedBody. That
 * object serves bytes in order: first the head, then the content (from memory or positioned file
 * reads), then the tail. streamed hands it to the HTTP client as a StreamedBody of known length,
 * whose reader moves one offset forward. build_drive_multipart frames JSON metadata and the
 * content between random boundaries, and build_onedrive_put sends the content bare.
 */
#include "cloud/cloud_upload_request.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <memory>

#include "json/writer.h"
#include "net/url_encoding.h"
#include "platform/error_text.h"
#include "platform/random.h"

namespace olvane::cloud {
namespace {

using SharedFile = std::shared_ptr<platform::ReadableFile>;
using SharedBytes = std::shared_ptr<const std::string>;

// A body in three pieces, the middle one (the content) from memory or from
// the open file, handed out in order as the client asks for more.
class PiecedBody {
 public:
  PiecedBody(std::string head, SharedBytes bytes, SharedFile file, std::uint64_t content_length,
             std::string tail)
      : head_(std::move(head)),
        bytes_(std::move(bytes)),
        file_(std::move(file)),
        content_length_(content_length),
        tail_(std::move(tail)) {}

  // Fixed at construction: the head and tail sizes plus the content length recorded when the body
  // was built.
  std::uint64_t length() const { return head_.size() + content_length_ + tail_.size(); }

  tl::expected<std::size_t, std::string> read(char* buffer, std::size_t size) {
    std::size_t written = 0;
    // Loops because read_at stops at each piece boundary. With a 10-byte head and size 16 at
    // offset 0, the first pass copies 10 head bytes and the second copies 6 content bytes.
    while (written < size && offset_ < length()) {
      auto piece = read_at(offset_, buffer + written, size - written);
      if (!piece) return tl::unexpected(std::move(piece.error()));
      written += *piece;
      offset_ += *piece;
    }
    // Returns fewer than size bytes only at the end of the body, and 0 once everything has been
    // handed out.
    return written;
  }

 private:
  tl::expected<std::size_t, std::string> read_at(std::uint64_t at, char* out, std::size_t room) {
    if (at < head_.size()) return copy_from(head_, at, out, room);
    at -= head_.size();
    // Offsets past the content map into the tail.
    if (at >= content_length_) return copy_from(tail_, at - content_length_, out, room);
    // Clipped to what is left of the content, so one read never runs on into the tail.
    const auto count =
        static_cast<std::size_t>(std::min<std::uint64_t>(room, content_length_ - at));
    if (bytes_) return copy_from(*bytes_, at, out, count);
    // The file is read at the content offset itself. Any read error ends the body with the
    // system's error text.
    if (auto read = file_->read_exact_at(at, out, count); !read)
      return tl::unexpected(platform::io_error_text(read.error()));
    return count;
  }

  static std::size_t copy_from(std::string_view text, std::uint64_t at, char* out,
                               std::size_t room) {
    // Callers only pass at below text.size(), because read_at picks the piece by offset and read
    // stops at length().
    const std::size_t count = std::min<std::size_t>(room, text.size() - at);
    std::memcpy(out, text.data() + at, count);
    return count;
  }

  std::string head_;
  SharedBytes bytes_;
  SharedFile file_;
  std::uint64_t content_length_;
  std::string tail_;
  std::uint64_t offset_ = 0;
};

net::RequestBody streamed(std::shared_ptr<PiecedBody> body) {
  const std::uint64_t length = body->length();
  // The reader owns a share of the PiecedBody, so the body lives as long as the client keeps the
  // reader.
  return net::StreamedBody{length, [body = std::move(body)](char* buffer, std::size_t size) {
                             return body->read(buffer, size);
                           }};
}

// The request body: the framing around the content, as one string when there
// is no framing and no file, streamed otherwise (the content is not copied).
tl::expected<net::RequestBody, std::string> body_of(std::string head, UploadContent content,
                                                    std::string tail) {
  if (auto* bytes = std::get_if<std::string>(&content)) {
    // Memory content with no framing becomes a plain string body, moved rather than copied.
    if (head.empty() && tail.empty()) return net::RequestBody(std::move(*bytes));
    // Framed memory content is shared with the PiecedBody instead of being joined with the head
    // and tail into one string.
    auto shared = std::make_shared<const std::string>(std::move(*bytes));
    const std::uint64_t length = shared->size();
    return streamed(std::make_shared<PiecedBody>(std::move(head), std::move(shared), nullptr,
                                                 length, std::move(tail)));
  }
  auto file = std::make_shared<platform::ReadableFile>(
      std::move(std::get<platform::ReadableFile>(content)));
  // The length is queried once here and fixes the body's total length from then on.
  const OsResult<std::uint64_t> length = file->size();
  if (!length) return tl::unexpected(platform::io_error_text(length.error()));
  return streamed(std::make_shared<PiecedBody>(std::move(head), nullptr, std::move(file), *length,
                                               std::move(tail)));
}

// Metadata with the item's name and a one-element parents array holding the folder id.
std::string drive_metadata(std::string_view name, std::string_view folder_id) {
  json::Writer writer;
  writer.begin_object().key("name").string(name).key("parents").begin_array();
  writer.string(folder_id).end_array().end_object();
  return writer.take();
}

}  // namespace

std::string multipart_boundary() {
  std::array<std::uint64_t, 4> values{};
  // All four values are filled from platform::fill_random.
  platform::fill_random(std::as_writable_bytes(std::span(values)));
  static constexpr char kHex[] = "0123456789abcdef";
  std::string boundary;
  for (const std::uint64_t value : values) {
    if (!boundary.empty()) boundary += '-';
    // Writes nibbles from the most significant down, 16 per value, so leading zeros stay. For
    // example, 0xab gives "00000000000000ab".
    for (int shift = 60; shift >= 0; shift -= 4) boundary += kHex[(value >> shift) & 15];
  }
  return boundary;
}

tl::expected<net::HttpRequest, std::string> build_drive_multipart(const CloudEndpoints& endpoints,
                                                                  std::string_view folder_id,
                                                                  std::string_view name,
                                                                  std::string_view mime_type,
                                                                  UploadContent content) {
  // Checked before building, since mime_type is written as-is into the file part's header.
  if (!net::is_valid_media_type(mime_type))
    return tl::unexpected(net::invalid_media_type_text(mime_type));
  const std::string boundary = multipart_boundary();
  const std::string head = "--" + boundary +
                           "\r\n"
                           "Content-Disposition: form-data; name=\"metadata\"\r\n"
                           "Content-Type: application/json; charset=UTF-8\r\n"
                           "\r\n" +
                           drive_metadata(name, folder_id) + "\r\n--" + boundary +
                           "\r\n"
                           "Content-Disposition: form-data; name=\"file\"\r\n"
                           "Content-Type: " +
                           std::string(mime_type) + "\r\n\r\n";
  // The tail ends the content with CR LF and the closing delimiter, which has "--" after the
  // boundary.
  auto body = body_of(head, std::move(content), "\r\n--" + boundary + "--\r\n");
  if (!body) return tl::unexpected(std::move(body.error()));
  net::HttpRequest request;
  request.method = "POST";
  request.url = endpoints.google_apis + "/upload/drive/v3/files?uploadType=multipart";
  request.headers = {{"Content-Type", "multipart/form-data; boundary=" + boundary}};
  request.body = std::move(*body);
  return request;
}

tl::expected<net::HttpRequest, std::string> build_onedrive_put(const CloudEndpoints& endpoints,
                                                               std::string_view folder_id,
                                                               std::string_view name,
                                                               std::string_view mime_type,
                                                               UploadContent content) {
  // With no framing, memory content goes out as a plain string and a file is streamed bare.
  auto body = body_of({}, std::move(content), {});
  if (!body) return tl::unexpected(std::move(body.error()));
  net::HttpRequest request;
  request.method = "PUT";
  request.url =
      graph_item_url(endpoints, folder_id) + ":/" + net::percent_encode(name) + ":/content";
  request.headers = {{"Content-Type", std::string(mime_type)}};
  request.body = std::move(*body);
  return request;
}

}  // namespace olvane::cloud
