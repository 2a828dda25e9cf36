// Commands of the PC share server.
#include <mutex>

#include "app/command_table.h"
#include "mirtal/mirtal_manager.h"
#include "pc_share/pc_share_config_reader.h"
#include "pc_share/pc_share_server.h"
#include "pc_share/pc_share_status.h"
#include "pc_share/share_pairing.h"

namespace olvane::app {
namespace {

using bridge::Call;
using pc_share::PcShareServer;
using runtime::Task;

void reply_status(Call& call, const PcShareServer& server) {
  json::Writer writer;
  pc_share::write_pc_share_status(writer, pc_share::build_pc_share_status(server));
  call.reply_json(std::move(writer));
}

// This only builds a status snapshot from the server's current state and has no side effects.
void pc_share_get_status(Call& call) { reply_status(call, call.state<PcShareServer>("pcShare")); }

// The new config is stored under the settings mutex and the new status is emitted. Then the server
// is synced with the phone, and the reply is the status as it stands after that sync.
Task<void> pc_share_update_config(Call& call) {
  const auto& phone = call.state<mirtal::MirtalManager>("mirtalMgr");
  const auto& server = call.state<PcShareServer>("pcShare");
  pc_share::PcShareConfig config = call.args().record<pc_share::PcShareConfig>("config");
  {
    std::unique_lock lock(server.settings->mutex);
    server.settings->value = std::move(config);
  }
  pc_share::emit_pc_share_status(call.app(), pc_share::build_pc_share_status(server));
  // The outcome shows in the share's status; a failed start is not the
  // command's failure.
  (void)co_await pc_share::sync_pc_share_with_phone(phone, call.app(), server);
  // The status is rebuilt here rather than reused from before the sync, so the reply reflects
  // whatever the sync changed.
  reply_status(call, server);
}

}  // namespace

void add_pc_share_commands(std::vector<bridge::CommandSpec>& table) {
  table.push_back(bridge::sync_command("pc_share_get_status", pc_share_get_status));
  table.push_back(bridge::async_command("pc_share_update_config", pc_share_update_config));
}

}  // namespace olvane::app
