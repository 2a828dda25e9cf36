// CloudEndpoints: the base address of every service the cloud drives talk to,
// and the request addresses built on them. The bases are a seam: tests point
// them all at a loopback fake (plain http, redirects to http allowed then);
// the application keeps the real ones. Pure.
#pragma once

#include <string>
#include <string_view>

#include "cloud/cloud_provider.h"

namespace olvane::cloud {

struct CloudEndpoints {
  std::string google_accounts = "https://accounts.google.com";
  std::string google_token = "https://oauth2.googleapis.com";
  std::string google_apis = "https://www.googleapis.com";
  std::string microsoft_login = "https://login.microsoftonline.com";
  std::string graph = "https://graph.microsoft.com";
  std::string drive_web = "https://drive.google.com";
  std::string onedrive_web = "https://onedrive.live.com";
  bool plain_http = false;

  // Every base at `base` (no trailing slash), for whole-program test runs.
  [[nodiscard]] static CloudEndpoints at_test_base(const std::string& base);
};

// An item id as a path segment: every byte but A-Za-z0-9 and "-_~!"
// percent-encoded, so "x/../../me" stays one segment; real ids are unchanged.
[[nodiscard]] std::string encode_id_segment(std::string_view id);

// A text inside a Drive query's single quotes: "\" then "'" escaped with a
// backslash.
[[nodiscard]] std::string drive_quoted(std::string_view text);

// Graph's "{graph}/v1.0/me/drive/root" for "root", else
// ".../me/drive/items/{id}" with the id as one segment.
[[nodiscard]] std::string graph_item_url(const CloudEndpoints& endpoints, std::string_view id);

// The files of one folder: Drive files with "'{id}' in parents", Graph root
// or item children with thumbnails.
[[nodiscard]] std::string list_children_url(const CloudEndpoints& endpoints, CloudProvider provider,
                                            std::string_view id);

// The account details: Drive about, Graph me/drive.
[[nodiscard]] std::string account_info_url(const CloudEndpoints& endpoints, CloudProvider provider);

// The browser sign-in's authorization address, its query in the providers'
// order; `tenant` only for OneDrive.
[[nodiscard]] std::string authorize_url(const CloudEndpoints& endpoints, CloudProvider provider,
                                        std::string_view tenant, std::string_view client_id,
                                        std::string_view redirect, std::string_view challenge,
                                        std::string_view state);

// The scopes a Microsoft sign-in and its renewals ask for.
inline constexpr const char* kMicrosoftScope = "Files.ReadWrite.All User.Read offline_access";

// The token endpoint of both grants; `tenant` is used as stored.
[[nodiscard]] std::string token_url(const CloudEndpoints& endpoints, CloudProvider provider,
                                    std::string_view tenant);

// The name search over a whole drive.
[[nodiscard]] std::string search_url(const CloudEndpoints& endpoints, CloudProvider provider,
                                     std::string_view text);

}  // namespace olvane::cloud
