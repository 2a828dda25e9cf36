/*
 * Writes a StartupPath as one JSON object through json::Writer; serialize_startup_path wraps that
 * in a fresh writer and returns the taken text.
 */
#include "app/startup_path_json.h"

namespace olvane::app {

void write_startup_path(json::Writer& writer, const StartupPath& path) {
  writer.begin_object()
      .key("path")
      .string(path.path)
      .key("select_path")
      .optional_string(path.select_path)
      .end_object();
}

std::string serialize_startup_path(const StartupPath& path) {
  json::Writer writer;
  write_startup_path(writer, path);
  return writer.take();
}

}  // namespace olvane::app
