// The JSON form of a StartupPath: {"path": ..., "select_path": ... or null};
// the reply of take_startup_path and the payload of "open-external-path".
#pragma once

#include <string>

#include "app/startup_args.h"
#include "json/writer.h"

namespace olvane::app {

void write_startup_path(json::Writer& writer, const StartupPath& path);
std::string serialize_startup_path(const StartupPath& path);

}  // namespace olvane::app
