/*
 * Registers and unregisters Olvane as the folder handler in two stores: the emulated registry
 * values and a desktop entry made the inode/directory default. set_default_file_explorer writes or
 * deletes the registry values, then calls hand_folders_to_olvane or give_folders_back for the
 * desktop side, and ends by re-reading both stores through default_explorer_status, which
 * write_default_explorer_status serialises. Desktop-side failures are only logged; a registry
 * write failure fails an enable.
 */
#include "shellint/default_handler.h"

#include <unistd.h>

#include <array>
#include <cstdlib>
#include <iostream>

#include "platform/desktop_apps.h"
#include "platform/error_text.h"
#include "platform/key_store.h"
#include "platform/private_file.h"
#include "platform/sibling_program.h"
#include "platform/text_case.h"

namespace olvane::shellint {
namespace {

constexpr std::string_view kFolderOpenKey = R"(Software\Classes\Folder\shell\open\command)";
constexpr std::string_view kDirectoryOpenKey = R"(Software\Classes\Directory\shell\open\command)";
constexpr std::string_view kBackgroundKey =
    R"(Software\Classes\Directory\Background\shell\OlvaneOpen)";
constexpr std::string_view kBackgroundCommandKey =
    R"(Software\Classes\Directory\Background\shell\OlvaneOpen\command)";
constexpr std::array<std::string_view, 3> kRegisteredTrees = {
    R"(Software\Classes\Folder\shell\open)", R"(Software\Classes\Directory\shell\open)",
    kBackgroundKey};
// Olvane's own memory of the folder handler it replaced.
constexpr std::string_view kPreviousHandlerKey = R"(Software\Olvane\FolderHandler)";
constexpr std::string_view kPreviousHandlerValue = "Previous";

// The registry's code for an errno, as RegCreateKeyExW would report it.
unsigned win32_code(std::error_code error) {
  // A value whose upper half is 0x8007 yields its lower half, e.g. 0x80070005 gives 5; any other
  // value gives the fixed code 31.
  const std::uint32_t hresult = platform::hresult_for(error);
  return (hresult >> 16) == 0x8007 ? hresult & 0xFFFF : 31;
}

std::string key_store_failure(const platform::KeyStoreError& error, std::string_view key) {
  // The stage picks the message: a failure opening the key reads as a key write failure, anything
  // else as a value write failure.
  const std::string code = "WIN32_ERROR(" + std::to_string(win32_code(error.error)) + ")";
  if (error.stage == platform::KeyStoreError::Stage::kOpenKey)
    return "No se pudo escribir clave HKCU\\" + std::string(key) + ": " + code;
  return "No se pudo guardar valor en HKCU\\" + std::string(key) + ": " + code;
}

// No store when its path cannot be determined; callers then skip reading or deleting.
std::optional<platform::KeyStore> key_store() {
  auto path = platform::key_store_path();
  if (!path) return std::nullopt;
  return platform::KeyStore(std::move(*path));
}

// Installed means under /usr/, /opt/ or $HOME/.local/ with an absolute HOME: with HOME=/home/user,
// /home/user/.local/bin/olvane qualifies while /home/user/src/olvane does not.
bool is_installed_path(std::string_view program) {
  if (program.starts_with("/usr/") || program.starts_with("/opt/")) return true;
  const char* home = std::getenv("HOME");
  return home != nullptr && home[0] == '/' && program.starts_with(std::string(home) + "/.local/");
}

// The registered command names a program called olvane, in any letter case:
// another copy of the program counts too.
bool names_handler_program(std::string_view command) {
  // Matches a backslash, the name and a closing quote, so the program path must be quoted and end
  // in olvane: "C:\Apps\Olvane" "%1" lowers to text containing \olvane".
  const std::string lower = platform::ascii_lower(command);
  return lower.find("\\olvane\"") != std::string::npos;
}

// The argument quoting of an Exec line, then the escaping of its key file.
std::string exec_argument(std::string_view text) {
  // First escapes quote, backquote, dollar and backslash with a backslash and doubles %, all
  // inside double quotes, then doubles every backslash for the key file: /opt/a $b becomes "/opt/a
  // \\$b" and 50% becomes 50%%.
  std::string quoted = "\"";
  for (const char c : text) {
    if (c == '"' || c == '`' || c == '$' || c == '\\') quoted += '\\';
    if (c == '%') quoted += '%';
    quoted += c;
  }
  quoted += '"';
  std::string escaped;
  for (const char c : quoted) {
    if (c == '\\') escaped += '\\';
    escaped += c;
  }
  return escaped;
}

void log_desktop_failure(std::string_view what, std::error_code error) {
  std::cerr << "olvane: folder handler: " << what << ": " << platform::io_error_text(error) << '\n';
}

void hand_folders_to_olvane(platform::KeyStore& store, const std::string& program) {
  // The user's own default wins over the system one; Olvane's own entry is never remembered, so
  // registering twice keeps the default it first replaced.
  auto previous = platform::user_default_application_for(kFolderType);
  if (!previous) previous = platform::default_application_for(kFolderType);
  if (previous && *previous != kDesktopId)
    (void)store.set_string(kPreviousHandlerKey, kPreviousHandlerValue, *previous);

  // Each step below stops at its first failure and only logs it; registry values already written
  // stay and the caller still succeeds.
  const auto folder = platform::user_applications_folder();
  if (!folder)
    return log_desktop_failure("applications",
                               std::make_error_code(std::errc::no_such_file_or_directory));
  if (auto made = platform::create_private_folder(*folder); !made)
    return log_desktop_failure(*folder, made.error());
  const std::string path = *folder + "/" + std::string(kDesktopId);
  // Writing a .tmp file and renaming it over the entry keeps a half-written olvane.desktop out of
  // the applications folder.
  const std::string temporary = path + ".tmp";
  if (auto written = platform::write_new_file(temporary, handler_desktop_entry(program), 0644);
      !written)
    return log_desktop_failure(temporary, written.error());
  if (auto renamed = platform::replace_file(temporary, path); !renamed)
    return log_desktop_failure(path, renamed.error());
  // The default is set only once the entry file is in place.
  if (auto set = platform::set_default_application(std::string(kDesktopId), kFolderType); !set)
    log_desktop_failure("mimeapps.list", set.error());
}

void give_folders_back(platform::KeyStore& store) {
  const auto previous = store.get_string(kPreviousHandlerKey, kPreviousHandlerValue);
  // The remembered handler is restored only while Olvane is still the user default, so a default
  // chosen since then is left alone.
  if (previous && platform::user_default_application_for(kFolderType) == kDesktopId)
    if (auto restored = platform::set_default_application(*previous, kFolderType); !restored)
      log_desktop_failure(*previous, restored.error());
  // Olvane's own associations are removed whether or not a default was restored.
  if (auto removed =
          platform::remove_application_associations(std::string(kDesktopId), kFolderType);
      !removed)
    log_desktop_failure("mimeapps.list", removed.error());
  // The entry file and the remembered key go last, their results unchecked.
  if (const auto folder = platform::user_applications_folder())
    ::unlink((*folder + "/" + std::string(kDesktopId)).c_str());
  (void)store.delete_tree(kPreviousHandlerKey);
}

}  // namespace

OsResult<std::string> handler_program_path() {
  // Prefers an executable olvane beside this program, otherwise the running executable's own path
  // from /proc/self/exe.
  auto launcher = platform::sibling_program_path("olvane");
  if (launcher && ::access(launcher->c_str(), X_OK) == 0) return launcher;
  std::array<char, 4096> buffer{};
  // readlink does not terminate the text, so the returned length alone bounds the string.
  const ssize_t length = ::readlink("/proc/self/exe", buffer.data(), buffer.size() - 1);
  if (length < 0) return last_os_error();
  return std::string(buffer.data(), static_cast<std::size_t>(length));
}

DefaultExplorerStatus default_explorer_status(const platform::PathMap& drives,
                                              const OsResult<std::string>& program) {
  DefaultExplorerStatus status;
  if (program) {
    // An unknown program, or one outside the mapped drives, leaves current_exe empty.
    status.current_exe = drives.to_windows(*program).value_or("");
    status.is_installed_copy = is_installed_path(*program);
  }
  if (auto store = key_store()) {
    // Reads the default (empty-name) value of the folder open key; an empty string counts as not
    // registered.
    auto command = store->get_string(kFolderOpenKey, "");
    if (command && !command->empty()) status.registered_command = std::move(command);
  }
  // Default only when both stores agree: the registry command names an olvane program and
  // mimeapps.list makes olvane.desktop the user's default.
  status.is_default = status.registered_command &&
                      names_handler_program(*status.registered_command) &&
                      platform::user_default_application_for(kFolderType) == kDesktopId;
  return status;
}

Result<DefaultExplorerStatus> set_default_file_explorer(const platform::PathMap& drives,
                                                        const OsResult<std::string>& program,
                                                        bool enable) {
  auto store = key_store();
  // Disabling never fails: without a store nothing is deleted, and the status is re-read either
  // way.
  if (!enable) {
    if (store) {
      for (const std::string_view tree : kRegisteredTrees) (void)store->delete_tree(tree);
      give_folders_back(*store);
    }
    return default_explorer_status(drives, program);
  }

  // Enabling checks the program, then its Windows form, then the store, all before writing
  // anything.
  if (!program)
    return fail("No se pudo ubicar olvane.exe: " + platform::io_error_text(program.error()));
  const auto exe = drives.to_windows(*program);
  if (!exe)
    return fail("No se pudo ubicar olvane.exe: " + platform::io_error_text(std::make_error_code(
                                                       std::errc::no_such_file_or_directory)));
  if (!store)
    return fail(key_store_failure({platform::KeyStoreError::Stage::kOpenKey,
                                   std::make_error_code(std::errc::no_such_file_or_directory)},
                                  kFolderOpenKey));

  // With exe C:\Apps\olvane the open command is "C:\Apps\olvane" "%1".
  const std::string quoted_exe = "\"" + *exe + "\"";
  const std::string open_command = quoted_exe + " \"%1\"";
  struct Value {
    std::string_view key;
    std::string_view name;
    std::string data;
  };
  // Both open keys get the command as default value and an empty DelegateExecute; the background
  // key gets its label, icon and its own command.
  const Value values[] = {
      {kFolderOpenKey, "", open_command},
      {kFolderOpenKey, "DelegateExecute", ""},
      {kDirectoryOpenKey, "", open_command},
      {kDirectoryOpenKey, "DelegateExecute", ""},
      {kBackgroundKey, "", "Abrir aquí con Olvane"},
      {kBackgroundKey, "Icon", quoted_exe + ",0"},
      {kBackgroundCommandKey, "", quoted_exe + " \"%V\""},
  };
  // Writes stop at the first failure, leaving earlier values in place, and the desktop side is
  // then not touched.
  for (const Value& value : values)
    if (auto set = store->set_string(value.key, value.name, value.data); !set)
      return fail(key_store_failure(set.error(), value.key));
  // The desktop side uses the POSIX program path, not the Windows form written to the registry.
  hand_folders_to_olvane(*store, *program);
  return default_explorer_status(drives, program);
}

std::string handler_desktop_entry(std::string_view program) {
  // Exec ends with %U, so the desktop passes the folder URIs as arguments.
  return "[Desktop Entry]\n"
         "Type=Application\n"
         "Name=Olvane\n"
         "GenericName=Explorador de archivos\n"
         "Exec=" +
         exec_argument(program) +
         " %U\n"
         "Terminal=false\n"
         "Categories=System;FileTools;FileManager;\n"
         "MimeType=inode/directory;\n";
}

void write_default_explorer_status(json::Writer& writer, const DefaultExplorerStatus& status) {
  // Writes the four fields in a fixed key order; registered_command goes through optional_string
  // because it may be absent.
  writer.begin_object();
  writer.key("is_default");
  writer.boolean(status.is_default);
  writer.key("current_exe");
  writer.string(status.current_exe);
  writer.key("registered_command");
  writer.optional_string(status.registered_command);
  writer.key("is_installed_copy");
  writer.boolean(status.is_installed_copy);
  writer.end_object();
}

}  // namespace olvane::shellint
