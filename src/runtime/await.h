// The completion token of the servers' coroutines: each asynchronous step
// hands back its error code beside its result instead of throwing, so a
// dropped peer ends one connection quietly.
#pragma once

#include <boost/asio/as_tuple.hpp>
#include <boost/asio/use_awaitable.hpp>

namespace olvane::runtime {

inline constexpr auto kAwait = boost::asio::as_tuple(boost::asio::use_awaitable);

}  // namespace olvane::runtime
