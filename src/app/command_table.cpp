/*
 * Builds the page's command table by letting each area append its commands in a fixed order. The
 * 67 slots are only a reserved capacity, so a larger table simply grows.
 */
#include "app/command_table.h"

namespace olvane::app {

std::vector<bridge::CommandSpec> command_table() {
  std::vector<bridge::CommandSpec> table;
  table.reserve(67);
  add_shell_commands(table);
  add_fs_commands(table);
  add_entry_commands(table);
  add_operation_commands(table);
  add_search_commands(table);
  add_preview_commands(table);
  add_cloud_commands(table);
  add_mirtal_commands(table);
  add_pc_share_commands(table);
  add_mcp_commands(table);
  return table;
}

}  // namespace olvane::app
