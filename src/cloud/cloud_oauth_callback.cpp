/*
 * Handles the raw bytes the browser sends to the loopback listener. It decides when enough has
 * arrived, pulls code, state and error out of the request target's query, judges them against the
 * flow's state and builds the fixed HTML answer. Parsing reads at most kCallbackReadBytes and
 * sanitizes them to UTF-8; each decoded key and value is sanitized again. callback_succeeded
 * chooses the page, while callback_code gives the verdict the sign-in acts on.
 */
#include "cloud/cloud_oauth_callback.h"

#include "net/url_encoding.h"
#include "platform/utf8.h"

namespace olvane::cloud {
namespace {

// Both pages are fixed text with no request data in them, so callback_response can send them
// without escaping.
constexpr std::string_view kErrorPage =
    "<!doctype html><html><body style='margin:0;height:100vh;display:grid;place-items:center;"
    "background:#000;color:#ff453a;font-family:Segoe UI,sans-serif'><div "
    "style='background:#0e0e10;border:1px solid #2c2c2e;border-radius:16px;padding:28px "
    "36px;text-align:center'>Error de autenticaci&oacute;n. Vuelve a intentarlo desde "
    "Olvane.</div></body></html>";

constexpr std::string_view kSuccessPage =
    "<!doctype html><html><body style='margin:0;height:100vh;display:grid;place-items:center;"
    "background:#000;color:#f5f5f7;font-family:Segoe UI,sans-serif'><div "
    "style='background:#0e0e10;border:1px solid #2c2c2e;border-radius:16px;padding:28px "
    "36px;text-align:center'><div "
    "style='color:#ff453a;font-weight:800;font-size:20px;margin-bottom:8px'>Olvane</div><div "
    "style='font-size:15px;font-weight:600'>Conexi&oacute;n completada (100% en memoria, sin "
    "descarga local)</div><div style='color:#8e8e93;font-size:13px;margin-top:8px'>Ya puedes "
    "cerrar esta pesta&ntilde;a y volver a Olvane.</div></div></body></html>";

// The same six characters as the C locale's isspace, with no dependence on the locale.
bool is_white(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v';
}

// The second word of the first line, "/" when there is none.
std::string request_target(std::string_view text) {
  std::string_view line = text.substr(0, text.find('\n'));
  std::size_t at = 0;
  const auto skip = [&](bool white) {
    while (at < line.size() && is_white(line[at]) == white) ++at;
  };
  skip(true);
  skip(false);
  skip(true);
  const std::size_t start = at;
  skip(false);
  if (start == at) return "/";
  return std::string(line.substr(start, at - start));
}

std::string decoded(std::string_view text) {
  return platform::sanitize_utf8(net::form_decode(text));
}

}  // namespace

// The target lives on the first line, so a single line end is already enough to parse.
bool callback_arrived(std::string_view received, bool ended) {
  return received.find('\n') != std::string_view::npos || received.size() >= kCallbackReadBytes ||
         (ended && !received.empty());
}

Result<CallbackQuery> read_callback(std::string_view request) {
  // The request is cut to kCallbackReadBytes before sanitizing, so a long request is judged only
  // on its first part.
  const std::string text = platform::sanitize_utf8(request.substr(0, kCallbackReadBytes));
  // Prefixing the target makes a full URL whose query url_query can extract. A bare "/" gives an
  // empty query and a CallbackQuery with nothing set.
  auto query_text = net::url_query("http://localhost" + request_target(text));
  if (!query_text) return fail("Callback URL inválida: " + query_text.error());
  CallbackQuery query;
  std::string_view rest = *query_text;
  // Pieces are split on '&'; empty pieces from "&&" or a trailing '&' are skipped, and a piece
  // without '=' gets an empty value. A repeated key keeps its last value, and unknown keys are
  // dropped. For example, "code=abc&state=xyz" sets code "abc" and state "xyz".
  while (!rest.empty()) {
    const std::size_t amp = rest.find('&');
    const std::string_view piece = rest.substr(0, amp);
    rest = amp == std::string_view::npos ? std::string_view() : rest.substr(amp + 1);
    if (piece.empty()) continue;
    const std::size_t equals = piece.find('=');
    const std::string key = decoded(piece.substr(0, equals));
    std::string value =
        equals == std::string_view::npos ? std::string() : decoded(piece.substr(equals + 1));
    if (key == "code")
      query.code = std::move(value);
    else if (key == "state")
      query.state = std::move(value);
    else if (key == "error" || key == "error_description")
      query.error = std::move(value);
  }
  return query;
}

bool callback_succeeded(const CallbackQuery& query, std::string_view state) {
  // An absent state compares unequal to any expected state, so the success page needs all three
  // conditions.
  return query.code && query.state == state && !query.error;
}

Result<std::string> callback_code(const CallbackQuery& query, std::string_view state) {
  // Because the error is checked first, a callback carrying both an error and a code is refused as
  // cancelled.
  if (query.error) return fail("Autorización cancelada o rechazada: " + *query.error);
  if (query.state != state) return fail("Estado OAuth inválido (protección CSRF)");
  if (!query.code) return fail("No se recibió código de autorización");
  return *query.code;
}

std::string callback_response(bool succeeded) {
  const std::string_view page = succeeded ? kSuccessPage : kErrorPage;
  // Content-Length is the page's byte size, and Connection: close tells the browser no more is
  // coming. The status is 200 even for the error page.
  std::string response =
      "HTTP/1.1 200 OK\r\nContent-Type: text/html; charset=utf-8\r\nContent-Length: " +
      std::to_string(page.size()) + "\r\nConnection: close\r\n\r\n";
  response += page;
  return response;
}

}  // namespace olvane::cloud
