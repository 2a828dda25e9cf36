/*
 * Checks window_appearance_for's values for each theme and backdrop name, and the
 * set_window_appearance command. The command replies "null" and, once a WindowFrame is managed,
 * hands the computed appearance to that frame. When the frame's apply fails, the reply carries the
 * failure text.
 */
#include "app/window_appearance.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "app/test_app.h"

namespace olvane::app {
namespace {

TEST(WindowAppearance, ValuesFromThemeAndBackdrop) {
  struct Case {
    bool dark;
    std::string_view backdrop;
    WindowAppearance expected;
  };
  // Backdrop names match only exactly. "Mica", "mica " and "" get the same last field as "none",
  // while "tabbed" and "mica-alt" share one value.
  const Case cases[] = {
      {true, "none", {true, 2, 0x002E2C2C, 0x00000000, 1}},
      {false, "none", {false, 2, 0x00D4D4D8, 0x00F4F4F6, 1}},
      {true, "mica", {true, 2, 0x002E2C2C, 0x00000000, 2}},
      {true, "acrylic", {true, 2, 0x002E2C2C, 0x00000000, 3}},
      {false, "tabbed", {false, 2, 0x00D4D4D8, 0x00F4F4F6, 4}},
      {false, "mica-alt", {false, 2, 0x00D4D4D8, 0x00F4F4F6, 4}},
      {true, "Mica", {true, 2, 0x002E2C2C, 0x00000000, 1}},
      {true, "mica ", {true, 2, 0x002E2C2C, 0x00000000, 1}},
      {true, "", {true, 2, 0x002E2C2C, 0x00000000, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.backdrop) + (c.dark ? " dark" : " light"));
    EXPECT_EQ(window_appearance_for(c.dark, c.backdrop), c.expected);
  }
}

// The frame records every appearance before deciding whether to fail, so failed applies are
// counted too.
class RecordingFrame final : public WindowFrame {
 public:
  Result<void> apply(const WindowAppearance& appearance) override {
    applied.push_back(appearance);
    if (has_native_window) return {};
    return fail("window has no native handle");
  }
  std::vector<WindowAppearance> applied;
  bool has_native_window = true;
};

TEST(WindowAppearance, CommandAppliesToTheHostFrame) {
  olvane::testing::TestApp app;
  EXPECT_EQ(app.call("set_window_appearance", R"({"dark":true,"backdrop":"mica"})")->body,
            "null");  // no window of its own: nothing to apply

  auto frame = std::make_shared<RecordingFrame>();
  // Managed under the WindowFrame type, which is the type the command looks up, so later calls
  // reach this recording frame.
  app.app().states().manage<WindowFrame>(frame);
  // Two identical calls give two applies, so a repeated appearance is not skipped.
  for (int i = 0; i < 2; ++i) {
    const auto reply = app.call("set_window_appearance", R"({"dark":false,"backdrop":"tabbed"})");
    EXPECT_TRUE(reply->ok);
    EXPECT_EQ(reply->body, "null");
  }
  ASSERT_EQ(frame->applied.size(), 2u);
  EXPECT_EQ(frame->applied[1], window_appearance_for(false, "tabbed"));

  // Once apply fails, the reply is not ok and its body is exactly the frame's failure text.
  frame->has_native_window = false;
  const auto failed = app.call("set_window_appearance", R"({"dark":true,"backdrop":"none"})");
  EXPECT_FALSE(failed->ok);
  EXPECT_EQ(failed->body, "window has no native handle");
}

}  // namespace
}  // namespace olvane::app
