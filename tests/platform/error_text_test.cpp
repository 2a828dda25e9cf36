#include "platform/error_text.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <system_error>
#include <utility>

namespace olvane::platform {
namespace {

TEST(ErrorText, TheSystemsOwnCodeOrTheMessageAlone) {
  struct Case {
    int code;
    std::string text;
  };
  const Case cases[] = {
      {ENOENT, "No such file or directory (os error 2)"},
      {EACCES, "Permission denied (os error 13)"},
      {EIO, "Input/output error (os error 5)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    EXPECT_EQ(io_error_text(std::error_code(c.code, std::generic_category())), c.text);
    EXPECT_EQ(io_error_text(std::error_code(c.code, std::system_category())), c.text);
  }
  const std::error_code foreign = std::make_error_code(std::io_errc::stream);
  EXPECT_EQ(io_error_text(foreign), foreign.message());
}

TEST(ErrorText, RegistryCodesOfErrnos) {
  const std::pair<int, std::uint32_t> cases[] = {
      {ENOENT, 0x80070002}, {ENOTDIR, 0x80070003}, {EACCES, 0x80070005}, {EPERM, 0x80070005},
      {EEXIST, 0x800700B7}, {EBUSY, 0x80070020},   {ENOSPC, 0x80070070}, {EIO, 0x80004005},
  };
  for (const auto& [code, hresult] : cases) {
    SCOPED_TRACE(code);
    EXPECT_EQ(hresult_for(std::error_code(code, std::generic_category())), hresult);
  }
  EXPECT_EQ(hresult_for(std::make_error_code(std::io_errc::stream)), 0x80004005u);
}

}  // namespace
}  // namespace olvane::platform
