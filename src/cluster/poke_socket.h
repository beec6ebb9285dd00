// SPDX-License-Identifier: BSD-2-Clause
// The UDP sockets pokes cross machines on: the looker's, bound to the machine's port, and the
// sender's, unbound. Nothing here waits, and nothing is ever answered: a datagram that is lost
// costs the door it was for a look's time, never a line.
#pragma once

#include <sys/socket.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/unique_fd.h"

namespace parly::cluster {

// A numeric IPv4 or IPv6 address with a port.
struct SocketAddress {
  sockaddr_storage storage{};
  socklen_t length = 0;
};
std::optional<SocketAddress> NumericAddress(std::string_view address, uint16_t port);

// The address this machine is reached at from others: the one its routes send from. Without a
// route off the machine, the loopback address (the cluster's machines are then this one).
std::string OutwardAddress();

class PokeSocket {
 public:
  // Binds `port` (0: one the system chooses) on every address of the machine, of the family of
  // `published` (the numeric address others send to, which may be a router's); nullopt with
  // `problem` said when it cannot.
  static std::optional<PokeSocket> Listen(const std::string& published, uint16_t port,
                                          std::string& problem);
  // A socket to send from.
  static PokeSocket ToSend();

  int fd() const { return socket_.get(); }
  // The port it is bound to.
  uint16_t port() const;
  // Up to `most` datagrams that came, each as it came; never waits.
  std::vector<std::string> Receive(size_t most);
  // Sends without waiting; a failure is no error (see above).
  void Send(const SocketAddress& to, std::string_view datagram);

 private:
  explicit PokeSocket(platform::UniqueFd v4, platform::UniqueFd v6 = {})
      : socket_(std::move(v4)), v6_(std::move(v6)) {}
  platform::UniqueFd socket_;  // the listening socket, or the IPv4 sender
  platform::UniqueFd v6_;      // the IPv6 sender, made when first needed
};

}  // namespace parly::cluster
