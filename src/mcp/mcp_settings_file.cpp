/*
 * Reads, corrects and writes the MCP settings file. parse_mcp_settings runs the text through
 * SettingsReader, a SAX handler that checks each event as it arrives, so a bad file is rejected
 * without building a JSON tree. settle_mcp_settings then applies the corrections the strict parse
 * leaves out. load_mcp_config chains the read, the parse and the settling, so a missing,
 * unreadable or invalid file all end in defaults with a fresh token. mcp_settings_text produces
 * text that parse_mcp_settings accepts, and save_mcp_config writes it through a temporary file.
 */
#include "mcp/mcp_settings_file.h"

#include <array>
#include <cstdint>
#include <nlohmann/json.hpp>

#include "json/writer.h"
#include "platform/private_file.h"
#include "platform/random.h"
#include "platform/readable_file.h"

namespace olvane::mcp {
namespace {

constexpr std::size_t kMinTokenBytes = 32;
constexpr std::uint16_t kLowestPort = 1024;

// The first five values index seen_ in take() and result(), so their order must stay as written;
// kOther is never an index, because take() is reached only for known keys.
enum class Key { kEnabled, kPort, kAllowWrite, kAllowCloudMobile, kToken, kOther };

Key key_of(std::string_view name) {
  if (name == "enabled") return Key::kEnabled;
  if (name == "port") return Key::kPort;
  if (name == "allow_write") return Key::kAllowWrite;
  if (name == "allow_cloud_mobile") return Key::kAllowCloudMobile;
  if (name == "token") return Key::kToken;
  return Key::kOther;
}

// Decodes the settings object in one pass; any false return ends the parse
// as invalid. Values of unknown keys, nested or not, are passed over.
class SettingsReader : public nlohmann::json_sax<nlohmann::json> {
 public:
  bool null() override { return other_value(); }
  bool boolean(bool value) override {
    // Away from the root's own members this is true inside an unknown key's container (depth above
    // 1) and false for a bare top-level boolean (depth 0); at depth 1, port and token take no
    // boolean, so the default branch ends the parse.
    if (!at_member()) return depth_ > 0;
    switch (key_) {
      case Key::kEnabled:
        return take(config_.enabled, value);
      case Key::kAllowWrite:
        return take(config_.allow_write, value);
      case Key::kAllowCloudMobile:
        return take(config_.allow_cloud_mobile, value);
      case Key::kOther:
        return true;
      default:
        return false;
    }
  }
  bool number_integer(number_integer_t value) override {
    if (!at_member() || key_ != Key::kPort) return other_value();
    // Only negative integers arrive here, so they fail; e.g. "port": -1 ends the parse, while 8080
    // comes through number_unsigned.
    return value >= 0 && port(static_cast<std::uint64_t>(value));
  }
  bool number_unsigned(number_unsigned_t value) override {
    if (!at_member() || key_ != Key::kPort) return other_value();
    return port(value);
  }
  // A float is never a port, so "port": 8080.0 fails through other_value.
  bool number_float(number_float_t, const string_t&) override { return other_value(); }
  bool string(string_t& value) override {
    if (!at_member() || key_ != Key::kToken) return other_value();
    return take(config_.token, std::move(value));
  }
  bool binary(binary_t&) override { return false; }
  bool start_object(std::size_t) override { return open(); }
  bool key(string_t& name) override {
    // Only the root's keys select a field; keys inside an unknown member's container leave key_ as
    // kOther until the next root key.
    if (depth_ == 1) key_ = key_of(name);
    return true;
  }
  bool end_object() override { return close(); }
  // An array at depth 0 would be the root, which must be an object.
  bool start_array(std::size_t) override { return depth_ > 0 && open(); }
  bool end_array() override { return close(); }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override {
    return false;
  }

  // Indexes 0 to 3 (the three switches and the port) must each have been taken; index 4, the
  // token, may stay unseen and then keeps McpConfig's default.
  std::optional<McpConfig> result() const {
    for (std::size_t i = 0; i + 1 < seen_.size(); ++i)
      if (!seen_[i]) return std::nullopt;  // the token alone may be left out
    return config_;
  }

 private:
  bool at_member() const { return depth_ == 1; }
  bool open() {
    ++depth_;
    if (depth_ == 2 && key_ != Key::kOther) return false;  // a known key holds no container
    return true;
  }
  bool close() {
    --depth_;
    return true;
  }
  // A value of a type the key does not take.
  bool other_value() const { return depth_ > 1 || (depth_ == 1 && key_ == Key::kOther); }
  template <class T, class V>
  bool take(T& field, V&& value) {
    auto& seen = seen_[static_cast<std::size_t>(key_)];
    // A repeated known key ends the parse, e.g. two "port" members.
    if (seen) return false;
    seen = true;
    field = std::forward<V>(value);
    return true;
  }
  bool port(std::uint64_t value) {
    // Values above 65535 fail instead of wrapping; without this test 70000 would become 4464 after
    // the cast.
    return value <= 65535 && take(config_.port, static_cast<std::uint16_t>(value));
  }

  McpConfig config_;
  std::array<bool, 5> seen_{};
  int depth_ = 0;
  Key key_ = Key::kOther;
};

}  // namespace

std::string generate_mcp_token() { return platform::random_token(); }

std::optional<McpConfig> parse_mcp_settings(std::string_view text) {
  SettingsReader reader;
  // The final true makes the parse strict, so text after the object fails; any handler returning
  // false also makes sax_parse return false.
  if (!nlohmann::json::sax_parse(text, &reader, nlohmann::json::input_format_t::json, true))
    return std::nullopt;
  return reader.result();
}

McpConfig settle_mcp_settings(std::optional<McpConfig> decoded) {
  McpConfig config;
  if (decoded) {
    config = std::move(*decoded);
    // The token is cleared so that the shared step below replaces it, the same step that runs when
    // nothing was decoded.
    if (config.token.size() < kMinTokenBytes) {
      config.enabled = false;
      config.allow_write = false;
      config.allow_cloud_mobile = false;
      config.token.clear();
    }
  }
  if (config.token.empty()) config.token = generate_mcp_token();
  // Applies to both branches, e.g. a decoded port of 80 or 0 ends as kDefaultMcpPort.
  if (config.port < kLowestPort) config.port = kDefaultMcpPort;
  return config;
}

McpConfig load_mcp_config() {
  std::optional<McpConfig> decoded;
  if (auto path = mcp_settings_path()) {
    std::string text;
    auto file = platform::ReadableFile::open(*path);
    // A missing path, a file that cannot be opened and a failed read all leave decoded empty,
    // exactly like an invalid file.
    if (file && file->read_to_end(text)) decoded = parse_mcp_settings(text);
  }
  return settle_mcp_settings(std::move(decoded));
}

std::string mcp_settings_text(const McpConfig& config) {
  const auto flag = [](bool value) { return value ? "true" : "false"; };
  std::string text = "{\n  \"enabled\": ";
  text += flag(config.enabled);
  text += ",\n  \"port\": " + std::to_string(config.port);
  text += ",\n  \"allow_write\": ";
  text += flag(config.allow_write);
  text += ",\n  \"allow_cloud_mobile\": ";
  text += flag(config.allow_cloud_mobile);
  text += ",\n  \"token\": ";
  // The token goes out as a quoted JSON string, so the text reads back through parse_mcp_settings
  // with the same token.
  olvane::json::append_quoted(text, config.token);
  text += "\n}";
  return text;
}

void save_mcp_config(const McpConfig& config) {
  const auto path = mcp_settings_path();
  if (!path) return;
  (void)platform::create_private_folder(path->substr(0, path->rfind('/')));
  const std::string temporary = *path + ".tmp";
  // The settings file is touched only after the whole new text is in the temporary file; a failed
  // write leaves the old file as it was.
  if (!platform::write_new_file(temporary, mcp_settings_text(config), 0600)) return;
  (void)platform::replace_file(temporary, *path);
}

}  // namespace olvane::mcp
