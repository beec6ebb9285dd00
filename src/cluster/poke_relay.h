// SPDX-License-Identifier: BSD-2-Clause
// The looker's socket served on a thread of its own: each poke sealed with the key is handed on
// the moment it comes, within the rate bound. The looker is a door with a caller of its own, whose
// file operations on a busy network mount may take tens of milliseconds; the other machines'
// pokes do not wait for them. The thread touches nothing of the door's: it hands each notice to
// `deliver`, which pokes the door on this machine as any sender would.
#pragma once

#include <functional>
#include <optional>
#include <thread>

#include "cluster/cluster_key.h"
#include "cluster/poke_datagram.h"
#include "cluster/poke_socket.h"
#include "platform/unique_fd.h"

namespace parly::cluster {

// The looker takes this many pokes a second, and this many at once.
inline constexpr double kPokesPerSecond = 5000;
inline constexpr double kPokeBurst = 10000;

class PokeRelay {
 public:
  using Deliver = std::function<void(const PokeNotice&)>;

  // Serves `socket` until the relay goes; `deliver` runs on the relay's thread.
  PokeRelay(PokeSocket socket, const ClusterKey& key, Deliver deliver);
  // Stops the thread and closes the socket.
  ~PokeRelay();
  PokeRelay(const PokeRelay&) = delete;
  PokeRelay& operator=(const PokeRelay&) = delete;

  // Whether the thread runs: without one, nothing is served.
  bool running() const { return thread_.joinable(); }
  uint16_t port() const { return socket_.port(); }

 private:
  void Serve();

  PokeSocket socket_;
  ClusterKey key_;
  Deliver deliver_;
  std::optional<platform::Pipe> stop_;
  std::thread thread_;
};

}  // namespace parly::cluster
