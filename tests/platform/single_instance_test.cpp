/*
 * Tests the single-instance mechanism. A HandOff, holding a working directory and arguments, is
 * encoded as NUL-separated bytes and sent over a Unix socket in a private folder to the instance
 * that holds the lock. claim_single_instance either returns a listener, which passes later
 * hand-offs to its callback, or hands its own HandOff to the running instance.
 * hand_to_running_instance only tries the handing, without taking the lock. SingleInstanceClaim
 * gives each test its own folder, lock and socket paths, and removes the folder afterwards.
 */
#include "platform/single_instance.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <future>
#include <string>
#include <variant>

namespace olvane::platform {
namespace {

using namespace std::string_literals;

TEST(SingleInstance, HandOffRoundTrips) {
  const HandOff cases[] = {
      {"/home/me", {"/usr/bin/olvane", "/tmp"}},
      {"", {"/usr/bin/olvane"}},
      {"/w", {"/usr/bin/olvane", "", "/select,C:\\x\\a b.txt"}},
      {"", {}},
  };
  for (const HandOff& c : cases) {
    SCOPED_TRACE(c.working_directory + " / " + std::to_string(c.args.size()));
    // An empty working directory, empty args, and empty strings among the args must all survive
    // the round trip.
    EXPECT_EQ(decode_hand_off(encode_hand_off(c)), c);
  }
}

TEST(SingleInstance, HandOffWireForm) {
  // The wire form joins the working directory and the args with NUL bytes, with no trailing
  // separator.
  EXPECT_EQ(encode_hand_off({"/w", {"olvane", "/tmp"}}), "/w\0olvane\0/tmp"s);
  // An invalid byte in an argument is replaced rather than failing the whole decode, and the
  // working directory is kept.
  const HandOff invalid = decode_hand_off("/w\0a\xff"s);
  EXPECT_EQ(invalid.working_directory, "/w");
  ASSERT_EQ(invalid.args.size(), 1u);
  EXPECT_EQ(invalid.args[0], "a\xEF\xBF\xBD");
}

TEST(SingleInstance, PeerCheck) {
  int pair[2];
  ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
  // The peer of a socketpair is this same process, so peer_uid must equal the effective uid.
  auto uid = peer_uid(pair[0]);
  ::close(pair[0]);
  ::close(pair[1]);
  ASSERT_TRUE(uid);
  EXPECT_EQ(*uid, ::geteuid());
  EXPECT_TRUE(is_trusted_peer(*uid, ::geteuid()));
  // A uid different from the given one is refused, and a descriptor of -1 gives no uid.
  EXPECT_FALSE(is_trusted_peer(*uid + 1, *uid));
  EXPECT_FALSE(peer_uid(-1));
}

class SingleInstanceClaim : public ::testing::Test {
 protected:
  void SetUp() override {
    // The pid and the test name in the folder name keep separate runs and separate tests from
    // sharing a lock or socket.
    folder_ = std::filesystem::temp_directory_path() /
              ("olvane-si-" + std::to_string(::getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
    paths_ = {folder_.string(), (folder_ / "id.lock").string(), (folder_ / "id.sock").string()};
  }
  void TearDown() override { std::filesystem::remove_all(folder_); }

  std::filesystem::path folder_;
  InstancePaths paths_;
};

TEST_F(SingleInstanceClaim, SecondClaimHandsOverToTheFirst) {
  std::promise<HandOff> received;
  auto first = claim_single_instance(paths_, {}, [&](HandOff h) { received.set_value(h); });
  ASSERT_TRUE(first);
  ASSERT_TRUE(std::holds_alternative<std::unique_ptr<InstanceListener>>(*first));
  // The claim creates the folder with owner-only permissions.
  EXPECT_EQ(std::filesystem::status(folder_).permissions() & std::filesystem::perms::all,
            std::filesystem::perms::owner_all);

  const HandOff sent{"/home/me", {"olvane", "/tmp"}};
  // The second claim's callback must never run. Its HandOff goes to the first instance, whose
  // callback fulfils the promise.
  auto second = claim_single_instance(paths_, sent, [](HandOff) { FAIL(); });
  ASSERT_TRUE(second);
  ASSERT_TRUE(std::holds_alternative<HandedOver>(*second));
  EXPECT_TRUE(std::get<HandedOver>(*second).delivered);
  EXPECT_EQ(received.get_future().get(), sent);
}

TEST_F(SingleInstanceClaim, OversizedOrEmptyMessagesAreDropped) {
  auto first = claim_single_instance(paths_, {}, [](HandOff) { ADD_FAILURE(); });
  ASSERT_TRUE(first);
  // Encoded as "" + NUL + the argument, this is kMaxHandOffBytes + 1 bytes, one past the cap. The
  // claim therefore reports HandedOver with delivered false, and the listener hears nothing.
  const HandOff huge{"", {std::string(kMaxHandOffBytes, 'a')}};
  auto refused = claim_single_instance(paths_, huge, [](HandOff) {});
  ASSERT_TRUE(refused);
  EXPECT_FALSE(std::get<HandedOver>(*refused).delivered);

  // A peer that writes past the cap anyway, or connects and sends nothing,
  // hands nothing over and gets no acknowledgement.
  for (const std::string& bytes : {std::string(kMaxHandOffBytes + 1, 'a'), std::string()}) {
    SCOPED_TRACE(bytes.size());
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, paths_.socket.c_str(), sizeof address.sun_path - 1);
    ASSERT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    // MSG_NOSIGNAL keeps a write to an already closed peer from raising SIGPIPE.
    if (!bytes.empty()) (void)::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    ::shutdown(fd, SHUT_WR);
    char ack = 0;
    // No acknowledgement byte is sent, so recv sees end of stream or an error.
    EXPECT_LE(::recv(fd, &ack, 1, 0), 0);
    ::close(fd);
  }
}

TEST_F(SingleInstanceClaim, FolderOpenToOthersIsRefused) {
  std::filesystem::create_directory(folder_);
  // perms::all opens the folder to everyone, and the claim must then fail instead of using it.
  std::filesystem::permissions(folder_, std::filesystem::perms::all);
  auto claim = claim_single_instance(paths_, {}, [](HandOff) {});
  EXPECT_FALSE(claim);
}

TEST_F(SingleInstanceClaim, ReleasedLockCanBeClaimedAgain) {
  {
    auto first = claim_single_instance(paths_, {}, [](HandOff) {});
    ASSERT_TRUE(first);
  }
  // The first listener was destroyed at the end of its scope, which released the lock, so this
  // claim becomes the listener again.
  auto again = claim_single_instance(paths_, {}, [](HandOff) {});
  ASSERT_TRUE(again);
  EXPECT_TRUE(std::holds_alternative<std::unique_ptr<InstanceListener>>(*again));
}

TEST_F(SingleInstanceClaim, LauncherLookHandsOverOnlyToAListener) {
  const HandOff sent{"/home/me", {"olvane", "/tmp"}};
  // No folder yet, then a folder others may enter: nothing is sent.
  EXPECT_FALSE(hand_to_running_instance(paths_, sent));
  std::filesystem::create_directory(folder_);
  std::filesystem::permissions(folder_, std::filesystem::perms::all);
  EXPECT_FALSE(hand_to_running_instance(paths_, sent));
  std::filesystem::permissions(folder_, std::filesystem::perms::owner_all);
  // Even with owner-only permissions, no socket exists yet, so there is still nobody to hand to.
  EXPECT_FALSE(hand_to_running_instance(paths_, sent));

  // The look takes no lock: the window program's claim still wins.
  std::promise<HandOff> received;
  auto first = claim_single_instance(paths_, {}, [&](HandOff h) { received.set_value(h); });
  ASSERT_TRUE(first);
  ASSERT_TRUE(std::holds_alternative<std::unique_ptr<InstanceListener>>(*first));

  const auto handed = hand_to_running_instance(paths_, sent);
  ASSERT_TRUE(handed);
  EXPECT_TRUE(handed->delivered);
  EXPECT_EQ(received.get_future().get(), sent);

  // Left to the full claim, which refuses it; the instance hears nothing.
  EXPECT_FALSE(hand_to_running_instance(paths_, {"", {std::string(kMaxHandOffBytes, 'a')}}));

  // A socket left behind by an instance that ended answers nothing.
  first->emplace<HandedOver>();
  // The listener is gone, and a socket bound without listen is left at the path, so connecting
  // fails and nothing is delivered.
  const int stale = ::socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strncpy(address.sun_path, paths_.socket.c_str(), sizeof address.sun_path - 1);
  ASSERT_EQ(::bind(stale, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  ::close(stale);
  EXPECT_FALSE(hand_to_running_instance(paths_, sent));
}

}  // namespace
}  // namespace olvane::platform
