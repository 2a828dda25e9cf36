/*
 * Tests copying phone files to the PC through the mirtal_download_to_local call: how manifest
 * names become local names, how taken names get numbers, offload confirmation with a digest, and
 * refusals for bad sizes, wrong digests and full disks. PhoneToPc builds on the PhoneTransfers
 * fixture; serve sets both the fake phone's manifest and the manager's cached copy, and download
 * issues the call. Windows-style destinations such as D:\dest land under tree_.root(), as the
 * reads show. Tests that mount a tmpfs add a case or skip when the mount fails.
 */
#include "mirtal/phone_to_pc.h"

#include <gtest/gtest.h>
#include <sys/mount.h>

#include <filesystem>
#include <fstream>

#include "mirtal/download_names.h"
#include "mirtal/sha256_stream.h"
#include "mirtal/transfer_fixture.h"
#include "platform/text_case.h"

namespace olvane::mirtal {
namespace {

namespace stdfs = std::filesystem;
using nlohmann::json;
using testing::headers_of;
using testing::sha256sum;
using testing::TempTree;

TEST(DownloadFileName, CleansTheManifestName) {
  const std::string long_name(200, 'a');
  const auto days = [](int count) {
    std::string text;
    for (int i = 0; i < count; ++i) text += "\xE6\x97\xA5";  // 3 bytes each
    return text;
  };
  struct Case {
    std::string manifest;
    std::string local;
  };
  const Case cases[] = {
      {"foto.jpg", "foto.jpg"},
      {"DCIM\\Camera/2024\\IMG_1.jpg", "IMG_1.jpg"},
      {"a:b?c*d\"e<f>g|h.txt", "a_b_c_d_e_f_g_h.txt"},
      {"  ..oculto. . ", "oculto"},
      {"...", "archivo.bin"},
      {"carpeta/", "archivo.bin"},
      {"", "archivo.bin"},
      {"\tnota\n.txt\r", "_nota_.txt_"},
      {"x\xC2\x85y\x7F.txt", "x_y_.txt"},
      {long_name, std::string(150, 'a')},
      // 150 characters of 3 bytes: the stem gives way so that a numbered or
      // random suffix still fits in 255 bytes.
      {days(200), days(74)},
      {days(100) + ".jpg", days(72) + ".jpg"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.manifest);
    const std::string local = download_file_name(c.manifest);
    EXPECT_EQ(local, c.local);
    // Even the candidate one past kLastNumberedName, which takes the random suffix, must fit
    // kNameMaxBytes.
    EXPECT_LE(free_name_candidate(local, kLastNumberedName + 1).size(), kNameMaxBytes);
  }
}

TEST(FreeNameCandidate, NumbersBetweenStemAndExtension) {
  struct Case {
    std::string name;
    unsigned n;
    std::string candidate;
  };
  // The number goes before the last extension only, so a.tar.gz becomes a.tar (9999).gz.
  const Case cases[] = {{"foto.jpg", 0, "foto.jpg"},
                        {"foto.jpg", 1, "foto (1).jpg"},
                        {"foto.jpg", 2, "foto (2).jpg"},
                        {"LEEME", 1, "LEEME (1)"},
                        {"a.tar.gz", 9999, "a.tar (9999).gz"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.candidate);
    EXPECT_EQ(free_name_candidate(c.name, c.n), c.candidate);
  }
  // At 10000 the number gives way to a 32-character random suffix after an underscore, different
  // on every call.
  const std::string random = free_name_candidate("a.tar.gz", 10000);
  EXPECT_TRUE(random.starts_with("a.tar_") && random.ends_with(".gz")) << random;
  EXPECT_EQ(random.size(), std::string("a.tar_.gz").size() + 32);
  EXPECT_NE(random, free_name_candidate("a.tar.gz", 10000));
}

class PhoneToPc : public testing::PhoneTransfers {
 protected:
  PhoneToPc() : PhoneTransfers("127.0.0.40") {}
  // The manifest the phone serves and the app holds, and each file's body;
  // an entry without a size declares its body's.
  void serve(const std::vector<std::pair<ManifestFile, std::string>>& files) {
    std::vector<ManifestFile> entries;
    json listed = json::array();
    for (const auto& [entry, body] : files) {
      entries.push_back(entry);
      if (entries.back().size_bytes == 0) entries.back().size_bytes = body.size();
      listed.push_back(
          {{"id", entry.id}, {"name", entry.name}, {"sizeBytes", entries.back().size_bytes}});
      phone_.route({{"path", "/api/download"}, {"query", "id=" + entry.id}, {"body", body}});
    }
    phone_.manifest(listed);
    // The manager's cache is filled too, so the call finds the files without fetching the
    // manifest.
    manager().manifest->value = make_manifest(std::move(entries));
  }
  bridge::Reply download(const json& paths, const std::string& dest, bool free = false) {
    return call("mirtal_download_to_local",
                {{"paths", paths}, {"destDir", dest}, {"freeFromPhone", free}});
  }
};

std::string sha256_of(std::string_view bytes) {
  Sha256Stream hash;
  hash.update(bytes);
  return hash.hex_digest();
}

// Size 0 here lets serve fill in the body's length.
ManifestFile entry(std::string id, std::string name) {
  ManifestFile file;
  file.id = std::move(id);
  file.name = std::move(name);
  return file;
}

TEST_F(PhoneToPc, CountsWhatIsNotAPhoneFile) {
  // Four of these are not usable file paths (empty id, slashes only, the root, a Windows path) and
  // are counted as skipped; the padded file/f1/ is accepted.
  const json paths = {"mirtal://file/", "mirtal://file///", "mirtal://root", "C:\\x.txt",
                      " mirtal://file/f1/ "};
  serve({{entry("f1", "foto.jpg"), "jpeg bytes"}});
  const auto reply = download(paths, "D:\\nueva\\sub");
  ASSERT_TRUE(reply.ok) << reply.body;
  EXPECT_EQ(reply.body, R"({"transferred":1,"freed":0,"skipped":4})");
  EXPECT_EQ(TempTree::read(tree_.root() / "nueva/sub/foto.jpg"), "jpeg bytes");
  EXPECT_TRUE(phone_.requests_to("/api/confirm-offload").empty());

  // An empty path list still creates the destination folder and emits no events.
  EXPECT_EQ(download(json::array(), "D:\\vacia").body,
            R"({"transferred":0,"freed":0,"skipped":0})");
  EXPECT_TRUE(stdfs::is_directory(tree_.root() / "vacia"));
  EXPECT_EQ(events(), 0);
}

TEST_F(PhoneToPc, TakenNamesGetNumbers) {
  // A directory, a regular file and a symlink already hold foto, foto (1) and foto (2), so all
  // three count as taken.
  stdfs::create_directories(tree_.root() / "dest/foto (1).jpg");
  std::ofstream(tree_.root() / "dest/foto.jpg") << "kept";
  stdfs::create_symlink(tree_.root() / "outside", tree_.root() / "dest/foto (2).jpg");
  serve({{entry("a", "foto.jpg"), "first"},
         {entry("b", "cam/foto.jpg"), "second"},
         {entry("c", "LEEME"), "third"},
         {entry("d", "LEEME"), "fourth"}});
  const auto reply = download(
      {"mirtal://file/a", "mirtal://file/b", "mirtal://file/c", "mirtal://file/d"}, "D:\\dest");
  ASSERT_TRUE(reply.ok) << reply.body;
  const stdfs::path dest = tree_.root() / "dest";
  EXPECT_EQ(TempTree::read(dest / "foto.jpg"), "kept");
  // cam/foto.jpg is cleaned to foto.jpg too, so the two get (3) and (4), and the symlink's target
  // is never written.
  EXPECT_EQ(TempTree::read(dest / "foto (3).jpg"), "first");
  EXPECT_EQ(TempTree::read(dest / "foto (4).jpg"), "second");
  EXPECT_EQ(TempTree::read(dest / "LEEME"), "third");
  EXPECT_EQ(TempTree::read(dest / "LEEME (1)"), "fourth");
  EXPECT_FALSE(stdfs::exists(tree_.root() / "outside"));
  // Three entries were there before and four were added.
  EXPECT_EQ(TempTree::names_in(dest).size(), 7u);
}

TEST_F(PhoneToPc, OffloadCarriesTheStoredFile) {
  serve({{entry("v1", "video.mp4"), std::string(30000, 'v')}});
  struct Case {
    int status;
    std::string result;
    int events;
  };
  // A 404 on confirm still counts the copy but frees nothing and emits no event or manifest
  // refetch; a 200 frees it, emits one event and refetches the manifest once.
  const Case cases[] = {{404, R"({"transferred":1,"freed":0,"skipped":0})", 0},
                        {200, R"({"transferred":1,"freed":1,"skipped":0})", 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.status);
    phone_.clear_log();
    phone_.route({{"method", "POST"}, {"path", "/api/confirm-offload"}, {"status", c.status}});
    const auto reply = download({"mirtal://file/v1"}, "D:\\movido", true);
    ASSERT_TRUE(reply.ok) << reply.body;
    EXPECT_EQ(reply.body, c.result);
    EXPECT_EQ(events_reaching(c.events), c.events);
    EXPECT_EQ(phone_.requests_to("/api/manifest").size(), static_cast<std::size_t>(c.events));
  }
  // The log was cleared before each case, so this request is the 200 case's, whose copy went to
  // video (1).mp4 because the first case's video.mp4 was still there.
  const auto offload = phone_.requests_to("/api/confirm-offload")[0];
  const stdfs::path stored = tree_.root() / "movido/video (1).mp4";
  EXPECT_EQ(offload["body"], R"({"freeFromPhone":true,"id":"v1","pcDestination":"D:\\movido\\)"
                             R"(video (1).mp4","sha256":")" +
                                 sha256sum(stored) + R"(","transport":"Wi-Fi Direct P2P"})");
  const auto headers = headers_of(offload);
  EXPECT_EQ(headers.at("Content-Type"), "application/json");
  EXPECT_EQ(headers.at("x-mirtal-pin"), "1234");
  EXPECT_EQ(headers.at("X-Mirtal-Client"), "Olvane");
}

// The files written before the failing one stay, freed on the phone, and
// the failure says how many they are.
TEST_F(PhoneToPc, AFailedFileEndsTheCallNamingWhatWasKept) {
  // Larger than the free space by 1 TiB, so the space check must refuse it.
  const std::uint64_t too_large = (1ull << 40) + stdfs::space(tree_.root()).available;
  const std::string integrity =
      "Integridad SHA-256 fallida para 'dos.txt': la descarga se descartó por seguridad";
  struct Case {
    std::string label;
    std::vector<std::string> ids;
    std::uint64_t second_size;  // 0: the body's
    bool second_digest_wrong;
    std::string error;
    std::set<std::string> kept;
    std::size_t downloads;
  };
  // A wrong digest on b keeps a, stops before c is downloaded and prefixes "1 de 3"; no room for b
  // refuses it before its download; a failing first file leaves nothing and has no count prefix.
  const Case cases[] = {
      {"a digest that differs",
       {"a", "b", "c"},
       0,
       true,
       "1 de 3 copiados; " + integrity,
       {"uno.txt"},
       2},
      {"no room for the second",
       {"a", "b"},
       too_large,
       false,
       "1 de 2 copiados; No hay espacio suficiente en 'D:\\d' para 'dos.txt' (" +
           std::to_string(too_large) + " bytes)",
       {"uno.txt"},
       1},
      {"the first one fails", {"b", "a"}, 0, true, integrity, {}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    ManifestFile second = entry("b", "dos.txt");
    second.size_bytes = c.second_size;
    serve({{entry("a", "uno.txt"), "one"}, {second, "two"}, {entry("c", "tres.txt"), "three"}});
    // Replaces b's route with an x-file-sha256 header that the body "two" does not match.
    if (c.second_digest_wrong)
      phone_.route({{"path", "/api/download"},
                    {"query", "id=b"},
                    {"body", "two"},
                    {"headers", json::array({{"x-file-sha256", std::string(64, '0')}})}});
    phone_.clear_log();
    // Starts each case with no d folder so names_in sees only this case's files.
    stdfs::remove_all(tree_.root() / "d");
    json paths = json::array();
    for (const std::string& id : c.ids) paths.push_back("mirtal://file/" + id);
    const auto reply = download(paths, "D:\\d", true);
    EXPECT_FALSE(reply.ok);
    EXPECT_EQ(reply.body, c.error);
    EXPECT_EQ(TempTree::names_in(tree_.root() / "d"), c.kept);
    EXPECT_EQ(phone_.requests_to("/api/download").size(), c.downloads);
    // Only kept files are confirmed to the phone.
    EXPECT_EQ(phone_.requests_to("/api/confirm-offload").size(), c.kept.size());
    EXPECT_EQ(events(), 0);
  }

  // A destination beneath a regular file cannot be opened as a folder.
  std::ofstream(tree_.root() / "archivo") << "x";
  EXPECT_TRUE(download({"mirtal://file/a"}, "D:\\archivo\\sub")
                  .body.starts_with("No se pudo abrir carpeta destino: No es una carpeta"));
  manager().session->value.reset();
  EXPECT_EQ(download({"mirtal://file/a"}, "D:\\d").body, "El móvil Mirtal no está conectado");
}

// The manifest declares 10 bytes; longer, endless, shorter and empty answers are all discarded, a
// digest is compared case-insensitively so the uppercase one passes, and each case writes to its
// own folder d0, d1 and so on.
TEST_F(PhoneToPc, OnlyTheBodyTheManifestDeclaresIsKept) {
  const std::string ten = "0123456789";
  struct Case {
    std::string name;
    json answer;         // the phone's answer to the download
    std::string sha256;  // the manifest's
    std::string error;   // empty: kept
  };
  const std::string discarded = " bytes anunciados para 'f.bin': la descarga se descartó";
  const Case cases[] = {
      {"endless", {{"endless", true}}, "", "El móvil envió más de los 10" + discarded},
      {"longer", {{"body", ten + "and more"}}, "", "El móvil envió más de los 10" + discarded},
      {"shorter",
       {{"body", "0123"}, {"unsized", true}},
       "",
       "El móvil envió 4 de los 10" + discarded},
      {"empty", {{"body", ""}, {"unsized", true}}, "", "El móvil envió 0 de los 10" + discarded},
      {"another file's digest",
       {{"body", ten}},
       sha256_of("9876543210"),
       "Integridad SHA-256 fallida para 'f.bin': la descarga se descartó por seguridad"},
      {"its digest", {{"body", ten}}, platform::ascii_upper(sha256_of(ten)), ""},
  };
  int folder = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ManifestFile file = entry("f", "f.bin");
    file.size_bytes = ten.size();
    file.sha256 = c.sha256;
    manager().manifest->value = make_manifest({file});
    json answer = c.answer;
    answer["path"] = "/api/download";
    phone_.route(answer);
    phone_.clear_log();
    const std::string dest = "d" + std::to_string(folder++);
    const auto started = std::chrono::steady_clock::now();
    const auto reply = download({"mirtal://file/f"}, "D:\\" + dest, true);
    // The endless answer has to be cut off, not read to its end.
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(20));
    if (c.error.empty()) {
      ASSERT_TRUE(reply.ok) << reply.body;
      EXPECT_EQ(TempTree::read(tree_.root() / dest / "f.bin"), ten);
      EXPECT_EQ(phone_.requests_to("/api/confirm-offload").size(), 1u);
      continue;
    }
    EXPECT_FALSE(reply.ok);
    EXPECT_EQ(reply.body, c.error);
    EXPECT_TRUE(TempTree::names_in(tree_.root() / dest).empty());
    EXPECT_TRUE(phone_.requests_to("/api/confirm-offload").empty());
  }
  // The endless answer was cut off after little more than the 10 bytes: what
  // the socket buffers took, not the 256 MiB the phone would go on for.
  const std::uint64_t sent = phone_.endless_sent();
  EXPECT_GT(sent, 0u);
  // 64 MiB is far below the 256 MiB the endless answer would send.
  EXPECT_LT(sent, 64ull << 20);
}

TEST_F(PhoneToPc, TwoCallsIntoOneFolderOverwriteNothing) {
  serve({{entry("a", "mismo.bin"), std::string(30000, 'a')},
         {entry("b", "mismo.bin"), std::string(30000, 'b')}});
  // Both downloads are delayed 300 ms so the two calls overlap; id[3] is the id's letter, giving
  // each body its own byte.
  for (const char* id : {"id=a", "id=b"})
    phone_.route({{"path", "/api/download"},
                  {"query", id},
                  {"body", std::string(30000, id[3])},
                  {"delay_ms", 300}});
  auto first =
      app_.start("mirtal_download_to_local",
                 R"({"paths":["mirtal://file/a"],"destDir":"D:\\c","freeFromPhone":false})");
  auto second =
      app_.start("mirtal_download_to_local",
                 R"({"paths":["mirtal://file/b"],"destDir":"D:\\c","freeFromPhone":false})");
  ASSERT_TRUE(first.get().ok);
  ASSERT_TRUE(second.get().ok);
  const stdfs::path dest = tree_.root() / "c";
  // The second call takes a numbered name instead of overwriting the first one's file.
  EXPECT_EQ(TempTree::names_in(dest), (std::set<std::string>{"mismo.bin", "mismo (1).bin"}));
  EXPECT_NE(TempTree::read(dest / "mismo.bin"), TempTree::read(dest / "mismo (1).bin"));
}

// A phone may announce more than the PC could ever store and then send
// without end: such a file is refused before it is asked for.
TEST_F(PhoneToPc, AnAnnouncedSizeOverTheFreeSpaceIsNotFetched) {
  struct Case {
    std::string folder;
    stdfs::path posix;
    std::uint64_t declared;
  };
  const stdfs::path tmp = tree_.root() / "tmp";
  // The first case overshoots the free space by 1 TiB; the second, added only if the 256 KiB tmpfs
  // mounts, declares 10^12 bytes.
  std::vector<Case> cases = {{"D:\\tmp", tmp, (1ull << 40) + stdfs::space(tree_.root()).available}};
  const stdfs::path small = tree_.root() / "small";
  stdfs::create_directories(small);
  const bool mounted = ::mount("tmpfs", small.c_str(), "tmpfs", 0, "size=256k") == 0;
  if (mounted) cases.push_back({"D:\\small", small, 1'000'000'000'000});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.folder);
    ManifestFile grande = entry("a", "grande.bin");
    grande.size_bytes = c.declared;
    serve({{grande, ""}});
    phone_.route({{"path", "/api/download"}, {"query", "id=a"}, {"endless", true}});
    phone_.clear_log();
    const auto reply = download({"mirtal://file/a"}, c.folder, true);
    const auto left = TempTree::names_in(c.posix);
    EXPECT_FALSE(reply.ok);
    EXPECT_EQ(reply.body, "No hay espacio suficiente en '" + c.folder + "' para 'grande.bin' (" +
                              std::to_string(c.declared) + " bytes)");
    // The refusal comes before any download request and leaves no file behind.
    EXPECT_TRUE(phone_.requests_to("/api/download").empty());
    EXPECT_TRUE(left.empty());
  }
  // A lazy detach unmounts the tmpfs even if something still has it open.
  if (mounted) ::umount2(small.c_str(), MNT_DETACH);
}

// The free space is taken by someone else while the file is on its way.
TEST_F(PhoneToPc, AFullDiskLeavesNoTemporary) {
  const stdfs::path small = tree_.root() / "small";
  stdfs::create_directories(small);
  if (::mount("tmpfs", small.c_str(), "tmpfs", 0, "size=256k") != 0)
    GTEST_SKIP() << "mounting a tmpfs needs root";
  ManifestFile grande = entry("a", "grande.bin");
  // 128 KiB fits the 256 KiB tmpfs, so the space check passes and the download starts.
  grande.size_bytes = 128 << 10;
  serve({{grande, ""}});
  const stdfs::path big = tree_.file("grande.bin");
  stdfs::resize_file(big, grande.size_bytes);
  phone_.route(
      {{"path", "/api/download"}, {"query", "id=a"}, {"file", big.string()}, {"delay_ms", 1500}});
  auto started =
      app_.start("mirtal_download_to_local",
                 R"({"paths":["mirtal://file/a"],"destDir":"D:\\small","freeFromPhone":true})");
  // Waits up to 5 s (500 × 10 ms) for the download request, so the filler below is written after
  // the space check and during the 1500 ms delay.
  for (int waited = 0; waited < 500 && phone_.requests_to("/api/download").empty(); ++waited)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  // 256 KiB of filler takes the whole tmpfs, so writing the file fails with error 28.
  std::ofstream(small / "relleno") << std::string(256 << 10, 'r');
  const auto reply = started.get();
  // The names are read before unmounting, since afterwards the folder shows what is beneath the
  // mount; only the filler may remain, so the partial file was removed.
  const auto left = TempTree::names_in(small);
  ::umount2(small.c_str(), MNT_DETACH);
  EXPECT_FALSE(reply.ok);
  EXPECT_EQ(reply.body,
            "Error guardando 'D:\\small\\grande.bin': No queda espacio en el disco (os error 28)");
  EXPECT_EQ(left, std::set<std::string>{"relleno"});
  EXPECT_TRUE(phone_.requests_to("/api/confirm-offload").empty());
}

}  // namespace
}  // namespace olvane::mirtal
