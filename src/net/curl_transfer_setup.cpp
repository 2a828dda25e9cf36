/*
 * Builds a curl easy handle from an HttpRequest and reads the outcome back. prepare_transfer
 * checks the headers, sets the options, and installs header, body and upload callbacks that
 * receive the CurlTransfer and record into it. The body callback enforces body_limit by
 * truncating, failing or feeding the request's sink, and it drops the body of a redirect that will
 * be followed. transfer_result then turns a callback failure, a curl error, or the status and
 * response into an HttpResult.
 */
#include "net/curl_transfer_setup.h"

#include <cstdlib>
#include <string_view>

#include "net/curl_library.h"

namespace olvane::net {
namespace {

constexpr std::string_view kLoopbackHosts = "localhost,127.0.0.0/8,::1";
// A streamed body moves in pieces this large: curl's default of 16 KiB costs
// a receive, a callback and the sink's write for every 16 KiB of a file.
constexpr long kStreamBufferBytes = 512 * 1024;

// Header lines reach on_header with their line ending attached, so trailing CR and LF are stripped
// as well as spaces and tabs.
std::string_view trim_spaces(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() &&
         (text.back() == ' ' || text.back() == '\t' || text.back() == '\r' || text.back() == '\n'))
    text.remove_suffix(1);
  return text;
}

// The environment's no_proxy list with the loopback peers added, since
// setting the list replaces what curl would read from the environment.
std::string no_proxy_list() {
  const char* from_env = std::getenv("no_proxy");
  // Lower-case no_proxy is used when it is set and non-empty; an empty value falls through to
  // NO_PROXY.
  if (!from_env || !*from_env) from_env = std::getenv("NO_PROXY");
  const std::string_view listed = from_env ? std::string_view(from_env) : std::string_view();
  if (listed == "*") return "*";
  std::string list(listed);
  if (!list.empty()) list += ',';
  list += kLoopbackHosts;
  return list;
}

bool has_header(const Headers& headers, std::string_view name) {
  // Reuses HttpResponse::header for the lookup, so requests and responses match header names the
  // same way.
  HttpResponse probe;
  probe.headers = headers;
  return probe.header(name).has_value();
}

size_t on_header(char* data, size_t size, size_t count, void* user) {
  auto& transfer = *static_cast<CurlTransfer*>(user);
  const std::string_view line = trim_spaces(std::string_view(data, size * count));
  // Each status line clears the headers collected so far, so only the last response's headers
  // remain, for example after an interim 1xx response.
  if (line.starts_with("HTTP/")) {
    transfer.response.headers.clear();
  } else if (const auto colon = line.find(':'); colon != std::string_view::npos) {
    transfer.response.headers.emplace_back(std::string(trim_spaces(line.substr(0, colon))),
                                           std::string(trim_spaces(line.substr(colon + 1))));
  }
  return size * count;
}

// The body of a redirect that will be followed is dropped.
bool should_discard(CurlTransfer& transfer) {
  // Decided once, at the first body byte, when the status and Location are already known, then
  // cached for the rest of the body.
  if (!transfer.discarding) {
    long status = 0;
    curl().easy_getinfo(transfer.easy, CURLINFO_RESPONSE_CODE, &status);
    transfer.discarding = transfer.request.follow_redirects &&
                          is_redirect(static_cast<int>(status)) &&
                          transfer.response.header("Location").has_value();
  }
  return *transfer.discarding;
}

size_t on_body(char* data, size_t size, size_t count, void* user) {
  auto& transfer = *static_cast<CurlTransfer*>(user);
  const size_t length = size * count;
  transfer.received += length;
  // Over the limit with cut_at_limit and no sink, exactly body_limit bytes are kept, the response
  // is marked truncated, and 0 stops curl. For example, with a limit of 100, 80 bytes held and a
  // 50-byte piece, received becomes 130, room is 20 and the body ends at 100.
  if (transfer.received > transfer.request.body_limit && transfer.request.cut_at_limit &&
      !transfer.request.sink && !should_discard(transfer)) {
    const std::uint64_t room = transfer.request.body_limit - transfer.response.body.size();
    transfer.response.body.append(data, static_cast<size_t>(room));
    transfer.response.truncated = true;
    return 0;
  }
  // Any other overrun is a failure, including a body being discarded or fed to a sink.
  if (transfer.received > transfer.request.body_limit) {
    transfer.failure = "la respuesta supera el límite de " +
                       std::to_string(transfer.request.body_limit) + " bytes";
    return 0;
  }
  if (should_discard(transfer)) return length;
  if (!transfer.request.sink) {
    transfer.response.body.append(data, length);
    return length;
  }
  // A sink returning false ends the transfer. The failure text set here takes precedence over
  // curl's write error in transfer_result.
  if (!transfer.request.sink(std::string_view(data, length))) {
    transfer.failure = "la recepción de la respuesta se interrumpió";
    return 0;
  }
  return length;
}

size_t on_upload(char* buffer, size_t size, size_t count, void* user) {
  auto& transfer = *static_cast<CurlTransfer*>(user);
  auto& body = std::get<StreamedBody>(transfer.request.body);
  // Once sent reaches length, returning 0 tells curl the upload is complete.
  const std::uint64_t remaining = body.length - transfer.sent;
  if (remaining == 0) return 0;
  const size_t wanted = static_cast<size_t>(std::min<std::uint64_t>(size * count, remaining));
  auto read = body.read(buffer, wanted);
  if (!read) {
    transfer.failure = std::move(read.error());
    return CURL_READFUNC_ABORT;
  }
  // A read of 0 before the announced length, or a read larger than asked, means the body disagrees
  // with its length, so the upload is aborted.
  if (*read == 0 || *read > wanted) {
    transfer.failure = "el cuerpo de la solicitud no tiene la longitud anunciada";
    return CURL_READFUNC_ABORT;
  }
  transfer.sent += *read;
  return *read;
}

void append_header(CurlTransfer& transfer, const std::string& line) {
  transfer.header_list = curl().slist_append(transfer.header_list, line.c_str());
}

// Methods that always carry a body (an empty one at least).
bool sends_body(const HttpRequest& request) {
  return request.method == "POST" || request.method == "PUT" || request.method == "PATCH" ||
         !std::holds_alternative<std::monostate>(request.body);
}

void set_method_and_body(CurlTransfer& transfer) {
  CURL* easy = transfer.easy;
  const HttpRequest& request = transfer.request;
  if (request.method == "HEAD") {
    curl().easy_setopt(easy, CURLOPT_NOBODY, 1L);
    return;
  }
  if (!sends_body(request)) {
    if (request.method == "GET")
      curl().easy_setopt(easy, CURLOPT_HTTPGET, 1L);
    else
      curl().easy_setopt(easy, CURLOPT_CUSTOMREQUEST, request.method.c_str());
    return;
  }
  // Every body goes through CURLOPT_POST, and CUSTOMREQUEST renames the verb for PUT, PATCH or any
  // other method that has a body.
  curl().easy_setopt(easy, CURLOPT_POST, 1L);
  if (request.method != "POST")
    curl().easy_setopt(easy, CURLOPT_CUSTOMREQUEST, request.method.c_str());
  if (const auto* streamed = std::get_if<StreamedBody>(&request.body)) {
    // A streamed body announces its length up front and is pulled by on_upload in pieces of
    // kStreamBufferBytes.
    curl().easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE,
                       static_cast<curl_off_t>(streamed->length));
    curl().easy_setopt(easy, CURLOPT_UPLOAD_BUFFERSIZE, kStreamBufferBytes);
    curl().easy_setopt(easy, CURLOPT_READFUNCTION, &on_upload);
    curl().easy_setopt(easy, CURLOPT_READDATA, &transfer);
    return;
  }
  const std::string* bytes = std::get_if<std::string>(&request.body);
  // With no string body, a static empty buffer of size 0 still sends an empty body, as for a bare
  // POST.
  static const char kEmpty[] = "";
  curl().easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE,
                     static_cast<curl_off_t>(bytes ? bytes->size() : 0));
  curl().easy_setopt(easy, CURLOPT_POSTFIELDS, bytes ? bytes->data() : kEmpty);
}

}  // namespace

bool is_redirect(int status) {
  return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

tl::expected<std::shared_ptr<CurlTransfer>, std::string> prepare_transfer(
    const HttpRequest& request, const HttpClientOptions& options) {
  for (const auto& [name, value] : request.headers) {
    if (!is_valid_header_name(name))
      return tl::unexpected(std::string("nombre de cabecera no válido"));
    if (!is_valid_header_value(value))
      return tl::unexpected("la cabecera " + name + " tiene caracteres que no se pueden enviar");
  }
  auto transfer = std::make_shared<CurlTransfer>();
  if (!transfer->easy) return tl::unexpected(std::string("no se pudo crear la transferencia HTTP"));
  transfer->request = request;
  CURL* easy = transfer->easy;
  curl().easy_setopt(easy, CURLOPT_URL, transfer->request.url.c_str());
  // curl itself never follows redirects; HttpClient::send follows them hop by hop under its own
  // rules.
  curl().easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
  curl().easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
  curl().easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 0L);
  curl().easy_setopt(easy, CURLOPT_ERRORBUFFER, transfer->error_buffer.data());
  curl().easy_setopt(easy, CURLOPT_PRIVATE, transfer.get());
  curl().easy_setopt(easy, CURLOPT_USERAGENT, options.user_agent.c_str());
  const auto timeout = request.timeout.value_or(options.timeout);
  curl().easy_setopt(easy, CURLOPT_TIMEOUT_MS, static_cast<long>(timeout.count()));
  curl().easy_setopt(easy, CURLOPT_HEADERFUNCTION, &on_header);
  curl().easy_setopt(easy, CURLOPT_HEADERDATA, transfer.get());
  curl().easy_setopt(easy, CURLOPT_WRITEFUNCTION, &on_body);
  curl().easy_setopt(easy, CURLOPT_WRITEDATA, transfer.get());
  if (request.sink) curl().easy_setopt(easy, CURLOPT_BUFFERSIZE, kStreamBufferBytes);
  if (request.proxy == ProxyRule::kNever) {
    // An empty proxy string disables any proxy, including one taken from the environment.
    curl().easy_setopt(easy, CURLOPT_PROXY, "");
  } else {
    curl().easy_setopt(easy, CURLOPT_NOPROXY, no_proxy_list().c_str());
  }
  if (request.fresh_connection) {
    curl().easy_setopt(easy, CURLOPT_FRESH_CONNECT, 1L);
    curl().easy_setopt(easy, CURLOPT_FORBID_REUSE, 1L);
  }
  for (const auto& [name, value] : request.headers)
    append_header(*transfer, value.empty() ? name + ";" : name + ": " + value);
  // A bare "Expect:" suppresses curl's automatic 100-continue, and "Content-Type:" suppresses its
  // default POST type, unless the caller set these headers.
  if (!has_header(request.headers, "Expect")) append_header(*transfer, "Expect:");
  if (sends_body(request) && !has_header(request.headers, "Content-Type"))
    append_header(*transfer, "Content-Type:");
  curl().easy_setopt(easy, CURLOPT_HTTPHEADER, transfer->header_list);
  set_method_and_body(*transfer);
  return transfer;
}

HttpResult transfer_result(CurlTransfer& transfer) {
  if (transfer.failure) return tl::unexpected(*transfer.failure);
  // A truncated response ended in curl's write error but counts as a success. Otherwise curl's
  // detailed error buffer is preferred to the generic text for the code.
  if (transfer.result != CURLE_OK && !transfer.response.truncated) {
    const std::string detail = transfer.error_buffer.c_str();
    return tl::unexpected(detail.empty() ? std::string(curl().easy_strerror(transfer.result))
                                         : detail);
  }
  long status = 0;
  curl().easy_getinfo(transfer.easy, CURLINFO_RESPONSE_CODE, &status);
  transfer.response.status = static_cast<int>(status);
  return std::move(transfer.response);
}

}  // namespace olvane::net
