/*
 * Keeps the responders in a map keyed by scheme name, and builds the origin tables that the hosts
 * supply.
 */
#include "bridge/scheme_responders.h"

#include "json/writer.h"

namespace olvane::bridge {

void SchemeResponders::set(std::string_view scheme, SchemeResponder responder) {
  responders_[std::string(scheme)] = std::move(responder);
}

void SchemeResponders::handle(std::string_view scheme, SchemeRequest request,
                              SchemeRespond respond) const {
  const auto found = responders_.find(std::string(scheme));
  // An unknown scheme, or one set with an empty responder, gets the default response: a 404.
  if (found == responders_.end() || !found->second) return respond(SchemeResponse{});
  found->second(std::move(request), std::move(respond));
}

std::string SchemeOrigins::origin_of(std::string_view scheme) const {
  for (const auto& [name, origin] : origins)
    if (name == scheme) return origin;
  return {};
}

std::string SchemeOrigins::media_origin_of(std::string_view scheme) const {
  if (media_origin.empty()) return origin_of(scheme);
  if (scheme == "olvane-file") return media_origin;
  return media_origin + "/" + std::string(scheme);
}

std::string SchemeOrigins::to_json() const {
  json::Writer writer;
  writer.begin_object();
  // Members are written in table order, which is kDataSchemes order for both built tables.
  for (const auto& [name, origin] : origins) {
    writer.key(name);
    writer.string(origin);
  }
  writer.end_object();
  return writer.take();
}

SchemeOrigins custom_scheme_origins() {
  SchemeOrigins table;
  for (std::string_view scheme : kDataSchemes)
    table.origins.emplace_back(std::string(scheme), std::string(scheme) + "://localhost");
  return table;
}

SchemeOrigins loopback_scheme_origins(std::string_view base) {
  SchemeOrigins table;
  for (std::string_view scheme : kDataSchemes)
    table.origins.emplace_back(std::string(scheme),
                               std::string(base) + "/scheme/" + std::string(scheme));
  return table;
}

}  // namespace olvane::bridge
