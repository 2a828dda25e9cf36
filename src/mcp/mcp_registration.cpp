/*
 * Reads and edits this server's entry in the outside client's JSON configuration.
 * is_registered_in_antigravity parses without exceptions and answers false at the first missing or
 * mistyped level. write_antigravity_registration loads the current file, or starts from an empty
 * servers object when the file does not exist. It changes only the entry, writes the result to a
 * temporary sibling, and then has that sibling replace the file. Each failure returns user-facing
 * text made of a fixed prefix and the error detail.
 */
#include "mcp/mcp_registration.h"

#include <nlohmann/json.hpp>

#include "mcp/mcp_status.h"
#include "platform/error_text.h"
#include "platform/private_file.h"
#include "platform/readable_file.h"
#include "platform/text_case.h"

namespace olvane::mcp {
namespace {

using nlohmann::json;

constexpr std::string_view kServers = "mcpServers";
constexpr std::string_view kEntry = "olvane";
// Octal: owner read and write only, used when there is no existing mode to keep.
constexpr unsigned kNewFileMode = 0600;

// The text of a member that is a string; empty for any other value.
std::string_view text_member(const json& value) {
  return value.is_string() ? std::string_view(value.get_ref<const std::string&>())
                           : std::string_view();
}

// The entry the client reads: the endpoint url for the port and a bearer header carrying the
// token.
json entry_for(const McpConfig& settings) {
  return json{{"url", mcp_endpoint_url(settings.port)},
              {"headers", json{{"Authorization", "Bearer " + settings.token}}}};
}

Failure failure(std::string_view prefix, std::string_view detail) {
  return Failure{std::string(prefix) + std::string(detail)};
}

}  // namespace

bool is_registered_in_antigravity(const std::string& path, std::string_view endpoint_url,
                                  std::string_view token) {
  std::string text;
  auto file = platform::ReadableFile::open(path);
  if (!file || !file->read_to_end(text)) return false;
  // Parsing without exceptions yields a discarded value on bad JSON, which then fails the object
  // check.
  const json root = json::parse(text, nullptr, false);
  if (!root.is_object()) return false;
  const auto servers = root.find(kServers);
  if (servers == root.end() || !servers->is_object()) return false;
  const auto entry = servers->find(kEntry);
  if (entry == servers->end() || !entry->is_object()) return false;
  std::string_view address;
  // A present "url" wins even when it is not a string, giving an empty address and a failed match;
  // "serverUrl" is read only when "url" is absent.
  if (const auto url = entry->find("url"); url != entry->end())
    address = text_member(*url);
  else if (const auto server_url = entry->find("serverUrl"); server_url != entry->end())
    address = text_member(*server_url);
  if (platform::ascii_lower(platform::trim_unicode_whitespace(address)) !=
      platform::ascii_lower(platform::trim_unicode_whitespace(endpoint_url)))
    return false;
  std::string_view presented;
  if (const auto headers = entry->find("headers"); headers != entry->end() && headers->is_object())
    if (const auto auth = headers->find("Authorization"); auth != headers->end())
      presented = text_member(*auth);
  // The token comparison is exact, unlike the trimmed, case-blind address comparison.
  return presented == "Bearer " + std::string(token);
}

Result<void> write_antigravity_registration(const std::string& path, bool enable,
                                            const McpConfig& settings) {
  // The folder is everything before the last '/'.
  const std::string folder = path.substr(0, path.rfind('/'));
  if (auto made = platform::create_private_folder(folder); !made)
    return tl::unexpected(failure("No se pudo crear carpeta de configuración: ",
                                  platform::io_error_text(made.error())));
  json root = json::object({{kServers, json::object()}});
  auto file = platform::ReadableFile::open(path);
  // Read before rewriting so the replacement keeps the existing file's mode; none for a missing
  // file.
  const std::optional<unsigned> mode = platform::file_permissions(path);
  // Only a missing file starts from the empty default. Any other open error, or a read error moved
  // into file below, stops before anything is written.
  if (file || file.error() != std::errc::no_such_file_or_directory) {
    std::string text;
    if (file) {
      if (auto read = file->read_to_end(text); !read) file = tl::unexpected(read.error());
    }
    if (!file)
      return tl::unexpected(
          failure("No se pudo leer mcp_config.json: ", platform::io_error_text(file.error())));
    // An empty or whitespace-only file is treated like a missing one.
    if (text.find_first_not_of(" \t\r\n") != std::string::npos) {
      try {
        root = json::parse(text);
      } catch (const json::exception& error) {
        return tl::unexpected(failure("mcp_config.json contiene JSON inválido: ", error.what()));
      }
      if (!root.is_object())
        return tl::unexpected(Failure{"El archivo mcp_config.json debe ser un objeto JSON"});
    }
  }
  auto& servers = root[std::string(kServers)];
  // A mcpServers member of another type is replaced by an empty object, dropping its value.
  if (!servers.is_object()) servers = json::object();
  if (enable)
    servers[std::string(kEntry)] = entry_for(settings);
  else
    servers.erase(std::string(kEntry));

  std::string text;
  try {
    // dump can throw, for example on invalid UTF-8 in a string, hence the catch.
    text = root.dump(2) + "\n";
  } catch (const json::exception& error) {
    return tl::unexpected(failure("Error serializando mcp_config.json: ", error.what()));
  }
  const std::string temporary = antigravity_temporary_path(path);
  // The original file is untouched until replace_file runs; a failure before then leaves at most
  // the temporary.
  if (auto written = platform::write_new_file(temporary, text, mode.value_or(kNewFileMode));
      !written)
    return tl::unexpected(failure("No se pudo escribir archivo temporal: ",
                                  platform::io_error_text(written.error())));
  if (auto replaced = platform::replace_file(temporary, path); !replaced)
    return tl::unexpected(failure("No se pudo actualizar mcp_config.json: ",
                                  platform::io_error_text(replaced.error())));
  return {};
}

}  // namespace olvane::mcp
