// MirtalSession: the connected phone, as mirtal_connect stored it. Every
// phone operation (and the PC share's pairing) works on a copy taken with
// clone_session; the lock is never held across a request.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace olvane::mirtal {

struct MirtalManager;

inline constexpr std::uint16_t kDefaultPhonePort = 8787;

struct MirtalSession {
  std::string mode;  // the request's mode; "usb" means USB
  std::string host;  // "127.0.0.1" for USB
  std::uint16_t port = kDefaultPhonePort;
  std::optional<std::string> serial;  // adb serial as sent; none when blank
  std::string pin;                    // trimmed; sent with every request
  std::string base_url;               // "http://host:port", no trailing slash
  std::string transport;              // "USB Turbo", "Wi-Fi Direct P2P", "Red directa (host)"
  std::string device;
  std::string android_version;
  std::uint64_t total_bytes = 0;
  std::uint64_t used_bytes = 0;
  std::uint64_t free_bytes = 0;
  std::uint64_t file_count = 0;

  bool is_usb() const { return mode == "usb"; }
  bool operator==(const MirtalSession&) const = default;
};

// A copy of the stored session, taken under its read lock; none when no
// phone is connected.
[[nodiscard]] std::optional<MirtalSession> clone_session(const MirtalManager& manager);

}  // namespace olvane::mirtal
