// Commands of the search index.
#include "app/command_table.h"
#include "cloud/cloud_manager.h"
#include "mirtal/mirtal_manager.h"
#include "search/search_engine.h"
#include "search/search_query.h"

namespace olvane::app {
namespace {

using bridge::Call;
using runtime::Task;
using search::SearchEngine;

void start_search_index(Call& call) {
  (void)call.state<SearchEngine>("searchEngine");
  auto args = call.args();
  (void)args.text_list("roots");
  (void)args.boolean("preferMft");
  reply_not_available(call);
}

void get_index_status(Call& call) {
  (void)call.state<SearchEngine>("searchEngine");
  reply_not_available(call);
}

Task<void> load_search_index_cache(Call& call) {
  (void)call.state<SearchEngine>("searchEngine");
  reply_not_available(call);
  co_return;
}

Task<void> search_files(Call& call) {
  (void)call.state<SearchEngine>("searchEngine");
  (void)call.state<cloud::CloudManager>("cloudMgr");
  (void)call.state<mirtal::MirtalManager>("mirtalMgr");
  (void)call.args().record<search::SearchQuery>("query");
  reply_not_available(call);
  co_return;
}

}  // namespace

void add_search_commands(std::vector<bridge::CommandSpec>& table) {
  using bridge::blocking_command;
  using bridge::sync_command;
  table.push_back(sync_command("start_search_index", start_search_index));
  table.push_back(sync_command("get_index_status", get_index_status));
  table.push_back(blocking_command("load_search_index_cache", load_search_index_cache));
  table.push_back(blocking_command("search_files", search_files));
}

}  // namespace olvane::app
