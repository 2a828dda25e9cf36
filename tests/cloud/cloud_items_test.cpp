// The item commands through the bridge: what reaches the cloud fake, what
// the page is answered, and which address the browser is given.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <mutex>
#include <regex>

#include "cloud/cloud_fixture.h"

namespace olvane::testing {
namespace {

using cloud::CloudProvider;
using nlohmann::json;

// Headers are logged as [name, value] pairs. The name match is exact and case-sensitive, the first
// match wins, and nullopt comes back when the header is absent.
std::optional<std::string> header_of(const json& entry, const std::string& name) {
  for (const auto& pair : entry["headers"])
    if (pair[0] == name) return pair[1].get<std::string>();
  return std::nullopt;
}

// The body the fake logged (its bytes as latin-1 text) as the bytes sent.
std::string body_bytes(const json& entry) {
  // Each character below 0x80 is one byte, and any other is read as a two-byte UTF-8 sequence
  // whose payload is one byte value. The result therefore equals the sent bytes only because the
  // fake logs them as latin-1 code points.
  const std::string text = entry["body"].get<std::string>();
  std::string bytes;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto lead = static_cast<unsigned char>(text[i]);
    if (lead < 0x80) {
      bytes += text[i];
    } else {
      bytes += static_cast<char>(((lead & 0x1F) << 6) | (text[++i] & 0x3F));
    }
  }
  return bytes;
}

// Gives the drive-letter, backslash form the commands take, e.g. /tmp/x/a.pdf becomes
// C:\tmp\x\a.pdf.
std::string windows_path(const std::filesystem::path& posix) {
  std::string path = "C:" + posix.string();
  std::replace(path.begin(), path.end(), '/', '\\');
  return path;
}

// Adds a browser-opener stub, log helpers and a separate temp tree for the local files to upload.
class CloudItemsTest : public CloudAppTest {
 protected:
  CloudItemsTest() {
    // Replaces the manager's opener so no browser starts. Every requested address is recorded, and
    // a non-empty open_failure_ makes the open fail with exactly that text.
    manager().opener->open = [this](const std::string& address) -> Result<void> {
      // opened_ is read by opened() under the same mutex, so the stub and the test never touch the
      // vector at once.
      std::lock_guard lock(opened_mutex_);
      opened_.push_back(address);
      if (!open_failure_.empty()) return fail(open_failure_);
      return {};
    };
  }

  void connect_both() {
    plant(session(CloudProvider::kGdrive, "g-token"));
    plant(session(CloudProvider::kOnedrive, "o-token"));
  }

  // The request the fake logged last, with the body parsed when it is JSON.
  json last_request() {
    const json log = fake_.log();
    EXPECT_FALSE(log.empty());
    return log.empty() ? json() : log.back();
  }

  // Plants a cached node so open-in-browser finds a web address without a listing. The cache is
  // keyed by provider and id, written under its own exclusive lock, and the node's name is just
  // the id.
  void remember(CloudProvider provider, const std::string& id, std::optional<std::string> web_url) {
    std::unique_lock lock(manager().nodes->mutex);
    cloud::CloudNode node;
    node.name = id;
    node.web_url = std::move(web_url);
    manager().nodes->value.insert_or_assign({provider, id}, std::move(node));
  }

  // Returns a copy taken under the lock, so the caller reads a snapshot.
  std::vector<std::string> opened() {
    std::lock_guard lock(opened_mutex_);
    return opened_;
  }

  std::mutex opened_mutex_;
  std::vector<std::string> opened_;
  std::string open_failure_;
  TempTree files_;
};

TEST_F(CloudItemsTest, ChangesSendTheirRequests) {
  connect_both();
  struct Case {
    std::string command;
    json args;
    std::string method, path, body, token;
  };
  const Case cases[] = {
      {"cloud_create_folder",
       {{"parent", "gdrive://"}, {"name", "  Informes  "}},
       "POST",
       "/drive/v3/files",
       R"({"mimeType":"application/vnd.google-apps.folder","name":"Informes","parents":["root"]})",
       "g-token"},
      {"cloud_create_folder",
       {{"parent", "onedrive://root"}, {"name", "Año"}},
       "POST",
       "/v1.0/me/drive/root/children",
       R"({"@microsoft.graph.conflictBehavior":"rename","folder":{},"name":"Año"})",
       "o-token"},
      {"cloud_create_folder",
       {{"parent", "onedrive://F!1"}, {"name", " \u3000"}},
       "POST",
       "/v1.0/me/drive/items/F!1/children",
       R"({"@microsoft.graph.conflictBehavior":"rename","folder":{},"name":""})",
       "o-token"},
      {"cloud_rename_entry",
       {{"path", "onedrive://ABC!12"}, {"newName", " nuevo.txt "}},
       "PATCH",
       "/v1.0/me/drive/items/ABC!12",
       R"({"name":"nuevo.txt"})",
       "o-token"},
      {"cloud_rename_entry",
       {{"path", "gdrive://x/../about"}, {"newName", "a\"b"}},
       "PATCH",
       "/drive/v3/files/x%2F%2E%2E%2Fabout",
       R"({"name":"a\"b"})",
       "g-token"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.dump());
    auto [ok, result] = call(c.command, c.args);
    ASSERT_TRUE(ok) << result;
    // A successful change answers JSON null rather than the created or renamed item.
    EXPECT_EQ(result, nullptr);
    const json request = last_request();
    EXPECT_EQ(request["method"], c.method);
    EXPECT_EQ(request["path"], c.path);
    // The query string stays empty; parent and name travel only in the JSON body.
    EXPECT_EQ(request["query"], "");
    EXPECT_EQ(body_bytes(request), c.body);
    EXPECT_EQ(header_of(request, "Content-Type"), "application/json");
    EXPECT_EQ(header_of(request, "Authorization"), "Bearer " + c.token);
  }
}

// Failure text carries the status number and its reason phrase, with a placeholder reason for an
// unlisted code such as 599. A disconnected provider or a malformed path fails before any request.
// A refresh token is planted, yet a 401 is still reported as is.
TEST_F(CloudItemsTest, ChangeFailures) {
  plant(session(CloudProvider::kGdrive, "g-token", "refresh"));
  struct Case {
    std::string command;
    json args;
    std::string scripted_path;
    int status;
    std::string text;
  };
  const Case cases[] = {
      {"cloud_create_folder",
       {{"parent", "gdrive://root"}, {"name", "a"}},
       "/drive/v3/files",
       403,
       "Error creando carpeta en Drive: 403 Forbidden"},
      {"cloud_rename_entry",
       {{"path", "gdrive://f"}, {"newName", "a"}},
       "/drive/v3/files/f",
       401,
       "Error renombrando en la nube: 401 Unauthorized"},
      {"cloud_rename_entry",
       {{"path", "gdrive://f"}, {"newName", "a"}},
       "/drive/v3/files/f",
       599,
       "Error renombrando en la nube: 599 <unknown status code>"},
      {"cloud_create_folder",
       {{"parent", "onedrive://root"}, {"name", "a"}},
       "",
       0,
       "OneDrive no está conectado"},
      {"cloud_create_folder",
       {{"parent", "C:\\x"}, {"name", "a"}},
       "",
       0,
       "Ruta en la nube inválida"},
      {"cloud_rename_entry",
       {{"path", "GDrive://f"}, {"newName", "a"}},
       "",
       0,
       "Ruta en la nube inválida"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // The reply is queued for the given path. Cases with status 0 script nothing because they must
    // fail before any request.
    if (c.status) fake_.script({{"path", c.scripted_path}, {"status", c.status}, {"body", "x"}});
    const std::size_t before = fake_.log().size();
    auto [ok, text] = call(c.command, c.args);
    EXPECT_FALSE(ok);
    EXPECT_EQ(text, c.text);
    // One request at most: no refresh and no second try after a 401.
    EXPECT_EQ(fake_.log().size(), before + (c.status ? 1 : 0));
  }
}

// Paths are handled in order. Drive items are trashed with a PATCH and OneDrive items are deleted
// with an empty body. A non-cloud path is skipped without ending the run, and the call still
// answers null.
TEST_F(CloudItemsTest, DeleteStopsAtTheFirstFailure) {
  connect_both();
  auto [ok, result] = call("cloud_delete_entries",
                           {{"paths", {"gdrive://a", "C:\\x.txt", "onedrive://b", "gdrive://c"}}});
  ASSERT_TRUE(ok) << result;
  EXPECT_EQ(result, nullptr);
  json log = fake_.log();
  ASSERT_EQ(log.size(), 3u);
  EXPECT_EQ(log[0]["method"], "PATCH");
  EXPECT_EQ(log[0]["path"], "/drive/v3/files/a");
  EXPECT_EQ(body_bytes(log[0]), R"({"trashed":true})");
  EXPECT_EQ(log[1]["method"], "DELETE");
  EXPECT_EQ(log[1]["path"], "/v1.0/me/drive/items/b");
  EXPECT_EQ(log[1]["length"], 0);
  EXPECT_EQ(log[2]["path"], "/drive/v3/files/c");

  // The first failure ends the batch: a gets 404, b is never requested, and the command answers
  // the error text.
  fake_.script({{"path", "/drive/v3/files/a"}, {"status", 404}});
  auto [failed, text] = call("cloud_delete_entries", {{"paths", {"gdrive://a", "gdrive://b"}}});
  EXPECT_FALSE(failed);
  EXPECT_EQ(text, "Error moviendo a papelera de Drive: 404 Not Found");
  EXPECT_TRUE(fake_.requests_to("/drive/v3/files/b").empty());

  fake_.script({{"method", "DELETE"}, {"path", "/v1.0/me/drive/items/b"}, {"status", 423}});
  EXPECT_EQ(call("cloud_delete_entries", {{"paths", {"onedrive://b"}}}).second,
            "Error eliminando en OneDrive: 423 Locked");

  // An empty list sends nothing and still answers null.
  const std::size_t before = fake_.log().size();
  EXPECT_EQ(call("cloud_delete_entries", {{"paths", json::array()}}).second, nullptr);
  EXPECT_EQ(fake_.log().size(), before);
}

// Only regular files are uploaded, including one reached through a symlink. The folder, the
// missing file, the FIFO, the device path and the relative path are skipped without failing the
// call, and the answer counts the files sent.
TEST_F(CloudItemsTest, UploadSendsRegularFilesOnly) {
  connect_both();
  const auto folder = files_.folder("carpeta");
  const auto pdf = files_.file("docs/Año 2024.pdf", "%PDF-1.7 contenido");
  const auto fifo = files_.root() / "tubo";
  // Reading a named pipe blocks until a writer appears, so the upload has to leave it out to
  // finish.
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const auto link = files_.root() / "enlace.pdf";
  std::filesystem::create_symlink(pdf, link);
  const json local_paths = {windows_path(folder), windows_path(files_.root() / "missing.txt"),
                            windows_path(pdf),    windows_path(fifo),
                            "C:\\dev\\null",      "relative\\a.txt"};

  auto [ok, count] =
      call("cloud_upload_files", {{"localPaths", local_paths}, {"destCloudPath", "onedrive://"}});
  ASSERT_TRUE(ok) << count;
  EXPECT_EQ(count, 1);
  json put = last_request();
  EXPECT_EQ(put["method"], "PUT");
  // OneDrive simple upload PUTs to root:/name:/content with the name percent-encoded: ñ as its
  // UTF-8 bytes %C3%B1, the space as %20 and even the dot as %2E.
  EXPECT_EQ(put["path"], "/v1.0/me/drive/root:/A%C3%B1o%202024%2Epdf:/content");
  EXPECT_EQ(put["query"], "");
  EXPECT_EQ(body_bytes(put), "%PDF-1.7 contenido");
  EXPECT_EQ(header_of(put, "Content-Type"), "application/pdf");
  EXPECT_EQ(header_of(put, "Authorization"), "Bearer o-token");

  auto [drive_ok, drive_count] =
      call("cloud_upload_files", {{"localPaths", {windows_path(pdf), windows_path(link)}},
                                  {"destCloudPath", "gdrive://root"}});
  ASSERT_TRUE(drive_ok) << drive_count;
  EXPECT_EQ(drive_count, 2);
  // Drive uploads are multipart POSTs. The fake parses each body and reports a fault when it
  // cannot. The boundary is four dash-joined groups of 16 hex digits and must match the one in
  // Content-Type.
  for (const json& post : fake_.requests_to("/upload/drive/v3/files")) {
    EXPECT_EQ(post["query"], "uploadType=multipart");
    const json& multipart = post["multipart"];
    ASSERT_EQ(multipart["fault"], nullptr) << multipart;
    EXPECT_TRUE(std::regex_match(multipart["boundary"].get<std::string>(),
                                 std::regex("^[0-9a-f]{16}(-[0-9a-f]{16}){3}$")));
    EXPECT_EQ(header_of(post, "Content-Type"),
              "multipart/form-data; boundary=" + multipart["boundary"].get<std::string>());
    EXPECT_EQ(header_of(post, "Content-Length"), std::to_string(post["length"].get<int>()));
    // 18 is the byte length of the planted text %PDF-1.7 contenido (8 + 1 + 9), so the file part
    // carries the whole file.
    EXPECT_EQ(multipart["file_length"], 18);
    EXPECT_EQ(multipart["parts"][1]["headers"][1], "Content-Type: application/pdf");
  }
  const json posts = fake_.requests_to("/upload/drive/v3/files");
  ASSERT_EQ(posts.size(), 2u);
  // The metadata part uses the local name, so the symlink uploads as enlace.pdf with its target's
  // bytes.
  EXPECT_EQ(posts[0]["multipart"]["parts"][0]["content"],
            R"({"name":"Año 2024.pdf","parents":["root"]})");
  EXPECT_EQ(posts[1]["multipart"]["parts"][0]["content"],
            R"({"name":"enlace.pdf","parents":["root"]})");
}

// Content-Type follows the extension case-insensitively, so JPG gives image/jpeg, with
// application/octet-stream for a missing or unknown extension. A destination id holding a slash is
// encoded into one segment.
TEST_F(CloudItemsTest, UploadTypesAndFolders) {
  connect_both();
  struct Case {
    std::string name, destination, path, type;
  };
  const Case cases[] = {
      {"Makefile", "onedrive://F1", "/v1.0/me/drive/items/F1:/Makefile:/content",
       "application/octet-stream"},
      {"a.zzzq", "onedrive://F1", "/v1.0/me/drive/items/F1:/a%2Ezzzq:/content",
       "application/octet-stream"},
      {"FOTO.JPG", "onedrive://a/b", "/v1.0/me/drive/items/a%2Fb:/FOTO%2EJPG:/content",
       "image/jpeg"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto file = files_.file(c.name, "x");
    auto [ok, count] = call("cloud_upload_files", {{"localPaths", {windows_path(file)}},
                                                   {"destCloudPath", c.destination}});
    ASSERT_TRUE(ok) << count;
    const json put = last_request();
    EXPECT_EQ(put["path"], c.path);
    EXPECT_EQ(header_of(put, "Content-Type"), c.type);
  }
}

// The connection is checked before the file list, so an empty list still fails for a disconnected
// OneDrive. A destination with one slash fails as invalid, and a rejected upload reports the
// status and reason.
TEST_F(CloudItemsTest, UploadFailures) {
  plant(session(CloudProvider::kGdrive, "g-token"));
  const auto file = files_.file("a.txt", "hola");
  struct Case {
    json local_paths;
    std::string destination;
    json script;
    std::string text;
  };
  const Case cases[] = {
      {json::array(), "onedrive://root", nullptr, "OneDrive no está conectado"},
      {{windows_path(file)}, "gdrive:/root", nullptr, "Destino en la nube inválido"},
      {{windows_path(file)},
       "gdrive://root",
       {{"path", "/upload/drive/v3/files"}, {"status", 500}},
       "Google Drive rechazó subida: 500 Internal Server Error"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    if (!c.script.is_null()) fake_.script(c.script);
    auto [ok, text] = call("cloud_upload_files",
                           {{"localPaths", c.local_paths}, {"destCloudPath", c.destination}});
    EXPECT_FALSE(ok);
    EXPECT_EQ(text, c.text);
  }
  // Connected with nothing to send, the command answers a count of 0.
  EXPECT_EQ(call("cloud_upload_files",
                 {{"localPaths", json::array()}, {"destCloudPath", "gdrive://root"}})
                .second,
            0);

  // Files before a refusal stay sent; the ones after it are not tried.
  fake_.script({{"path", "/upload/drive/v3/files"}, {"status", 200}});
  // Scripted replies are used in order, so the first of the three files gets 200 and the second
  // 507. That is why before + 2 posts reach the upload path.
  fake_.script({{"path", "/upload/drive/v3/files"}, {"status", 507}});
  const std::size_t before = fake_.requests_to("/upload/drive/v3/files").size();
  auto [ok, text] =
      call("cloud_upload_files",
           {{"localPaths", {windows_path(file), windows_path(file), windows_path(file)}},
            {"destCloudPath", "gdrive://root"}});
  EXPECT_FALSE(ok);
  EXPECT_EQ(text, "Google Drive rechazó subida: 507 Insufficient Storage");
  EXPECT_EQ(fake_.requests_to("/upload/drive/v3/files").size(), before + 2);

  // Root ignores file permissions, so the unreadable case runs only for other users. The failure
  // quotes the file name and the OS error number.
  if (::geteuid() != 0) {
    const auto locked = files_.file("cerrado.txt", "x");
    ::chmod(locked.c_str(), 0);
    EXPECT_EQ(call("cloud_upload_files",
                   {{"localPaths", {windows_path(locked)}}, {"destCloudPath", "gdrive://root"}})
                  .second,
              "No se pudo leer 'cerrado.txt': Acceso denegado (os error 13)");
  }
}

// A remembered web address is opened only when it is https. file:, plain http and bare paths fall
// back to an address on the fake's base: Drive gives /file/d/<id>/view with the id
// percent-encoded, and OneDrive gives the base root. Ids never listed get the same fallback, and
// the path is trimmed before parsing.
TEST_F(CloudItemsTest, OpenInBrowserOnlyOpensWebPages) {
  const std::string base = fake_.base();
  remember(CloudProvider::kGdrive, "listed", "https://docs.example.com/d/listed");
  remember(CloudProvider::kGdrive, "local", "file:///etc/passwd");
  remember(CloudProvider::kGdrive, "plain", "http://example.com/x");
  remember(CloudProvider::kOnedrive, "prog", "/usr/bin/xterm");
  remember(CloudProvider::kOnedrive, "none", std::nullopt);
  struct Case {
    std::string path, address;
  };
  const Case cases[] = {
      {"gdrive://listed", "https://docs.example.com/d/listed"},
      {"gdrive://local", base + "/file/d/local/view"},
      {"gdrive://plain", base + "/file/d/plain/view"},
      {"gdrive://never seen", base + "/file/d/never%20seen/view"},
      {"gdrive://a/../../x", base + "/file/d/a%2F%2E%2E%2F%2E%2E%2Fx/view"},
      {"onedrive://prog", base + "/"},
      {"onedrive://none", base + "/"},
      {" onedrive://root ", base + "/"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    auto [ok, result] = call("cloud_open_in_browser", {{"path", c.path}});
    ASSERT_TRUE(ok) << result;
    EXPECT_EQ(result, nullptr);
    ASSERT_FALSE(opened().empty());
    EXPECT_EQ(opened().back(), c.address);
  }
  // An invalid path fails before the opener is called, so the opened count stays the same.
  const std::size_t before = opened().size();
  EXPECT_EQ(call("cloud_open_in_browser", {{"path", "C:\\Users"}}).second,
            "Ruta en la nube inválida");
  EXPECT_EQ(opened().size(), before);
  // An opener failure comes back unchanged as the command's failure text.
  open_failure_ = "No se pudo abrir: sin navegador";
  EXPECT_EQ(call("cloud_open_in_browser", {{"path", "gdrive://listed"}}).second,
            "No se pudo abrir: sin navegador");
  // Opening pages never sends a request to the cloud fake.
  EXPECT_TRUE(fake_.log().empty());
}

}  // namespace
}  // namespace olvane::testing
