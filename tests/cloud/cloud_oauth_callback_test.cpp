// The pure parts of the browser sign-in: PKCE values, the authorization
// addresses, and the callback's request, verdicts and answer.
#include "cloud/cloud_oauth_callback.h"

#include <gtest/gtest.h>

#include <regex>

#include "cloud/cloud_endpoints.h"
#include "cloud/cloud_pkce.h"

namespace olvane::cloud {
namespace {

// Checks the PKCE helpers against fixed vectors: the published verifier and challenge pair, the
// encoding of the verifier's source octets, short base64url cases, and how the verifier depends on
// its seed.
TEST(CloudPkce, KnownVectors) {
  // RFC 7636, Appendix B.
  EXPECT_EQ(pkce_challenge("dBjftJeZ4CVP-mB92K27uhbUJU1p1r_wW1gFWFOEjXk"),
            "E9Melhoa2OwvFrEMTJguCHaoeK1t8URWbuGJSstw-cM");
  const unsigned char octets[] = {116, 24,  223, 180, 151, 153, 224, 37,  79,  250, 96,
                                  125, 216, 173, 187, 186, 22,  212, 37,  77,  105, 214,
                                  191, 240, 91,  88,  5,   88,  83,  132, 141, 121};
  // The octets are reinterpreted as chars so base64url takes them as a string_view of raw bytes;
  // encoding them must give back exactly the verifier used just above.
  EXPECT_EQ(base64url(std::string_view(reinterpret_cast<const char*>(octets), sizeof octets)),
            "dBjftJeZ4CVP-mB92K27uhbUJU1p1r_wW1gFWFOEjXk");
  // The short cases show there is no '=' padding (one byte gives two characters, two bytes give
  // three). They also show that '-' and '_' take the place of the standard alphabet's last two
  // characters.
  const struct {
    std::string bytes;
    std::string encoded;
  } cases[] = {{"", ""},        {"f", "Zg"},        {"fo", "Zm8"},
               {"foo", "Zm9v"}, {"foob", "Zm9vYg"}, {"\xfb\xff\xbf", "-_-_"},
               {"\xff", "_w"}};
  // The expected encoding is streamed as the failure message so a broken case names itself.
  for (const auto& c : cases) EXPECT_EQ(base64url(c.bytes), c.encoded) << c.encoded;
  // Only the seed's first 48 characters reach the 64-character verifier.
  const std::string seed(48, 'a');
  // Two seeds that share their first 48 characters, but differ in tail and in length, must give
  // the same verifier.
  EXPECT_EQ(pkce_verifier(seed + "1700000000"), pkce_verifier(seed + "9"));
  EXPECT_EQ(pkce_verifier(seed + "1").size(), 64u);
}

TEST(CloudPkce, FreshValuesHaveTheirForms) {
  const PkceValues first = make_pkce();
  const PkceValues second = make_pkce();
  // Only URL-safe base64 characters, exactly 64 of them.
  EXPECT_TRUE(std::regex_match(first.verifier, std::regex("[A-Za-z0-9_-]{64}")));
  EXPECT_EQ(first.challenge, pkce_challenge(first.verifier));
  // The known vector shows the challenge is an S256 digest; 32 digest bytes in unpadded base64url
  // take ceil(32*4/3) = 43 characters.
  EXPECT_EQ(first.challenge.size(), 43u);
  EXPECT_TRUE(std::regex_match(first.state, std::regex("[0-9a-f]{32}")));
  // Two calls in a row must differ in both verifier and state, so each call draws fresh values.
  EXPECT_NE(first.verifier, second.verifier);
  EXPECT_NE(first.state, second.state);
}

// Each provider's query keeps its own fixed parameter order. Spaces become '+', as in the client
// id 'id 1' and the space-joined scopes, and ':' and '/' in the redirect address become percent
// escapes. Drive adds access_type and prompt; OneDrive adds response_mode and puts the tenant in
// the path.
TEST(CloudOAuthAddresses, QueryInTheProvidersOrder) {
  const CloudEndpoints endpoints;
  EXPECT_EQ(authorize_url(endpoints, CloudProvider::kGdrive, "common", "id 1",
                          "http://127.0.0.1:43822/callback", "CH", "st"),
            "https://accounts.google.com/o/oauth2/v2/auth?client_id=id+1&redirect_uri=http%3A%2F%"
            "2F127.0.0.1%3A43822%2Fcallback&response_type=code&scope=https%3A%2F%2Fwww."
            "googleapis.com%2Fauth%2Fdrive+https%3A%2F%2Fwww.googleapis.com%2Fauth%2Fuserinfo."
            "email+https%3A%2F%2Fwww.googleapis.com%2Fauth%2Fuserinfo.profile&code_challenge=CH&"
            "code_challenge_method=S256&access_type=offline&prompt=consent&state=st");
  EXPECT_EQ(authorize_url(endpoints, CloudProvider::kOnedrive, "contoso.com", "c",
                          "http://localhost:43821/callback", "CH", "st"),
            "https://login.microsoftonline.com/contoso.com/oauth2/v2.0/"
            "authorize?client_id=c&redirect_uri=http%3A%2F%2Flocalhost%3A43821%2Fcallback&"
            "response_type=code&scope=Files.ReadWrite.All+User.Read+offline_access&code_"
            "challenge=CH&code_challenge_method=S256&response_mode=query&state=st");
  // A tenant stays one path segment.
  EXPECT_TRUE(authorize_url(endpoints, CloudProvider::kOnedrive, "../x?y", "c", "r", "C", "s")
                  .starts_with("https://login.microsoftonline.com/..%2Fx%3Fy/oauth2/"));
}

// callback_arrived decides when the listener may stop reading. That happens on a first line ending
// in CRLF, on a read that filled kCallbackReadBytes, or on a closed connection that sent at least
// one byte. Nothing received never counts, even after the peer has closed.
TEST(CloudOAuthCallback, RequestArrivesAtALineEndAFullReadOrAnEndWithBytes) {
  const struct {
    std::string received;
    bool ended;
    bool arrived;
  } cases[] = {
      {"", true, false},
      {"", false, false},
      {"GET /callback?code=1", false, false},
      {"GET /callback?code=1", true, true},
      {"GET /callback?code=1 HTTP/1.1\r\n", false, true},
      {std::string(kCallbackReadBytes, 'x'), false, true},
  };
  // Only the first 30 characters are traced, which keeps the full-buffer case's message short.
  for (const auto& c : cases)
    EXPECT_EQ(callback_arrived(c.received, c.ended), c.arrived) << c.received.substr(0, 30);
}

// Each request is parsed, then judged against the expected state. The cases set out the
// precedence: the code is percent- and '+'-decoded, any path is accepted, and the last repeated
// code wins. An error parameter beats a code, and of error and error_description, whichever comes
// last supplies the text. A state differing only in letter case, an absent state, or a request
// with no target all fail the CSRF check. A matching state without a code gives its own text.
TEST(CloudOAuthCallback, VerdictsInOrder) {
  const std::string state = "0123456789abcdef0123456789abcdef";
  const struct {
    std::string request;
    std::string verdict;  // the code, or the failure text
  } cases[] = {
      {"GET /callback?code=4%2F0A+b&state=" + state + " HTTP/1.1\r\nHost: x\r\n\r\n", "4/0A b"},
      {"GET /other/path?state=" + state + "&code=c HTTP/1.1\r\n", "c"},
      {"GET /callback?code=a&code=b&state=" + state + " HTTP/1.1\r\n", "b"},
      {"GET /callback?error=access_denied&error_description=El+usuario+cancel%C3%B3&state=" +
           state + " HTTP/1.1\r\n",
       "Autorización cancelada o rechazada: El usuario canceló"},
      {"GET /callback?error_description=Cancelado&error=access_denied&code=c&state=" + state +
           " HTTP/1.1\r\n",
       "Autorización cancelada o rechazada: access_denied"},
      {"GET /callback?code=c&state=" + std::string("0123456789ABCDEF0123456789ABCDEF") +
           " HTTP/1.1\r\n",
       "Estado OAuth inválido (protección CSRF)"},
      {"GET /callback?code=c HTTP/1.1\r\n", "Estado OAuth inválido (protección CSRF)"},
      {"GET /callback?state=" + state + "&&x HTTP/1.1\r\n", "No se recibió código de autorización"},
      {"GET\r\n", "Estado OAuth inválido (protección CSRF)"},
      {"\xff\xfe", "Estado OAuth inválido (protección CSRF)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.request);
    const auto query = read_callback(c.request);
    // Every case above must parse, even those with no target or with bytes that are not text.
    ASSERT_TRUE(query) << query.error().text;
    const auto code = callback_code(*query, state);
    EXPECT_EQ(code ? *code : code.error().text, c.verdict);
    // The boolean check must agree with the full verdict for every case.
    EXPECT_EQ(callback_succeeded(*query, state), code.has_value());
  }
  // A port number far beyond the 16-bit range makes the target unparseable, which is the one way
  // shown here to make read_callback itself fail.
  const auto invalid = read_callback("GET :99999999/callback?code=c HTTP/1.1\r\n");
  ASSERT_FALSE(invalid);
  EXPECT_TRUE(invalid.error().text.starts_with("Callback URL inválida: ")) << invalid.error().text;
}

TEST(CloudOAuthCallback, AnswerDeclaresItsPage) {
  // Each page's header declares its exact body length, 603 bytes on success and 347 on failure,
  // and asks for the connection to close.
  for (const auto& [succeeded, length] : {std::pair{true, 603u}, std::pair{false, 347u}}) {
    const std::string response = callback_response(succeeded);
    const std::string head =
        "HTTP/1.1 200 OK\r\nContent-Type: text/html; charset=utf-8\r\nContent-Length: " +
        std::to_string(length) + "\r\nConnection: close\r\n\r\n";
    ASSERT_TRUE(response.starts_with(head));
    // The bytes after the head must equal the declared length, so the page arrives whole.
    EXPECT_EQ(response.size() - head.size(), length);
    EXPECT_TRUE(response.ends_with("</body></html>"));
  }
}

}  // namespace
}  // namespace olvane::cloud
