// The browser's callback to the sign-in listener: when the bytes read so far
// make a request, what its query says, and the page that answers it. Pure.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "platform/result.h"

namespace olvane::cloud {

inline constexpr std::size_t kCallbackReadBytes = 8192;

// Whether a connection that has sent `received` (and, with `ended`, closed)
// is the browser's request: a line end, a full read, or its end after at
// least one byte. A connection that closes without a byte is not.
[[nodiscard]] bool callback_arrived(std::string_view received, bool ended);

struct CallbackQuery {
  std::optional<std::string> code;
  std::optional<std::string> state;
  // error and error_description share one slot: the later of them wins.
  std::optional<std::string> error;
};

// The query of the request line's target: "Callback URL inválida: {}" when
// "localhost" followed by the target is no HTTP address.
[[nodiscard]] Result<CallbackQuery> read_callback(std::string_view request);

// Whether the callback carries a code, no error and exactly `state`.
[[nodiscard]] bool callback_succeeded(const CallbackQuery& query, std::string_view state);

// The code, or the first verdict that refuses the callback.
[[nodiscard]] Result<std::string> callback_code(const CallbackQuery& query, std::string_view state);

// The whole answer to the browser: status line, three headers, the page.
[[nodiscard]] std::string callback_response(bool succeeded);

}  // namespace olvane::cloud
