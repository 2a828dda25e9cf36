// Commands of the PC share server.
#include "app/command_table.h"
#include "mirtal/mirtal_manager.h"
#include "pc_share/pc_share_config.h"
#include "pc_share/pc_share_server.h"

namespace olvane::app {
namespace {

using bridge::Call;
using pc_share::PcShareServer;
using runtime::Task;

void pc_share_get_status(Call& call) {
  (void)call.state<PcShareServer>("pcShare");
  reply_not_available(call);
}

Task<void> pc_share_update_config(Call& call) {
  (void)call.state<mirtal::MirtalManager>("mirtalMgr");
  (void)call.state<PcShareServer>("pcShare");
  (void)call.args().record<pc_share::PcShareConfig>("config");
  reply_not_available(call);
  co_return;
}

}  // namespace

void add_pc_share_commands(std::vector<bridge::CommandSpec>& table) {
  table.push_back(bridge::sync_command("pc_share_get_status", pc_share_get_status));
  table.push_back(bridge::async_command("pc_share_update_config", pc_share_update_config));
}

}  // namespace olvane::app
