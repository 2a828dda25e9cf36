/*
 * Forwards each answer through a deliver function that is cleared before it runs, so only the
 * first send reaches it.
 */
#include "bridge/reply.h"

namespace olvane::bridge {

ReplyHandle& ReplyHandle::operator=(ReplyHandle&& other) noexcept {
  if (this != &other) {
    // The call that the overwritten handle still owed is answered with a failure before the other
    // handle's call is taken over.
    if (deliver_) send({false, kNoReplyText, nullptr});
    deliver_ = std::exchange(other.deliver_, nullptr);
  }
  return *this;
}

ReplyHandle::~ReplyHandle() {
  if (deliver_) send({false, kNoReplyText, nullptr});
}

void ReplyHandle::ok_json(std::string json, std::shared_ptr<const void> hold) {
  send({true, std::move(json), std::move(hold)});
}

void ReplyHandle::failure(std::string text) { send({false, std::move(text), nullptr}); }

void ReplyHandle::send(Reply reply) {
  if (auto deliver = std::exchange(deliver_, nullptr)) deliver(std::move(reply));
}

}  // namespace olvane::bridge
