/*
 * Cleans a manifest file name into a local name and builds alternative names for when it is taken.
 * download_file_name runs a fixed pipeline: repair the UTF-8, keep the last path part, replace
 * forbidden characters, trim, strip dots and keep 150 code points. It then cuts bytes so a suffix
 * from free_name_candidate still fits in 255 bytes.
 */
#include "mirtal/download_names.h"

#include <algorithm>

#include "platform/random.h"
#include "platform/text_case.h"
#include "platform/utf8.h"

namespace olvane::mirtal {
namespace {

constexpr std::size_t kKeptCharacters = 150;
// "_" and 32 hex digits: longer than " (9999)".
constexpr std::size_t kLongestSuffixBytes = 33;
constexpr std::string_view kForbidden = "\"*:<>?|";

bool is_control(std::int32_t code_point) {
  // Covers C0, DEL and C1, compared as code points, so the two-byte C1 characters are caught too.
  return (code_point >= 0 && code_point <= 0x1F) || (code_point >= 0x7F && code_point <= 0x9F);
}

std::string_view last_part(std::string_view name) {
  const auto slash = name.find_last_of("\\/");
  return slash == std::string_view::npos ? name : name.substr(slash + 1);
}

std::string replace_forbidden(std::string_view name) {
  std::string out;
  platform::for_each_utf8_sequence(name, [&](std::int32_t code_point, std::string_view bytes) {
    const bool forbidden =
        is_control(code_point) ||
        (bytes.size() == 1 && kForbidden.find(bytes[0]) != std::string_view::npos);
    if (forbidden)
      out += '_';
    else
      out += bytes;
  });
  return out;
}

std::string_view strip_dots(std::string_view name) {
  const auto first = name.find_first_not_of('.');
  if (first == std::string_view::npos) return {};
  name.remove_prefix(first);
  // "..foto. ." becomes "foto".
  return name.substr(0, name.find_last_not_of(". ") + 1);
}

std::string first_characters(std::string_view text, std::size_t count) {
  std::string out;
  platform::for_each_utf8_sequence(text, [&](std::int32_t, std::string_view bytes) {
    if (count == 0) return;
    out += bytes;
    --count;
  });
  return out;
}

// Drops whole characters from the end of `text` until it takes at most
// `bytes` bytes.
void shorten_to_bytes(std::string& text, std::size_t bytes) {
  while (text.size() > bytes) {
    std::size_t start = text.size() - 1;
    while (start > 0 && (static_cast<unsigned char>(text[start]) & 0xC0) == 0x80) --start;
    text.erase(start);
  }
}

std::pair<std::string_view, std::string_view> split_extension(std::string_view name) {
  const auto dot = name.rfind('.');
  if (dot == std::string_view::npos) return {name, {}};
  return {name.substr(0, dot), name.substr(dot)};
}

std::string fit_name_max(std::string name) {
  // room is 255 - 33 = 222 bytes.
  constexpr std::size_t room = kNameMaxBytes - kLongestSuffixBytes;
  if (name.size() <= room) return name;
  const auto [stem_view, ext_view] = split_extension(name);
  std::string stem(stem_view);
  const std::string ext(ext_view);
  // A 300-byte stem with ".jpg" is cut to 218 bytes, so stem plus extension take 222. Only when
  // the extension alone fills the room is the whole name cut from its end.
  if (ext.size() < room) {
    shorten_to_bytes(stem, room - ext.size());
    return stem + ext;
  }
  shorten_to_bytes(name, room);
  return name;
}

}  // namespace

std::string download_file_name(std::string_view manifest_name) {
  const std::string valid = platform::sanitize_utf8(manifest_name);
  const std::string replaced = replace_forbidden(last_part(valid));
  const std::string_view trimmed = strip_dots(platform::trim_unicode_whitespace(replaced));
  // 150 code points can take up to 600 bytes, which is why fit_name_max still checks bytes.
  std::string name = first_characters(trimmed, kKeptCharacters);
  if (name.empty()) return "archivo.bin";
  return fit_name_max(std::move(name));
}

std::string free_name_candidate(std::string_view name, unsigned n) {
  if (n == 0) return std::string(name);
  const auto [stem, ext] = split_extension(name);
  if (n <= kLastNumberedName)
    return std::string(stem) + " (" + std::to_string(n) + ")" + std::string(ext);
  std::string id = platform::uuid_v4();
  // The UUID text has four dashes. Removing them leaves 32 hex digits, which with the underscore
  // are the 33 bytes kLongestSuffixBytes reserves.
  std::erase(id, '-');
  return std::string(stem) + "_" + id + std::string(ext);
}

}  // namespace olvane::mirtal
