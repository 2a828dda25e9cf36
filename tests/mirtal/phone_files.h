// Phone files for preview and thumbnail tests: a manifest put straight into
// the manager (previews never fetch it) and the fake phone's download answer
// for each id. Ids are letters and digits, so their query is "id=<id>".
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

#include "mirtal/manifest.h"
#include "mirtal/mirtal_manager.h"
#include "mirtal/phone_fake.h"

namespace olvane::testing {

inline mirtal::ManifestFile phone_file(std::string id, std::string name, std::uint64_t size,
                                       std::string mime = "") {
  mirtal::ManifestFile file;
  file.id = std::move(id);
  file.name = std::move(name);
  file.size_bytes = size;
  file.last_modified_ms = 1'700'000'000'000;
  file.mime_type = std::move(mime);
  return file;
}

inline void connect_to(mirtal::MirtalManager& manager, const PhoneFake& phone,
                       std::vector<mirtal::ManifestFile> files) {
  mirtal::MirtalSession session;
  session.base_url = phone.base_url();
  session.pin = "1234";
  manager.session->value = session;
  manager.manifest->value = mirtal::make_manifest(std::move(files));
}

inline void serve_text(const PhoneFake& phone, const std::string& id, const std::string& body) {
  phone.route({{"path", "/api/download"}, {"query", "id=" + id}, {"body", body}});
}

inline void serve_path(const PhoneFake& phone, const std::string& id,
                       const std::filesystem::path& file, int delay_ms = 0) {
  phone.route({{"path", "/api/download"},
               {"query", "id=" + id},
               {"file", file.string()},
               {"delay_ms", delay_ms}});
}

}  // namespace olvane::testing
