/*
 * Tests the cloud session vault: the strict JSON reader and writer for the session list, and the
 * file that save_vault writes and load_vault reads. Outside Python decryption checks the saved
 * file as AES-GCM, with the first 6 bytes as associated data, the next 12 as the nonce and the
 * rest as ciphertext with tag. The key goes to a 0600 key file beside the vault, or to the desktop
 * keyring when a session bus is reachable. A foreign, truncated or half-written vault must never
 * load partly.
 */
#include "cloud/cloud_vault.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <boost/asio/io_context.hpp>
#include <filesystem>
#include <fstream>

#include "cloud/cloud_manager.h"
#include "platform/data_protection.h"
#include "platform/temp_dir.h"

namespace olvane::cloud {
namespace {

using testing::TempDir;

// One record with all twelve keys in the writer's order, so writing back what was read must give
// it byte for byte.
const std::string kRecord =
    R"({"provider":"gdrive","access_token":"at","refresh_token":null,"expires_at_secs":5,)"
    R"("client_id":"","client_secret":null,"tenant_id":null,"email":null,"display_name":null,)"
    R"("used_bytes":1,"total_bytes":2,"zero_trace":false})";

// depth brackets opened and then closed, e.g. nested(2) is "[[]]".
std::string nested(int depth) {
  return std::string(static_cast<std::size_t>(depth), '[') +
         std::string(static_cast<std::size_t>(depth), ']');
}

TEST(CloudVaultReader, Rules) {
  struct Case {
    std::string name, text;
    std::optional<std::size_t> sessions;
  };
  std::string extra = kRecord;
  // The extra value sits inside the record object, which sits inside the outer array: 2 + 126
  // gives depth 128, which is accepted, while 127 gives 129, which is refused.
  extra.insert(1, R"("extra":)" + nested(126) + ",");
  std::string too_deep = kRecord;
  too_deep.insert(1, R"("extra":)" + nested(127) + ",");
  std::string replaced = kRecord;
  // Replaces the first occurrence of from; every use below passes text that contains it.
  const auto swap = [](std::string text, const std::string& from, const std::string& to) {
    return text.replace(text.find(from), from.size(), to);
  };
  // A record may be an object holding the known keys, even with an unknown extra key, or an array
  // of exactly 12 values. Duplicate keys, a wrong-case provider, negative or fractional byte
  // counts, a missing key, trailing junk and a top level that is not an array are all refused. The
  // same provider twice reads as two sessions.
  const Case cases[] = {
      {"one record", "[" + kRecord + "]", 1},
      {"empty", "[]", 0},
      {"white space after", "[" + kRecord + "] \n", 1},
      {"junk after", "[" + kRecord + "]x", std::nullopt},
      {"duplicate key", "[" + swap(kRecord, "{", R"({"email":null,)") + "]", std::nullopt},
      {"extra key at depth 128", "[" + extra + "]", 1},
      {"depth 129", "[" + too_deep + "]", std::nullopt},
      {"twelve values", R"([["onedrive","t",null,1,"c",null,null,null,null,0,0,false]])", 1},
      {"eleven values", R"([["onedrive","t",null,1,"c",null,null,null,null,0,0]])", std::nullopt},
      {"GDrive", "[" + swap(kRecord, R"("gdrive")", R"("GDrive")") + "]", std::nullopt},
      {"negative", "[" + swap(kRecord, R"("used_bytes":1)", R"("used_bytes":-1)") + "]",
       std::nullopt},
      {"fraction", "[" + swap(kRecord, R"("used_bytes":1)", R"("used_bytes":1.0)") + "]",
       std::nullopt},
      {"no zero_trace", "[" + swap(kRecord, R"(,"zero_trace":false)", "") + "]", std::nullopt},
      {"provider twice", "[" + kRecord + "," + kRecord + "]", 2},
      {"not an array", kRecord, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto read = read_vault_sessions(c.text);
    ASSERT_EQ(read.has_value(), c.sessions.has_value());
    if (read) {
      EXPECT_EQ(read->size(), *c.sessions);
    }
  }
  const auto read = read_vault_sessions("[" + kRecord + "]");
  ASSERT_TRUE(read);
  EXPECT_EQ(write_vault_sessions(*read), "[" + kRecord + "]");
}

class CloudVaultFile : public ::testing::Test {
 protected:
  // With no session bus address no keyring is reached, so these tests expect the key in
  // cloud_vault.key.
  CloudVaultFile() { ::unsetenv("DBUS_SESSION_BUS_ADDRESS"); }

  std::unique_ptr<CloudManager> manager() {
    return std::make_unique<CloudManager>(io_.get_executor(), CloudEndpoints{}, vault_);
  }
  static CloudSession session(CloudProvider provider, std::string token) {
    CloudSession made;
    made.provider = provider;
    made.access_token = std::move(token);
    made.refresh_token = "refresh-secret";
    made.expires_at_secs = 99;
    return made;
  }
  static void plant(CloudManager& into, CloudSession session) {
    into.sessions->value.insert_or_assign(session.provider, std::move(session));
  }
  std::string file_text(const std::string& path) const {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }

  boost::asio::io_context io_;
  TempDir data_;
  // Both files sit in an Olvane folder under the temp dir, which the manager is expected to create
  // with mode 0700.
  std::string vault_ = data_ / "Olvane/cloud_vault.dpapi";
  std::string key_ = data_ / "Olvane/cloud_vault.key";
};

TEST_F(CloudVaultFile, SealedPrivateAndReadBack) {
  auto first = manager();
  plant(*first, session(CloudProvider::kGdrive, "access-secret"));
  CloudSession hidden = session(CloudProvider::kOnedrive, "memory-only");
  // A zero_trace session stays in memory only: neither its token nor its record reaches the file.
  hidden.zero_trace = true;
  plant(*first, hidden);
  first->save_vault();
  const std::string sealed = file_text(vault_);
  EXPECT_EQ(sealed.find("access-secret"), std::string::npos);
  EXPECT_EQ(sealed.find("refresh-secret"), std::string::npos);
  EXPECT_EQ(sealed.find("memory-only"), std::string::npos);
  struct stat info {};
  ASSERT_EQ(::stat(vault_.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  ASSERT_EQ(::stat(key_.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  ASSERT_EQ(::stat((data_ / "Olvane").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0700u);

  // An outside judge opens it with the key file.
  const std::string judge =
      "python3 -c \"import sys;from cryptography.hazmat.primitives.ciphers.aead import AESGCM;"
      "b=open(sys.argv[1],'rb').read();k=open(sys.argv[2],'rb').read();"
      "sys.stdout.write(AESGCM(k).decrypt(b[6:18],b[18:],b[:6]).decode())\" " +
      vault_ + " " + key_ + " > " + (data_ / "plain");
  ASSERT_EQ(std::system(judge.c_str()), 0);
  EXPECT_EQ(file_text(data_ / "plain"),
            write_vault_sessions({session(CloudProvider::kGdrive, "access-secret")}));

  auto second = manager();
  second->load_vault();
  ASSERT_EQ(second->sessions->value.size(), 1u);
  EXPECT_EQ(second->sessions->value.at(CloudProvider::kGdrive).access_token, "access-secret");
}

TEST_F(CloudVaultFile, ForeignOrMissingKeys) {
  auto first = manager();
  plant(*first, session(CloudProvider::kGdrive, "a"));
  first->save_vault();
  const std::string sealed = file_text(vault_);
  // Another user's key: the vault is ignored, then replaced by the next save.
  std::filesystem::remove(key_);
  auto second = manager();
  second->load_vault();
  EXPECT_TRUE(second->sessions->value.empty());
  // A vault that cannot be opened stays on disk untouched until a save overwrites it.
  EXPECT_EQ(file_text(vault_), sealed);
  plant(*second, session(CloudProvider::kOnedrive, "b"));
  second->save_vault();
  auto third = manager();
  third->load_vault();
  EXPECT_EQ(third->sessions->value.count(CloudProvider::kOnedrive), 1u);
  // A truncated vault is ignored whole.
  std::filesystem::resize_file(vault_, 20);
  auto fourth = manager();
  fourth->load_vault();
  EXPECT_TRUE(fourth->sessions->value.empty());
  // No key can be made (its folder is not writable): nothing is saved.
  std::filesystem::remove(vault_);
  std::filesystem::remove(key_);
  std::filesystem::permissions(
      data_ / "Olvane", std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
  // Root ignores the folder's permissions, so this part runs only for other users. Neither the
  // empty save nor the save with a session writes a file.
  if (::geteuid() != 0) {
    fourth->save_vault();
    plant(*fourth, session(CloudProvider::kGdrive, "c"));
    fourth->save_vault();
    EXPECT_FALSE(std::filesystem::exists(vault_));
  }
  // Permissions are restored so that the temp dir can be removed.
  std::filesystem::permissions(data_ / "Olvane", std::filesystem::perms::owner_all);
}

// Saves killed at any moment leave the old vault or the new one, whole.
TEST_F(CloudVaultFile, KilledSavesNeverTearTheVault) {
  auto first = manager();
  plant(*first, session(CloudProvider::kGdrive, "start"));
  first->save_vault();
  for (int round = 0; round < 5; ++round) {
    // The child saves forever, each time with a token 1000 to 5999 bytes long, and never returns
    // to the test; the parent kills it after 30 to 70 ms.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      boost::asio::io_context own;
      CloudManager saver(own.get_executor(), CloudEndpoints{}, vault_);
      for (int i = 0;; ++i) {
        saver.sessions->value.insert_or_assign(
            CloudProvider::kGdrive,
            session(CloudProvider::kGdrive, std::string(1000 + i % 5000, 'x')));
        saver.save_vault();
      }
    }
    ::usleep(30000 + 10000 * round);
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    auto reader = manager();
    reader->load_vault();
    // Whenever the kill struck, the reader must find a whole vault with its one session.
    EXPECT_EQ(reader->sessions->value.size(), 1u) << "round " << round;
  }
}

}  // namespace
}  // namespace olvane::cloud

namespace olvane::cloud {
namespace {

// Run by the keyring ctest inside `dbus-run-session` with an unlocked
// gnome-keyring: the key lives in the keyring, found by secret-tool, and the
// vault opens with it to the exact plain text.
TEST(CloudVaultKeyring, KeyInTheDesktopKeyring) {
  // Skipped unless the environment marks a keyring session.
  if (!std::getenv("OLVANE_KEYRING_TEST")) GTEST_SKIP() << "needs the keyring session";
  boost::asio::io_context io;
  TempDir data;
  const std::string vault = data / "Olvane/cloud_vault.dpapi";
  CloudManager manager(io.get_executor(), CloudEndpoints{}, vault);
  CloudSession session;
  session.provider = CloudProvider::kOnedrive;
  session.access_token = "keyring-token";
  manager.sessions->value.insert_or_assign(session.provider, session);
  manager.save_vault();
  ASSERT_TRUE(std::filesystem::exists(vault));
  // With the keyring in use no key file is written; secret-tool finds the key as hex under purpose
  // cloud-vault.
  EXPECT_FALSE(std::filesystem::exists(data / "Olvane/cloud_vault.key"));
  const std::string judge =
      "secret-tool lookup purpose cloud-vault > " + (data / "key.hex") +
      " && python3 -c \"import sys;from cryptography.hazmat.primitives.ciphers.aead import AESGCM;"
      "b=open(sys.argv[1],'rb').read();k=bytes.fromhex(open(sys.argv[2]).read().strip());"
      "sys.stdout.write(AESGCM(k).decrypt(b[6:18],b[18:],b[:6]).decode())\" " +
      vault + " " + (data / "key.hex") + " > " + (data / "plain");
  ASSERT_EQ(std::system(judge.c_str()), 0);
  std::ifstream plain(data / "plain");
  const std::string text{std::istreambuf_iterator<char>(plain), std::istreambuf_iterator<char>()};
  EXPECT_EQ(text, write_vault_sessions({session}));
  CloudManager reader(io.get_executor(), CloudEndpoints{}, vault);
  reader.load_vault();
  EXPECT_EQ(reader.sessions->value.size(), 1u);
}

}  // namespace
}  // namespace olvane::cloud
