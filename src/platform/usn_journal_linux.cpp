/*
 * Reports the change journal unavailable: opening any volume fails with ENOTSUP.
 */
#include <cerrno>

#include "platform/usn_journal.h"

namespace olvane::platform {

OsResult<std::unique_ptr<UsnVolume>> open_usn_volume(char /*letter*/) { return os_error(ENOTSUP); }

bool usn_journal_supported() { return false; }

}  // namespace olvane::platform
