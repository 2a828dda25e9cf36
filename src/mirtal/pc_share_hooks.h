// The three calls the phone link makes into the PC share. The phone code
// cannot include the share (the share reads the phone session), so the app
// wiring fills these once, while the shared parts are built and before any
// command or task runs; they never change afterwards. An empty hook does
// nothing: no share to synchronise, no running share, nothing to stop.
//
// Whoever fills them must not capture a MirtalManager (it holds these hooks:
// that would be a reference cycle); the phone state arrives as an argument.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>

#include "bridge/app_handle.h"
#include "runtime/runtime.h"

namespace olvane::mirtal {

struct MirtalManager;

struct PcShareHooks {
  // Brings the share in line with the phone session now stored in `phone`:
  // starts it (or keeps it when the PC's address towards the phone is
  // unchanged) and announces it to the phone, or stops it and tells the
  // phone. Awaited by mirtal_connect on the task runtime after the session
  // is stored; anything it fails at is its own to swallow.
  std::function<runtime::Task<void>(MirtalManager phone, bridge::AppHandle app)>
      sync_pc_share_with_phone;

  // The port of the running share: present only while sharing is enabled and
  // the server runs. Called from the UI thread (mirtal_disconnect); must not
  // block.
  std::function<std::optional<std::uint16_t>()> running_server_info;

  // Stops the share. Called from the UI thread (mirtal_disconnect) whether or
  // not it runs; must not block (network work goes to a task of its own).
  std::function<void(const bridge::AppHandle& app)> stop_pc_share;
};

// The hooks with their "nothing there" defaults applied.
runtime::Task<void> sync_pc_share_with_phone(const PcShareHooks& hooks, MirtalManager phone,
                                             bridge::AppHandle app);
[[nodiscard]] std::optional<std::uint16_t> running_server_port(const PcShareHooks& hooks);
void stop_pc_share(const PcShareHooks& hooks, const bridge::AppHandle& app);

}  // namespace olvane::mirtal
