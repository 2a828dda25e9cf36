// The answer to one command call. A ReplyHandle answers exactly once: the
// first answer is delivered, later ones are ignored, and a handle destroyed
// without answering delivers a failure, so no call is ever left pending.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <utility>

namespace olvane::bridge {

struct Reply {
  bool ok = false;
  // ok: the compact JSON of the result ("null" for none); else the failure text.
  std::string body;
  // Kept with the reply until it has left the process (see
  // runtime/large_replies.h); empty for most replies.
  std::shared_ptr<const void> hold;
};

class ReplyHandle {
 public:
  using Deliver = std::function<void(Reply)>;

  ReplyHandle() = default;
  explicit ReplyHandle(Deliver deliver) : deliver_(std::move(deliver)) {}
  ReplyHandle(ReplyHandle&& other) noexcept : deliver_(std::exchange(other.deliver_, nullptr)) {}
  ReplyHandle& operator=(ReplyHandle&& other) noexcept;
  ReplyHandle(const ReplyHandle&) = delete;
  ReplyHandle& operator=(const ReplyHandle&) = delete;
  ~ReplyHandle();

  void ok_json(std::string json, std::shared_ptr<const void> hold = nullptr);
  void ok_null() { ok_json("null"); }
  void failure(std::string text);
  bool answered() const { return !deliver_; }

 private:
  void send(Reply reply);

  Deliver deliver_;
};

// The text of a call whose command ended without answering; only a bug does.
inline constexpr const char* kNoReplyText = "command ended without a reply";

}  // namespace olvane::bridge
