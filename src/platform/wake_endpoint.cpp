// SPDX-License-Identifier: BSD-2-Clause
#include "platform/wake_endpoint.h"

#include <poll.h>
#include <sys/epoll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstring>

#include "platform/line_fd.h"

namespace parly::platform {
namespace {

// The longest file name a poke carries; longer names are not ones the door reads.
constexpr size_t kLongestPoke = 255;

// The address of an abstract name: a NUL byte, then the name (not NUL-terminated).
socklen_t AbstractAddress(const std::string& name, sockaddr_un& address) {
  std::memset(&address, 0, sizeof address);
  address.sun_family = AF_UNIX;
  const size_t length = std::min(name.size(), sizeof address.sun_path - 1);
  std::memcpy(address.sun_path + 1, name.data(), length);
  return static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + length);
}

UniqueFd DatagramSocket() {
  return UniqueFd(::socket(AF_UNIX, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
}

UniqueFd StreamSocket() {
  return UniqueFd(::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
}

}  // namespace

std::optional<DirectoryIdentity> IdentityOf(const std::string& linuxDir) {
  struct stat st;
  if (::stat(linuxDir.c_str(), &st) != 0) return std::nullopt;
  return DirectoryIdentity{static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino)};
}

namespace {

std::string DirectoryPrefix(const DirectoryIdentity& dir) {
  return "parly/" + std::to_string(dir.device) + "/" + std::to_string(dir.inode) + "/";
}

}  // namespace

std::string WakeEndpointName(const DirectoryIdentity& dir, int node) {
  return DirectoryPrefix(dir) + std::to_string(node);
}

std::string LookerName(const DirectoryIdentity& dir) {
  return DirectoryPrefix(dir) + "looker";
}

std::string LookerNewsName(const DirectoryIdentity& dir) {
  return DirectoryPrefix(dir) + "looker-news";
}

std::optional<WakeEndpoint> WakeEndpoint::Listen(const std::string& name) {
  UniqueFd socket = DatagramSocket();
  if (!socket.valid()) return std::nullopt;
  sockaddr_un address;
  const socklen_t length = AbstractAddress(name, address);
  if (::bind(socket.get(), reinterpret_cast<const sockaddr*>(&address), length) != 0)
    return std::nullopt;
  return WakeEndpoint(std::move(socket));
}

std::vector<std::string> WakeEndpoint::Take() {
  std::vector<std::string> names;
  char buffer[kLongestPoke + 1];
  for (;;) {
    const ssize_t n = ::recv(socket_.get(), buffer, sizeof buffer, MSG_DONTWAIT);
    if (n < 0) {
      if (errno == EINTR) continue;
      break;
    }
    if (n > 0 && static_cast<size_t>(n) <= kLongestPoke)
      names.emplace_back(buffer, static_cast<size_t>(n));
  }
  return names;
}

bool HeldName::TryToHold() {
  if (state_ == HoldState::kHeld) return true;
  if (state_ == HoldState::kWatching) {
    if (!line_fd::HungUp(watch_.get())) return false;
    watch_ = UniqueFd();
    state_ = HoldState::kUnwatched;
  }
  sockaddr_un address;
  const socklen_t length = AbstractAddress(name_, address);
  // A holder that lets go between a failed bind and the connect is tried for once more.
  for (int attempt = 0; attempt < 2; ++attempt) {
    if (!socket_.valid()) socket_ = StreamSocket();
    if (!socket_.valid()) return false;
    // A failed bind leaves the socket unbound, for the next try.
    if (::bind(socket_.get(), reinterpret_cast<const sockaddr*>(&address), length) == 0) {
      if (::listen(socket_.get(), kHeldNameQueue) == 0) {
        state_ = HoldState::kHeld;
        return true;
      }
      socket_ = UniqueFd();
      return false;
    }
    if (errno != EADDRINUSE || Watch()) return false;
  }
  return false;
}

bool HeldName::Watch() {
  UniqueFd watch = StreamSocket();
  if (!watch.valid()) return false;
  sockaddr_un address;
  const socklen_t length = AbstractAddress(name_, address);
  if (::connect(watch.get(), reinterpret_cast<const sockaddr*>(&address), length) != 0)
    return false;
  watch_ = std::move(watch);
  ++watchesMade_;
  state_ = HoldState::kWatching;
  return true;
}

void HeldName::DropWatchOfGoneHolder() {
  if (state_ != HoldState::kWatching || !line_fd::HungUp(watch_.get())) return;
  watch_ = UniqueFd();
  state_ = HoldState::kUnwatched;
}

void HeldName::ServeWatchers() {
  if (state_ != HoldState::kHeld) return;
  bool came = false;
  for (;;) {
    const int fd = ::accept4(socket_.get(), nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (fd >= 0) {
      watchers_.emplace_back(fd);
      came = true;
    } else if (errno != EINTR && errno != ECONNABORTED) {
      break;
    }
  }
  if (!came) return;
  // A watcher never sends: its end readable or hung up means it went away.
  std::vector<pollfd> looks;
  looks.reserve(watchers_.size());
  for (const UniqueFd& w : watchers_) looks.push_back({w.get(), POLLIN | POLLRDHUP, 0});
  if (::poll(looks.data(), looks.size(), 0) <= 0) return;
  std::vector<UniqueFd> staying;
  for (size_t i = 0; i < watchers_.size(); ++i)
    if (looks[i].revents == 0) staying.push_back(std::move(watchers_[i]));
  watchers_ = std::move(staying);
}

void HeldName::Release() {
  // The watchers' connections go with the name: each of them wakes now.
  watchers_.clear();
  socket_ = UniqueFd();
  if (state_ == HoldState::kHeld) state_ = HoldState::kUnwatched;
}

std::optional<WakeSet> WakeSet::Make() {
  UniqueFd set(::epoll_create1(EPOLL_CLOEXEC));
  if (!set.valid()) return std::nullopt;
  return WakeSet(std::move(set));
}

void WakeSet::Add(int fd) {
  if (fd < 0) return;
  epoll_event event{};
  event.events = EPOLLIN | EPOLLRDHUP;
  event.data.fd = fd;
  ::epoll_ctl(set_.get(), EPOLL_CTL_ADD, fd, &event);
}

WakePoker::WakePoker() : socket_(DatagramSocket()) {}

bool WakePoker::Poke(const std::string& name, std::string_view fileName) {
  if (!socket_.valid() || fileName.empty() || fileName.size() > kLongestPoke) return false;
  sockaddr_un address;
  const socklen_t length = AbstractAddress(name, address);
  if (::sendto(socket_.get(), fileName.data(), fileName.size(), MSG_DONTWAIT | MSG_NOSIGNAL,
               reinterpret_cast<const sockaddr*>(&address), length) >= 0)
    return true;
  return errno != ECONNREFUSED && errno != ENOENT;
}

}  // namespace parly::platform
