/*
 * Turns a manifest body into ManifestFile records by streaming it through a SAX handler, so no
 * JSON tree is built. read_manifest_body hands the body to nlohmann's sax_parse. ManifestSax
 * tracks the nesting depth, whether the value about to come belongs to the top-level "files" key,
 * whether that array is open, which element member is pending, and the record being filled. Each
 * value event first consumes the pending key, so a key only affects the value right after it. A
 * record is pushed when its element object closes holding a non-empty text id.
 */
#include "mirtal/manifest_reader.h"

#include <cstdint>
#include <limits>
#include <nlohmann/json.hpp>

namespace olvane::mirtal {
namespace {

// Which element member the next value fills; kNone means the value is ignored.
enum class Field { kNone, kId, kName, kPath, kSize, kModified, kMime, kCategory, kSource, kSha };

// Exact, case-sensitive match: a key such as "size" or "SHA256" gives kNone, so its value is
// skipped.
Field field_of(std::string_view key) {
  if (key == "id") return Field::kId;
  if (key == "name") return Field::kName;
  if (key == "path") return Field::kPath;
  if (key == "sizeBytes") return Field::kSize;
  if (key == "lastModifiedMs") return Field::kModified;
  if (key == "mimeType") return Field::kMime;
  if (key == "category") return Field::kCategory;
  if (key == "sourceTag") return Field::kSource;
  if (key == "sha256") return Field::kSha;
  return Field::kNone;
}

// Follows the parse by depth: 1 is the body object, 2 the "files" array, 3
// an element object; anything deeper is skipped.
class ManifestSax : public nlohmann::json_sax<nlohmann::json> {
 public:
  // Records in element order; emptied whenever a later top-level "files" key is seen.
  std::vector<ManifestFile> files;
  // Set only by parse_error.
  std::string error;

  bool null() override { return scalar(); }
  bool boolean(bool) override { return scalar(); }
  // nlohmann reports only negative integers here, so only a time can take the value; a negative
  // size such as -5 resets size_bytes to 0.
  bool number_integer(number_integer_t value) override {
    if (in_element_member()) {
      if (field_ == Field::kModified)
        element_.last_modified_ms = value;
      else
        reset_field();
    }
    return scalar();
  }
  // A size takes any 64-bit unsigned value, but a time such as 9223372036854775808 exceeds int64
  // and resets to 0.
  bool number_unsigned(number_unsigned_t value) override {
    if (in_element_member()) {
      if (field_ == Field::kSize)
        element_.size_bytes = value;
      else if (field_ == Field::kModified && value <= std::numeric_limits<std::int64_t>::max())
        element_.last_modified_ms = static_cast<std::int64_t>(value);
      else
        reset_field();
    }
    return scalar();
  }
  // No member accepts a float: "sizeBytes": 12.0 resets the size to 0.
  bool number_float(number_float_t, const string_t&) override {
    if (in_element_member()) reset_field();
    return scalar();
  }
  // Text is routed by set_text, which also resets a size or time given as text.
  bool string(string_t& value) override {
    if (in_element_member()) set_text(value);
    return scalar();
  }
  bool binary(binary_t&) override { return scalar(); }

  // An object given as a member value resets that member; its own contents sit at depth 4 and are
  // ignored.
  bool start_object(std::size_t) override {
    if (in_element_member()) reset_field();
    // An object opening directly inside the open "files" array starts a new record with defaults
    // and no id.
    if (depth_ == 2 && files_open_) {
      element_ = ManifestFile{};
      id_.reset();
    }
    ++depth_;
    return true;
  }
  // Depth is lowered first, so it names the level now being returned to.
  bool end_object() override {
    --depth_;
    // Back at depth 2, an element just closed; elements like {"id": ""} or {"name": "x"} produce
    // nothing.
    if (depth_ == 2 && files_open_ && id_ && !id_->empty()) {
      element_.id = std::move(*id_);
      files.push_back(std::move(element_));
    }
    // Back at depth 3, an object member value ended, so no member is pending.
    if (depth_ == 3) field_ = Field::kNone;
    return true;
  }
  // Like start_object, an array member value resets its field and its contents are ignored.
  bool start_array(std::size_t) override {
    if (in_element_member()) reset_field();
    // Only an array that is the value of the latest top-level key "files" opens; any other array
    // clears the flag.
    if (depth_ == 1 && next_is_files_) files_open_ = true;
    next_is_files_ = false;
    ++depth_;
    return true;
  }
  bool end_array() override {
    --depth_;
    // Returning to depth 1 closes the "files" array, so later objects are not records.
    if (depth_ == 1) files_open_ = false;
    if (depth_ == 3) field_ = Field::kNone;
    return true;
  }
  // Depth 1 keys are the body's members; depth 3 keys are members of a "files" element.
  bool key(string_t& name) override {
    if (depth_ == 1) {
      next_is_files_ = name == "files";
      // The last "files" member is the one that counts.
      if (next_is_files_) files.clear();
    } else if (depth_ == 3 && files_open_) {
      // A repeated key overwrites the earlier value, because each value is assigned straight into
      // element_.
      field_ = field_of(name);
    }
    return true;
  }
  // Returning false makes sax_parse stop and report failure.
  bool parse_error(std::size_t, const std::string&,
                   const nlohmann::detail::exception& failure) override {
    error = failure.what();
    return false;
  }

 private:
  // True only while a known member of a "files" element awaits its value.
  bool in_element_member() const { return depth_ == 3 && files_open_ && field_ != Field::kNone; }

  // A scalar consumes the pending key: at depth 1 the "files" value was no array, at depth 3 the
  // member is done.
  bool scalar() {
    if (depth_ == 1) next_is_files_ = false;
    if (depth_ == 3) field_ = Field::kNone;
    return true;
  }

  // A member of another type: the default, as if it were absent.
  void reset_field() {
    // A default-constructed record supplies the non-empty defaults for name, MIME type and
    // category; other fields are cleared directly.
    static const ManifestFile kDefaults;
    switch (field_) {
      case Field::kId:
        id_.reset();
        break;
      case Field::kName:
        element_.name = kDefaults.name;
        break;
      case Field::kPath:
        element_.path.clear();
        break;
      case Field::kSize:
        element_.size_bytes = 0;
        break;
      case Field::kModified:
        element_.last_modified_ms = 0;
        break;
      case Field::kMime:
        element_.mime_type = kDefaults.mime_type;
        break;
      case Field::kCategory:
        element_.category = kDefaults.category;
        break;
      case Field::kSource:
        element_.source_tag.clear();
        break;
      case Field::kSha:
        element_.sha256.clear();
        break;
      case Field::kNone:
        break;
    }
  }

  // Moves the text out of the parser's buffer; a size or time given as text falls to default and
  // resets.
  void set_text(std::string& value) {
    switch (field_) {
      case Field::kId:
        id_ = std::move(value);
        break;
      case Field::kName:
        element_.name = std::move(value);
        break;
      case Field::kPath:
        element_.path = std::move(value);
        break;
      case Field::kMime:
        element_.mime_type = std::move(value);
        break;
      case Field::kCategory:
        element_.category = std::move(value);
        break;
      case Field::kSource:
        element_.source_tag = std::move(value);
        break;
      case Field::kSha:
        element_.sha256 = std::move(value);
        break;
      default:
        reset_field();
        break;
    }
  }

  // Number of containers currently open; the body object's members are at 1.
  std::size_t depth_ = 0;
  // Set between a top-level "files" key and its value.
  bool next_is_files_ = false;
  bool files_open_ = false;
  Field field_ = Field::kNone;
  ManifestFile element_;
  // Kept apart from element_ so an element whose id never arrived as text can be told apart at
  // close.
  std::optional<std::string> id_;
};

}  // namespace

// A body that is valid JSON but not an object yields an empty list, since no key is then seen at
// depth 1.
tl::expected<std::vector<ManifestFile>, std::string> read_manifest_body(std::string_view body) {
  ManifestSax sax;
  if (!nlohmann::json::sax_parse(body, &sax)) return tl::unexpected(sax.error);
  return std::move(sax.files);
}

}  // namespace olvane::mirtal
