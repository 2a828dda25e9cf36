/*
 * Registers the handlers of the olvane-thumb and olvane-file schemes and turns each HttpAnswer
 * into a bridge response. Thumbnail requests run as detached coroutines that take a permit from
 * the shared semaphore and build the answer on the rendering lane. File requests are posted
 * straight to the blocking pool without a permit. Any exception while building an answer becomes a
 * bare 500.
 */
#include "preview/preview_schemes.h"

#include <boost/asio/post.hpp>
#include <exception>

#include "preview/file_scheme.h"
#include "preview/thumbnail_response.h"
#include "runtime/async_semaphore.h"

namespace olvane::preview {
namespace {

bridge::SchemeResponse to_response(HttpAnswer answer) {
  bridge::SchemeResponse response{answer.status, std::move(answer.headers), std::move(answer.body),
                                  std::nullopt};
  if (answer.stream) {
    // The length is read before the stream is moved into the reader, which empties answer.stream.
    const std::uint64_t length = answer.stream->length();
    response.stream = bridge::StreamedBody{
        length, [slice = std::move(answer.stream)](char* data, std::size_t size) {
          return slice->read(data, size);
        }};
  }
  return response;
}

runtime::Task<void> serve_thumb_scheme(const platform::PathMap& drives, std::string target,
                                       bridge::SchemeRespond respond,
                                       std::shared_ptr<ThumbnailCache> cache,
                                       std::shared_ptr<runtime::AsyncSemaphore> permits) {
  // Held until the answer has been handed over.
  auto permit = co_await permits->acquire();
  HttpAnswer answer;
  try {
    // The lambda's references to `target` and `cache` stay valid, as the coroutine frame lives
    // until the blocking call returns.
    answer = co_await runtime::run_blocking(
        [&] { return build_thumbnail_response(drives, target, *cache); },
        runtime::Lane::kRendering);
  } catch (const std::exception&) {
    answer = bare_status(500);
  }
  respond(to_response(std::move(answer)));
}

}  // namespace

void register_preview_schemes(bridge::SchemeResponders& responders, runtime::Runtime& runtime,
                              const platform::PathMap& drives,
                              std::shared_ptr<ThumbnailCache> cache,
                              std::shared_ptr<runtime::AsyncSemaphore> permits) {
  // `runtime` and `drives` are captured by reference, so both must outlive the responders.
  responders.set("olvane-thumb", [&runtime, &drives, cache, permits](
                                     bridge::SchemeRequest request, bridge::SchemeRespond respond) {
    runtime::spawn_detached(
        runtime.executor(),
        serve_thumb_scheme(drives, std::move(request.target), std::move(respond), cache, permits));
  });
  responders.set("olvane-file", [&runtime, &drives](bridge::SchemeRequest request,
                                                    bridge::SchemeRespond respond) {
    boost::asio::post(runtime.blocking().executor(), [&drives, request = std::move(request),
                                                      respond = std::move(respond)] {
      HttpAnswer answer;
      try {
        answer = serve_file_request(drives, request.method, request.target, request.headers);
      } catch (const std::exception&) {
        answer = bare_status(500);
      }
      respond(to_response(std::move(answer)));
    });
  });
}

}  // namespace olvane::preview
