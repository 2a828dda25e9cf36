/*
 * Builds the request addresses for both providers from the bases in CloudEndpoints. Each function
 * branches on the provider and joins a base with a fixed path. Caller text (ids, tenants, search
 * words) is encoded so it cannot change the path or break the query. Drive queries quote text with
 * drive_quoted and pass it through form_body; Graph ids go through encode_id_segment or the "root"
 * name.
 */
#include "cloud/cloud_endpoints.h"

#include "net/url_encoding.h"

namespace olvane::cloud {
namespace {

// Tenants are GUIDs or domain names: any other byte is percent-encoded, and
// a dot-only one entirely, since it would climb the path.
std::string tenant_segment(std::string_view tenant) {
  // An empty tenant also counts as dots only, since find_first_not_of then finds nothing.
  const bool dots_only = tenant.find_first_not_of('.') == std::string_view::npos;
  return dots_only ? net::percent_encode(tenant) : net::percent_encode(tenant, "-_~!.");
}

}  // namespace

CloudEndpoints CloudEndpoints::at_test_base(const std::string& base) {
  CloudEndpoints endpoints;
  // All seven bases are replaced, so no request in a test run goes to a real service's base.
  for (std::string* field : {&endpoints.google_accounts, &endpoints.google_token,
                             &endpoints.google_apis, &endpoints.microsoft_login, &endpoints.graph,
                             &endpoints.drive_web, &endpoints.onedrive_web})
    *field = base;
  // Lets the loopback fake be reached over plain http.
  endpoints.plain_http = true;
  return endpoints;
}

std::string encode_id_segment(std::string_view id) { return net::percent_encode(id, "-_~!"); }

std::string drive_quoted(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (const char c : text) {
    // Example: O'Neil becomes O\'Neil and a\b becomes a\\b, so a quote in the text cannot end the
    // query's quoted text early.
    if (c == '\\' || c == '\'') out += '\\';
    out += c;
  }
  return out;
}

std::string list_children_url(const CloudEndpoints& endpoints, CloudProvider provider,
                              std::string_view id) {
  if (provider == CloudProvider::kGdrive) {
    // The id is quoted into Drive's query language, then form_body encodes the whole value;
    // trashed files are left out and one request asks for up to 500 files.
    return endpoints.google_apis + "/drive/v3/files?" +
           net::form_body({{"q", "'" + drive_quoted(id) + "' in parents and trashed = false"},
                           {"fields",
                            "files(id,name,mimeType,size,modifiedTime,createdTime,webViewLink,"
                            "thumbnailLink)"},
                           {"pageSize", "500"},
                           {"supportsAllDrives", "true"},
                           {"includeItemsFromAllDrives", "true"}});
  }
  // Root and item ids both take the children suffix, since graph_item_url already resolves "root".
  return graph_item_url(endpoints, id) + "/children?$top=500&$expand=thumbnails";
}

std::string graph_item_url(const CloudEndpoints& endpoints, std::string_view id) {
  // Only the exact id "root" names the drive's root; any other id, even "Root", is encoded as an
  // item segment.
  return endpoints.graph + "/v1.0/me/drive/" +
         (id == "root" ? std::string("root") : "items/" + encode_id_segment(id));
}

std::string account_info_url(const CloudEndpoints& endpoints, CloudProvider provider) {
  if (provider == CloudProvider::kGdrive)
    return endpoints.google_apis + "/drive/v3/about?" +
           net::form_body({{"fields", "user(displayName,emailAddress),storageQuota(usage,limit)"}});
  return endpoints.graph + "/v1.0/me/drive";
}

std::string authorize_url(const CloudEndpoints& endpoints, CloudProvider provider,
                          std::string_view tenant, std::string_view client_id,
                          std::string_view redirect, std::string_view challenge,
                          std::string_view state) {
  std::vector<std::pair<std::string, std::string>> query = {{"client_id", std::string(client_id)},
                                                            {"redirect_uri", std::string(redirect)},
                                                            {"response_type", "code"}};
  if (provider == CloudProvider::kGdrive) {
    // Only Drive's query asks for offline access and a consent prompt; both providers send the
    // same PKCE challenge with method S256.
    query.emplace_back("scope",
                       "https://www.googleapis.com/auth/drive "
                       "https://www.googleapis.com/auth/userinfo.email "
                       "https://www.googleapis.com/auth/userinfo.profile");
    query.emplace_back("code_challenge", challenge);
    query.emplace_back("code_challenge_method", "S256");
    query.emplace_back("access_type", "offline");
    query.emplace_back("prompt", "consent");
    query.emplace_back("state", state);
    return endpoints.google_accounts + "/o/oauth2/v2/auth?" + net::form_body(query);
  }
  // Microsoft's scope is the shared kMicrosoftScope, and response_mode query returns the code in
  // the redirect's query string.
  query.emplace_back("scope", kMicrosoftScope);
  query.emplace_back("code_challenge", challenge);
  query.emplace_back("code_challenge_method", "S256");
  query.emplace_back("response_mode", "query");
  query.emplace_back("state", state);
  return endpoints.microsoft_login + "/" + tenant_segment(tenant) + "/oauth2/v2.0/authorize?" +
         net::form_body(query);
}

std::string token_url(const CloudEndpoints& endpoints, CloudProvider provider,
                      std::string_view tenant) {
  // Drive's token endpoint has no tenant, so the tenant argument is ignored for it.
  if (provider == CloudProvider::kGdrive) return endpoints.google_token + "/token";
  return endpoints.microsoft_login + "/" + tenant_segment(tenant) + "/oauth2/v2.0/token";
}

std::string search_url(const CloudEndpoints& endpoints, CloudProvider provider,
                       std::string_view text) {
  if (provider == CloudProvider::kGdrive) {
    return endpoints.google_apis + "/drive/v3/files?" +
           net::form_body(
               {{"q", "name contains '" + drive_quoted(text) + "' and trashed = false"},
                {"fields",
                 "files(id,name,mimeType,size,modifiedTime,webViewLink,thumbnailLink,parents)"},
                {"pageSize", "100"}});
  }
  // OData doubles a quote inside a quoted text before the bytes are encoded.
  std::string doubled;
  // Example: it's becomes it''s before percent_encode, so the quote stays inside q='...'; Graph
  // asks for at most 100 results, as Drive does with pageSize.
  for (const char c : text) {
    doubled += c;
    if (c == '\'') doubled += '\'';
  }
  return endpoints.graph + "/v1.0/me/drive/root/search(q='" + net::percent_encode(doubled) +
         "')?$top=100";
}

}  // namespace olvane::cloud
