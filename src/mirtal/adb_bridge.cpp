/*
 * Finds and runs the adb tool and turns its text into device records and argument lists. find_adb
 * builds candidate paths from environment variables and returns the first executable one. Callers
 * pass that path to run_adb, which yields either standard output or a failure text.
 * scan_usb_devices feeds the output of "devices -l" to parse_usb_devices. The forward and reverse
 * helpers only build argument vectors for run_adb, and nothing is kept between calls.
 */
#include "mirtal/adb_bridge.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <utility>

#include "platform/captured_process.h"
#include "platform/error_text.h"
#include "platform/text_case.h"
#include "platform/utf8.h"

namespace olvane::mirtal {
namespace {

// An unset variable and one set to the empty string both count as absent, so an empty HOME adds no
// candidate.
std::optional<std::string> environment(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr || *value == '\0') return std::nullopt;
  return std::string(value);
}

std::string joined(std::string base, std::string_view rest) {
  // Adds a separator only when one is missing: "/opt/sdk/" and "/opt/sdk" both give
  // "/opt/sdk/platform-tools/adb".
  if (!base.ends_with('/')) base += '/';
  return base.append(rest);
}

std::vector<std::string> with_serial(const std::optional<std::string>& serial,
                                     std::vector<std::string> args) {
  // The serial pair goes before the subcommand: {"forward", ...} becomes {"-s", serial, "forward",
  // ...}.
  if (serial) args.insert(args.begin(), {"-s", *serial});
  return args;
}

std::string tcp(std::uint16_t port) { return "tcp:" + std::to_string(port); }

// Newline is not a blank because parse_usb_devices has already split the output on it.
bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; }

std::vector<std::string_view> split_blanks(std::string_view line) {
  std::vector<std::string_view> tokens;
  std::size_t at = 0;
  while (at < line.size()) {
    while (at < line.size() && is_blank(line[at])) ++at;
    std::size_t end = at;
    while (end < line.size() && !is_blank(line[end])) ++end;
    if (end > at) tokens.push_back(line.substr(at, end - at));
    at = end;
  }
  return tokens;
}

}  // namespace

std::optional<std::string> find_adb() {
  std::vector<std::string> candidates;
  if (const auto path = environment("PATH")) {
    std::string_view rest = *path;
    // PATH "/usr/bin::/bin:" yields /usr/bin/adb and /bin/adb. The empty middle entry is skipped,
    // and the trailing colon leaves an empty rest that ends the loop.
    while (!rest.empty()) {
      const std::size_t colon = rest.find(':');
      const std::string_view dir = rest.substr(0, colon);
      if (!dir.empty()) candidates.push_back(joined(std::string(dir), "adb"));
      if (colon == std::string_view::npos) break;
      rest.remove_prefix(colon + 1);
    }
  }
  if (const auto local = environment("LOCALAPPDATA"))
    candidates.push_back(joined(*local, "Android/Sdk/platform-tools/adb"));
  if (const auto sdk = environment("ANDROID_HOME"))
    candidates.push_back(joined(*sdk, "platform-tools/adb"));
  if (const auto home = environment("HOME"))
    candidates.push_back(joined(*home, "Android/Sdk/platform-tools/adb"));
  // Candidates are checked in the order they were pushed, so any PATH entry wins over the SDK
  // locations.
  for (std::string& candidate : candidates)
    if (platform::is_executable_file(candidate)) return std::move(candidate);
  return std::nullopt;
}

Result<std::string> run_adb(const std::string& adb, const std::vector<std::string>& args,
                            std::chrono::milliseconds limit) {
  auto run = platform::run_captured(adb, args, limit);
  if (!run) {
    // A timeout gets its own wording, and any other error is described by io_error_text. Both
    // cases share the same prefix.
    const std::string why = run.error().value() == ETIMEDOUT
                                ? "adb no terminó en el tiempo límite y se detuvo"
                                : platform::io_error_text(run.error());
    return fail("No se pudo ejecutar adb: " + why);
  }
  // Successful output is sanitized but not trimmed, so parse_usb_devices also sees the trailing
  // newline, which it skips as an empty line.
  if (run->exit_code == 0) return platform::sanitize_utf8(run->out);
  std::string err(platform::trim_unicode_whitespace(platform::sanitize_utf8(run->err)));
  if (err.empty()) return fail("adb devolvió un error");
  return fail(std::move(err));
}

std::vector<UsbDevice> parse_usb_devices(std::string_view output) {
  std::vector<UsbDevice> devices;
  bool header = true;
  while (!output.empty()) {
    const std::size_t newline = output.find('\n');
    std::string_view line = output.substr(0, newline);
    output.remove_prefix(newline == std::string_view::npos ? output.size() : newline + 1);
    // std::exchange returns true only for the first line, so exactly one line is dropped as the
    // header, whatever it says.
    if (std::exchange(header, false)) continue;
    const auto tokens = split_blanks(platform::trim_unicode_whitespace(line));
    // A record needs a serial and a state, so blank lines and single-word lines are skipped.
    if (tokens.size() < 2) continue;
    // The model starts as the serial, so a line with no model: token still has a display name.
    UsbDevice device{std::string(tokens[0]), std::string(tokens[0]), std::string(tokens[1])};
    for (std::size_t i = 2; i < tokens.size(); ++i) {
      if (!tokens[i].starts_with("model:")) continue;
      // "abc123 device usb:1-1 model:Phone_X" gives serial "abc123", state "device" and model
      // "Phone X". A later model: token overwrites an earlier one.
      device.model = tokens[i].substr(6);
      std::replace(device.model.begin(), device.model.end(), '_', ' ');
    }
    devices.push_back(std::move(device));
  }
  return devices;
}

std::vector<UsbDevice> scan_usb_devices(const std::string& adb) {
  const auto output = run_adb(adb, {"devices", "-l"});
  // A failed run and a machine with no devices both give an empty list.
  if (!output) return {};
  return parse_usb_devices(*output);
}

std::vector<std::string> adb_forward_args(const std::optional<std::string>& serial,
                                          std::uint16_t port) {
  // For port 8787 this gives {"forward", "tcp:8787", "tcp:8787"}, the same port on both ends.
  return with_serial(serial, {"forward", tcp(port), tcp(port)});
}

std::vector<std::string> adb_reverse_args(const std::optional<std::string>& serial,
                                          std::uint16_t port) {
  return with_serial(serial, {"reverse", tcp(port), tcp(port)});
}

std::vector<std::string> adb_reverse_remove_args(const std::optional<std::string>& serial,
                                                 std::uint16_t port) {
  // Removal names only one port, written the same way as the reverse rule's first port.
  return with_serial(serial, {"reverse", "--remove", tcp(port)});
}

}  // namespace olvane::mirtal
