// pick_folder and pick_file: the chooser's answer in Windows form, a cancel
// as null, and a chooser that cannot be shown as the failure text.
#include "shellint/pickers.h"

#include <gtest/gtest.h>

#include "app/test_app.h"
#include "shellint/in_process_desktop.h"

namespace olvane::shellint {
namespace {

// Every pick fails with "no portal", and the other members do nothing. That leaves only the
// chooser-failure path of pick_path_blocking to test.
class BrokenChooser final : public Desktop {
 public:
  bool offer_clipboard(std::vector<ClipboardTarget>) override { return false; }
  std::vector<std::string> clipboard_targets(Deadline) override { return {}; }
  std::optional<std::string> clipboard_contents(std::string_view, Deadline) override {
    return std::nullopt;
  }
  void show_menu(std::vector<MenuItem>) override {}
  Result<std::optional<std::string>> pick(PickerKind) override { return fail("no portal"); }
};

TEST(Pickers, ReplyTheChosenPathOrNull) {
  // D: maps to /mnt/data. The queued answers are used up one per call, in order.
  testing::TestApp app(std::nullopt, platform::PathMap::from_drives_text("D:=/mnt/data"));
  auto desktop = app.app().states().find<InProcessDesktop>();
  desktop->queue_pick_answer("/mnt/data/fotos");
  desktop->queue_pick_answer(std::nullopt);
  desktop->queue_pick_answer("/");
  // /mnt/data/fotos comes back as D:\fotos, and / comes back as C:\. The backslashes are doubled
  // because the body is JSON.
  EXPECT_EQ(app.call("pick_folder", "{}")->body, R"("D:\\fotos")");
  EXPECT_EQ(app.call("pick_file", "{}")->body, "null");
  EXPECT_EQ(app.call("pick_folder", "{}")->body, R"("C:\\")");
  // Nothing queued: the user cancelled.
  EXPECT_EQ(app.call("pick_file", "{}")->body, "null");
}

TEST(Pickers, ChooserThatCannotOpen) {
  BrokenChooser broken;
  const platform::PathMap drives;
  // The message names the kind of chooser, folders or files, followed by the Desktop's own error
  // text.
  EXPECT_EQ(pick_path_blocking(broken, drives, PickerKind::kFolder).error().text,
            "No se pudo abrir selector de carpetas: no portal");
  EXPECT_EQ(pick_path_blocking(broken, drives, PickerKind::kFile).error().text,
            "No se pudo abrir selector de archivos: no portal");

  // /media/usb is outside the only mapping, C:=/home. It has no Windows form, so the pick fails
  // with the not-found OS error and no path is returned.
  InProcessDesktop outside;
  outside.queue_pick_answer("/media/usb");
  const auto picked = pick_path_blocking(outside, platform::PathMap::from_drives_text("C:=/home"),
                                         PickerKind::kFolder);
  ASSERT_FALSE(picked);
  EXPECT_EQ(picked.error().text, "No existe el archivo o la carpeta (os error 2)");
}

}  // namespace
}  // namespace olvane::shellint
