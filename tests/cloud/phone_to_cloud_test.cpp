/*
 * Drives the mirtal_transfer_to_cloud command end to end against two fakes: PhoneFake serves the
 * file bytes as the phone, and the cloud fixture's fake_ records every upload to Google Drive and
 * OneDrive. Before each test the PhoneToCloud fixture sets up a phone session, both cloud tokens
 * and a one-file manifest. serve can replace the manifest with another name, MIME type or claimed
 * size. Tests check the command's (ok, value) pair, where value is a copied count or an error
 * text, and inspect the recorded requests for headers, URLs and SHA-256 digests of the bodies.
 */
#include "mirtal/phone_to_cloud.h"

#include <gtest/gtest.h>

#include "cloud/cloud_fixture.h"
#include "mirtal/phone_fake.h"
#include "mirtal/sha256_stream.h"

namespace olvane::mirtal {
namespace {

using cloud::CloudProvider;
using nlohmann::json;
using testing::PhoneFake;

// Returns the value of the first header pair named `name`, or "" when none matches, so a missing
// header compares unequal to any non-empty expectation.
std::string header_in(const json& request, const std::string& name) {
  for (const auto& header : request["headers"])
    if (header[0] == name) return header[1];
  return "";
}

// Hex SHA-256 of the given bytes, compared against the digest the fakes record for each uploaded
// body.
std::string sha256_of(std::string_view bytes) {
  Sha256Stream hash;
  hash.update(bytes);
  return hash.hex_digest();
}

// The cloud app with a phone session on the fake phone, serving one file.
class PhoneToCloud : public testing::CloudAppTest {
 protected:
  PhoneToCloud() {
    // The phone session points at the fake phone, and both cloud sessions are planted, so either
    // provider can be a destination in any test.
    MirtalSession session;
    session.base_url = phone_.base_url();
    session.pin = "1234";
    phones().session->value = session;
    plant(this->session(CloudProvider::kGdrive, "drive-token"));
    plant(this->session(CloudProvider::kOnedrive, "graph-token"));
    // Empty MIME type: Drive must then send the file part as application/octet-stream.
    serve("a b/c.txt", "");
  }
  // The session and manifest values live in the app's MirtalManager state, looked up here.
  MirtalManager& phones() { return *app_->app().states().find<MirtalManager>(); }
  // Replaces the manifest with a single file "f1" and routes the phone's download to kBytes.
  // claimed_size defaults to the real length and can be set apart from it to exercise the size
  // checks.
  void serve(const std::string& name, const std::string& mime,
             std::uint64_t claimed_size = std::string_view(kBytes).size()) {
    ManifestFile file;
    file.id = "f1";
    file.name = name;
    file.mime_type = mime;
    file.size_bytes = claimed_size;
    phones().manifest->value = make_manifest({file});
    phone_.route({{"path", "/api/download"}, {"body", kBytes}});
  }
  std::pair<bool, json> transfer(const json& paths, const std::string& dest) {
    return call("mirtal_transfer_to_cloud", {{"phonePaths", paths}, {"destCloudPath", dest}});
  }
  // 20 bytes long, which is the size the manifest claims by default and the "20" in the mismatch
  // messages below.
  static constexpr const char* kBytes = "bytes from the phone";
  PhoneFake phone_{"127.0.0.42"};
};

TEST_F(PhoneToCloud, DriveGetsMetadataThenTheFile) {
  for (const char* dest : {"gdrive://", "gdrive://root"}) {
    SCOPED_TRACE(dest);
    EXPECT_EQ(transfer({"mirtal://file/f1", "C:\\no.txt"}, dest), std::pair(true, json(1)));
  }
  const auto uploads = fake_.requests_to("/upload/drive/v3/files");
  ASSERT_EQ(uploads.size(), 2u);
  // The upload must be a well-formed two-part body: JSON metadata first, then the file bytes.
  const json& multipart = uploads[0]["multipart"];
  ASSERT_TRUE(multipart["fault"].is_null()) << multipart.dump();
  EXPECT_EQ(uploads[0]["query"], "uploadType=multipart");
  EXPECT_EQ(header_in(uploads[0], "Authorization"), "Bearer drive-token");
  ASSERT_EQ(multipart["parts"].size(), 2u);
  EXPECT_EQ(multipart["parts"][0]["content"], R"({"name":"a b/c.txt","parents":["root"]})");
  EXPECT_EQ(
      multipart["parts"][1]["headers"].dump().find("application/octet-stream") != std::string::npos,
      true)
      << multipart["parts"][1].dump();
  EXPECT_EQ(multipart["file_sha256"], sha256_of(kBytes));

  // From here a 403 from Drive must surface as the command's error text.
  fake_.script({{"path", "/upload/drive/v3/files"}, {"status", 403}});
  EXPECT_EQ(transfer({"mirtal://file/f1"}, "gdrive://root"),
            std::pair(false, json("Google Drive rechazó subida: 403 Forbidden")));
  EXPECT_EQ(
      transfer({"mirtal://file/f1", "C:\\no.txt", "mirtal://file/gone"}, "gdrive://root"),
      std::pair(false, json("1 de 2 copiados; Archivo no encontrado en el manifiesto del móvil")));
  // Two uploads from the loop, the refused one, and the one from the partial transfer.
  EXPECT_EQ(fake_.requests_to("/upload/drive/v3/files").size(), 4u);
}

TEST_F(PhoneToCloud, OneDriveTakesTheRootOrTheItemForm) {
  // Re-serves the file with a MIME type so the PUT's Content-Type can be checked against it.
  serve("a b/c.txt", "text/plain");
  // An empty or "root" destination uses the root: path form, and any other id uses items/<id>:.
  // The file name is percent-encoded, space, slash and dot included.
  const std::pair<const char*, const char*> cases[] = {
      {"onedrive://", "/v1.0/me/drive/root:/a%20b%2Fc%2Etxt:/content"},
      {"onedrive://root", "/v1.0/me/drive/root:/a%20b%2Fc%2Etxt:/content"},
      {"onedrive://F1!2", "/v1.0/me/drive/items/F1!2:/a%20b%2Fc%2Etxt:/content"}};
  for (const auto& [dest, path] : cases) {
    SCOPED_TRACE(dest);
    EXPECT_EQ(transfer({"mirtal://file/f1"}, dest), std::pair(true, json(1)));
    const auto puts = fake_.requests_to(path);
    ASSERT_FALSE(puts.empty());
    EXPECT_EQ(puts.back()["method"], "PUT");
    EXPECT_EQ(header_in(puts.back(), "Content-Type"), "text/plain");
    EXPECT_EQ(header_in(puts.back(), "Authorization"), "Bearer graph-token");
    EXPECT_EQ(puts.back()["sha256"], sha256_of(kBytes));
  }
}

TEST_F(PhoneToCloud, AnExpiringTokenIsRenewedFirst) {
  // Replaces the Drive session with one whose "old" token is about to expire, so the upload must
  // carry the fake's refreshed token instead.
  plant(session(CloudProvider::kGdrive, "old", "r1", 10));
  EXPECT_EQ(transfer({"mirtal://file/f1"}, "gdrive://root"), std::pair(true, json(1)));
  EXPECT_EQ(header_in(fake_.requests_to("/upload/drive/v3/files").at(0), "Authorization"),
            "Bearer refreshed-token");
}

TEST_F(PhoneToCloud, RefusesBeforeUploading) {
  // Destinations with separators, query, fragment, colon, escapes, backslash, spaces or non-ASCII
  // bytes, plus a local path, must each be refused.
  const char* bad_destinations[] = {"gdrive://a/b",
                                    "gdrive://a?b",
                                    "gdrive://a#b",
                                    "gdrive://a:b",
                                    "gdrive://a%2F",
                                    "gdrive://a\\b",
                                    "onedrive://a b",
                                    "onedrive://a\xC2\xA0"
                                    "b",
                                    "C:\\nube"};
  for (const char* dest : bad_destinations) {
    SCOPED_TRACE(dest);
    EXPECT_EQ(transfer({"mirtal://file/f1"}, dest),
              std::pair(false, json("Destino en la nube inválido")));
  }
  // Each refused transfer still asked the phone for the file once.
  EXPECT_EQ(phone_.requests_to("/api/download").size(), std::size(bad_destinations));

  // A MIME type carrying CRLF and a second header line must be refused by both providers instead
  // of being sent as a header.
  serve("x.txt", "text/plain\r\nX-Injected: 1");
  const auto [drive_ok, drive_text] = transfer({"mirtal://file/f1"}, "gdrive://root");
  EXPECT_FALSE(drive_ok);
  EXPECT_EQ(drive_text, R"(tipo MIME no válido: "text/plain)"
                        "\r\n"
                        R"(X-Injected: 1")");
  EXPECT_EQ(transfer({"mirtal://file/f1"}, "onedrive://root").second,
            "Error subiendo 'x.txt' a OneDrive: " + drive_text.get<std::string>());

  phone_.clear_log();
  // A claimed size of 3 << 30 = 3221225472 bytes is refused from the manifest alone: the phone log
  // was just cleared, and it stays empty.
  serve("grande.bin", "", 3ull << 30);
  EXPECT_EQ(transfer({"mirtal://file/f1"}, "gdrive://root")
                .second.get<std::string>()
                .rfind("El archivo 'grande.bin' ocupa 3221225472 bytes y no cabe en memoria", 0),
            0u);
  EXPECT_TRUE(phone_.requests_to("/api/download").empty());
  // fake_ is never cleared in this test, so these checks cover every transfer above, bad
  // destinations and MIME types included.
  EXPECT_TRUE(fake_.requests_to("/upload/drive/v3/files").empty());
  EXPECT_TRUE(fake_.requests_to("/v1.0/me/drive/root:/x%2Etxt:/content").empty());

  phones().session->value.reset();
  EXPECT_EQ(transfer({"C:\\a.txt", "mirtal://root"}, "no es nube"), std::pair(true, json(0)));
}

TEST_F(PhoneToCloud, OnlyTheBodyTheManifestDeclaresIsUploaded) {
  const std::string discarded = " bytes anunciados para 'a b/c.txt': la descarga se descartó";
  struct Case {
    std::string name;
    json answer;  // the phone's answer to the download
    std::string error;
  };
  // The manifest claims 20 bytes. A phone that keeps sending and one that stops after 5 both fail,
  // with a text that names the two counts.
  const Case cases[] = {
      {"endless", {{"endless", true}}, "El móvil envió más de los 20" + discarded},
      {"shorter", {{"body", "bytes"}, {"unsized", true}}, "El móvil envió 5 de los 20" + discarded},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The case's answer gets the download path added, then replaces the phone's route.
    json answer = c.answer;
    answer["path"] = "/api/download";
    phone_.route(answer);
    EXPECT_EQ(transfer({"mirtal://file/f1"}, "gdrive://root"), std::pair(false, json(c.error)));
  }
  // Neither mismatched body reached Drive.
  EXPECT_TRUE(fake_.requests_to("/upload/drive/v3/files").empty());
  // Cut off after little more than the 20 bytes, never held whole.
  const std::uint64_t sent = phone_.endless_sent();
  EXPECT_GT(sent, 0u);
  // 64 << 20 bytes (64 MiB) is only a loose upper bound on what the fake managed to send before
  // the cut.
  EXPECT_LT(sent, 64ull << 20);
}

}  // namespace
}  // namespace olvane::mirtal
