// The cloud commands through the bridge, against this test's session of the
// cloud fake.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <mutex>

#include "cloud/cloud_fixture.h"

namespace olvane::testing {
namespace {

using cloud::CloudProvider;
using nlohmann::json;

// Drive's folder MIME type; entries carrying it are listed as directories, as total_dirs shows.
constexpr const char* kDriveFolder = "application/vnd.google-apps.folder";

class CloudCommandsTest : public CloudAppTest {
 protected:
  // Lists a path sorted by name in ascending order. The ok flag is checked against expect_ok, and
  // the body is returned either way: a listing object on success and an error string on failure.
  json list(const std::string& path, bool expect_ok = true, const std::string& sort_by = "name") {
    auto [ok, body] =
        call("cloud_list_directory", {{"path", path}, {"sortBy", sort_by}, {"sortDir", "asc"}});
    EXPECT_EQ(ok, expect_ok) << body.dump();
    return body;
  }
  // The fake records headers as [name, value] pairs. The name must match exactly, the first match
  // wins, and nullopt means the header was never sent.
  static std::optional<std::string> header_of(const json& entry, const std::string& name) {
    for (const auto& pair : entry["headers"])
      if (pair[0] == name) return pair[1].get<std::string>();
    return std::nullopt;
  }
};

// With no sessions, both providers are listed in a fixed order, gdrive then onedrive, each
// disconnected with zero usage and its own redirect URI. The exact text comparison pins key order
// and nulls too.
TEST_F(CloudCommandsTest, AccountsWithoutSessions) {
  const auto reply = app_->call("cloud_get_accounts", "{}");
  ASSERT_TRUE(reply && reply->ok);
  EXPECT_EQ(
      reply->body,
      R"([{"provider":"gdrive","connected":false,"email":null,"display_name":null,)"
      R"("used_bytes":0,"total_bytes":0,"zero_trace":true,)"
      R"("redirect_uri":"http://127.0.0.1:43822/callback","client_id_saved":null,)"
      R"("can_refresh":false,"token_expired":false},{"provider":"onedrive","connected":false,)"
      R"("email":null,"display_name":null,"used_bytes":0,"total_bytes":0,"zero_trace":true,)"
      R"("redirect_uri":"http://localhost:43821/callback","client_id_saved":null,)"
      R"("can_refresh":false,"token_expired":false}])");
}

TEST_F(CloudCommandsTest, PastedTokens) {
  EventLog events(app_->app().events(), "cloud-status-changed");
  fake_.about({{"graph",
                {{"owner", {{"user", {{"displayName", "Bo"}}}}},
                 {"quota", {{"used", 5}, {"total", 1.5e3}}}}}});
  // Both leading "Bearer " prefixes and the surrounding blanks are stripped, so the fake must
  // receive "Bearer tok-1".
  auto [ok, status] = call("cloud_connect_token", {{"provider", "onedrive"},
                                                   {"accessToken", "  Bearer Bearer tok-1 "},
                                                   {"rememberSession", true}});
  ASSERT_TRUE(ok) << status.dump();
  EXPECT_EQ(status["provider"], "onedrive");
  EXPECT_EQ(status["display_name"], "Bo");
  EXPECT_EQ(status["email"], nullptr);
  EXPECT_EQ(status["used_bytes"], 5);
  EXPECT_EQ(status["total_bytes"], 0);  // 1.5e3 is not an integer
  EXPECT_EQ(status["can_refresh"], false);
  EXPECT_EQ(header_of(fake_.requests_to("/v1.0/me/drive").at(0), "Authorization"), "Bearer tok-1");
  // The status event can arrive after the reply, hence the wait.
  ASSERT_TRUE(eventually([&] { return events.count() == 1; }));
  // rememberSession true writes the vault file, and the stored session expires about 3500 s from
  // now, within 5 s.
  EXPECT_TRUE(std::filesystem::exists(vault_path()));
  const auto session = stored(CloudProvider::kOnedrive);
  ASSERT_TRUE(session);
  EXPECT_NEAR(static_cast<double>(session->expires_at_secs), cloud::now_unix_secs() + 3500.0, 5);

  struct Failure {
    std::string provider, token, text;
  };
  // "Bearer " and blanks both reduce to an empty token. The token with a non-ASCII letter fails
  // with the connection-error prefix, and the check below makes sure the token itself is never
  // echoed.
  const Failure failures[] = {
      {"gdrive", "Bearer ", "El token de acceso está vacío"},
      {"gdrive", "  ", "El token de acceso está vacío"},
      {"gdrive", "tokén", "Error conectando con Google Drive: "},
  };
  const std::size_t requests_before = fake_.log().size();
  for (const Failure& f : failures) {
    SCOPED_TRACE(f.token);
    auto [failed_ok, text] =
        call("cloud_connect_token",
             {{"provider", f.provider}, {"accessToken", f.token}, {"rememberSession", false}});
    EXPECT_FALSE(failed_ok);
    EXPECT_TRUE(text.get<std::string>().starts_with(f.text)) << text;
    EXPECT_EQ(text.get<std::string>().find("tokén"), std::string::npos);
  }
  // None of these refusals sent a request to the fake.
  EXPECT_EQ(fake_.log().size(), requests_before);
  // A scripted 401 makes the refusal text embed the provider's body verbatim, and no Drive session
  // is stored.
  fake_.script({{"path", "/drive/v3/about"}, {"status", 401}, {"body", R"({"error":"bad"})"}});
  auto [rejected_ok, rejected] =
      call("cloud_connect_token",
           {{"provider", "gdrive"}, {"accessToken", "x"}, {"rememberSession", false}});
  EXPECT_FALSE(rejected_ok);
  EXPECT_EQ(rejected, R"(Google Drive rechazó el acceso: {"error":"bad"})");
  EXPECT_FALSE(stored(CloudProvider::kGdrive));
}

// The resident memory of this process, in bytes.
std::uint64_t resident_bytes() {
  // Reads VmRSS, given in kB, from the Linux proc file. For "VmRSS:   12345 kB", stoull skips the
  // blanks and stops at " kB", giving 12345 * 1024 = 12641280 bytes. The result is 0 if the line
  // is missing.
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);)
    if (line.starts_with("VmRSS:")) return std::stoull(line.substr(6)) * 1024;
  return 0;
}

// Bodies nested deeper than 512 levels are refused, whether the fake builds 2 million levels from
// "nested" or the text nests 600. Bodies that parse but lack the account data get a
// provider-specific refusal.
TEST_F(CloudCommandsTest, AccountRepliesWithoutTheAccountAreRefused) {
  struct Case {
    std::string provider, body, text;
    int nested = 0;  // the body is this many "[" then as many "]"
  };
  const Case cases[] = {
      // 2 million levels: built as values, they would take well over 100 MB.
      {"gdrive", "", "JSON anidado a más de 512 niveles", 2'000'000},
      {"onedrive", "{\"owner\":" + std::string(600, '[') + std::string(600, ']') + "}",
       "JSON anidado a más de 512 niveles"},
      {"gdrive", "[]", "Respuesta inválida de Google Drive: faltan los datos de la cuenta"},
      {"gdrive", "{\"storageQuota\":{\"usage\":\"5\"}}",
       "Respuesta inválida de Google Drive: faltan los datos de la cuenta"},
      {"onedrive", "{\"owner\":null,\"quota\":{\"used\":5}}",
       "Respuesta inválida de OneDrive: faltan los datos de la cuenta"},
      {"onedrive", "\"drive\"", "Respuesta inválida de OneDrive: faltan los datos de la cuenta"},
  };
  const std::uint64_t before = resident_bytes();
  for (const Case& c : cases) {
    // Keeps the trace short, since the nested body is never spelled out in the case and the other
    // bodies can be long.
    SCOPED_TRACE(c.nested > 0 ? "nested" : c.body.substr(0, 40));
    const std::string path = c.provider == "gdrive" ? "/drive/v3/about" : "/v1.0/me/drive";
    fake_.script({{"path", path}, {"body", c.body}, {"nested", c.nested}});
    auto [ok, text] =
        call("cloud_connect_token",
             {{"provider", c.provider}, {"accessToken", "tok"}, {"rememberSession", false}});
    EXPECT_FALSE(ok);
    EXPECT_EQ(text, c.text);
  }
  EXPECT_FALSE(stored(CloudProvider::kGdrive));
  EXPECT_FALSE(stored(CloudProvider::kOnedrive));
  const std::uint64_t after = resident_bytes();
  // Growth must stay under 50 << 20 = 52428800 bytes, which bounds what the 2-million-level body
  // may cost.
  EXPECT_LT(after, before + (50ull << 20)) << before << " -> " << after;
}

TEST_F(CloudCommandsTest, DisconnectDropsOneProviderAndBothCaches) {
  EventLog events(app_->app().events(), "cloud-status-changed");
  plant(session(CloudProvider::kGdrive, "g"));
  plant(session(CloudProvider::kOnedrive, "o"));
  manager().save_vault();
  {
    // The node cache is seeded under its own mutex with one entry per provider, and the thumbnail
    // cache with one onedrive entry.
    std::unique_lock lock(manager().nodes->mutex);
    manager().nodes->value[{CloudProvider::kGdrive, "a"}] = {};
    manager().nodes->value[{CloudProvider::kOnedrive, "b"}] = {};
  }
  {
    std::lock_guard lock(manager().thumb_cache->mutex);
    manager().thumb_cache->value.put("onedrive://b",
                                     {"image/png", std::make_shared<const std::string>("png")});
  }
  auto [ok, result] = call("cloud_disconnect", {{"provider", "gdrive"}});
  ASSERT_TRUE(ok);
  EXPECT_EQ(result, nullptr);
  EXPECT_FALSE(stored(CloudProvider::kGdrive));
  EXPECT_TRUE(stored(CloudProvider::kOnedrive));
  // Disconnecting gdrive removes only gdrive's node and keeps onedrive's. The thumbnail cache is
  // emptied completely, even though its only entry belongs to onedrive.
  EXPECT_EQ(manager().nodes->value.size(), 1u);
  EXPECT_EQ(manager().thumb_cache->value.size(), 0u);
  ASSERT_TRUE(eventually([&] { return events.count() == 1; }));
  // The event payload lists the accounts gdrive first, so index 0 is the one just disconnected.
  const json payload = json::parse(events.payloads()[0]);
  EXPECT_EQ(payload[0]["connected"], false);
  EXPECT_EQ(payload[1]["connected"], true);
  // The vault file stays while one session remains and is deleted after the last disconnect.
  EXPECT_TRUE(std::filesystem::exists(vault_path()));
  ASSERT_TRUE(call("cloud_disconnect", {{"provider", "onedrive"}}).first);
  EXPECT_FALSE(std::filesystem::exists(vault_path()));
  // Provider names are case-sensitive, and an empty name is refused as well.
  for (const char* other : {"GDrive", ""}) {
    SCOPED_TRACE(other);
    EXPECT_FALSE(call("cloud_disconnect", {{"provider", other}}).first);
  }
}

TEST_F(CloudCommandsTest, ListingRootsChildrenAndCrumbs) {
  plant(session(CloudProvider::kGdrive, "g"));
  fake_.drive_files(json::array({
      {{"id", "A"}, {"name", "Alpha"}, {"mimeType", kDriveFolder}, {"parents", {"root"}}},
      {{"id", "f1"},
       {"name", "b.txt"},
       {"size", "42"},
       {"parents", {"root"}},
       {"modifiedTime", "2024-05-01T12:34:56.789Z"}},
      {{"id", "f2"}, {"name", "c.txt"}, {"size", 42}, {"parents", {"root"}}},
      {{"id", ""}, {"name", "skipped"}, {"parents", {"root"}}},
      {{"id", "B"}, {"mimeType", kDriveFolder}, {"parents", {"A"}}},
      {{"id", "doc"},
       {"name", "Plan"},
       {"mimeType", "application/vnd.google-apps.document"},
       {"parents", {"A"}}},
  }));
  const json root = list(" gdrive:// ");
  EXPECT_EQ(root["listing"]["path"], "gdrive://root");
  EXPECT_EQ(root["listing"]["parent"], nullptr);
  EXPECT_EQ(root["breadcrumbs"],
            json::parse(R"([{"label":"Google Drive","path":"gdrive://root"}])"));
  // Three entries are listed because the entry with an empty id is skipped.
  ASSERT_EQ(root["listing"]["entries"].size(), 3u);
  EXPECT_EQ(root["listing"]["entries"][0]["name"], "Alpha");
  // b.txt's string size "42" is read, and its modified time becomes whole-second milliseconds with
  // the .789 fraction dropped.
  EXPECT_EQ(root["listing"]["entries"][1]["size"], 42);
  EXPECT_EQ(root["listing"]["entries"][1]["modified_ms"], 1714566896000);
  // c.txt's numeric size is not read, so it shows 0, and total_size counts only b.txt's 42.
  EXPECT_EQ(root["listing"]["entries"][2]["size"], 0);
  EXPECT_EQ(root["listing"]["total_size"], 42);
  EXPECT_EQ(root["listing"]["total_dirs"], 1);
  // Pins the first request exactly: the session-prefixed path, the escaped parent query, the field
  // list and the page size.
  EXPECT_EQ(
      fake_.log().at(0)["target"],
      "/s/" + fake_.session() +
          "/drive/v3/files?q=%27root%27+in+parents+and+trashed+%3D+false&fields=files%28id%2Cname%"
          "2CmimeType%2Csize%2CmodifiedTime%2CcreatedTime%2CwebViewLink%2CthumbnailLink%29&"
          "pageSize=500&supportsAllDrives=true&includeItemsFromAllDrives=true");
  const json alpha = list("gdrive://A");
  EXPECT_EQ(alpha["listing"]["parent"], "gdrive://root");
  // Folders sort first, so the unnamed folder B ("Sin nombre") comes before Plan, whose Docs MIME
  // type gives the extension gdoc.
  EXPECT_EQ(alpha["listing"]["entries"][0]["name"], "Sin nombre");
  EXPECT_EQ(alpha["listing"]["entries"][1]["extension"], "gdoc");
  const json beta = list("gdrive://B");
  // B's crumbs are root, Alpha and B, built from the chain the earlier listings taught.
  EXPECT_EQ(beta["breadcrumbs"].size(), 3u);
  EXPECT_EQ(beta["breadcrumbs"][1]["label"], "Alpha");
  const json fresh = list("gdrive://XYZ");
  // An id never seen before becomes its own crumb label.
  EXPECT_EQ(fresh["breadcrumbs"][1], json::parse(R"({"label":"XYZ","path":"gdrive://XYZ"})"));
  // A scheme other than the two providers is refused.
  EXPECT_EQ(list("drive://x", false), "Ruta en la nube inválida");
}

TEST_F(CloudCommandsTest, DeepFoldersKeepTheirLast32Crumbs) {
  plant(session(CloudProvider::kOnedrive, "o"));
  json items = json::array();
  // Builds 40 folders, each the child of the one before. Their size of 12345 is ignored for
  // folders, so the listing shows 0.
  for (int level = 1; level <= 40; ++level)
    items.push_back(
        {{"id", "d" + std::to_string(level)},
         {"name", "L" + std::to_string(level)},
         {"folder", {{"childCount", 1}}},
         {"size", 12345},
         {"parentReference", {{"id", level == 1 ? "root" : "d" + std::to_string(level - 1)}}}});
  fake_.graph_items(items);
  json listed = list("onedrive://root");
  EXPECT_EQ(listed["listing"]["entries"][0]["size"], 0);
  for (int level = 1; level <= 40; ++level) listed = list("onedrive://d" + std::to_string(level));
  // Listing every level in turn keeps root plus the last 32 folders: L9 through L40 are 32 labels,
  // so there are 33 crumbs.
  ASSERT_EQ(listed["breadcrumbs"].size(), 33u);
  EXPECT_EQ(listed["breadcrumbs"][0]["path"], "onedrive://root");
  EXPECT_EQ(listed["breadcrumbs"][1]["label"], "L9");
  EXPECT_EQ(listed["breadcrumbs"][32]["label"], "L40");
  // A OneDrive root listing goes to the drive's root children path.
  EXPECT_EQ(fake_.log().at(0)["path"], "/v1.0/me/drive/root/children");
}

TEST_F(CloudCommandsTest, ListingAnswersAndRefreshes) {
  struct Case {
    std::string name;
    std::optional<std::string> refresh_token;
    std::vector<json> scripts;
    bool ok;
    std::string text;
    std::size_t listing_requests;
  };
  const json list_401 = {{"path", "/drive/v3/files"}, {"status", 401}, {"body", "expired"}};
  // A first 401 triggers one refresh and one retry, and a second 401 gives the revoked text.
  // Without a refresh token there is no retry and the text changes. "{}" lists as empty, non-JSON
  // surfaces the JSON library's error text, and other statuses show their reason phrase, or
  // "<unknown status code>" for 599.
  const std::vector<Case> cases = {
      {"401 then 500",
       "r1",
       {list_401, {{"path", "/drive/v3/files"}, {"status", 500}, {"body", "boom"}}},
       false,
       "Google Drive error (500 Internal Server Error): boom",
       2},
      {"401 twice",
       "r1",
       {{{"path", "/drive/v3/files"}, {"status", 401}, {"times", 2}}},
       false,
       "Tu sesión de Google Drive expiró o fue revocada. Haz clic en Reconectar para renovar el "
       "acceso.",
       2},
      {"no refresh token",
       std::nullopt,
       {list_401},
       false,
       "La sesión de Google Drive expiró (el token temporal dura 1 hora). Haz clic en Reconectar "
       "para "
       "renovar el acceso.",
       1},
      {"empty object", "r1", {{{"path", "/drive/v3/files"}, {"body", "{}"}}}, true, "", 1},
      {"not json",
       "r1",
       {{{"path", "/drive/v3/files"}, {"body", "<html>"}}},
       false,
       "[json.exception",
       1},
      {"403",
       "r1",
       {{{"path", "/drive/v3/files"}, {"status", 403}, {"body", "no"}}},
       false,
       "Google Drive error (403 Forbidden): no",
       1},
      {"599",
       "r1",
       {{{"path", "/drive/v3/files"}, {"status", 599}, {"body", ""}}},
       false,
       "Google Drive error (599 <unknown status code>): ",
       1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CloudFake fake;
    app_.reset();
    // Each case rebuilds the app against its own fresh fake, so scripts and request logs do not
    // leak between cases.
    app_.emplace(std::nullopt, std::nullopt, cloud::CloudEndpoints::at_test_base(fake.base()));
    plant(session(CloudProvider::kGdrive, "old", c.refresh_token));
    for (const json& script : c.scripts) fake.script(script);
    auto [ok, body] = call("cloud_list_directory",
                           {{"path", "gdrive://root"}, {"sortBy", "name"}, {"sortDir", "asc"}});
    EXPECT_EQ(ok, c.ok) << body.dump();
    if (!ok) {
      EXPECT_TRUE(body.get<std::string>().starts_with(c.text)) << body;
    } else {
      EXPECT_EQ(body["listing"]["total_files"], 0);
    }
    const json requests = fake.requests_to("/drive/v3/files");
    EXPECT_EQ(requests.size(), c.listing_requests);
    // When a retry happened, it carried the renewed token that the fake hands out.
    if (requests.size() == 2) {
      EXPECT_EQ(header_of(requests[1], "Authorization"), "Bearer refreshed-token");
    }
  }
}

TEST_F(CloudCommandsTest, TokenRenewal) {
  struct Case {
    std::string name;
    std::int64_t expires_in;
    json reply;
    bool ok;
    std::string token;  // sent with the listing, or the failure text
    std::optional<std::uint64_t> lifetime;
    std::string refresh_after;
  };
  // The session is planted with expires_in seconds left. At 65 s no token request is made, while
  // at 60 s it is renewed. String and float lifetimes both end at 3600, the same as an absent
  // expires_in. Only a new refresh token replaces r1, and failures keep r1.
  const Case cases[] = {
      // A few seconds above the margin: the call may straddle a second boundary.
      {"65 s left: no request", 65, json(), true, "old", std::nullopt, "r1"},
      {"60 s left: renews",
       60,
       {{"access_token", "n"}, {"expires_in", 7200}},
       true,
       "n",
       7200,
       "r1"},
      {"string lifetime",
       0,
       {{"access_token", "n"}, {"expires_in", "7200"}},
       true,
       "n",
       3600,
       "r1"},
      {"float lifetime", 0, {{"access_token", "n"}, {"expires_in", 3.6e3}}, true, "n", 3600, "r1"},
      {"new refresh token",
       0,
       {{"access_token", "n"}, {"refresh_token", "r2"}},
       true,
       "n",
       3600,
       "r2"},
      {"400 json",
       0,
       {{"status", 400}, {"raw", R"({"error":"invalid_grant"})"}},
       false,
       "Tu sesión de Google Drive expiró o fue revocada. Haz clic en Reconectar para iniciar "
       "sesión de nuevo.",
       std::nullopt,
       "r1"},
      {"numeric token",
       0,
       {{"access_token", 5}},
       false,
       "No se pudo renovar el token",
       std::nullopt,
       "r1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CloudFake fake;
    app_.reset();
    app_.emplace(std::nullopt, std::nullopt, cloud::CloudEndpoints::at_test_base(fake.base()));
    plant(session(CloudProvider::kGdrive, "old", "r1", c.expires_in));
    if (!c.reply.is_null()) fake.token_reply(c.reply);
    fake.drive_files(json::array());
    auto [ok, body] = call("cloud_list_directory",
                           {{"path", "gdrive://root"}, {"sortBy", "name"}, {"sortDir", "asc"}});
    EXPECT_EQ(ok, c.ok) << body.dump();
    const auto session = stored(CloudProvider::kGdrive);
    ASSERT_TRUE(session);
    EXPECT_EQ(session->refresh_token, c.refresh_after);
    if (ok) {
      EXPECT_EQ(header_of(fake.requests_to("/drive/v3/files").at(0), "Authorization"),
                "Bearer " + c.token);
    } else {
      EXPECT_EQ(body, c.token);
    }
    if (c.lifetime) {
      EXPECT_NEAR(static_cast<double>(session->expires_at_secs),
                  static_cast<double>(cloud::now_unix_secs() + *c.lifetime), 5);
    }
    // The token endpoint is hit exactly once when a reply is scripted, and never otherwise.
    EXPECT_EQ(fake.requests_to("/token").size(), c.reply.is_null() ? 0u : 1u);
  }
}

TEST_F(CloudCommandsTest, RefreshForms) {
  struct Case {
    CloudProvider provider;
    std::optional<std::string> tenant, secret;
    std::string path, body;
  };
  // The refresh token " r 1 " is trimmed and form-encoded as "r+1". A blank Drive secret is left
  // out. OneDrive adds its scope and the trimmed secret. The tenant picks the token path, with
  // common used when no tenant is set.
  const Case cases[] = {
      {CloudProvider::kGdrive, std::nullopt, std::string("   "), "/token",
       "client_id=client-1&refresh_token=r+1&grant_type=refresh_token"},
      {CloudProvider::kOnedrive, std::nullopt, std::string(" s3 "), "/common/oauth2/v2.0/token",
       "client_id=client-1&refresh_token=r+1&grant_type=refresh_token&scope=Files.ReadWrite.All+"
       "User.Read+offline_access&client_secret=s3"},
      {CloudProvider::kOnedrive, std::string("contoso"), std::nullopt, "/contoso/oauth2/v2.0/token",
       "client_id=client-1&refresh_token=r+1&grant_type=refresh_token&scope=Files.ReadWrite.All+"
       "User.Read+offline_access"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    CloudFake fake;
    app_.reset();
    app_.emplace(std::nullopt, std::nullopt, cloud::CloudEndpoints::at_test_base(fake.base()));
    auto planted = session(c.provider, "old", " r 1 ", 0);
    planted.tenant_id = c.tenant;
    planted.client_secret = c.secret;
    plant(planted);
    // The reply is not checked; only the form sent to the token endpoint is.
    const auto token =
        call("cloud_list_directory",
             {{"path", c.provider == CloudProvider::kGdrive ? "gdrive://root" : "onedrive://root"},
              {"sortBy", "name"},
              {"sortDir", "asc"}});
    const json requests = fake.requests_to(c.path);
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0]["body"], c.body);
    EXPECT_EQ(header_of(requests[0], "Content-Type"), "application/x-www-form-urlencoded");
  }
}

TEST_F(CloudCommandsTest, SearchRoad) {
  plant(session(CloudProvider::kGdrive, "g"));
  plant(session(CloudProvider::kOnedrive, "o"));
  fake_.drive_files(
      json::array({{{"id", "f1"}, {"name", "O'Brien.pdf"}, {"size", "7"}, {"parents", {"P"}}},
                   {{"id", "d1"}, {"name", "O'Brien docs"}, {"mimeType", kDriveFolder}}}));
  // The search sets limit 1 and only_dirs, yet the Drive search below still returns both the file
  // and the folder, with total_matches 2.
  const auto search = [&](const std::string& root, const std::string& text) {
    return call("search_files", {{"query",
                                  {{"query", text},
                                   {"root", root},
                                   {"use_regex", false},
                                   {"only_dirs", true},
                                   {"limit", 1}}}});
  };
  auto [ok, result] = search("gdrive://1AbC", "O'Brien");
  ASSERT_TRUE(ok) << result.dump();
  EXPECT_EQ(result["engine"], "cloud-gdrive");
  ASSERT_EQ(result["items"].size(), 2u);
  EXPECT_EQ(result["items"][0]["path"], "gdrive://f1");
  EXPECT_EQ(result["items"][0]["parent"], "gdrive://P");
  EXPECT_EQ(result["items"][1]["parent"], "gdrive://root");
  EXPECT_EQ(result["items"][1]["category"], "folder");
  EXPECT_EQ(result["total_matches"], 2);
  // Drive's query escapes the apostrophe with a backslash (%5C%27), while the Graph path below
  // doubles it ('O%27%27Brien').
  EXPECT_TRUE(fake_.requests_to("/drive/v3/files")
                  .at(0)["query"]
                  .get<std::string>()
                  .starts_with("q=name+contains+%27O%5C%27Brien%27+and+trashed+%3D+false&"));
  // Search results are added to the node cache.
  EXPECT_EQ(manager().nodes->value.count({CloudProvider::kGdrive, "f1"}), 1u);

  auto [graph_ok, graph] = search("onedrive://root", "O'Brien");
  ASSERT_TRUE(graph_ok);
  EXPECT_EQ(graph["engine"], "cloud-onedrive");
  EXPECT_EQ(fake_.log().back()["path"], "/v1.0/me/drive/root/search(q='O%27%27Brien')");

  struct Status {
    int status;
    bool ok;
    std::string text;
  };
  // For OneDrive search, 401 gives the revoked text and 403 shows the status. A 500 is answered as
  // success with no items.
  const Status statuses[] = {
      {401, false,
       "Tu sesión de OneDrive expiró o fue revocada. Haz clic en Reconectar para renovar el "
       "acceso."},
      {403, false, "OneDrive error (403 Forbidden): denied"},
      {500, true, ""},
  };
  for (const Status& s : statuses) {
    SCOPED_TRACE(s.status);
    fake_.script(
        {{"path", "/v1.0/me/drive/root/search(q='x')"}, {"status", s.status}, {"body", "denied"}});
    auto [status_ok, answer] = search("onedrive://root", "x");
    EXPECT_EQ(status_ok, s.ok);
    if (s.ok) {
      EXPECT_TRUE(answer["items"].empty());
    } else {
      EXPECT_EQ(answer, s.text);
    }
  }
}

}  // namespace
}  // namespace olvane::testing
