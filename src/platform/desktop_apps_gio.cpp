/*
 * Lists and launches desktop applications through GIO, and edits the user's mimeapps.list directly
 * as a GKeyFile. Setting and removing a default both go through update_mimeapps. It loads the
 * file, moves or drops the id in both the "Default Applications" and "Added Associations" lists of
 * the type, and writes the file back only when either list changed. The file's path is worked out
 * again on every call from XDG_CONFIG_HOME or the profile folder.
 */
#include <gio/gdesktopappinfo.h>
#include <gio/gio.h>

#include <algorithm>
#include <cstdlib>
#include <memory>

#include "platform/desktop_apps.h"
#include "platform/glib_owned.h"
#include "platform/known_folders.h"
#include "platform/launcher.h"
#include "platform/private_file.h"
#include "platform/user_launch_context.h"

namespace olvane::platform {
namespace {

struct KeyFileFree {
  void operator()(GKeyFile* file) const { g_key_file_free(file); }
};

constexpr const char* kDefaultGroup = "Default Applications";
constexpr const char* kAddedGroup = "Added Associations";

// "$XDG_CONFIG_HOME/mimeapps.list", else ~/.config/mimeapps.list.
std::optional<std::string> user_mimeapps_path() {
  // Only an absolute XDG_CONFIG_HOME is taken; an empty or relative value falls back to ~/.config.
  if (const char* config = std::getenv("XDG_CONFIG_HOME"); config != nullptr && config[0] == '/')
    return std::string(config) + "/mimeapps.list";
  const auto home = known_folder_path(KnownFolder::kProfile);
  if (!home) return std::nullopt;
  return *home + "/.config/mimeapps.list";
}

std::optional<std::string> content_type_of(const std::string& posix_path) {
  GObjectPtr<GFile> file(g_file_new_for_path(posix_path.c_str()));
  GObjectPtr<GFileInfo> info(g_file_query_info(file.get(), G_FILE_ATTRIBUTE_STANDARD_CONTENT_TYPE,
                                               G_FILE_QUERY_INFO_NONE, nullptr, nullptr));
  if (!info) return std::nullopt;
  const char* type = g_file_info_get_content_type(info.get());
  if (type == nullptr) return std::nullopt;
  return std::string(type);
}

std::unique_ptr<GKeyFile, KeyFileFree> load_mimeapps(const std::string& path) {
  std::unique_ptr<GKeyFile, KeyFileFree> file(g_key_file_new());
  // Load errors are ignored, so a missing or unreadable file gives an empty key file and the first
  // edit starts a new one. Comments are kept so that rewriting the file preserves the user's
  // notes.
  g_key_file_load_from_file(file.get(), path.c_str(), G_KEY_FILE_KEEP_COMMENTS, nullptr);
  return file;
}

OsResult<void> save_mimeapps(GKeyFile* file, const std::string& path) {
  gsize length = 0;
  GText text(g_key_file_to_data(file, &length, nullptr));
  // The folder is made first, since a user who has no ~/.config yet must still get a file. The
  // text goes into a sibling file, which replace_file then puts in the place of `path`.
  if (auto made = create_private_folder(path.substr(0, path.rfind('/'))); !made) return made;
  const std::string temporary = path + ".olvane-tmp";
  if (auto written = write_new_file(temporary, std::string_view(text.get(), length), 0644);
      !written)
    return written;
  return replace_file(temporary, path);
}

void set_list_value(GKeyFile* file, const char* group, const std::string& key,
                    const std::vector<std::string>& values) {
  // An empty list removes the key rather than writing an empty value, so dropping the last id
  // leaves no entry behind.
  if (values.empty()) {
    g_key_file_remove_key(file, group, key.c_str(), nullptr);
    return;
  }
  std::vector<const gchar*> pointers;
  for (const std::string& value : values) pointers.push_back(value.c_str());
  g_key_file_set_string_list(file, group, key.c_str(), pointers.data(), pointers.size());
}

std::vector<std::string> list_value(GKeyFile* file, const char* group, const std::string& key) {
  std::vector<std::string> values;
  gsize count = 0;
  GStrv list(g_key_file_get_string_list(file, group, key.c_str(), &count, nullptr));
  // The list is null when the group or key is absent, which gives an empty vector.
  for (gsize i = 0; list && i < count; ++i) values.emplace_back(list.get()[i]);
  return values;
}

// Drops `id` from the list under group/key, and puts it first when `first`;
// true when the list changed.
bool place_in_list(GKeyFile* file, const char* group, const std::string& key, const std::string& id,
                   bool first) {
  const std::vector<std::string> before = list_value(file, group, key);
  std::vector<std::string> after = before;
  // Every copy of `id` is removed. For example, [a, gedit, b] becomes [gedit, a, b] when `first`
  // is true and [a, b] otherwise.
  after.erase(std::remove(after.begin(), after.end(), id), after.end());
  if (first) after.insert(after.begin(), id);
  // This equality lets update_mimeapps skip the write, for example when the id is already first.
  if (after == before) return false;
  set_list_value(file, group, key, after);
  return true;
}

OsResult<void> update_mimeapps(const std::string& desktop_id, std::string_view mime_type,
                               bool make_default) {
  const auto path = user_mimeapps_path();
  // Without a home folder there is no file to edit, reported as ENOENT.
  if (!path) return os_error(ENOENT);
  auto file = load_mimeapps(*path);
  const std::string key(mime_type);
  const bool changed_default =
      place_in_list(file.get(), kDefaultGroup, key, desktop_id, make_default);
  // A new default also goes first among the added associations, and removal drops the id from both
  // lists.
  const bool changed_added = place_in_list(file.get(), kAddedGroup, key, desktop_id, make_default);
  // When neither list changed, the file is left untouched.
  if (!changed_default && !changed_added) return {};
  return save_mimeapps(file.get(), *path);
}

}  // namespace

std::vector<DesktopApplication> applications_for_file(const std::string& posix_path) {
  const auto type = content_type_of(posix_path);
  if (!type) return {};
  std::vector<DesktopApplication> applications;
  GList* all = g_app_info_get_all_for_type(type->c_str());
  for (GList* item = all; item != nullptr; item = item->next) {
    auto* app = G_APP_INFO(item->data);
    const char* id = g_app_info_get_id(app);
    // Entries with no desktop-file id, and entries the desktop says not to show, are left out.
    if (id != nullptr && g_app_info_should_show(app))
      applications.push_back({id, g_app_info_get_display_name(app)});
  }
  // The caller owns both the list and its entries, so each entry is unreferenced and the list is
  // freed.
  g_list_free_full(all, g_object_unref);
  return applications;
}

OsResult<void> launch_application(const std::string& desktop_id, const std::string& posix_path) {
  GObjectPtr<GDesktopAppInfo> app(g_desktop_app_info_new(desktop_id.c_str()));
  if (!app) return tl::unexpected(make_error_code(LaunchError::kNoApplication));
  GObjectPtr<GFile> file(g_file_new_for_path(posix_path.c_str()));
  // A one-element list built on the stack holds the single file, so nothing needs freeing
  // afterwards.
  GList files{file.get(), nullptr, nullptr};
  GError* error = nullptr;
  GObjectPtr<GAppLaunchContext> context(new_user_launch_context());
  if (!g_app_info_launch(G_APP_INFO(app.get()), &files, context.get(), &error)) {
    // The GError detail is dropped; every launch failure is reported as kNoApplication.
    g_error_free(error);
    return tl::unexpected(make_error_code(LaunchError::kNoApplication));
  }
  return {};
}

std::optional<std::string> user_applications_folder() {
  // The user's data home comes from the kLocalAppData known folder.
  const auto data_home = known_folder_path(KnownFolder::kLocalAppData);
  if (!data_home) return std::nullopt;
  return *data_home + "/applications";
}

std::optional<std::string> default_application_for(std::string_view mime_type) {
  // FALSE means the application need not accept URIs, so programs that take only local paths also
  // count.
  GObjectPtr<GAppInfo> app(g_app_info_get_default_for_type(std::string(mime_type).c_str(), FALSE));
  if (!app || g_app_info_get_id(app.get()) == nullptr) return std::nullopt;
  return std::string(g_app_info_get_id(app.get()));
}

std::optional<std::string> user_default_application_for(std::string_view mime_type) {
  const auto path = user_mimeapps_path();
  if (!path) return std::nullopt;
  auto file = load_mimeapps(*path);
  // Only the user's own "Default Applications" list is read; system-wide defaults are not
  // consulted, unlike default_application_for.
  const auto values = list_value(file.get(), kDefaultGroup, std::string(mime_type));
  if (values.empty()) return std::nullopt;
  return values.front();
}

OsResult<void> set_default_application(const std::string& desktop_id, std::string_view mime_type) {
  return update_mimeapps(desktop_id, mime_type, true);
}

OsResult<void> remove_application_associations(const std::string& desktop_id,
                                               std::string_view mime_type) {
  return update_mimeapps(desktop_id, mime_type, false);
}

}  // namespace olvane::platform
