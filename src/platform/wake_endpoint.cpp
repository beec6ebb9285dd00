#include "platform/wake_endpoint.h"

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstring>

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
  if (held_) return true;
  if (!socket_.valid()) socket_ = DatagramSocket();
  if (!socket_.valid()) return false;
  sockaddr_un address;
  const socklen_t length = AbstractAddress(name_, address);
  held_ = ::bind(socket_.get(), reinterpret_cast<const sockaddr*>(&address), length) == 0;
  return held_;
}

void HeldName::Release() {
  socket_ = UniqueFd();
  held_ = false;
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
