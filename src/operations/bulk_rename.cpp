/*
 * Plans a bulk rename without touching any file. Each path's new name is built from the rule's
 * replacements, a case change, a prefix, a suffix and an optional counter; rows are then flagged
 * for names Windows cannot hold, for targets that exist outside the batch, and for targets that
 * two rows share. plan_bulk_rename builds a NameReplacer and a BatchLookup, and RowPlanner then
 * fills the rows in parallel, each task writing only its own row and target key. A sequential pass
 * counts the lower-cased targets afterwards, and write_preview_rows emits the rows as a JSON
 * array.
 */
#include "operations/bulk_rename.h"

#include <tbb/blocked_range.h>
#include <tbb/parallel_for.h>

#include <algorithm>
#include <cstdint>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "operations/batch_lookup.h"
#include "operations/conflict_rule.h"
#include "operations/name_replace.h"
#include "platform/text_case.h"
#include "platform/windows_path.h"

namespace olvane::operations {
namespace {

constexpr std::string_view kInvalidName = "Nombre contiene caracteres inválidos en Windows";
constexpr std::string_view kTargetExists = "Ya existe otro archivo con este nombre";
constexpr std::string_view kDuplicate = "Nombre duplicado dentro del lote";
constexpr std::string_view kCounterToken = "{n}";

// Names Windows cannot hold: blank ones, "." and "..", which would name the
// folder itself or its parent, and names with a reserved character.
bool is_invalid_name(std::string_view name) {
  // Only the blank test uses the trimmed name; ".", ".." and the reserved characters are checked
  // against the name as written.
  const std::string_view trimmed = platform::trim_unicode_whitespace(name);
  return trimmed.empty() || name == "." || name == ".." ||
         name.find_first_of("\"*/:<>?\\|") != std::string_view::npos;
}

// start + index in wrapping signed 64-bit arithmetic, zero-padded after the
// sign to `pad` characters (0 counts as 1, more than 8 as 8), never cut.
std::string counter_text(std::int64_t start, std::size_t index, std::uint64_t pad) {
  // The addition is done in unsigned arithmetic so it wraps instead of overflowing: the largest
  // int64 start with index 1 gives the smallest int64.
  const auto value = static_cast<std::int64_t>(static_cast<std::uint64_t>(start) +
                                               static_cast<std::uint64_t>(index));
  const bool negative = value < 0;
  // Negating in unsigned arithmetic lets the smallest int64 get its magnitude, which int64 itself
  // cannot hold.
  const std::uint64_t magnitude =
      negative ? ~static_cast<std::uint64_t>(value) + 1 : static_cast<std::uint64_t>(value);
  std::string digits = std::to_string(magnitude);
  const std::size_t width = pad == 0 ? 1 : (pad > 8 ? 8 : static_cast<std::size_t>(pad));
  const std::size_t length = digits.size() + (negative ? 1 : 0);
  // Start -5, index 0, pad 4: the digits are "5", the length with the sign is 2, two zeros are
  // inserted, giving "-005"; with value 1234 and pad 3 nothing is inserted.
  if (length < width) digits.insert(0, width - length, '0');
  return negative ? "-" + digits : digits;
}

std::string change_case(const std::string& stem, std::string_view case_mode) {
  // Any other case_mode leaves the stem unchanged.
  if (case_mode == "lower") return platform::to_lower_full(stem);
  if (case_mode == "upper") return platform::to_upper_full(stem);
  if (case_mode == "title") return platform::to_title_words(stem);
  return stem;
}

// A folder keeps its dots; a file is split at its last dot unless that dot
// leads the name.
NameParts rename_parts(const BatchLookup& lookup, std::string_view path, std::string_view name,
                       bool include_extension) {
  // With include_extension, or for a folder, the whole name is the stem and the extension is
  // empty; is_folder follows links and may read the file system.
  if (include_extension || lookup.is_folder(path)) return {std::string(name), {}};
  return split_name(name);
}

// One row of the plan, apart from the duplicate pass: the new name, whether
// it changed, and the invalid-name and existing-target tests. `target_key`
// receives the lower-cased target path.
struct RowPlanner {
  const BatchLookup& lookup;
  const BulkRenameRule& rule;
  const NameReplacer& replacer;
  // The lower-cased paths of every source in the batch; a target equal to one of them is not
  // treated as an existing file.
  const std::unordered_set<std::string>& sources;

  BulkRenamePreviewRow plan(const std::string& path, std::size_t index,
                            std::string& target_key) const {
    BulkRenamePreviewRow row;
    row.original_path = path;
    // When no file name can be taken from the path, the whole path serves as the original name.
    row.original_name = std::string(winpath::file_name(path).value_or(path));

    NameParts parts = rename_parts(lookup, path, row.original_name, rule.include_extension);
    // Replacements and the case change touch only the stem; the prefix, the suffix, the counter
    // and the extension are added afterwards as written, so with "upper" a prefix "img_" stays
    // lower-case.
    parts.stem = change_case(replacer.apply(parts.stem), rule.case_mode);
    const auto [prefix, suffix] = numbered_prefix_and_suffix(index);
    row.new_name = prefix + parts.stem + suffix + parts.extension;

    const std::string target = rename_target(path, row.new_name);
    // Lower-cased so that the source and duplicate tests ignore case: targets "A.txt" and "a.txt"
    // in the same folder collide.
    target_key = platform::to_lower_full(target);
    row.changed = row.new_name != row.original_name;
    // A name that did not change never conflicts, and the file system is asked only about changed
    // names whose target is not a source.
    row.conflict = row.changed && !sources.contains(target_key) && lookup.exists(target);
    // When the name is invalid, that text wins, even if the conflict flag is also set.
    if (is_invalid_name(row.new_name))
      row.error = std::string(kInvalidName);
    else if (row.conflict)
      row.error = std::string(kTargetExists);
    return row;
  }

  // With numbering, each "{n}" of the prefix and the suffix becomes the
  // counter, which is appended to the suffix when neither holds one.
  std::pair<std::string, std::string> numbered_prefix_and_suffix(std::size_t index) const {
    // Without a numbering start, the prefix and suffix are used verbatim and any "{n}" stays
    // literal.
    if (!rule.numbering_start) return {rule.prefix, rule.suffix};
    const std::string counter = counter_text(*rule.numbering_start, index, rule.numbering_pad);
    const bool prefix_has_token = rule.prefix.find(kCounterToken) != std::string::npos;
    const bool suffix_has_token = rule.suffix.find(kCounterToken) != std::string::npos;
    std::string prefix =
        prefix_has_token ? replace_every(rule.prefix, kCounterToken, counter) : rule.prefix;
    std::string suffix = rule.suffix;
    if (suffix_has_token)
      suffix = replace_every(suffix, kCounterToken, counter);
    else if (!prefix_has_token)
      suffix += counter;
    return {std::move(prefix), std::move(suffix)};
  }
};

}  // namespace

std::string replace_counter_token(std::string_view text, std::string_view counter_text) {
  return replace_every(text, kCounterToken, counter_text);
}

std::string rename_target(std::string_view original_path, std::string_view new_name) {
  const auto parent = winpath::parent(original_path);
  // A path without a parent gives the bare new name as the target.
  if (!parent || parent->empty()) return std::string(new_name);
  std::string target(*parent);
  // A backslash is added only when the parent does not already end in a separator.
  if (!winpath::is_separator(target.back())) target += '\\';
  target += new_name;
  return target;
}

Result<std::vector<BulkRenamePreviewRow>> plan_bulk_rename(const platform::PathMap& drives,
                                                           const std::vector<std::string>& paths,
                                                           const BulkRenameRule& rule) {
  auto replacer = NameReplacer::create(rule);
  // A rule the replacer rejects fails the whole plan before any file-system access.
  if (!replacer) return tl::unexpected(replacer.error());

  std::unordered_set<std::string> sources;
  sources.reserve(paths.size());
  // Lower-cased with the same function as the target keys, so the two compare directly.
  for (const auto& path : paths) sources.insert(platform::to_lower_full(path));

  // Rows are independent until the duplicate pass; what metadata they still
  // read runs side by side.
  const BatchLookup lookup(drives, paths);
  const RowPlanner planner{lookup, rule, *replacer, sources};
  // Sized up front so each parallel task writes only its own slots, with no locking.
  std::vector<BulkRenamePreviewRow> rows(paths.size());
  std::vector<std::string> target_keys(paths.size());
  tbb::parallel_for(tbb::blocked_range<std::size_t>(0, paths.size(), 64),
                    [&](const tbb::blocked_range<std::size_t>& range) {
                      for (std::size_t index = range.begin(); index != range.end(); ++index)
                        rows[index] = planner.plan(paths[index], index, target_keys[index]);
                    });

  std::unordered_map<std::string_view, std::size_t> target_counts;
  target_counts.reserve(paths.size());
  // The map's keys view the strings in target_keys, which stay unchanged while the map is used.
  for (const auto& key : target_keys) ++target_counts[key];
  for (std::size_t index = 0; index < rows.size(); ++index) {
    // Every row that shares a target is marked, not just the later ones, and its earlier error
    // text is replaced.
    if (target_counts[target_keys[index]] < 2) continue;
    rows[index].conflict = true;
    rows[index].error = std::string(kDuplicate);
  }
  return rows;
}

void write_preview_rows(json::Writer& writer, const std::vector<BulkRenamePreviewRow>& rows) {
  // A size estimate of 160 bytes per row; longer rows still fit, as the writer grows.
  writer.reserve(rows.size() * 160);
  writer.begin_array();
  for (const auto& row : rows) {
    writer.begin_object();
    writer.key("original_path").string(row.original_path);
    writer.key("original_name").string(row.original_name);
    writer.key("new_name").string(row.new_name);
    writer.key("changed").boolean(row.changed);
    writer.key("conflict").boolean(row.conflict);
    writer.key("error").optional_string(row.error);
    writer.end_object();
  }
  writer.end_array();
}

}  // namespace olvane::operations
