/*
 * Opens libcurl by its soname, resolves every function listed in OLVANE_CURL_FUNCTIONS, and runs
 * curl_global_init. This happens once per process, and the outcome is cached for later callers.
 */
#include "net/curl_library.h"

#include <optional>

#include "platform/shared_library.h"

namespace olvane::net {
namespace {

// The name libcurl has carried since its interface version 4 (curl 7.16).
constexpr const char* kCurlSoname = "libcurl.so.4";

std::optional<CurlFunctions> load_curl() {
  auto library = platform::SharedLibrary::open(kCurlSoname);
  if (!library) return std::nullopt;
  CurlFunctions functions;
  bool complete = true;
#define OLVANE_CURL_FIND(name) \
  complete = library->resolve(functions.name, "curl_" #name) && complete;
  OLVANE_CURL_FUNCTIONS(OLVANE_CURL_FIND)
#undef OLVANE_CURL_FIND
  if (!complete || functions.global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) return std::nullopt;
  return functions;
}

const std::optional<CurlFunctions>& loaded() {
  // As a function-local static, the load runs once even with concurrent first callers, and a
  // failure is remembered, not retried.
  static const std::optional<CurlFunctions> functions = load_curl();
  return functions;
}

}  // namespace

bool start_curl() { return loaded().has_value(); }

const CurlFunctions& curl() { return *loaded(); }

}  // namespace olvane::net
