// Which thumbnail addresses may carry the access token, and how a previewed
// item is classed.
#include "cloud/cloud_preview_requests.h"

#include <gtest/gtest.h>

namespace olvane::cloud {
namespace {

// The token may go only over https to google.com or one of its subdomains, in any letter case and
// with port 443 allowed. With test endpoints it may go only to addresses under the test base's
// exact prefix, so "/s/xy" misses "/s/x", and so does the name localhost for 127.0.0.1.
TEST(CloudPreviewRequests, BearerOnlyToGoogleHostsOverHttps) {
  const CloudEndpoints real;
  const CloudEndpoints test = CloudEndpoints::at_test_base("http://127.0.0.1:9/s/x");
  struct Case {
    std::string url;
    const CloudEndpoints* endpoints;
    bool bearer;
  };
  // Each case pairs an address with the endpoints it is judged against and whether the access
  // token may go with it.
  const std::vector<Case> cases = {
      {"https://lh3.googleusercontent.com/abc=s220", &real, true},
      {"https://drive.google.com/thumbnail?id=1", &real, true},
      {"HTTPS://Www.GoogleApis.com:443/x", &real, true},
      {"https://google.com/x", &real, true},
      {"http://lh3.googleusercontent.com/abc", &real, false},
      {"https://evilgoogle.com/x", &real, false},
      {"https://google.com.evil.net/x", &real, false},
      {"https://google.com@evil.net/x", &real, false},
      {"https://evil.net/?u=https://google.com/", &real, false},
      {"https://evil.net\\@google.com/", &real, false},
      {"file:///etc/passwd", &real, false},
      {"http://127.0.0.1:9/s/x/thumbs/a", &test, true},
      {"http://127.0.0.1:9/s/xy/thumbs/a", &test, false},
      {"http://localhost:9/s/x/thumbs/a", &test, false},
      {"http://127.0.0.1:9/s/x/thumbs/a", &real, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(thumbnail_gets_bearer(c.url, *c.endpoints), c.bearer) << c.url;
}

// An item can fall in several classes at once: "svg" with "text/xml" is both image and text.
// "application/pdfx" is no PDF, so the pdf mime is matched exactly, not as a prefix.
TEST(CloudPreviewRequests, Classes) {
  struct Case {
    std::string extension;
    std::string mime;
    bool image, pdf, text;
  };
  const std::vector<Case> cases = {
      {"jpeg", "", true, false, false},
      {"", "image/heic", true, false, false},
      {"pdf", "", false, true, false},
      {"", "application/pdf", false, true, false},
      {"", "application/pdfx", false, false, false},
      {"log", "", false, false, true},
      {"", "text/x-c", false, false, true},
      {"svg", "text/xml", true, false, true},
      {"zip", "application/zip", false, false, false},
  };
  for (const Case& c : cases) {
    const PreviewClasses got = classify_preview(c.extension, c.mime);
    EXPECT_EQ(got.image, c.image) << c.extension << " " << c.mime;
    EXPECT_EQ(got.pdf, c.pdf) << c.extension << " " << c.mime;
    EXPECT_EQ(got.text, c.text) << c.extension << " " << c.mime;
  }
}

// Ids go out as one escaped path segment, so "a/../b" stays a single segment, and Google documents
// are asked for as a PDF export. The Drive thumbnail size changes only an exact trailing "=s220"
// to "=s360"; "=s2200" stays as it is.
TEST(CloudPreviewRequests, Addresses) {
  const CloudEndpoints real;
  EXPECT_EQ(content_url(real, CloudProvider::kGdrive, "a/../b", false),
            "https://www.googleapis.com/drive/v3/files/a%2F%2E%2E%2Fb?alt=media");
  EXPECT_EQ(content_url(real, CloudProvider::kGdrive, "d1", true),
            "https://www.googleapis.com/drive/v3/files/d1/export?mimeType=application/pdf");
  EXPECT_EQ(content_url(real, CloudProvider::kOnedrive, "A!1", false),
            "https://graph.microsoft.com/v1.0/me/drive/items/A!1/content");
  EXPECT_EQ(graph_thumbnail_url(real, "x y"),
            "https://graph.microsoft.com/v1.0/me/drive/items/x%20y/thumbnails/0/medium/content");
  EXPECT_EQ(drive_thumbnail_size("https://h/a=s220"), "https://h/a=s360");
  EXPECT_EQ(drive_thumbnail_size("https://h/a=s2200"), "https://h/a=s2200");
}

}  // namespace
}  // namespace olvane::cloud
