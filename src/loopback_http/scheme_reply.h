// Answers of the data schemes over HTTP, shared by the loopback bridge's
// /scheme/ route and the desktop app's media responder: waiting for an
// application scheme responder, turning an in-memory answer into a Beast
// response, and writing an answer whose body is streamed from its source. The stream is read on the
// blocking pool one piece at a time, so neither a runtime thread blocks nor a
// large file sits in memory.
#pragma once

#include <boost/beast/core/tcp_stream.hpp>
#include <boost/beast/http/message.hpp>
#include <boost/beast/http/string_body.hpp>
#include <cstddef>
#include <string>

#include "bridge/scheme_responders.h"
#include "runtime/runtime.h"

namespace olvane::loopback_http {

inline constexpr std::size_t kStreamPiece = 256 * 1024;

// The answer of the responder of `scheme`, on the caller's executor; a scheme
// without a responder answers 404.
[[nodiscard]] runtime::Task<bridge::SchemeResponse> ask_scheme(
    const bridge::SchemeResponders& schemes, std::string scheme, bridge::SchemeRequest request);

// The answer's status and headers in their order, and its in-memory body.
// Content-Length is added from the body unless the answer names its own (a
// HEAD answer names the length of the body it leaves out).
[[nodiscard]] boost::beast::http::response<boost::beast::http::string_body> in_memory_response(
    bridge::SchemeResponse answer, unsigned version);

// Writes the header and then the streamed body of `answer` (its `stream` is
// set). True when the whole answer went out and the connection may serve the
// next request; false when the connection must close: a write failed, or the
// source failed or ended early after the header had gone out.
[[nodiscard]] runtime::Task<bool> write_streamed(boost::beast::tcp_stream& stream,
                                                 bridge::SchemeResponse answer, unsigned version,
                                                 bool keep_alive);

}  // namespace olvane::loopback_http
