// The phone's files as virtual folders, made from the cached manifest: the
// root ("mirtal://root") with a folder of all files ("mirtal://all") and one
// per manifest category ("mirtal://cat/<percent-encoded category>"), each
// listing the files as FileEntry records ("mirtal://file/<id>"); and the
// search of the manifest for a "mirtal://" search root.
#pragma once

#include <string>
#include <string_view>

#include "fs/dir_listing.h"
#include "platform/result.h"
#include "runtime/runtime.h"
#include "search_records/search_result.h"

namespace olvane::mirtal {

struct MirtalManager;

inline constexpr std::size_t kMaxPhoneSearchHits = 200;

// The listing of `path` sorted by `sort_by` ("size", "type", "modified",
// else the name) and `sort_dir` ("desc" in any case descends; folders stay
// first). Uses the cached manifest unless `force_refresh` is set or it is
// empty; then fetches first. Fails with "Conecta tu móvil Mirtal primero
// desde la barra lateral" without a phone, or with the fetch's text. An
// unknown path lists every file under the root alone.
runtime::Task<Result<fs::RemoteListing>> list_phone_folder(MirtalManager manager, std::string path,
                                                           std::string sort_by,
                                                           std::string sort_dir,
                                                           bool force_refresh);

// The files of the cached manifest whose folded name, path or category holds
// every folded term of `query`, in manifest order, at most 200; never
// fetches and never fails. Score 150 when the name begins with the first
// term (or there is none), else 90.
[[nodiscard]] search::SearchResult search_phone_manifest(const MirtalManager& manager,
                                                         std::string_view query);

}  // namespace olvane::mirtal
