// CloudProvider alone: the two cloud drives an account can be connected to,
// for code that names a provider without reading it from command arguments.
#pragma once

namespace olvane::cloud {

enum class CloudProvider { kGdrive, kOnedrive };

}  // namespace olvane::cloud
