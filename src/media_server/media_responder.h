// The loopback media responder. The desktop web view plays <video> and
// <audio> only over HTTP, not from the olvane-file scheme, so the desktop app
// also serves the olvane-file answers (byte ranges included, bodies streamed)
// over HTTP on 127.0.0.1, at a random port, under a random token:
//
//   GET|HEAD http://127.0.0.1:<port>/media/<token>/file?path=<percent-encoded path>
//
// and the in-memory previews of the remote schemes in their own request form:
//
//   GET|HEAD http://127.0.0.1:<port>/media/<token>/olvane-mirtal/ram?key=<key>
//   GET|HEAD http://127.0.0.1:<port>/media/<token>/olvane-cloud/ram?key=<key>
//
// The host puts the returned origin into its SchemeOrigins as the media
// origin, so the stream addresses of video and audio previews point here.
// A Host header other than 127.0.0.1:<port> or localhost:<port> answers 403,
// a target outside /media/<token>/ answers 404, a method other than GET and
// HEAD 405; none of them has a body, and the connection closes after them.
// A connection's first head must arrive within a few seconds of its accept;
// at most 128 are open at once, a newcomer taking the place of the oldest
// one whose first request was not admitted yet, a silent one before one that
// has sent something (runtime/connection_gate.h).
//
// Nothing here blocks: the server runs on the application's runtime until the
// runtime stops (files are read on the blocking pool).
#pragma once

#include <string>

#include "app/application.h"
#include "platform/result.h"

namespace olvane::media_server {

// Binds a free port of 127.0.0.1 and starts serving `app`'s olvane-file
// responder there; returns the origin "http://127.0.0.1:<port>/media/<token>".
// `app` must outlive its runtime's threads. Fails when the port cannot be bound.
[[nodiscard]] OsResult<std::string> start_media_responder(app::Application& app);

}  // namespace olvane::media_server
