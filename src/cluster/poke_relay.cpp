// SPDX-License-Identifier: BSD-2-Clause
#include "cluster/poke_relay.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <system_error>
#include <utility>

#include "cluster/rate_bound.h"

namespace parly::cluster {
namespace {

// The most datagrams taken off the socket at one wake; more keep it readable.
constexpr size_t kReceivedAtOnce = 256;

}  // namespace

PokeRelay::PokeRelay(PokeSocket socket, const ClusterKey& key, Deliver deliver)
    : socket_(std::move(socket)), key_(key), deliver_(std::move(deliver)) {
  stop_ = platform::MakePipe(O_CLOEXEC | O_NONBLOCK);
  if (!stop_) return;
  // The thread takes no signal: the door's own handling of hang-up and terminate stays with the
  // thread that waits for them.
  sigset_t all, before;
  sigfillset(&all);
  ::pthread_sigmask(SIG_SETMASK, &all, &before);
  try {
    thread_ = std::thread([this] { Serve(); });
  } catch (const std::system_error&) {
    // No thread: the machine's lines are found by looking.
  }
  ::pthread_sigmask(SIG_SETMASK, &before, nullptr);
}

PokeRelay::~PokeRelay() {
  if (!thread_.joinable()) return;
  const char stop = 0;
  while (::write(stop_->write.get(), &stop, 1) < 0 && errno == EINTR) {
  }
  thread_.join();
}

void PokeRelay::Serve() {
  RateBound bound(kPokesPerSecond, kPokeBurst);
  for (;;) {
    pollfd looks[2] = {{socket_.fd(), POLLIN, 0}, {stop_->read.get(), POLLIN, 0}};
    if (::poll(looks, 2, -1) < 0) {
      if (errno == EINTR) continue;
      return;  // a socket that cannot be waited on serves nobody; the lines are found by looking
    }
    if (looks[1].revents != 0) return;
    const auto now = std::chrono::steady_clock::now();
    for (const std::string& datagram : socket_.Receive(kReceivedAtOnce)) {
      if (!bound.Take(now)) continue;
      if (std::optional<PokeNotice> notice = OpenPoke(key_, datagram)) deliver_(*notice);
    }
  }
}

}  // namespace parly::cluster
