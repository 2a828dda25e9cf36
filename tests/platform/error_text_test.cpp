#include "platform/error_text.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <system_error>

namespace olvane::platform {
namespace {

TEST(ErrorText, IoAndWindowsForms) {
  struct Case {
    int code;
    std::string io;
    std::string windows;
  };
  const Case cases[] = {
      {ENOENT, "No such file or directory (os error 2)", "No such file or directory (0x80070002)"},
      {ENOTDIR, "Not a directory (os error 20)", "Not a directory (0x80070003)"},
      {EACCES, "Permission denied (os error 13)", "Permission denied (0x80070005)"},
      {EPERM, "Operation not permitted (os error 1)", "Operation not permitted (0x80070005)"},
      {EEXIST, "File exists (os error 17)", "File exists (0x800700B7)"},
      {EBUSY, "Device or resource busy (os error 16)", "Device or resource busy (0x80070020)"},
      {ENOSPC, "No space left on device (os error 28)", "No space left on device (0x80070070)"},
      {EIO, "Input/output error (os error 5)", "Input/output error (0x80004005)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    const std::error_code error(c.code, std::generic_category());
    EXPECT_EQ(io_error_text(error), c.io);
    EXPECT_EQ(windows_error_text(error), c.windows);
  }
  const std::error_code foreign = std::make_error_code(std::io_errc::stream);
  EXPECT_EQ(hresult_for(foreign), 0x80004005u);
}

}  // namespace
}  // namespace olvane::platform
