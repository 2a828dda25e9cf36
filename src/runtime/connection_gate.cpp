#include "runtime/connection_gate.h"

#include <algorithm>
#include <boost/asio/post.hpp>
#include <cstdint>
#include <iostream>
#include <list>
#include <map>
#include <mutex>

#include "platform/descriptor_limit.h"
#include "platform/tcp_traffic.h"

namespace olvane::runtime {

using Entry = ConnectionPlace::Entry;
using Waiting = std::list<std::shared_ptr<Entry>>;

struct ConnectionGate::State {
  explicit State(GateLimits limits) : limits(limits) {}

  const GateLimits limits;
  // Under the process lock. The paired peer's connections count apart.
  std::size_t open = 0;
  std::map<boost::asio::ip::address, std::size_t> open_by_address;
  std::size_t open_paired = 0;
};

// The socket of a connection, as the gate looks at it: its descriptor, -1
// when the gate was not given it, and which socket that was.
struct SocketSeen {
  int descriptor = -1;
  std::uint64_t identity = 0;
};

struct ConnectionPlace::Entry {
  Entry(std::shared_ptr<ConnectionGate::State> gate, boost::asio::ip::address peer, bool paired,
        boost::asio::any_io_executor strand, SocketSeen socket)
      : gate(std::move(gate)),
        peer(std::move(peer)),
        paired(paired),
        strand(std::move(strand)),
        socket(socket) {}

  const std::shared_ptr<ConnectionGate::State> gate;
  const boost::asio::ip::address peer;
  const bool paired;  // in one of the places kept for the paired peer
  const boost::asio::any_io_executor strand;
  const SocketSeen socket;
  // Under the process lock.
  bool counted = true;  // holds its place: neither evicted nor left
  bool waiting = true;  // not admitted, in the waiting list
  bool talked = false;  // data from the peer has reached the socket
  Waiting::iterator in_waiting;
  // On the strand only.
  bool evicted = false;
  std::function<void()> close;
};

namespace {

constexpr std::chrono::milliseconds kFirstAcceptPause{50};
constexpr std::chrono::milliseconds kLongestAcceptPause{1000};

// Every gate's connections; one lock for all, as they share one limit.
struct Process {
  std::mutex mutex;
  std::size_t open = 0;
  Waiting waiting;  // unadmitted connections, oldest first
};

// Never destroyed: sessions may still leave their places while the process
// exits.
Process& process() {
  static Process* const instance = new Process;
  return *instance;
}

std::size_t connection_ceiling() { return platform::descriptor_limit() / 2; }

// Under the process lock.
void stop_waiting(Process& all, Entry& entry) {
  if (!entry.waiting) return;
  entry.waiting = false;
  all.waiting.erase(entry.in_waiting);
}

// Under the process lock.
void uncount(Process& all, Entry& entry) {
  entry.counted = false;
  stop_waiting(all, entry);
  --all.open;
  if (entry.paired) {
    --entry.gate->open_paired;
    return;
  }
  --entry.gate->open;
  const auto at = entry.gate->open_by_address.find(entry.peer);
  if (--at->second == 0) entry.gate->open_by_address.erase(at);
}

// Under the process lock: no data from the peer has reached the connection's
// socket, whether or not its reader has woken to any (a caller just accepted
// has its request in already). The socket's own counts tell; data once seen
// marks the connection as one that talks for good. Without its socket a
// connection counts as silent.
bool is_silent(Entry& entry) {
  const SocketSeen& socket = entry.socket;
  // The counts first, the identity after: when it still matches, the counts
  // were this socket's, not those of a later one given its closed number.
  if (!entry.talked && socket.descriptor >= 0)
    entry.talked = platform::tcp_peer_has_sent(socket.descriptor) &&
                   platform::socket_identity(socket.descriptor) == socket.identity;
  return !entry.talked;
}

// Under the process lock: the oldest silent unadmitted connection that
// `fits`, else the oldest unadmitted one.
template <class Fits>
std::shared_ptr<Entry> oldest_waiting(Process& all, Fits fits) {
  const auto first = [&](auto also) {
    return std::find_if(
        all.waiting.begin(), all.waiting.end(),
        [&](const std::shared_ptr<Entry>& entry) { return fits(*entry) && also(*entry); });
  };
  auto at = first(is_silent);
  if (at == all.waiting.end()) at = first([](const Entry&) { return true; });
  return at == all.waiting.end() ? nullptr : *at;
}

// Under the process lock: frees `victim`'s place now; its socket closes on
// its strand.
void evict(Process& all, const std::shared_ptr<Entry>& victim) {
  uncount(all, *victim);
  boost::asio::post(victim->strand, [victim] {
    victim->evicted = true;
    if (victim->close) victim->close();
  });
}

// A place in `gate` for a connection from `peer` with `socket`, see
// ConnectionGate::enter.
std::optional<ConnectionPlace> enter_gate(const std::shared_ptr<ConnectionGate::State>& gate,
                                          const boost::asio::ip::address& peer,
                                          const boost::asio::any_io_executor& strand,
                                          const std::optional<boost::asio::ip::address>& paired,
                                          SocketSeen socket) {
  const std::size_t ceiling = connection_ceiling();
  const GateLimits& limits = gate->limits;
  const bool is_paired = limits.paired_places > 0 && paired == peer;
  Process& all = process();
  std::lock_guard lock(all.mutex);
  const auto from_peer = gate->open_by_address.find(peer);
  const std::size_t open_from_peer =
      from_peer == gate->open_by_address.end() ? 0 : from_peer->second;
  // Only the paired peer's connections make room among its places, and they
  // take no other place.
  const auto ours = [&](const Entry& entry) {
    return entry.gate == gate && entry.paired == is_paired;
  };
  std::shared_ptr<Entry> victim;
  bool full = true;
  if (is_paired) {
    if (gate->open_paired >= limits.paired_places)
      victim = oldest_waiting(all, ours);
    else
      full = false;
  } else if (open_from_peer >= limits.max_per_address) {
    victim =
        oldest_waiting(all, [&](const Entry& entry) { return ours(entry) && entry.peer == peer; });
  } else if (gate->open >= limits.max_connections) {
    victim = oldest_waiting(all, ours);
  } else if (all.open >= ceiling) {
    victim = oldest_waiting(all, [](const Entry& entry) { return !entry.paired; });
  } else {
    full = false;
  }
  if (full && !victim) return std::nullopt;
  if (victim) evict(all, victim);

  auto entry = std::make_shared<Entry>(gate, peer, is_paired, strand, socket);
  ++all.open;
  if (is_paired) {
    ++gate->open_paired;
  } else {
    ++gate->open;
    ++gate->open_by_address[peer];
  }
  entry->in_waiting = all.waiting.insert(all.waiting.end(), entry);
  return ConnectionPlace(std::move(entry));
}

}  // namespace

ConnectionGate::ConnectionGate(GateLimits limits) : state_(std::make_shared<State>(limits)) {}

std::optional<ConnectionPlace> ConnectionGate::enter(
    const boost::asio::ip::address& peer, const boost::asio::any_io_executor& strand,
    const std::optional<boost::asio::ip::address>& paired) {
  return enter_gate(state_, peer, strand, paired, {});
}

std::optional<ConnectionPlace> ConnectionGate::enter(
    boost::asio::ip::tcp::socket& socket, const std::optional<boost::asio::ip::address>& paired) {
  boost::system::error_code error;
  const auto peer = socket.remote_endpoint(error);
  std::optional<ConnectionPlace> place;
  SocketSeen seen;
  if (const auto identity = platform::socket_identity(socket.native_handle()))
    seen = {socket.native_handle(), *identity};
  if (!error) place = enter_gate(state_, peer.address(), socket.get_executor(), paired, seen);
  if (!place) socket.close(error);
  return place;
}

ConnectionPlace::ConnectionPlace(std::shared_ptr<Entry> entry) : entry_(std::move(entry)) {}

ConnectionPlace& ConnectionPlace::operator=(ConnectionPlace&& other) noexcept {
  if (this != &other) {
    leave();
    entry_ = std::move(other.entry_);
  }
  return *this;
}

ConnectionPlace::~ConnectionPlace() { leave(); }

void ConnectionPlace::leave() {
  if (!entry_) return;
  // Set only on the strand, where this runs once it was set.
  if (entry_->close) entry_->close = nullptr;
  Process& all = process();
  std::lock_guard lock(all.mutex);
  if (entry_->counted) uncount(all, *entry_);
  entry_.reset();
}

void ConnectionPlace::close_with(std::function<void()> close) {
  if (entry_->evicted) {
    close();
    return;
  }
  entry_->close = std::move(close);
}

bool ConnectionPlace::admit() {
  Process& all = process();
  std::lock_guard lock(all.mutex);
  if (!entry_->counted) return false;
  stop_waiting(all, *entry_);
  return true;
}

AcceptBackoff::AcceptBackoff(std::string log_name) : log_name_(std::move(log_name)) {}

std::chrono::milliseconds AcceptBackoff::failed(const boost::system::error_code& error) {
  if (pause_ == std::chrono::milliseconds::zero()) {
    if (!log_name_.empty())
      std::cerr << log_name_ << ": accept failed: " << error.message()
                << " (accepting again in a moment; further failures not logged)\n";
    pause_ = kFirstAcceptPause;
  } else {
    pause_ = std::min(pause_ * 2, kLongestAcceptPause);
  }
  return pause_;
}

}  // namespace olvane::runtime
