// What the accepted connections of the servers may hold. Each listener has a
// gate: a cap on its open connections and, for a listener that peers reach
// from many addresses, a lower cap per peer address. All gates of the process
// together keep to half of its descriptor limit; the other half stays with
// the application's own work (files, watchers, pipes, and the files the
// requests themselves open).
//
// A connection enters unadmitted. Until its request shows the right
// credentials it may be evicted to make room for a newcomer, so idle
// connections can delay nobody; an admitted connection is never evicted. The
// newcomer takes the place of the oldest connection that has sent nothing
// yet, and only when there is none that of the oldest one still in its
// handshake or its request: a client that talks at once (the phone, a
// delayed link away) reaches admission through any number of silent ones.
// Whether a connection has sent anything is read from its socket's own
// counts, so a caller just accepted with its request already in is never
// taken for silent, whether or not its reader has woken yet. A newcomer finds
// no place only when every place it could take is held by admitted
// connections.
//
// A gate may keep places for the one peer it is paired with (the share's
// phone): `paired_places` of them, besides `max_connections` and past the
// process ceiling, taken only by connections from that peer's address.
// Connections from elsewhere can neither take nor evict them, so no flood
// from other addresses delays that peer; among its own connections the rule
// above holds.
//
// The gate takes one process-wide lock for a few list steps per accept, admit
// and close; nothing here blocks or waits. An eviction runs on the evicted
// connection's strand.
#pragma once

#include <boost/asio/any_io_executor.hpp>
#include <boost/asio/ip/address.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/system/error_code.hpp>
#include <chrono>
#include <cstddef>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <string>

namespace olvane::runtime {

// How long a connection may take from its accept to the end of its first
// request head (the TLS handshake included): long enough for any client that
// means to talk, short enough that idle ones do not pile up.
inline constexpr std::chrono::milliseconds kHeadTimeout{5000};

struct GateLimits {
  std::size_t max_connections = 0;
  // Connections open at once from one peer address.
  std::size_t max_per_address = std::numeric_limits<std::size_t>::max();
  // Connections open at once from the paired peer's address, in places of
  // their own.
  std::size_t paired_places = 0;
};

class ConnectionPlace;

class ConnectionGate {
 public:
  explicit ConnectionGate(GateLimits limits);

  // A place for the connection just accepted from `peer`, whose session runs
  // on `strand`; it may evict an unadmitted connection. `paired` is the
  // address of the peer the gate keeps places for now, if any. None: close
  // the connection at once.
  [[nodiscard]] std::optional<ConnectionPlace> enter(
      const boost::asio::ip::address& peer, const boost::asio::any_io_executor& strand,
      const std::optional<boost::asio::ip::address>& paired = std::nullopt);
  // The same for a socket just accepted on the strand of its session; none
  // when it found no place or its peer is gone, and then it is closed. While
  // the connection waits for admission, other accepts look at the socket
  // (never reading it) to tell whether its peer has sent anything; a place
  // entered without its socket counts as silent.
  [[nodiscard]] std::optional<ConnectionPlace> enter(
      boost::asio::ip::tcp::socket& socket,
      const std::optional<boost::asio::ip::address>& paired = std::nullopt);

  struct State;

 private:
  std::shared_ptr<State> state_;
};

// One connection's place; leaving it (destruction) frees it. Used on the
// connection's strand.
class ConnectionPlace {
 public:
  struct Entry;
  explicit ConnectionPlace(std::shared_ptr<Entry> entry);
  ConnectionPlace(ConnectionPlace&& other) noexcept = default;
  ConnectionPlace& operator=(ConnectionPlace&& other) noexcept;
  ConnectionPlace(const ConnectionPlace&) = delete;
  ConnectionPlace& operator=(const ConnectionPlace&) = delete;
  ~ConnectionPlace();

  // Sets what an eviction runs: it closes the connection's socket. The place
  // must be destroyed before what `close` touches. Runs `close` at once when
  // the connection was evicted already.
  void close_with(std::function<void()> close);

  // The request showed the right credentials: the place can no longer be
  // taken. False when it was taken already; the connection must end.
  [[nodiscard]] bool admit();

 private:
  void leave();

  std::shared_ptr<Entry> entry_;
};

// The pause after a failed accept (out of descriptors, for instance): 50 ms,
// doubling up to 1 s while the failures go on, so a listener at the limit
// neither spins nor keeps its clients waiting long once descriptors free up.
// The first failure of a run is logged once, when the listener has a name.
class AcceptBackoff {
 public:
  explicit AcceptBackoff(std::string log_name = {});

  [[nodiscard]] std::chrono::milliseconds failed(const boost::system::error_code& error);
  void succeeded() { pause_ = std::chrono::milliseconds::zero(); }

 private:
  std::string log_name_;
  std::chrono::milliseconds pause_{0};
};

}  // namespace olvane::runtime
