/*
 * Checks reading the phone's manifest body and two PhoneApi calls built on it. read_manifest_body
 * is fed bodies directly. fetch_manifest and download_phone_file_to_memory run on the fixture's
 * io_context through run_task against a PhoneFake, using a session that connect_to points at the
 * fake with PIN 1234. Routes on the fake set each answer's status, body and headers.
 */
#include "mirtal/phone_api.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "fs/temp_tree.h"
#include "mirtal/manifest_reader.h"
#include "mirtal/mirtal_manager.h"
#include "mirtal/phone_fake.h"
#include "mirtal/run_task.h"
#include "mirtal/sha256_stream.h"

namespace olvane::mirtal {
namespace {

using nlohmann::json;
using testing::PhoneFake;
using testing::run_task;

TEST(ManifestReader, ReadsElementsWithTheirDefaults) {
  ManifestFile defaults;
  defaults.id = "only";
  ManifestFile full{"f1", "a.jpg", "/sdcard/a.jpg", 12, -1000, "image/jpeg", "Fotos", "cam", "ab"};
  ManifestFile odd = defaults;
  odd.id = "odd";
  struct Case {
    const char* name;
    std::string body;
    std::vector<ManifestFile> files;
  };
  // Only a malformed document or trailing text is an error; a non-object top level or a non-array
  // files gives an empty list. Elements that are not objects, or lack a non-empty string id, are
  // skipped. Each field of the wrong type or range falls back to its own default: a negative or
  // fractional size, a fractional time, or a time one past the int64 maximum. With duplicate files
  // members, the last one wins.
  const Case cases[] = {
      {"empty object", "{}", {}},
      {"files a number", R"({"files":5})", {}},
      {"not an object", R"([{"id":"x"}])", {}},
      {"skipped elements",
       R"({"files":[{"name":"no id"},{"id":""},{"id":7},3,[{"id":"deep"}],{"id":"only"}]})",
       {defaults}},
      {"every field",
       R"({"files":[{"id":"f1","name":"a.jpg","path":"/sdcard/a.jpg","sizeBytes":12,)"
       R"("lastModifiedMs":-1000,"mimeType":"image/jpeg","category":"Fotos",)"
       R"("sourceTag":"cam","sha256":"ab","extra":{"id":"nested"}}]})",
       {full}},
      {"wrong types take defaults",
       R"({"files":[{"id":"odd","name":1,"sizeBytes":-5,"lastModifiedMs":1.5,)"
       R"("mimeType":null,"category":{"x":1},"sha256":[1]}]})",
       {odd}},
      {"fraction size, huge time",
       R"({"files":[{"id":"odd","sizeBytes":1.5,)"
       R"("lastModifiedMs":9223372036854775808}]})",
       {odd}},
      {"the last files member counts",
       R"({"files":[{"id":"x"}],"files":[{"id":"only"}]})",
       {defaults}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto files = read_manifest_body(c.body);
    ASSERT_TRUE(files) << files.error();
    EXPECT_EQ(*files, c.files);
  }
  EXPECT_FALSE(read_manifest_body("{\"files\":[}"));
  EXPECT_FALSE(read_manifest_body("{} x"));
}

class PhoneApi : public ::testing::Test {
 protected:
  void connect_to(const PhoneFake& phone) {
    MirtalSession session;
    session.base_url = phone.base_url();
    session.pin = "1234";
    session.device = "Pixel";
    manager_.session->value = session;
  }
  boost::asio::io_context io_;
  MirtalManager manager_{io_.get_executor()};
};

TEST_F(PhoneApi, FetchKeepsTheCacheOnFailure) {
  PhoneFake phone("127.0.0.20");
  connect_to(phone);
  phone.manifest(json::array({{{"id", "a"}}, {{"id", "b"}}}));
  // totalBytes arrives as a string while usedBytes is a number.
  phone.route({{"path", "/api/info"}, {"body", R"({"totalBytes":"9","usedBytes":5})"}});
  manager_.session->value->total_bytes = 77;
  ASSERT_TRUE(run_task(io_, fetch_manifest(manager_)));
  EXPECT_EQ(manifest_snapshot(manager_)->files.size(), 2u);
  EXPECT_EQ(manager_.session->value->file_count, 2u);
  EXPECT_EQ(manager_.session->value->total_bytes, 77u);  // a text keeps the old value
  EXPECT_EQ(manager_.session->value->used_bytes, 5u);

  // Each later failure must leave the cached two-file manifest in place.
  phone.route({{"path", "/api/manifest"}, {"status", 404}});
  EXPECT_EQ(run_task(io_, fetch_manifest(manager_)).error().text,
            "Error /api/manifest: HTTP 404 Not Found");
  testing::TempTree tree;
  const auto big = tree.root() / "big.json";
  // One byte past 64 MiB (67108864) trips the body limit.
  std::filesystem::resize_file(tree.file("big.json"), (64u << 20) + 1);
  phone.route({{"path", "/api/manifest"}, {"file", big.string()}});
  EXPECT_EQ(run_task(io_, fetch_manifest(manager_)).error().text,
            "la respuesta supera el límite de 67108864 bytes");
  EXPECT_EQ(manifest_snapshot(manager_)->files.size(), 2u);
  manager_.session->value.reset();
  EXPECT_EQ(run_task(io_, fetch_manifest(manager_)).error().text,
            "El móvil Mirtal no está conectado");
}

TEST_F(PhoneApi, DownloadChecksTheHash) {
  PhoneFake phone("127.0.0.21");
  connect_to(phone);
  const std::string body = "bytes of the photo";
  // The manifest is set directly, so the download finds the file's name and size without a fetch.
  ManifestFile photo;
  photo.id = "a b/c";
  photo.name = "foto.jpg";
  photo.size_bytes = body.size();
  manager_.manifest->value = make_manifest({photo});
  Sha256Stream hash;
  hash.update(body);
  const std::string digest = hash.hex_digest();
  std::string upper = digest;
  for (char& c : upper) c = static_cast<char>(std::toupper(c));
  std::string wrong = digest;
  // Changing one character to another digit gives a digest that differs in that place only.
  wrong[10] = wrong[10] == '0' ? '1' : '0';
  struct Case {
    const char* name;
    json headers;
    std::uint64_t limit;
    std::optional<std::string> failure;
  };
  // A missing hash header is accepted, and the digest is computed from the bytes. The header is
  // compared without regard to case. The cap applies to the body: 18 bytes here, over a limit of
  // 4.
  const Case cases[] = {
      {"no header", json::array(), 1024, std::nullopt},
      {"upper case", json::array({{"x-file-sha256", upper}}), 1024, std::nullopt},
      {"one wrong digit", json::array({{"x-file-sha256", wrong}}), 1024,
       "Integridad SHA-256 fallida para 'foto.jpg': la descarga se descartó por seguridad"},
      {"over the cap", json::array(), 4, "la respuesta supera el límite de 4 bytes"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    phone.route({{"path", "/api/download"}, {"body", body}, {"headers", c.headers}});
    const auto got = run_task(io_, download_phone_file_to_memory(manager_, "a b/c", c.limit));
    if (c.failure) {
      ASSERT_FALSE(got);
      EXPECT_EQ(got.error().text, *c.failure);
      continue;
    }
    ASSERT_TRUE(got) << got.error().text;
    EXPECT_EQ(got->bytes, body);
    EXPECT_EQ(got->download.sha256, digest);
  }
  // The id is percent-encoded in the query, the slash included.
  EXPECT_EQ(phone.requests_to("/api/download")[0]["query"], "id=a%20b%2Fc");
  phone.route({{"path", "/api/download"}, {"status", 500}});
  EXPECT_EQ(run_task(io_, download_phone_file_to_memory(manager_, "a b/c", 1024)).error().text,
            "El móvil devolvió HTTP 500 Internal Server Error al descargar 'foto.jpg'");
  // An id absent from the cached manifest fails with a not-found text rather than an HTTP error.
  EXPECT_EQ(run_task(io_, download_phone_file_to_memory(manager_, "zz", 1024)).error().text,
            "Archivo no encontrado en el manifiesto del móvil");
}

}  // namespace
}  // namespace olvane::mirtal
