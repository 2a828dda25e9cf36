// Percent-encodings for query strings, form bodies and path segments. Pure.
#pragma once

#include <string>
#include <string_view>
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

}  // namespace olvane::net
