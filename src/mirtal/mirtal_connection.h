// Pairing with the phone and letting it go: mirtal_connect checks the PIN,
// picks the transport (USB through an adb forward, Wi-Fi Direct or the local
// network), probes /api/info and stores the session; mirtal_disconnect drops
// the session, the manifest and the caches, stops the PC share and tells the
// phone in a task of its own.
#pragma once

#include <cstdint>

#include "bridge/app_handle.h"
#include "mirtal/mirtal_connect_request.h"
#include "mirtal/mirtal_manager.h"
#include "mirtal/mirtal_status.h"
#include "platform/result.h"
#include "runtime/runtime.h"

namespace olvane::mirtal {

inline constexpr std::uint16_t kDefaultSharePort = 8789;

// The status after connecting (also sent as "mirtal-status-changed"), or the
// text of the first step that failed; a failure changes no shared state (an
// adb forward already made stays).
runtime::Task<Result<MirtalStatus>> mirtal_connect(MirtalManager manager,
                                                   MirtalConnectRequest request,
                                                   bridge::AppHandle app);

// Runs on the UI thread and never blocks: the phone hears of it from a
// detached task.
void mirtal_disconnect(const MirtalManager& manager, const bridge::AppHandle& app);

// POST /api/pc-disconnect without a body (outcome ignored), then, for a USB
// session, "adb reverse --remove tcp:<share_port>".
runtime::Task<void> notify_phone_disconnect(std::shared_ptr<net::HttpClient> http,
                                            MirtalSession session, std::uint16_t share_port);

}  // namespace olvane::mirtal
