// A compression alone in a process of its own, for the tests that kill it
// part-way:
//   olvane_compress_child best|hidden SOURCE ARCHIVE
// compresses the Windows path SOURCE into the Windows path ARCHIVE (drives
// from OLVANE_DRIVES), its archive file unnamed where the file system allows
// (best) or always hidden (hidden, what file systems without unnamed files
// get). Exits 0 when the archive is complete, 1 otherwise.
#include <iostream>
#include <memory>
#include <string>

#include "app/application.h"
#include "operations/zip_archive.h"
#include "runtime/ui_thread.h"

int main(int argc, char** argv) {
  using namespace olvane;
  if (argc != 4) {
    std::cerr << "usage: olvane_compress_child best|hidden SOURCE ARCHIVE\n";
    return 2;
  }
  runtime::OwnUiThread ui;
  app::Application application(ui, std::nullopt);
  operations::OperationControl control;
  operations::ProgressReporter reporter(application.handle(),
                                        std::make_shared<operations::OperationList>(), "child");
  const auto kind = std::string(argv[1]) == "hidden" ? platform::IncomingKind::kHidden
                                                     : platform::IncomingKind::kBest;
  const auto done =
      operations::compress_zip(application.drives(), {argv[2]}, argv[3], control, reporter, kind);
  if (!done) std::cerr << done.error().text << "\n";
  return done ? 0 : 1;
}
