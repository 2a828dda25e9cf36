// Percent-encodings for query strings, form bodies and path segments. Pure.
#pragma once

#include <string>
#include <string_view>
#include <tl/expected.hpp>
#include <utility>
#include <vector>

namespace olvane::net {

// application/x-www-form-urlencoded: ASCII letters, digits and "*-._" stay,
// space becomes "+", every other byte "%XX" (upper-case hex).
[[nodiscard]] std::string form_encode(std::string_view text);

// "k1=v1&k2=v2", keys and values form-encoded, in the order given.
[[nodiscard]] std::string form_body(const std::vector<std::pair<std::string, std::string>>& fields);

// Every byte except the ASCII letters, digits and the characters in `keep`
// becomes "%XX".
[[nodiscard]] std::string percent_encode(std::string_view text, std::string_view keep = {});

// The reverse of form_encode: "+" is a space, "%XX" a byte; a "%" not
// followed by two hex digits stays as it is. The bytes are not checked.
[[nodiscard]] std::string form_decode(std::string_view text);

// The query of an absolute address (without the "?"; empty when there is
// none), or the URL parser's description of why the address is invalid.
[[nodiscard]] tl::expected<std::string, std::string> url_query(const std::string& url);

}  // namespace olvane::net
