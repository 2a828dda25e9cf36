// Bringing the share in line with the connected phone: start it (or keep the
// running one when the PC's address towards the phone is unchanged) and send
// the phone its pairing details, or stop it and tell the phone. One
// synchronisation runs at a time, so two of them never leave the phone
// paired with a server the other one stopped; the stop itself waits for none.
#pragma once

#include "bridge/app_handle.h"
#include "mirtal/mirtal_manager.h"
#include "pc_share/pc_share_server.h"
#include "platform/result.h"
#include "runtime/runtime.h"

namespace olvane::pc_share {

// The failure of a start; every other trouble (adb, the phone not answering)
// is let go.
runtime::Task<Result<void>> sync_pc_share_with_phone(mirtal::MirtalManager phone,
                                                     bridge::AppHandle app, PcShareServer server);

// Fills the phone link's three hooks with this share.
void install_pc_share_hooks(mirtal::MirtalManager& phone, const PcShareServer& server);

}  // namespace olvane::pc_share
