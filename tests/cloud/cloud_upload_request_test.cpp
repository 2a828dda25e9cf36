// The upload requests of both drives: the exact wire bytes of the body from
// memory and from an open file, and what the cloud fake receives when they
// are sent (its multipart reading, and sha256sum as the judge of the bytes).
#include "cloud/cloud_upload_request.h"

#include <gtest/gtest.h>

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/use_future.hpp>
#include <cstdio>
#include <filesystem>
#include <regex>
#include <set>

#include "cloud/cloud_manager.h"
#include "fakes/cloud_fake.h"
#include "fs/temp_tree.h"
#include "net/http_client.h"

namespace olvane::cloud {
namespace {

using nlohmann::json;

// Four groups of 16 lowercase hex digits joined by dashes: 4 × 16 + 3 = 67 characters.
const std::regex kBoundaryShape("^[0-9a-f]{16}(-[0-9a-f]{16}){3}$");

// Throws rather than returning, so a file the tree cannot reopen fails the test at once.
platform::ReadableFile open_file(const std::filesystem::path& path) {
  auto file = platform::ReadableFile::open(path.string());
  if (!file) throw std::runtime_error("cannot open " + path.string());
  return std::move(*file);
}

// The whole body as the client would read it, in pieces of `piece` bytes.
std::string drain(net::RequestBody& body, std::size_t piece = 7) {
  // An in-memory body is already the wire bytes; only a streamed body has to be read.
  if (auto* bytes = std::get_if<std::string>(&body)) return *bytes;
  auto& streamed = std::get<net::StreamedBody>(body);
  std::string out;
  // Seven-byte pieces make boundaries and CRLFs fall across separate read calls.
  std::string buffer(piece, '\0');
  // Reading stops at the announced length or at a zero read, and a read error throws. The check
  // after the loop catches a stream that ends early.
  while (out.size() < streamed.length) {
    auto read = streamed.read(buffer.data(), buffer.size());
    if (!read) throw std::runtime_error(read.error());
    if (*read == 0) break;
    out.append(buffer.data(), *read);
  }
  EXPECT_EQ(out.size(), streamed.length);
  return out;
}

std::optional<std::string> header_of(const net::HttpRequest& request, std::string_view name) {
  for (const auto& [key, value] : request.headers)
    if (key == name) return value;
  return std::nullopt;
}

// Whatever follows "boundary=" in the Content-Type is the boundary the body must use.
std::string boundary_of(const net::HttpRequest& request) {
  const std::string type = header_of(request, "Content-Type").value_or("");
  const std::string prefix = "multipart/form-data; boundary=";
  EXPECT_TRUE(type.starts_with(prefix)) << type;
  return type.substr(prefix.size());
}

// The path is single-quoted for the shell. Only the first 64 characters, the hex digest, are read,
// and the zeroed 65th byte ends the string.
std::string sha256sum(const std::filesystem::path& path) {
  const std::string command = "sha256sum '" + path.string() + "'";
  std::FILE* pipe = ::popen(command.c_str(), "r");
  char digest[65] = {};
  if (!pipe || std::fread(digest, 1, 64, pipe) != 64) throw std::runtime_error("sha256sum failed");
  ::pclose(pipe);
  return digest;
}

class UploadRequestTest : public ::testing::Test {
 protected:
  CloudEndpoints endpoints_ = CloudEndpoints::at_test_base("http://fake");
  testing::TempTree tree_;
};

TEST_F(UploadRequestTest, BoundaryIsFreshAndShaped) {
  std::set<std::string> seen;
  for (int i = 0; i < 20; ++i) {
    const std::string boundary = multipart_boundary();
    EXPECT_EQ(boundary.size(), 67u);
    EXPECT_TRUE(std::regex_match(boundary, kBoundaryShape)) << boundary;
    seen.insert(boundary);
  }
  EXPECT_EQ(seen.size(), 20u);
}

// The same wire bytes must come out whether the content is a string or an open file. That holds
// for content with CRLF and a "--x--" line, for 70000 non-text bytes and for empty content. The
// name is written raw as UTF-8 in the metadata JSON.
TEST_F(UploadRequestTest, DriveMultipartBytesFromMemoryAndFromFile) {
  struct Case {
    std::string content;
    bool from_file;
  };
  std::string binary(70000, '\0');
  // 70000 bytes cycling through 251 values, NUL included: many times the 7-byte read piece.
  for (std::size_t i = 0; i < binary.size(); ++i) binary[i] = static_cast<char>(i * 31 % 251);
  const Case cases[] = {{"hola\r\n--x--\r\n", false},
                        {"hola\r\n--x--\r\n", true},
                        {binary, false},
                        {binary, true},
                        {"", false},
                        {"", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.content.size()) + (c.from_file ? " from file" : " in memory"));
    UploadContent content = c.content;
    // The file case writes the same bytes to disk and replaces the string with the open file.
    if (c.from_file) content = open_file(tree_.file("Año 2024.pdf", c.content));
    auto request = build_drive_multipart(endpoints_, "root", "Año 2024.pdf", "application/pdf",
                                         std::move(content));
    ASSERT_TRUE(request) << request.error();
    EXPECT_EQ(request->method, "POST");
    EXPECT_EQ(request->url, "http://fake/upload/drive/v3/files?uploadType=multipart");
    const std::string boundary = boundary_of(*request);
    EXPECT_TRUE(std::regex_match(boundary, kBoundaryShape)) << boundary;
    const std::string expected = "--" + boundary +
                                 "\r\nContent-Disposition: form-data; name=\"metadata\"\r\n"
                                 "Content-Type: application/json; charset=UTF-8\r\n\r\n"
                                 "{\"name\":\"Año 2024.pdf\",\"parents\":[\"root\"]}\r\n--" +
                                 boundary +
                                 "\r\nContent-Disposition: form-data; name=\"file\"\r\n"
                                 "Content-Type: application/pdf\r\n\r\n" +
                                 c.content + "\r\n--" + boundary + "--\r\n";
    // EXPECT_TRUE on == keeps a 70000-byte mismatch out of the failure message.
    EXPECT_TRUE(drain(request->body) == expected);
  }
}

// Quotes and backslashes are JSON-escaped in both the name and the parent id.
TEST_F(UploadRequestTest, DriveMetadataEscapesTheName) {
  auto request =
      build_drive_multipart(endpoints_, "f\"1", "a \"b\"\\c.txt", "text/plain", std::string("x"));
  ASSERT_TRUE(request);
  EXPECT_NE(drain(request->body).find(R"({"name":"a \"b\"\\c.txt","parents":["f\"1"]})"),
            std::string::npos);
}

// The validator and the builder must agree on every type, and a refused type's error is exactly
// invalid_media_type_text of it. A parameter needs both a name and a value, and a quoted value may
// hold a space. CR LF with a second header line is refused, and so is a non-ASCII byte.
TEST_F(UploadRequestTest, MediaTypes) {
  struct Case {
    std::string_view type;
    bool valid;
  };
  const Case cases[] = {{"application/pdf", true},
                        {"text/plain; charset=UTF-8", true},
                        {"application/vnd.ms-excel", true},
                        {"text/plain;a=\"x y\"", true},
                        {"", false},
                        {"pdf", false},
                        {"text/", false},
                        {"/plain", false},
                        {"text/plain/x", false},
                        {"te xt/plain", false},
                        {"text/plain; charset", false},
                        {"text/plain;", false},
                        {"text/plain\r\nX-Evil: 1", false},
                        {"text/pláin", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    EXPECT_EQ(net::is_valid_media_type(c.type), c.valid);
    auto request = build_drive_multipart(endpoints_, "root", "a", c.type, std::string("x"));
    EXPECT_EQ(request.has_value(), c.valid);
    if (!c.valid && !request) {
      EXPECT_EQ(request.error(), net::invalid_media_type_text(c.type));
    }
  }
}

// The root folder uses the "root:/" form and other folders use "items/{id}:/". Names are escaped
// byte by byte: UTF-8 becomes %C3%B1, and even ".", "-" and "_" are escaped, while "!" in a folder
// id is kept. Escaping "/" and "." keeps "../" inside one segment.
TEST_F(UploadRequestTest, OneDrivePutAddresses) {
  struct Case {
    std::string folder, name, url;
  };
  const Case cases[] = {
      {"root", "Año 2024.pdf", "http://fake/v1.0/me/drive/root:/A%C3%B1o%202024%2Epdf:/content"},
      {"ABC!12", "a-b_c", "http://fake/v1.0/me/drive/items/ABC!12:/a%2Db%5Fc:/content"},
      {"x/../y", "../z", "http://fake/v1.0/me/drive/items/x%2F%2E%2E%2Fy:/%2E%2E%2Fz:/content"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto request =
        build_onedrive_put(endpoints_, c.folder, c.name, "application/pdf", std::string("%PDF"));
    ASSERT_TRUE(request);
    EXPECT_EQ(request->method, "PUT");
    EXPECT_EQ(request->url, c.url);
    EXPECT_EQ(header_of(*request, "Content-Type"), "application/pdf");
    EXPECT_EQ(drain(request->body), "%PDF");
  }
  auto from_file = build_onedrive_put(endpoints_, "root", "a", "text/plain",
                                      open_file(tree_.file("a", std::string(100000, 'z'))));
  ASSERT_TRUE(from_file);
  // An open file gives a streamed body; reading it in 4096-byte pieces returns all 100000 bytes.
  EXPECT_TRUE(std::holds_alternative<net::StreamedBody>(from_file->body));
  EXPECT_EQ(drain(from_file->body, 4096), std::string(100000, 'z'));
}

// The length is fixed when the request is built, so a file cut to 100 bytes afterwards makes the
// first read fail instead of returning a short body.
TEST_F(UploadRequestTest, FileShorterThanAnnouncedFails) {
  const auto path = tree_.file("shrinks.bin", std::string(5000, 'a'));
  auto request = build_onedrive_put(endpoints_, "root", "s", "text/plain", open_file(path));
  ASSERT_TRUE(request);
  std::filesystem::resize_file(path, 100);
  auto& streamed = std::get<net::StreamedBody>(request->body);
  EXPECT_EQ(streamed.length, 5000u);
  std::string buffer(8192, '\0');
  EXPECT_FALSE(streamed.read(buffer.data(), buffer.size()).has_value());
}

// Both forms sent through the client to the fake, which reads the multipart
// framing itself and hashes the file part as it arrives.
class UploadRequestSendTest : public UploadRequestTest {
 protected:
  // Each send makes a client on io_, runs the loop until the coroutine ends, then collects the
  // result. restart is needed because the previous run left the context stopped.
  net::HttpResult send(net::HttpRequest request) {
    net::HttpClientOptions options;
    options.user_agent = kCloudUserAgent;
    auto client = net::HttpClient::create(io_.get_executor(), options);
    EXPECT_TRUE(client.has_value());
    auto reply =
        boost::asio::co_spawn(io_, (*client)->send(std::move(request)), boost::asio::use_future);
    io_.restart();
    io_.run();
    return reply.get();
  }

  boost::asio::io_context io_;
  testing::CloudFake fake_;
};

// A 3 MiB body goes to both drives, from memory and from the file: four requests in all. Each
// logged Content-Length must equal the bytes received. PUT bodies must hash to the file's
// sha256sum, and multipart bodies must parse with no fault and a file part that hashes the same.
TEST_F(UploadRequestSendTest, FakeReceivesTheFileIntact) {
  const CloudEndpoints endpoints = CloudEndpoints::at_test_base(fake_.base());
  std::string content(3 << 20, '\0');
  for (std::size_t i = 0; i < content.size(); ++i) content[i] = static_cast<char>(i * 7 % 253);
  const auto path = tree_.file("big.bin", content);
  const std::string digest = sha256sum(path);
  for (const bool from_file : {false, true}) {
    SCOPED_TRACE(from_file ? "from file" : "in memory");
    for (const bool drive : {true, false}) {
      // Each request gets a fresh content, because building a request takes its content by move.
      UploadContent body = from_file ? UploadContent(open_file(path)) : UploadContent(content);
      auto request = drive ? build_drive_multipart(endpoints, "root", "big.bin",
                                                   "application/octet-stream", std::move(body))
                           : build_onedrive_put(endpoints, "root", "big.bin",
                                                "application/octet-stream", std::move(body));
      ASSERT_TRUE(request);
      const auto reply = send(std::move(*request));
      ASSERT_TRUE(reply) << reply.error();
      EXPECT_TRUE(reply->is_success()) << reply->status << " " << reply->body;
    }
  }
  const json log = fake_.log();
  ASSERT_EQ(log.size(), 4u);
  for (const json& entry : log) {
    SCOPED_TRACE(entry["path"].get<std::string>());
    std::optional<std::string> length;
    for (const auto& pair : entry["headers"])
      if (pair[0] == "Content-Length") length = pair[1];
    EXPECT_EQ(length, std::to_string(entry["length"].get<std::uint64_t>()));
    if (entry["method"] == "PUT") {
      EXPECT_EQ(entry["sha256"], digest);
      continue;
    }
    const json& multipart = entry["multipart"];
    ASSERT_EQ(multipart["fault"], nullptr) << multipart.dump();
    EXPECT_TRUE(std::regex_match(multipart["boundary"].get<std::string>(), kBoundaryShape));
    EXPECT_EQ(multipart["file_sha256"], digest);
    EXPECT_EQ(multipart["file_length"], content.size());
    // The metadata part is compact JSON, with name before parents.
    EXPECT_EQ(multipart["parts"][0]["content"], R"({"name":"big.bin","parents":["root"]})");
    EXPECT_EQ(multipart["parts"][1]["headers"],
              json({"Content-Disposition: form-data; name=\"file\"",
                    "Content-Type: application/octet-stream"}));
  }
}

}  // namespace
}  // namespace olvane::cloud
