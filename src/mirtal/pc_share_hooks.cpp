/*
 * Each wrapper calls its hook only when the std::function is set; otherwise it does nothing,
 * finishes at once or gives std::nullopt.
 */
#include "mirtal/pc_share_hooks.h"

#include "mirtal/mirtal_manager.h"

namespace olvane::mirtal {

runtime::Task<void> sync_pc_share_with_phone(const PcShareHooks& hooks, MirtalManager phone,
                                             bridge::AppHandle app) {
  if (hooks.sync_pc_share_with_phone)
    co_await hooks.sync_pc_share_with_phone(std::move(phone), app);
}

std::optional<std::uint16_t> running_server_port(const PcShareHooks& hooks) {
  // An empty hook reads as "no running share".
  if (!hooks.running_server_info) return std::nullopt;
  return hooks.running_server_info();
}

void stop_pc_share(const PcShareHooks& hooks, const bridge::AppHandle& app) {
  if (hooks.stop_pc_share) hooks.stop_pc_share(app);
}

}  // namespace olvane::mirtal
