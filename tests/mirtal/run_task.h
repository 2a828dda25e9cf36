// Runs one coroutine to its end on a private io_context (the test thread
// drives it) and returns its result.
#pragma once

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/use_future.hpp>

#include "runtime/runtime.h"

namespace olvane::testing {

template <class T>
T run_task(boost::asio::io_context& io, runtime::Task<T> task) {
  auto done = boost::asio::co_spawn(io, std::move(task), boost::asio::use_future);
  io.restart();
  io.run();
  return done.get();
}

}  // namespace olvane::testing
