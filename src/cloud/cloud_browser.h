// Opening cloud pages in the user's browser. The opener is a seam shared by
// every copy of the cloud manager: the application opens addresses through
// the desktop's default application (fs::open_entry), tests record them.
#pragma once

#include <functional>
#include <string>

#include "platform/result.h"

namespace olvane::cloud {

struct CloudManager;

// Opens one address; blocks until the desktop has taken it. Set before the
// first command runs, read-only afterwards.
struct Opener {
  std::function<Result<void>(const std::string& address)> open;

  // Through fs::open_entry ("No se pudo abrir: {}" on failure).
  [[nodiscard]] static Opener desktop();
};

// The page of a cloud item: the address its listing recorded when that is an
// https address, else the provider's page for it (Drive's
// "{drive_web}/file/d/{id}/view", OneDrive's start page "{onedrive_web}/").
// Never opens any other kind of address (file:, a program, plain http).
[[nodiscard]] Result<std::string> cloud_page_address(const CloudManager& manager,
                                                     std::string_view path);

}  // namespace olvane::cloud
