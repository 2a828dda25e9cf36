// Hands one command call to the dispatcher on the UI thread and resumes the
// calling coroutine with the reply, on the coroutine's own executor. The
// coroutine waits without holding a runtime thread. A name the dispatcher
// declines is answered with its "not found" text.
#pragma once

#include <string>

#include "bridge/arg_value.h"
#include "bridge/dispatcher.h"
#include "bridge/reply.h"
#include "runtime/runtime.h"
#include "runtime/ui_thread.h"

namespace olvane::devbridge {

// `ui` and `dispatcher` must outlive the call.
runtime::Task<bridge::Reply> call_on_ui(runtime::UiThread& ui, bridge::Dispatcher& dispatcher,
                                        std::string command, bridge::Payload args);

}  // namespace olvane::devbridge
