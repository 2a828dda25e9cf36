// The properties window through the file manager's D-Bus interface.
#include <gio/gio.h>
#include <sys/stat.h>

#include <cerrno>
#include <memory>

#include "platform/glib_owned.h"
#include "platform/launcher.h"

namespace olvane::platform {
namespace {

constexpr int kTimeoutMs = 5000;

OsResult<void> no_file_manager() {
  return tl::unexpected(make_error_code(LaunchError::kNoFileManager));
}

}  // namespace

OsResult<void> show_item_properties(const std::string& posix_path) {
  struct stat info {};
  if (::lstat(posix_path.c_str(), &info) != 0) return last_os_error();

  GText uri(g_filename_to_uri(posix_path.c_str(), nullptr, nullptr));
  if (!uri) return os_error(EINVAL);

  // A connection of its own each time, to the bus the environment names now,
  // rather than the process-wide one GIO would cache.
  GText address(g_dbus_address_get_for_bus_sync(G_BUS_TYPE_SESSION, nullptr, nullptr));
  if (!address) return no_file_manager();
  GObjectPtr<GDBusConnection> bus(g_dbus_connection_new_for_address_sync(
      address.get(),
      static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                        G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
      nullptr, nullptr, nullptr));
  if (!bus) return no_file_manager();

  const char* uris[] = {uri.get(), nullptr};
  GVariant* reply = g_dbus_connection_call_sync(
      bus.get(), "org.freedesktop.FileManager1", "/org/freedesktop/FileManager1",
      "org.freedesktop.FileManager1", "ShowItemProperties", g_variant_new("(^ass)", uris, ""),
      nullptr, G_DBUS_CALL_FLAGS_NONE, kTimeoutMs, nullptr, nullptr);
  g_dbus_connection_close_sync(bus.get(), nullptr, nullptr);
  if (!reply) return no_file_manager();
  g_variant_unref(reply);
  return {};
}

}  // namespace olvane::platform
