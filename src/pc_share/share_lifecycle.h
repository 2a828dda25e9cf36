// Starting and stopping the share server. A start binds the listener (port
// 8789, else one the system picks), makes a new certificate and session
// token, stores the server record, starts the listener task and logs "Puente
// TLS listo". A stop clears the record and the running flag and bumps the
// generation, which ends the listener within half a second.
#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "bridge/app_handle.h"
#include "pc_share/pc_share_server.h"
#include "platform/result.h"

namespace olvane::pc_share {

inline constexpr std::string_view kUsbHost = "127.0.0.1";
inline constexpr std::string_view kFallbackHost = "192.168.49.2";

// What the phone is told to reach the running server with.
struct PairingDetails {
  PcShareServerInfo info;
  std::string access_mode;  // "read-write" or "read-only"
  bool include_cloud = false;
};

// The body of POST /api/pc-handshake: eight keys, sorted.
[[nodiscard]] nlohmann::json pairing_body(const PairingDetails& details,
                                          std::string_view transport);

// The details of the running server when sharing is enabled; none otherwise.
[[nodiscard]] std::optional<PairingDetails> running_server_info(const PcShareServer& server);

// The local IPv4 address this machine would use to reach the phone (a UDP
// socket connected to it; nothing is sent), else "192.168.49.2".
[[nodiscard]] std::string probe_local_host(const std::string& phone_host, std::uint16_t phone_port);

// Stops any running server and starts a new one for `host`, listening on 127.0.0.1
// for USB, else on `host` itself (0.0.0.0 when that address is not this
// machine's). Failures: "El acceso a la PC desde el móvil está desactivado",
// "No se pudo abrir puerto para compartir PC: {}", the certificate's texts.
[[nodiscard]] Result<PairingDetails> start_pc_share(const PcShareServer& server,
                                                    const bridge::AppHandle& app,
                                                    const std::string& host, bool usb);

// Never fails; emits the stopped status. Takes no lock beyond the record's.
void stop_pc_share(const PcShareServer& server, const bridge::AppHandle& app);

}  // namespace olvane::pc_share
