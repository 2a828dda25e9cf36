/*
 * Runs a command call across threads. async_initiate suspends the calling coroutine and hands its
 * completion handler to start, which posts the dispatch to the UI thread. The handler is wrapped
 * in a deliver function that the ReplyHandle calls with the reply, which posts the resume back.
 */
#include "devbridge/ui_call.h"

#include <boost/asio/associated_executor.hpp>
#include <boost/asio/async_result.hpp>
#include <boost/asio/execution/outstanding_work.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/prefer.hpp>
#include <memory>
#include <optional>
#include <utility>

namespace olvane::devbridge {

runtime::Task<bridge::Reply> call_on_ui(runtime::UiThread& ui, bridge::Dispatcher& dispatcher,
                                        std::string command, bridge::Payload args) {
  auto start = [&ui, &dispatcher](auto handler, std::string command, bridge::Payload args) {
    using Handler = decltype(handler);
    // The reply may come from any thread; it resumes the caller on its own
    // executor, which is kept busy until then.
    auto executor = boost::asio::prefer(boost::asio::get_associated_executor(handler),
                                        boost::asio::execution::outstanding_work.tracked);
    // The handler lives in one shared slot, so every copy of deliver resumes the same coroutine;
    // the posted step moves it out and empties the slot before resuming.
    auto waiting = std::make_shared<std::optional<Handler>>(std::move(handler));
    bridge::ReplyHandle::Deliver deliver = [waiting, executor](bridge::Reply reply) {
      boost::asio::post(executor, [waiting, reply = std::move(reply)]() mutable {
        Handler resume = std::move(**waiting);
        waiting->reset();
        std::move(resume)(std::move(reply));
      });
    };
    auto payload = std::make_shared<bridge::Payload>(std::move(args));
    ui.post([&dispatcher, deliver = std::move(deliver), command = std::move(command), payload] {
      bridge::ReplyHandle reply(deliver);
      // A command the dispatcher does not take is failed here, so the caller is still resumed.
      if (!dispatcher.dispatch(command, *payload, reply))
        reply.failure(bridge::command_not_found_text(command));
    });
  };
  co_return co_await boost::asio::async_initiate<const boost::asio::use_awaitable_t<>&,
                                                 void(bridge::Reply)>(
      std::move(start), boost::asio::use_awaitable, std::move(command), std::move(args));
}

}  // namespace olvane::devbridge
