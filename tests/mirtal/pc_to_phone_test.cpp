#include "mirtal/pc_to_phone.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "mirtal/transfer_fixture.h"

namespace olvane::mirtal {
namespace {

namespace stdfs = std::filesystem;
using nlohmann::json;
using testing::headers_of;
using testing::sha256sum;

class PcToPhone : public testing::PhoneTransfers {
 protected:
  PcToPhone() : PhoneTransfers("127.0.0.41") {}
  bridge::Reply upload(const json& paths) {
    return call("mirtal_upload_to_phone", {{"localPaths", paths}});
  }
  static std::string local(const std::string& name) { return "D:\\" + name; }
};

TEST_F(PcToPhone, SendsRegularFilesWithTheirBytes) {
  tree_.file("mi foto-ñ.jpg", std::string(100000, 'j'));
  tree_.file("vacío", "");
  stdfs::create_directories(tree_.root() / "carpeta");
  ASSERT_EQ(::mkfifo((tree_.root() / "tubo").c_str(), 0600), 0);
  // Of five paths, only the two regular files are sent, in order. The folder, the missing path and
  // the FIFO are skipped, and the reply counts 2.
  const auto reply = upload({local("mi foto-ñ.jpg"), local("carpeta"), local("no existe"),
                             local("tubo"), local("vacío")});
  ASSERT_TRUE(reply.ok) << reply.body;
  EXPECT_EQ(reply.body, "2");
  const auto sent = phone_.requests_to("/api/restore");
  ASSERT_EQ(sent.size(), 2u);
  // The name is percent-encoded byte by byte, with even '-' and '.' escaped: space is %20, '-' is
  // %2D, '.' is %2E, and ñ is its UTF-8 %C3%B1.
  EXPECT_EQ(sent[0]["query"], "name=mi%20foto%2D%C3%B1%2Ejpg");
  EXPECT_EQ(sent[0]["body_sha256"], sha256sum(tree_.root() / "mi foto-ñ.jpg"));
  EXPECT_EQ(sent[1]["query"], "name=vac%C3%ADo");
  EXPECT_EQ(sent[1]["body_length"], 0);
  for (const auto& request : sent) {
    const auto headers = headers_of(request);
    EXPECT_EQ(headers.count("Content-Type"), 0u);
    EXPECT_EQ(headers.count("Expect"), 0u);
    // Each body goes with an exact Content-Length and the session's PIN, and without Content-Type
    // or Expect headers.
    EXPECT_EQ(headers.at("Content-Length"), std::to_string(request["body_length"].get<int>()));
    EXPECT_EQ(headers.at("x-mirtal-pin"), "1234");
  }
  EXPECT_EQ(phone_.requests_to("/api/manifest").size(), 1u);
  EXPECT_EQ(events_reaching(1), 1);

  // An empty list sends nothing, yet still refreshes the manifest once.
  EXPECT_EQ(upload(json::array()).body, "0");
  EXPECT_EQ(phone_.requests_to("/api/manifest").size(), 2u);
  EXPECT_EQ(events_reaching(2), 2);
}

TEST_F(PcToPhone, TheFirstFailureEndsTheCall) {
  for (const char* name : {"uno.txt", "dos.txt", "tres.txt"}) tree_.file(name, name);
  // The phone refuses only dos.txt, with status 507.
  phone_.route({{"method", "POST"},
                {"path", "/api/restore"},
                {"query", "name=dos%2Etxt"},
                {"status", 507},
                {"body_b64", "c2luIGVzcGFjaW8g/w=="}});
  const auto reply = upload({local("uno.txt"), local("dos.txt"), local("tres.txt")});
  EXPECT_FALSE(reply.ok);
  // The reply opens with the count copied before the failure, then quotes the phone's refusal.
  // tres.txt is never tried, and no refresh or event follows.
  EXPECT_EQ(reply.body, "1 de 3 copiados; El móvil rechazó 'dos.txt': sin espacio \xEF\xBF\xBD");
  EXPECT_EQ(phone_.requests_to("/api/restore").size(), 2u);
  EXPECT_TRUE(phone_.requests_to("/api/manifest").empty());
  EXPECT_EQ(events(), 0);

  manager().session->value.reset();
  // Without a session, the call fails with the not-connected text.
  EXPECT_EQ(upload({local("uno.txt")}).body, "El móvil Mirtal no está conectado");
}

TEST_F(PcToPhone, ASourceThatShrinksFails) {
  const stdfs::path big = tree_.file("grande.bin");
  stdfs::resize_file(big, 64u << 20);
  // The route's truncate directive shrinks the 64 MiB source while it is being sent, so the upload
  // must notice the file got shorter.
  phone_.route({{"method", "POST"},
                {"path", "/api/restore"},
                {"truncate", {{"file", big.string()}, {"after", 1 << 20}}}});
  const auto reply = upload({local("grande.bin")});
  EXPECT_FALSE(reply.ok);
  EXPECT_EQ(reply.body, "No se pudo leer 'grande.bin': el archivo se acortó mientras se enviaba");
  EXPECT_EQ(events(), 0);
}

}  // namespace
}  // namespace olvane::mirtal
