#include "cloud/cloud_item_fields.h"

#include <gtest/gtest.h>

#include "cloud/cloud_endpoints.h"
#include "cloud/cloud_manager.h"
#include "cloud/cloud_path.h"
#include "cloud/cloud_session.h"

namespace olvane::cloud {
namespace {

TEST(CloudPath, Parse) {
  struct Case {
    std::string_view text;
    std::optional<std::pair<CloudProvider, std::string>> parsed;
  };
  const Case cases[] = {
      {"gdrive://", {{CloudProvider::kGdrive, "root"}}},
      {"  gdrive:///abc/  ", {{CloudProvider::kGdrive, "abc"}}},
      {"gdrive:///a//b///", {{CloudProvider::kGdrive, "a//b"}}},
      {"gdrive:// / ", {{CloudProvider::kGdrive, "root"}}},
      {"onedrive://root", {{CloudProvider::kOnedrive, "root"}}},
      {"onedrive:/x", std::nullopt},
      {"OneDrive://x", std::nullopt},
      {"gdrive:x", std::nullopt},
      {"mirtal://root", std::nullopt},
      {"C:\\Users", std::nullopt},
      {"", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const auto location = parse_cloud_path(c.text);
    // Presence is asserted first so the dereferences below only run for cases that are expected to
    // parse.
    ASSERT_EQ(location.has_value(), c.parsed.has_value());
    if (!location) continue;
    EXPECT_EQ(location->provider, c.parsed->first);
    EXPECT_EQ(location->item_id, c.parsed->second);
  }
}

// The extension is the text after the last dot, lowercased, and it is empty when that dot is the
// first or the last character. So ..bashrc gives bashrc but .bashrc and name. give nothing.
// Lowercasing touches ASCII only, so x.ÑÚ keeps ÑÚ.
TEST(CloudItemFields, Extension) {
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"Report.PDF", "pdf"},    {"photo.JpG", "jpg"},   {"Makefile", ""},
      {".bashrc", ""},          {"name.", ""},          {"..", ""},
      {"dir\\file.Ext", "ext"}, {"..bashrc", "bashrc"}, {"archive.tar.gz", "gz"},
      {"x.ÑÚ", "ÑÚ"},           {"a/b.c", "c"}};
  for (const auto& [name, extension] : cases) {
    SCOPED_TRACE(name);
    EXPECT_EQ(file_extension_lower(name), extension);
  }
}

// Missing, date-only and non-numeric stamps all give 0, so a 0 result cannot tell the epoch from a
// parse failure. Times before 1970 come out negative, with one second before giving -1000. The
// .789 fraction does not add to the milliseconds.
TEST(CloudItemFields, Rfc3339) {
  const std::pair<std::optional<std::string_view>, std::int64_t> cases[] = {
      {"1970-01-01T00:00:00Z", 0},
      {"2024-05-01T12:34:56.789Z", 1714566896000},
      {"2024-05-01T12:34:56+02:00", 1714566896000},
      {"2024-05-01", 0},
      {std::nullopt, 0},
      {"abcd-ef-ghTij:kl:mn", 0},
      {"1969-12-31T23:59:59Z", -1000},
      {"2023-13-01T00:00:00Z", 1704067200000},  // month 13 carries into January
  };
  for (const auto& [stamp, ms] : cases) {
    SCOPED_TRACE(stamp.value_or("<absent>"));
    EXPECT_EQ(parse_rfc3339_ms(stamp), ms);
  }
}

// A folder wins over both name and mime. Google-native mime types get a pseudo extension with the
// document category, and a name without an extension gets one derived from the mime prefix
// (image/heic gives img). A real extension beats the mime, so notes.xyz sent as image/png stays
// kOther, and the prefix check is case-sensitive, so Video/mp4 also stays kOther.
TEST(CloudItemFields, EntryKind) {
  using fs::Category;
  struct Case {
    std::string_view name, mime;
    bool is_dir;
    std::string_view extension;
    Category category;
  };
  const Case cases[] = {
      {"x.zip", "", true, "", Category::kFolder},
      {"Budget", "application/vnd.google-apps.spreadsheet", false, "gsheet", Category::kDocument},
      {"Notes", "application/vnd.google-apps.document", false, "gdoc", Category::kDocument},
      {"scan", "application/pdf", false, "pdf", Category::kPdf},
      {"notes.xyz", "image/png", false, "xyz", Category::kOther},
      {"clip", "Video/mp4", false, "", Category::kOther},
      {"IMG_0001", "image/heic", false, "img", Category::kImage},
      {"song", "audio/mpeg", false, "aud", Category::kAudio},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto [extension, category] = cloud_entry_kind(c.name, c.mime, c.is_dir);
    EXPECT_EQ(extension, c.extension);
    EXPECT_EQ(category, c.category);
  }
}

TEST(CloudItemFields, SortOrder) {
  // Entries get their extension the way the listing derives it, with an empty mime so only the
  // name decides.
  const auto entry = [](std::string name, bool is_dir, std::uint64_t size) {
    fs::FileEntry made;
    made.name = std::move(name);
    made.is_dir = is_dir;
    made.size = size;
    made.extension = cloud_entry_kind(made.name, "", is_dir).first;
    return made;
  };
  const std::vector<fs::FileEntry> entries = {entry("Zeta", false, 5), entry("Éclair", false, 9),
                                              entry("eclair", false, 1), entry("dir", true, 0)};
  struct Case {
    std::string_view sort_by;
    bool descending;
    std::vector<std::string> names;
  };
  // Folders stay first in both directions and descending reverses only the files. Name order
  // ignores ASCII case but not accents, giving eclair, Zeta, Éclair. The sizes 1, 5 and 9 give the
  // same order by size.
  const Case cases[] = {
      {"Name", false, {"dir", "eclair", "Zeta", "Éclair"}},
      {"name", true, {"dir", "Éclair", "Zeta", "eclair"}},
      {"size", true, {"dir", "Éclair", "Zeta", "eclair"}},
      {"size", false, {"dir", "eclair", "Zeta", "Éclair"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.sort_by) + (c.descending ? " desc" : " asc"));
    auto sorted = entries;
    sort_remote_entries(sorted, c.sort_by, c.descending);
    std::vector<std::string> names;
    for (const auto& e : sorted) names.push_back(e.name);
    EXPECT_EQ(names, c.names);
    // The comparator must agree with the sort: under the same key and direction, each neighbouring
    // pair compares as not greater.
    for (std::size_t i = 0; i + 1 < sorted.size(); ++i)
      EXPECT_LE(compare_remote_entries(sorted[i], sorted[i + 1], c.sort_by, c.descending), 0);
  }
}

// An expiry 30 seconds from now already counts as expired while 31 seconds does not, and an expiry
// of 0 is not reported as expired when a refresh token exists. With no session the account reads
// as not connected and zero_trace, and each provider has its own redirect host and port.
TEST(CloudSession, StatusMargins) {
  const std::uint64_t now = 1'000'000;
  CloudSession pasted;
  pasted.provider = CloudProvider::kOnedrive;
  struct Case {
    std::uint64_t expires_at;
    bool refresh;
    bool expired;
  };
  const Case cases[] = {{now + 30, false, true}, {now + 31, false, false}, {0, true, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expires_at);
    pasted.expires_at_secs = c.expires_at;
    pasted.refresh_token = c.refresh ? std::optional<std::string>("r") : std::nullopt;
    const auto status = account_status(CloudProvider::kOnedrive, &pasted, now);
    EXPECT_EQ(status.token_expired, c.expired);
    EXPECT_EQ(status.can_refresh, c.refresh);
    EXPECT_EQ(status.client_id_saved, std::nullopt);
  }
  const auto none = account_status(CloudProvider::kGdrive, nullptr, now);
  EXPECT_FALSE(none.connected);
  EXPECT_TRUE(none.zero_trace);
  EXPECT_EQ(none.redirect_uri, "http://127.0.0.1:43822/callback");
  EXPECT_EQ(redirect_uri(CloudProvider::kOnedrive), "http://localhost:43821/callback");
}

// Ids reach the providers as one opaque segment or one quoted text; real ids
// go out unchanged.
TEST(CloudEndpoints, IdsAndSearchTexts) {
  const CloudEndpoints endpoints = CloudEndpoints::at_test_base("http://fake");
  // A OneDrive id becomes one path segment: root keeps the root form and ! passes through. Slash,
  // dot, ? and # are percent-encoded, so an id can neither climb out of the path nor end it.
  const std::pair<std::string, std::string> graph_ids[] = {
      {"root", "http://fake/v1.0/me/drive/root/children?$top=500&$expand=thumbnails"},
      {"01ABCDEF!123",
       "http://fake/v1.0/me/drive/items/01ABCDEF!123/children?$top=500&$expand=thumbnails"},
      {"x/../../me",
       "http://fake/v1.0/me/drive/items/x%2F%2E%2E%2F%2E%2E%2Fme/"
       "children?$top=500&$expand=thumbnails"},
      {"a?b#c", "http://fake/v1.0/me/drive/items/a%3Fb%23c/children?$top=500&$expand=thumbnails"},
  };
  for (const auto& [id, url] : graph_ids) {
    SCOPED_TRACE(id);
    EXPECT_EQ(list_children_url(endpoints, CloudProvider::kOnedrive, id), url);
  }
  // Drive query texts escape a backslash and a single quote each with a backslash.
  EXPECT_EQ(drive_quoted("O'Brien\\x"), "O\\'Brien\\\\x");
  EXPECT_EQ(
      list_children_url(endpoints, CloudProvider::kGdrive, "root"),
      "http://fake/drive/v3/files?q=%27root%27+in+parents+and+trashed+%3D+false&fields="
      "files%28id%2Cname%2CmimeType%2Csize%2CmodifiedTime%2CcreatedTime%2CwebViewLink%"
      "2CthumbnailLink%29&pageSize=500&supportsAllDrives=true&includeItemsFromAllDrives=true");
  // Graph search doubles a single quote inside the quoted text before percent-encoding it, and a
  // space becomes %20. Drive search form-encodes its query instead.
  EXPECT_EQ(search_url(endpoints, CloudProvider::kOnedrive, "O'Brien x"),
            "http://fake/v1.0/me/drive/root/search(q='O%27%27Brien%20x')?$top=100");
  EXPECT_TRUE(
      search_url(endpoints, CloudProvider::kGdrive, "O'Brien")
          .starts_with("http://fake/drive/v3/files?q=name+contains+%27O%5C%27Brien%27+and"));
  EXPECT_EQ(token_url(endpoints, CloudProvider::kOnedrive, "contoso.onmicrosoft.com"),
            "http://fake/contoso.onmicrosoft.com/oauth2/v2.0/token");
  // A tenant of .. is percent-encoded like an id, so it stays one path segment.
  EXPECT_EQ(token_url(endpoints, CloudProvider::kOnedrive, ".."),
            "http://fake/%2E%2E/oauth2/v2.0/token");
}

// Surrounding whitespace is trimmed, then each leading case-sensitive Bearer prefix is removed.
// Repeated prefixes and a trailing bare Bearer all go, but a second space after the prefix stays,
// and a lowercase bearer is left alone.
TEST(CloudAccount, PastedTokenCleaning) {
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"  Bearer Bearer abc \n", "abc"},
      {"Bearer  abc", " abc"},
      {"bearer abc", "bearer abc"},
      {"Bearer ", ""},
      {"Bearer Bearer ", ""},
      {" \t ", ""},
  };
  for (const auto& [pasted, token] : cases) {
    SCOPED_TRACE(pasted);
    EXPECT_EQ(clean_pasted_token(pasted), token);
  }
}

}  // namespace
}  // namespace olvane::cloud
