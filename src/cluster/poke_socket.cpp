// SPDX-License-Identifier: BSD-2-Clause
#include "cluster/poke_socket.h"

#include <arpa/inet.h>
#include <netinet/in.h>

#include <cerrno>
#include <cstring>

namespace parly::cluster {
namespace {

// A datagram longer than this is no poke; reading it whole spares telling it apart.
constexpr size_t kReceiveBuffer = 512;

// Non-blocking, so that a full or empty queue does not hold up the calling thread.
platform::UniqueFd DatagramSocket(int family) {
  return platform::UniqueFd(::socket(family, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
}

}  // namespace

// Tries IPv4 first, then IPv6. inet_pton takes numeric forms alone and looks up no host name, so
// nothing here waits on the network. The length is set to the family's own, for bind, connect and
// sendto.
std::optional<SocketAddress> NumericAddress(std::string_view address, uint16_t port) {
  const std::string text(address);
  SocketAddress a;
  auto* v4 = reinterpret_cast<sockaddr_in*>(&a.storage);
  if (::inet_pton(AF_INET, text.c_str(), &v4->sin_addr) == 1) {
    v4->sin_family = AF_INET;
    v4->sin_port = htons(port);
    a.length = sizeof(sockaddr_in);
    return a;
  }
  auto* v6 = reinterpret_cast<sockaddr_in6*>(&a.storage);
  if (::inet_pton(AF_INET6, text.c_str(), &v6->sin6_addr) == 1) {
    v6->sin6_family = AF_INET6;
    v6->sin6_port = htons(port);
    a.length = sizeof(sockaddr_in6);
    return a;
  }
  return std::nullopt;
}

// Asks the kernel which IPv4 source address it would use towards a far host. With no route, or
// when another step fails, the answer is the loopback address, which other hosts cannot reach.
std::string OutwardAddress() {
  // Connecting a datagram socket sends nothing; it only picks the route and its source address.
  // The address is one of the documentation's (TEST-NET-1), which no network answers.
  platform::UniqueFd probe = DatagramSocket(AF_INET);
  const std::optional<SocketAddress> far = NumericAddress("192.0.2.1", 9);
  sockaddr_in own{};
  socklen_t length = sizeof own;
  char text[INET_ADDRSTRLEN] = {};
  if (probe.valid() &&
      ::connect(probe.get(), reinterpret_cast<const sockaddr*>(&far->storage), far->length) == 0 &&
      ::getsockname(probe.get(), reinterpret_cast<sockaddr*>(&own), &length) == 0 &&
      ::inet_ntop(AF_INET, &own.sin_addr, text, sizeof text) != nullptr)
    return text;
  return "127.0.0.1";
}

std::optional<PokeSocket> PokeSocket::Listen(const std::string& published, uint16_t port,
                                             std::string& problem) {
  // The published address is parsed for its family alone; the bind goes to that family's wildcard,
  // so pokes are taken on every interface.
  const std::optional<SocketAddress> given = NumericAddress(published, port);
  if (!given) {
    problem = published + " is no numeric IPv4 or IPv6 address";
    return std::nullopt;
  }
  const bool v6 = given->storage.ss_family == AF_INET6;
  const std::optional<SocketAddress> at = NumericAddress(v6 ? "::" : "0.0.0.0", port);
  platform::UniqueFd socket = DatagramSocket(at->storage.ss_family);
  if (!socket.valid() ||
      ::bind(socket.get(), reinterpret_cast<const sockaddr*>(&at->storage), at->length) != 0) {
    problem = "cannot listen on UDP port " + std::to_string(port) + ": " + std::strerror(errno);
    return std::nullopt;
  }
  return PokeSocket(std::move(socket));
}

// Opens IPv4 alone; Send adds the IPv6 socket when an address first needs it.
PokeSocket PokeSocket::ToSend() {
  return PokeSocket(DatagramSocket(AF_INET));
}

// Asks the kernel instead of keeping the number requested: after a bind to port 0 this is the one
// it chose. 0 means that it could not be told.
uint16_t PokeSocket::port() const {
  sockaddr_storage own{};
  socklen_t length = sizeof own;
  if (::getsockname(socket_.get(), reinterpret_cast<sockaddr*>(&own), &length) != 0) return 0;
  if (own.ss_family == AF_INET6)
    return ntohs(reinterpret_cast<const sockaddr_in6*>(&own)->sin6_port);
  return ntohs(reinterpret_cast<const sockaddr_in*>(&own)->sin_port);
}

std::vector<std::string> PokeSocket::Receive(size_t most) {
  std::vector<std::string> datagrams;
  char buffer[kReceiveBuffer];
  while (datagrams.size() < most) {
    // MSG_TRUNC returns the datagram's full length: one of 600 bytes fills the 512-byte buffer and
    // is kept as 512, still over the 64 that OpenPoke allows.
    const ssize_t n = ::recv(socket_.get(), buffer, sizeof buffer, MSG_DONTWAIT | MSG_TRUNC);
    if (n < 0) {
      if (errno == EINTR) continue;
      break;
    }
    // One cut short is longer than any poke: it is passed on too long, to be refused.
    datagrams.emplace_back(buffer, std::min(static_cast<size_t>(n), sizeof buffer));
  }
  return datagrams;
}

// The result of sendto is not looked at: a poke that is lost leaves the file to be found by
// looking.
void PokeSocket::Send(const SocketAddress& to, std::string_view datagram) {
  int fd = socket_.get();
  if (to.storage.ss_family == AF_INET6) {
    // Made on first need, and tried again at a later IPv6 send if it could not be made.
    if (!v6_.valid()) v6_ = DatagramSocket(AF_INET6);
    fd = v6_.get();
  }
  if (fd < 0) return;
  ::sendto(fd, datagram.data(), datagram.size(), MSG_DONTWAIT | MSG_NOSIGNAL,
           reinterpret_cast<const sockaddr*>(&to.storage), to.length);
}

}  // namespace parly::cluster
