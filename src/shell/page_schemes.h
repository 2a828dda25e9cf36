// The URI schemes of the web view: "olvane" serves the page from the embedded
// assets at olvane://localhost/, and the four data schemes hand each request to
// the application's SchemeResponders and answer whenever the responder does,
// with its exact status and headers. All five are secure and CORS-enabled.
// Requests arrive and are answered on the UI thread; responders may finish on
// any thread.
#pragma once

#include <webkit2/webkit2.h>

#include "bridge/scheme_responders.h"
#include "page/page_assets.h"
#include "runtime/ui_thread.h"

namespace olvane::shell {

inline constexpr const char* kPageScheme = "olvane";
inline constexpr const char* kPageUrl = "olvane://localhost/";

// The arguments must outlive the context's use of the schemes.
void register_schemes(WebKitWebContext* context, const page::PageAssetTable& assets,
                      const bridge::SchemeResponders& responders, runtime::UiThread& ui);

}  // namespace olvane::shell
