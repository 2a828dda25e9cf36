// libcurl's functions, loaded with the library the first time an HTTP client
// or the URL parser needs them. libcurl links in a library per protocol it
// knows; loaded at start, they would cost every launch their mapping and
// relocation before the window could appear.
//
// Any thread.
#pragma once

#include <curl/curl.h>

namespace olvane::net {

#define OLVANE_CURL_FUNCTIONS(F) \
  F(global_init)                 \
  F(free)                        \
  F(easy_init)                   \
  F(easy_cleanup)                \
  F(easy_setopt)                 \
  F(easy_getinfo)                \
  F(easy_strerror)               \
  F(slist_append)                \
  F(slist_free_all)              \
  F(multi_init)                  \
  F(multi_cleanup)               \
  F(multi_setopt)                \
  F(multi_add_handle)            \
  F(multi_remove_handle)         \
  F(multi_socket_action)         \
  F(multi_info_read)             \
  F(multi_strerror)              \
  F(url)                         \
  F(url_cleanup)                 \
  F(url_set)                     \
  F(url_get)                     \
  F(url_strerror)

// The libcurl functions the HTTP client calls, as `curl().easy_init()`.
struct CurlFunctions {
#define OLVANE_CURL_MEMBER(name) decltype(&::curl_##name) name = nullptr;
  OLVANE_CURL_FUNCTIONS(OLVANE_CURL_MEMBER)
#undef OLVANE_CURL_MEMBER
};

// Why no HTTP exchange or URL parsing can happen when libcurl cannot start.
inline constexpr const char* kCurlUnavailable = "no se pudo iniciar libcurl";

// Loads and starts libcurl the first time it is called; false when it cannot.
bool start_curl();

// The loaded functions; only after start_curl() returned true.
const CurlFunctions& curl();

}  // namespace olvane::net
