// SearchQuery: one file-name search as every searcher asks it (the search
// command, the PC share search route, the MCP search tool). Read from the
// `query` argument as an object or as an array of its eight fields.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "bridge/arg_convert.h"

namespace olvane::search {

struct SearchQuery {
  std::string query;
  std::optional<std::string> root;  // none: the whole index
  bool use_regex = false;
  std::optional<std::string> extension;  // none: any extension
  std::optional<std::uint64_t> min_size;
  std::optional<std::uint64_t> max_size;
  bool only_dirs = false;
  std::uint64_t limit = 0;

  bool operator==(const SearchQuery&) const = default;
};

}  // namespace olvane::search

namespace olvane::bridge {

template <>
struct ArgRecord<search::SearchQuery> {
  static Converted<search::SearchQuery> read(const ArgValue& value);
};

}  // namespace olvane::bridge
