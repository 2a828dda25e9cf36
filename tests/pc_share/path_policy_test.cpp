/*
 * Tests the pc_share path policy. It covers is_protected_path on lowered Windows-style text, and
 * resolve_allowed_path and open_allowed, which map a drive path through a platform::PathMap onto
 * the Linux tree and refuse with fixed error texts. It also covers is_protected_entry as the
 * filter of a folder listing, filter_allowed_hits over search hits, and the upload name cleaners.
 * PolicyTree and PrivateFiles build a temporary tree and home and point environment variables into
 * them, so each test sees its own XDG folders. Several tests run the same path through streaming,
 * resolving, listing and search, so those routes must agree; a racing-link test and a
 * mount-namespace test check that what was opened, not what was named, decides.
 */
#include "pc_share/path_policy.h"

#include <gtest/gtest.h>
#include <sys/mount.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>

#include "fs/dir_listing.h"
#include "fs/temp_tree.h"
#include "mcp/mcp_fixture.h"
#include "mcp/mcp_registration.h"
#include "mcp/mcp_settings_file.h"
#include "platform/private_mounts.h"

namespace olvane::pc_share {
namespace {

namespace stdfs = std::filesystem;

TEST(PathPolicy, DenyListOnLowerCasedPaths) {
  struct Case {
    std::string_view path;
    bool denied;
  };
  // Some names match only as a whole component, so "windows.old" passes. Others match at the start
  // of a component, so .ssh_keys and .awsome are denied, and cloud_vault.dpapi matches inside a
  // longer name. ".ssh" in the middle of a component, as in "me.ssh", does not match, and an empty
  // component from a doubled backslash does not hide the next one.
  const Case cases[] = {
      {"c:\\windows", true},
      {"c:\\windows\\system32", true},
      {"c:\\windows.old", false},
      {"c:\\programdata", true},
      {"c:\\users\\ana\\appdata", true},
      {"c:\\users\\ana\\appdata\\local\\x", true},
      {"d:\\$recycle.bin", true},
      {"e:\\system volume information", true},
      {"c:\\users\\ana\\.ssh_keys", true},
      {"c:\\x\\.awsome", true},
      {"c:\\tmp\\cloud_vault.dpapi", true},
      {"c:\\home\\me\\.config\\autostart", true},
      {"c:\\home\\me\\.local\\share", true},
      {"c:\\home\\me\\.netrc", true},
      {"c:\\home\\me\\.git-credentials", true},
      {"c:\\home\\me\\.password-store", true},
      {"c:\\home\\me\\.mozilla", true},
      {"c:\\home\\me\\docs", false},
      {"c:\\", false},
      {"c:\\home\\\\.kube", true},
      {"c:\\home\\me.ssh", false},
      {"c:\\tmp\\old cloud_vault.dpapi.bak", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(is_protected_path(c.path), c.denied);
  }
}

// A tree mapped to drive T:, with a private home whose XDG folders lie
// elsewhere, so both the "anywhere" names and the XDG folders are seen.
class PolicyTree : public ::testing::Test {
 protected:
  void SetUp() override {
    tree.folder("share/Fotos/2024");
    tree.folder("share/Fotos2024");
    tree.file("share/a.txt", "a");
    tree.file("secret/key", "SECRET");
    tree.folder("xdg/data");
    tree.folder("xdg/config");
    tree.file("share/.ssh/id", "x");
    // The config and cache homes point inside the tree, which makes the tree's xdg/config the
    // app's config folder, and so it is refused; xdg/cache is never created.
    setenv("XDG_CONFIG_HOME", (tree.root() / "xdg/config").c_str(), 1);
    setenv("XDG_CACHE_HOME", (tree.root() / "xdg/cache").c_str(), 1);
    drives = platform::PathMap::from_drives_text("T:=" + tree.root().string());
  }
  void TearDown() override {
    // Only the two variables set in SetUp are unset here; HOME and XDG_DATA_HOME belong to home.
    unsetenv("XDG_CONFIG_HOME");
    unsetenv("XDG_CACHE_HOME");
  }

  // Builds a custom_folders configuration; the default PcShareConfig used as drive_scope lets any
  // mapped drive through instead.
  PcShareConfig folders(std::vector<std::string> list) const {
    PcShareConfig config;
    config.scope_mode = "custom_folders";
    config.allowed_folders = std::move(list);
    return config;
  }

  testing::ScopedHome home;  // HOME and XDG_DATA_HOME
  testing::TempTree tree;
  platform::PathMap drives;
};

// Opens with `open` while another thread keeps swapping what the path names:
// whatever is handed out must read "PLAIN", and both outcomes must be seen.
void expect_only_plain_is_opened(const std::function<Result<AllowedFile>()>& open) {
  // The loop runs at least 3000 times and then keeps going until both outcomes have been seen 50
  // times or ten seconds pass, so a fast swapper cannot end the run before a refusal or a serve
  // has shown up.
  int served = 0;
  int refused = 0;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  for (int i = 0;
       i < 3000 || ((served < 50 || refused < 50) && std::chrono::steady_clock::now() < deadline);
       ++i) {
    auto opened = open();
    if (!opened) {
      ++refused;
      continue;
    }
    char bytes[16] = {};
    // pread at offset 0 reads the opened file from its start whatever the descriptor's position.
    // If the secret were served it would read other bytes than PLAIN, and the ASSERT would stop
    // the test.
    const ssize_t size = pread(opened->fd.get(), bytes, sizeof bytes, 0);
    ASSERT_EQ(std::string(bytes, size > 0 ? size : 0), "PLAIN");
    ++served;
  }
  EXPECT_GT(served, 0);
  EXPECT_GT(refused, 0);
}

TEST_F(PolicyTree, ResolvesOrRefuses) {
  // Three links inside share: one to the secret folder, one to this process's /proc/self and one
  // to the config folder; each must be judged by its target.
  stdfs::create_symlink(tree.root() / "secret", tree.root() / "share/link-out");
  stdfs::create_symlink("/proc/self", tree.root() / "share/proc-link");
  stdfs::create_symlink(tree.root() / "xdg/config", tree.root() / "share/config-link");
  const PcShareConfig drive_scope;
  const PcShareConfig fotos = folders({"T:\\share\\Fotos\\"});
  struct Case {
    std::string path;
    const PcShareConfig& config;
    std::string expected;  // the resolved path, or the refusal
  };
  const std::string not_found(kPathNotFound);
  const std::string outside(kOutsideFolders);
  const std::string denied(kPathProtected);
  // Under a default PathMap C: is /, so system folders there are denied. With custom folders names
  // keep their case, and a folder whose name only starts with an allowed one is outside. A .. or a
  // link that leaves the allowed folder is outside, while a trailing backslash in the allowed
  // entry makes no difference.
  const Case cases[] = {
      {"  T:\\share\\a.txt\u00A0", drive_scope, "T:\\share\\a.txt"},
      {"t:\\share\\Fotos\\..\\a.txt", drive_scope, "T:\\share\\a.txt"},
      {"", drive_scope, std::string(kPathEmpty)},
      {" \t", drive_scope, std::string(kPathEmpty)},
      {"T:\\share\\missing", drive_scope, not_found},
      {"share\\a.txt", drive_scope, not_found},    // relative
      {"T:share\\a.txt", drive_scope, not_found},  // drive-relative
      {"\\\\srv\\share\\a.txt", drive_scope, not_found},
      {"\\\\?\\T:\\share\\a.txt", drive_scope, not_found},
      {tree.root().string() + "/share/a.txt", drive_scope, not_found},  // POSIX
      {std::string("T:\\share\\a.txt\0x", 16), drive_scope, not_found},
      {"T:\\share\\%2e%2e\\secret", drive_scope, not_found},
      {"C:\\proc\\self\\environ", drive_scope, denied},
      {"C:\\etc\\passwd", drive_scope, denied},
      {"C:\\proc\\self\\root\\etc", drive_scope, denied},
      {"T:\\share\\proc-link\\environ", drive_scope, denied},
      {"T:\\share\\.ssh\\id", drive_scope, denied},
      {"T:\\xdg\\config", drive_scope, denied},
      {"T:\\share\\config-link", drive_scope, denied},
      {"T:\\data\\Olvane", drive_scope, not_found},
      {"T:\\share\\Fotos", fotos, "T:\\share\\Fotos"},
      {"t:\\share\\Fotos\\2024", fotos, "T:\\share\\Fotos\\2024"},
      {"T:\\share\\fotos", fotos, not_found},  // Linux names keep their case
      {"T:\\share\\Fotos2024", fotos, outside},
      {"T:\\share\\Fotos\\..\\..\\secret\\key", fotos, outside},
      {"T:\\share\\link-out\\key", fotos, outside},
      {"T:\\share\\a.txt", folders({}), std::string(kNoFolders)},
      {"T:\\share\\a.txt", folders({"T:\\gone"}), outside},
      {"T:\\share\\Fotos", folders({"T:\\share\\fotos"}), outside},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    const auto resolved = resolve_allowed_path(drives, c.path, c.config);
    // Success is compared by the resolved Windows form and failure by the error text, so one
    // expected string covers both.
    EXPECT_EQ(resolved ? *resolved : resolved.error().text, c.expected);
  }
}

TEST_F(PolicyTree, TheAppDataFolderIsProtectedWhereverItLies) {
  // ScopedHome puts XDG_DATA_HOME outside the tree; the Olvane folder under it holds the settings
  // file, and the default map reaches it as "C:" followed by the POSIX path.
  const std::string data = getenv("XDG_DATA_HOME");
  stdfs::create_directories(data + "/Olvane");
  std::ofstream(data + "/Olvane/mcp_settings.json") << "{}";
  const platform::PathMap root;
  const auto resolved =
      resolve_allowed_path(root, "C:" + data + "/Olvane/mcp_settings.json", PcShareConfig());
  ASSERT_FALSE(resolved);
  EXPECT_EQ(resolved.error().text, kPathProtected);
}

TEST_F(PolicyTree, OpenAllowedChecksWhatItOpened) {
  // Named fotos, but the scope is all of share, so both a.txt and Fotos are inside it.
  const PcShareConfig fotos = folders({"T:\\share"});
  {
    auto opened = open_allowed(drives, "T:\\share\\a.txt", fotos, platform::OpenKind::kAny);
    ASSERT_TRUE(opened) << opened.error().text;
    EXPECT_EQ(opened->path, "T:\\share\\a.txt");
    EXPECT_TRUE(S_ISREG(opened->info.st_mode));
  }
  {
    SCOPED_TRACE("a folder asked for a file-only open and the reverse");
    // kFolder rejects a regular file; the same call on Fotos succeeds and reports a directory in
    // info.
    EXPECT_FALSE(open_allowed(drives, "T:\\share\\a.txt", fotos, platform::OpenKind::kFolder));
    auto folder = open_allowed(drives, "T:\\share\\Fotos", fotos, platform::OpenKind::kFolder);
    ASSERT_TRUE(folder);
    EXPECT_TRUE(S_ISDIR(folder->info.st_mode));
  }
  {
    SCOPED_TRACE("a fifo does not block the open");
    // Opening a FIFO for reading normally waits for a writer; there is none here, so the call must
    // return at once and report the FIFO's type.
    ASSERT_EQ(mkfifo((tree.root() / "share/pipe").c_str(), 0600), 0);
    auto fifo = open_allowed(drives, "T:\\share\\pipe", fotos, platform::OpenKind::kAny);
    ASSERT_TRUE(fifo);
    EXPECT_TRUE(S_ISFIFO(fifo->info.st_mode));
  }
}

TEST_F(PolicyTree, ARacingLinkSwapNeverServesASecret) {
  // One thread keeps swapping share/swap between a real file and a link to
  // the secret; whatever open_allowed hands out must be the real file.
  const PcShareConfig scope = folders({"T:\\share"});
  const stdfs::path swap = tree.root() / "share/swap";
  const stdfs::path plain = tree.root() / "share/plain";
  const stdfs::path link = tree.root() / "share/link";
  std::ofstream(plain) << "PLAIN";
  stdfs::create_symlink(tree.root() / "secret/key", link);
  std::atomic<bool> done = false;
  // Each round copies either the link itself (copy_symlinks) or the plain file to share/next and
  // renames it over swap. The rename replaces swap in one step, so swap always exists and is
  // either the file or the link to secret/key.
  std::thread swapper([&] {
    for (bool to_link = true; !done; to_link = !to_link) {
      const stdfs::path from = tree.root() / "share/next";
      stdfs::copy(to_link ? link : plain, from, stdfs::copy_options::copy_symlinks);
      ::rename(from.c_str(), swap.c_str());
    }
  });
  // Refusals come from rounds where swap is the link, whose target lies outside share. A served
  // descriptor reading anything but PLAIN would mean one file was checked and another opened.
  expect_only_plain_is_opened(
      [&] { return open_allowed(drives, "T:\\share\\swap", scope, platform::OpenKind::kAny); });
  // done must be set before join, or the swapper never leaves its loop.
  done = true;
  swapper.join();
}

// A drive whose folder holds no storage (here a pseudo-terminal file system
// mounted over it) is refused, also when that mount comes after the drive was
// last looked at.
TEST_F(PolicyTree, AListingLeavesOutWhatTheDenyListNames) {
  const platform::PathMap root;
  struct Case {
    const platform::PathMap& drives;
    std::string folder;
    std::vector<std::string> shown;
    std::vector<std::string> withheld;
  };
  // With the default scope, share lists everything but .ssh, xdg hides config and keeps data, and
  // C: (/) withholds system folders while tmp and usr stay.
  const Case cases[] = {
      {drives, "T:\\share", {"Fotos", "Fotos2024", "a.txt"}, {".ssh"}},
      {drives, "T:\\xdg", {"data"}, {"config"}},
      {root, "C:\\", {"tmp", "usr"}, {"proc", "sys", "dev", "etc", "root", "var"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.folder);
    // true includes hidden entries, and the listing calls withheld for each item with both its
    // FileEntry and its raw DirEntry.
    auto folder = open_allowed(c.drives, c.folder, PcShareConfig(), platform::OpenKind::kFolder);
    ASSERT_TRUE(folder) << folder.error().text;
    const auto withheld = [&](const fs::FileEntry& entry, const platform::DirEntry& item) {
      return is_protected_entry(*folder, entry, item);
    };
    const auto listing =
        fs::list_open_directory(folder->fd.get(), folder->path, true, "name", "asc", withheld);
    ASSERT_TRUE(listing);
    std::vector<std::string> names;
    for (const fs::FileEntry& entry : listing->entries) names.push_back(entry.name);
    for (const std::string& name : c.shown)
      EXPECT_NE(std::find(names.begin(), names.end(), name), names.end()) << name;
    for (const std::string& name : c.withheld)
      EXPECT_EQ(std::find(names.begin(), names.end(), name), names.end()) << name;
  }
}

TEST_F(PolicyTree, ADriveThatIsNotStorageIsRefused) {
  tree.folder("pseudo");
  // The canonical form is used both in the drive map and as the mount target, so P: names exactly
  // the folder that gets mounted over.
  const std::string pseudo = stdfs::canonical(tree.root() / "pseudo").string();
  drives = platform::PathMap::from_drives_text("T:=" + tree.root().string() + ";P:=" + pseudo);
  // Runs inside a private mount namespace so the mount stays local; each return code names the
  // step that failed, and an empty outcome means namespaces are not available here.
  const auto outcome = testing::in_private_mount_namespace([&] {
    const PcShareConfig drive_scope;
    // P: resolves before the mount, so the later refusal must come from looking at the drive
    // again, not from an earlier result.
    if (resolve_allowed_path(drives, "P:\\", drive_scope) != "P:\\") return 1;
    if (::mount("devpts", pseudo.c_str(), "devpts", 0, nullptr) != 0) return 2;
    const auto refused = resolve_allowed_path(drives, "P:\\", drive_scope);
    if (refused || refused.error().text != kNoUsableDrive) return 3;
    if (open_allowed(drives, "P:\\", drive_scope, platform::OpenKind::kFolder)) return 4;
    // T: still resolves, so only the drive that was mounted over is refused.
    if (!resolve_allowed_path(drives, "T:\\share\\a.txt", drive_scope)) return 5;
    return 0;
  });
  if (!outcome) GTEST_SKIP() << "no user and mount namespaces here";
  EXPECT_EQ(*outcome, 0);
}

// The files of a home that only their owner may read, what lies in hidden
// folders that only their owner may enter, and the secret files this program
// writes itself: each case as the stream and thumbnails (open_allowed), a
// search root (resolve_allowed_path), search (filter_allowed_hits) and the
// listing of its folder decide it.
class PrivateFiles : public ::testing::Test {
 protected:
  // A file at `path` with `mode`; its parents as mkdir makes them.
  static stdfs::path make(const stdfs::path& path, unsigned mode) {
    // create_directories gives the parents default modes; only the file gets mode.
    stdfs::create_directories(path.parent_path());
    std::ofstream(path) << "SECRET";
    stdfs::permissions(path, static_cast<stdfs::perms>(mode));
    return path;
  }
  // A file at `path` whose folder `folder` is given `mode` once it is made.
  static stdfs::path make_in(const stdfs::path& folder, unsigned mode, const stdfs::path& path,
                             unsigned file_mode) {
    // The folder's mode is set after the file is written, so the folder ends with that mode
    // whatever create_directories gave it.
    make(folder / path, file_mode);
    stdfs::permissions(folder, static_cast<stdfs::perms>(mode));
    return folder / path;
  }
  // Whether a listing of the file's folder, hidden entries included, shows it.
  bool is_listed(const stdfs::path& path) const {
    // The parent is opened under the default scope; if that is refused, the file counts as not
    // listed.
    auto folder =
        open_allowed(drives, windows(path.parent_path()), drive_scope, platform::OpenKind::kFolder);
    if (!folder) return false;
    const auto withheld = [&](const fs::FileEntry& entry, const platform::DirEntry& item) {
      return is_protected_entry(*folder, entry, item);
    };
    const auto listing =
        fs::list_open_directory(folder->fd.get(), folder->path, true, "name", "asc", withheld);
    return listing && std::any_of(listing->entries.begin(), listing->entries.end(),
                                  [&](const fs::FileEntry& entry) {
                                    return entry.name == path.filename().string();
                                  });
  }
  // The Windows form on the default drives (C: is /).
  static std::string windows(const stdfs::path& path) { return "C:" + path.string(); }

  testing::ScopedHome home;  // HOME and XDG_DATA_HOME
  testing::TempTree tmp;     // a /tmp-like folder outside the home
  const platform::PathMap drives;
  const PcShareConfig drive_scope;
};

TEST_F(PrivateFiles, AreNeitherStreamedNorFoundNorThumbnailed) {
  const stdfs::path h = home.home();
  // The outside client's file as the user made it, readable by others: the
  // registration keeps its mode, so only its being ours refuses it.
  home.write(home.client_file(), "{}");
  stdfs::permissions(home.client_file(), static_cast<stdfs::perms>(0644));
  mcp::McpConfig settings;
  // A 64-character token goes into the registration, and the ASSERT below confirms that the client
  // file now carries it as a Bearer value.
  settings.token = std::string(64, 'a');
  ASSERT_TRUE(mcp::write_antigravity_registration(*mcp::antigravity_config_path(), true, settings));
  ASSERT_NE(testing::read_file(home.client_file()).find("Bearer " + settings.token),
            std::string::npos);
  mcp::save_mcp_config(settings);
  // The settings file is opened up to 0644 as well, so its mode cannot be what refuses it.
  stdfs::permissions(home.settings_file(), static_cast<stdfs::perms>(0644));
  stdfs::create_directories(h / "Documentos");
  // Hard links give these files a second name under Documentos; the cases expect them refused too,
  // so the check follows the file, not its name.
  stdfs::create_hard_link(home.client_file(), h / "Documentos/config-copia.json");
  stdfs::create_hard_link(home.settings_file(), h / "Documentos/ajustes.json");
  const stdfs::path key = make(h / ".ssh/id_x", 0600);
  stdfs::create_hard_link(key, h / "Documentos/notas.txt");
  // In the temporary folder, an owner-only file with a second link is refused. A single-link
  // owner-only file (privado.txt) and a readable file with a second link (abierto) are both
  // served.
  const stdfs::path shared = make(tmp.root() / "compartido.txt", 0600);
  stdfs::create_hard_link(shared, tmp.root() / "compartido-enlace.txt");
  const stdfs::path open_shared = make(tmp.root() / "abierto.txt", 0644);
  stdfs::create_hard_link(open_shared, tmp.root() / "abierto-enlace.txt");

  struct Case {
    stdfs::path path;
    bool refused;
  };
  // Refused: files the program wrote, hard links to them or to owner-only files, named credential
  // files, owner-only files in hidden folders, and anything in hidden folders that only their
  // owner may enter. Served: owner-only files outside hidden folders, readable files in hidden
  // folders, a non-hidden owner-only folder, and hidden folders open to others.
  const Case cases[] = {
      {home.client_file(), true},
      {h / "Documentos/config-copia.json", true},
      {home.settings_file(), true},
      {h / "Documentos/ajustes.json", true},
      {h / "Documentos/notas.txt", true},
      {make(h / ".thunderbird/abc.default/logins.json", 0600), true},
      {make(h / ".thunderbird/abc.default/key4.db", 0600), true},
      {make(h / ".android/adbkey", 0600), true},
      {make(h / ".vnc/passwd", 0600), true},
      {make(h / ".var/app/org.chromium.Chromium/Cookies", 0600), true},
      {make(h / ".claude/.credentials.json", 0600), true},
      {make(h / ".codex/auth.json", 0600), true},
      {make(h / "snap/firefox/common/logins.json", 0600), true},
      {make(tmp.root() / "krb5cc_1000", 0600), true},
      {tmp.root() / "compartido-enlace.txt", true},
      // Hidden folders that only their owner may enter, wherever they lie.
      {make_in(h / ".thunderbird", 0700, "p.default/ImapMail/imap.example.com/INBOX", 0644), true},
      {h / ".thunderbird", true},
      {make_in(h / ".gemini", 0700, "oauth_creds.json", 0644), true},
      {make_in(tmp.root() / "respaldo/.thunderbird", 0700, "p.default/Mail/Inbox", 0644), true},
      // Files only their owner may read, in hidden folders outside the home.
      {make(tmp.root() / "respaldo/home/.claude/.credentials.json", 0600), true},
      {make(tmp.root() / "respaldo/.var/app/x/Cookies", 0600), true},
      {make(h / "Documentos/privado.txt", 0600), false},
      {make(h / ".hidden-folder/leeme.txt", 0644), false},
      {make(h / "snap/firefox/common/leeme.txt", 0644), false},
      {make(h / "Documentos/.oculto/notas.txt", 0644), false},
      {tmp.root() / "abierto-enlace.txt", false},
      {make(tmp.root() / "privado.txt", 0600), false},
      {make(h / ".fonts/letra.ttf", 0644), false},
      {h / ".fonts", false},
      {make(tmp.root() / "proyecto/.git/config", 0644), false},
      {make(tmp.root() / "respaldo/home/.claude/settings.json", 0644), false},
      {make_in(h / "Privado", 0700, "notas.txt", 0644), false},
  };
  // Each case also becomes a search hit; filter_allowed_hits must return exactly the served paths,
  // in the order given.
  std::vector<search::SearchHit> hits;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path.string());
    const std::string path = windows(c.path);
    const auto streamed = open_allowed(drives, path, drive_scope, platform::OpenKind::kAny);
    // A refusal through open_allowed must carry the kPathProtected text, not some other error.
    EXPECT_EQ(streamed ? "" : streamed.error().text, c.refused ? kPathProtected : "");
    EXPECT_EQ(!resolve_allowed_path(drives, path, drive_scope), c.refused);
    EXPECT_EQ(is_listed(c.path), !c.refused);
    search::SearchHit hit;
    hit.name = c.path.filename().string();
    hit.path = path;
    hits.push_back(hit);
  }
  std::vector<std::string> found;
  for (const fs::FileEntry& entry : filter_allowed_hits(drives, hits, drive_scope))
    found.push_back(entry.path);
  std::vector<std::string> served;
  for (const Case& c : cases)
    if (!c.refused) served.push_back(windows(c.path));
  EXPECT_EQ(found, served);
}

TEST(PathPolicy, UploadNames) {
  struct Case {
    std::string_view text;
    std::string_view name;
  };
  const std::string long_name(200, 'n');
  // Only the part after the last slash or backslash is kept, and each of : ? " * < > | and each
  // control character, tab and DEL included, becomes _. Leading dots and trailing dots or spaces
  // are stripped, and white space including the no-break space is trimmed. A name left empty
  // becomes archivo.bin, and non-ASCII letters stay.
  const Case cases[] = {
      {"a/b\\c.txt", "c.txt"},
      {"x:y?.txt", "x_y_.txt"},
      {"a\"*<>|b", "a_____b"},
      {"tab\there\x7F", "tab_here_"},
      {".env", "env"},
      {"...", "archivo.bin"},
      {"", "archivo.bin"},
      {"..\\..\\evil.exe", "evil.exe"},
      {"name. . .", "name"},
      {"  \u00A0 nombre  ", "nombre"},
      {"ñandú.txt", "ñandú.txt"},
      {long_name, std::string_view(long_name).substr(0, 150)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(sanitize_upload_name(c.text), c.name);
  }
  // The limit counts bytes: 160 a's plus a two-byte ñ come back as 150 bytes, with the ñ and ten
  // a's cut off.
  EXPECT_EQ(sanitize_upload_name(std::string(160, 'a') + "ñ").size(), 150u);
  EXPECT_EQ(file_name_or_default(std::nullopt), "archivo");
}

}  // namespace
}  // namespace olvane::pc_share
