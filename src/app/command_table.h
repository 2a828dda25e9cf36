// The full command table: every command the page may call, by exact name, with
// its mode. Each area file reads its commands' arguments in their declared
// order and calls one service.
#pragma once

#include <vector>

#include "bridge/dispatcher.h"

namespace olvane::app {

std::vector<bridge::CommandSpec> command_table();

void add_shell_commands(std::vector<bridge::CommandSpec>& table);
void add_fs_commands(std::vector<bridge::CommandSpec>& table);
void add_entry_commands(std::vector<bridge::CommandSpec>& table);
void add_operation_commands(std::vector<bridge::CommandSpec>& table);
void add_search_commands(std::vector<bridge::CommandSpec>& table);
void add_preview_commands(std::vector<bridge::CommandSpec>& table);
void add_cloud_commands(std::vector<bridge::CommandSpec>& table);
void add_mirtal_commands(std::vector<bridge::CommandSpec>& table);
void add_pc_share_commands(std::vector<bridge::CommandSpec>& table);
void add_mcp_commands(std::vector<bridge::CommandSpec>& table);

}  // namespace olvane::app
