// The Android Debug Bridge: finding Debian's (or the SDK's) `adb`, running it
// with its output captured, and reading its device list. Nothing is kept
// between calls; every call looks for adb again.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "mirtal/device_records.h"
#include "platform/result.h"

namespace olvane::mirtal {

inline constexpr std::chrono::milliseconds kAdbTimeLimit = std::chrono::seconds(60);

// The first regular executable file among: each PATH directory (split on
// ':', empty entries skipped) joined with "adb", then
// $LOCALAPPDATA/Android/Sdk/platform-tools/adb,
// $ANDROID_HOME/platform-tools/adb and $HOME/Android/Sdk/platform-tools/adb.
// A POSIX path; none when adb is not installed. Reads the environment and
// file metadata only.
[[nodiscard]] std::optional<std::string> find_adb();

// Runs adb with `args`. Exit code 0: its standard output (bad UTF-8 replaced
// with U+FFFD, not trimmed). Another code: its standard error, likewise and
// trimmed, or "adb devolvió un error" when that is empty. Not started, or
// still running after `limit` (then killed): "No se pudo ejecutar adb: {}".
// Blocks until adb ends.
[[nodiscard]] Result<std::string> run_adb(const std::string& adb,
                                          const std::vector<std::string>& args,
                                          std::chrono::milliseconds limit = kAdbTimeLimit);

// The devices of `adb devices -l` output: the header line skipped, one
// record per line with at least a serial and a state, in order.
[[nodiscard]] std::vector<UsbDevice> parse_usb_devices(std::string_view output);

// parse_usb_devices of `adb devices -l`; empty when adb fails. Blocks.
[[nodiscard]] std::vector<UsbDevice> scan_usb_devices(const std::string& adb);

// The argument lists the phone link and the PC share pass to adb; the serial
// pair "-s", serial comes first when a serial is given.
[[nodiscard]] std::vector<std::string> adb_forward_args(const std::optional<std::string>& serial,
                                                        std::uint16_t port);
[[nodiscard]] std::vector<std::string> adb_reverse_args(const std::optional<std::string>& serial,
                                                        std::uint16_t port);
[[nodiscard]] std::vector<std::string> adb_reverse_remove_args(
    const std::optional<std::string>& serial, std::uint16_t port);

}  // namespace olvane::mirtal
