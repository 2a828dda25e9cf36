#include "cloud/cloud_endpoints.h"

#include "net/url_encoding.h"

namespace olvane::cloud {

CloudEndpoints CloudEndpoints::at_test_base(const std::string& base) {
  CloudEndpoints endpoints;
  for (std::string* field : {&endpoints.google_accounts, &endpoints.google_token,
                             &endpoints.google_apis, &endpoints.microsoft_login, &endpoints.graph,
                             &endpoints.drive_web, &endpoints.onedrive_web})
    *field = base;
  endpoints.plain_http = true;
  return endpoints;
}

std::string encode_id_segment(std::string_view id) { return net::percent_encode(id, "-_~!"); }

std::string drive_quoted(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (const char c : text) {
    if (c == '\\' || c == '\'') out += '\\';
    out += c;
  }
  return out;
}

std::string list_children_url(const CloudEndpoints& endpoints, CloudProvider provider,
                              std::string_view id) {
  if (provider == CloudProvider::kGdrive) {
    return endpoints.google_apis + "/drive/v3/files?" +
           net::form_body({{"q", "'" + drive_quoted(id) + "' in parents and trashed = false"},
                           {"fields",
                            "files(id,name,mimeType,size,modifiedTime,createdTime,webViewLink,"
                            "thumbnailLink)"},
                           {"pageSize", "500"},
                           {"supportsAllDrives", "true"},
                           {"includeItemsFromAllDrives", "true"}});
  }
  return graph_item_url(endpoints, id) + "/children?$top=500&$expand=thumbnails";
}

std::string graph_item_url(const CloudEndpoints& endpoints, std::string_view id) {
  return endpoints.graph + "/v1.0/me/drive/" +
         (id == "root" ? std::string("root") : "items/" + encode_id_segment(id));
}

std::string account_info_url(const CloudEndpoints& endpoints, CloudProvider provider) {
  if (provider == CloudProvider::kGdrive)
    return endpoints.google_apis + "/drive/v3/about?" +
           net::form_body({{"fields", "user(displayName,emailAddress),storageQuota(usage,limit)"}});
  return endpoints.graph + "/v1.0/me/drive";
}

std::string token_url(const CloudEndpoints& endpoints, CloudProvider provider,
                      std::string_view tenant) {
  if (provider == CloudProvider::kGdrive) return endpoints.google_token + "/token";
  // Tenants are GUIDs or domain names; a dot-only one would climb the path.
  const bool dots_only = tenant.find_first_not_of('.') == std::string_view::npos;
  const std::string segment =
      dots_only ? net::percent_encode(tenant) : net::percent_encode(tenant, "-_~!.");
  return endpoints.microsoft_login + "/" + segment + "/oauth2/v2.0/token";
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
  for (const char c : text) {
    doubled += c;
    if (c == '\'') doubled += '\'';
  }
  return endpoints.graph + "/v1.0/me/drive/root/search(q='" + net::percent_encode(doubled) +
         "')?$top=100";
}

}  // namespace olvane::cloud
