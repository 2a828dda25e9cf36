// Commands of the search index.
#include "app/command_table.h"
#include "app/search_routes.h"
#include "cloud/cloud_manager.h"
#include "mirtal/mirtal_manager.h"
#include "search/index_tasks.h"
#include "search/search_engine.h"
#include "search/search_query.h"

namespace olvane::app {
namespace {

using bridge::Call;
using runtime::Task;
using search::SearchEngine;

// The roots and the preferMft flag are passed to start_search_index. A failure is replied as the
// error's text and success as null, so the reply says only whether indexing started.
void start_search_index(Call& call) {
  const SearchEngine& engine = call.state<SearchEngine>("searchEngine");
  auto args = call.args();
  auto roots = args.text_list("roots");
  const bool prefer_mft = args.boolean("preferMft");
  const auto started = search::start_search_index(call.app(), engine, std::move(roots), prefer_mft);
  if (!started) return call.reply_failure(started.error().text);
  call.reply_null();
}

// This returns a synchronous snapshot of current_status(), with no hop to the blocking pool.
void get_index_status(Call& call) {
  const SearchEngine& engine = call.state<SearchEngine>("searchEngine");
  json::Writer writer;
  search::write_index_status(writer, engine.current_status());
  call.reply_json(std::move(writer));
}

// The cache load runs on the blocking pool. The reply is the index status after the load, written
// in the same shape as get_index_status.
Task<void> load_search_index_cache(Call& call) {
  const SearchEngine& engine = call.state<SearchEngine>("searchEngine");
  const auto status =
      co_await runtime::run_blocking([&] { return search::load_search_index_cache(engine); });
  json::Writer writer;
  search::write_index_status(writer, status);
  call.reply_json(std::move(writer));
}

// All routing by root happens in app::search_files; this handler only reads the query and replies
// with the outcome.
Task<void> search_files(Call& call) {
  const SearchEngine& engine = call.state<SearchEngine>("searchEngine");
  const cloud::CloudManager& cloud = call.state<cloud::CloudManager>("cloudMgr");
  const mirtal::MirtalManager& phone = call.state<mirtal::MirtalManager>("mirtalMgr");
  const auto query = call.args().record<search::SearchQuery>("query");
  const auto result = co_await app::search_files(query, engine, cloud, phone, call.app().drives());
  call.reply(result, search::write_search_result);
}

}  // namespace

void add_search_commands(std::vector<bridge::CommandSpec>& table) {
  using bridge::blocking_command;
  using bridge::sync_command;
  // Starting the index and reading its status are sync commands; loading the cache and searching
  // await the blocking pool, so they are registered as blocking commands.
  table.push_back(sync_command("start_search_index", start_search_index));
  table.push_back(sync_command("get_index_status", get_index_status));
  table.push_back(blocking_command("load_search_index_cache", load_search_index_cache));
  table.push_back(blocking_command("search_files", search_files));
}

}  // namespace olvane::app
