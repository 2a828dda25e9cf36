// search_files: one SearchQuery sent down one of three roads by its root. A
// "gdrive://" or "onedrive://" root searches that cloud drive by name, a
// "mirtal://" root the connected phone's manifest, anything else (or no root)
// the local index through SearchEngine::search on the blocking pool.
#pragma once

#include <optional>
#include <string_view>

#include "cloud/cloud_manager.h"
#include "cloud/cloud_provider.h"
#include "mirtal/mirtal_manager.h"
#include "platform/path_map.h"
#include "platform/result.h"
#include "runtime/runtime.h"
#include "search/search_engine.h"

namespace olvane::app {

// The provider of a root that, trimmed, begins with "gdrive://" or
// "onedrive://" (case-sensitive); none otherwise.
[[nodiscard]] std::optional<cloud::CloudProvider> cloud_root_provider(std::string_view root);

// Whether the trimmed root begins with "mirtal://" (case-sensitive).
[[nodiscard]] bool is_phone_root(std::string_view root);

// The command's work; the failure is the user-facing text ("Regex inválido:
// {}", "{} no está conectado", ...). Runs on the task runtime; the caller
// keeps the arguments alive until it resumes.
[[nodiscard]] runtime::Task<Result<search::SearchResult>> search_files(
    const search::SearchQuery& query, const search::SearchEngine& engine,
    const cloud::CloudManager& cloud, const mirtal::MirtalManager& phone,
    const platform::PathMap& drives);

}  // namespace olvane::app
