// SPDX-License-Identifier: BSD-2-Clause
// The key file is made and read with the system's own calls rather than the DOS file layer: what
// matters here is the file's mode, which the DOS calls know nothing of.
#include "cluster/cluster_key.h"

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

#include "cluster/hex_text.h"
#include "platform/unique_fd.h"

namespace parly::cluster {
namespace {

constexpr size_t kTextLength = kKeyBytes * 2;

int DigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::string Reason(const char* what, const std::string& path) {
  return std::string(what) + " " + path + ": " + std::strerror(errno);
}

}  // namespace

std::string KeyText(const ClusterKey& key) {
  return HexText(key) + '\n';
}

std::optional<ClusterKey> ParseKeyText(std::string_view text) {
  if (text.ends_with('\n')) text.remove_suffix(1);
  if (text.ends_with('\r')) text.remove_suffix(1);
  if (text.size() != kTextLength) return std::nullopt;
  ClusterKey key{};
  for (size_t i = 0; i < kKeyBytes; ++i) {
    const int high = DigitValue(text[2 * i]);
    const int low = DigitValue(text[2 * i + 1]);
    if (high < 0 || low < 0) return std::nullopt;
    key[i] = static_cast<uint8_t>(high << 4 | low);
  }
  return key;
}

ClusterKey NewKey() {
  ClusterKey key{};
  size_t got = 0;
  while (got < key.size()) {
    const ssize_t n = ::getrandom(key.data() + got, key.size() - got, 0);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) throw std::runtime_error(std::string("no random bytes: ") + std::strerror(errno));
    got += static_cast<size_t>(n);
  }
  return key;
}

bool MakeKeyFile(const std::string& path) {
  // Made with its final mode at once, whatever the umask: no moment where others could read it.
  platform::UniqueFd fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
  if (!fd.valid()) {
    if (errno == EEXIST) return false;
    throw std::runtime_error(Reason("cannot make", path));
  }
  const std::string text = KeyText(NewKey());
  if (::write(fd.get(), text.data(), text.size()) != static_cast<ssize_t>(text.size()) ||
      ::fsync(fd.get()) != 0) {
    const std::string reason = Reason("cannot write", path);
    ::unlink(path.c_str());
    throw std::runtime_error(reason);
  }
  return true;
}

KeyLoad LoadKey(const std::string& path) {
  platform::UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW));
  if (!fd.valid()) {
    if (errno == ENOENT) return {std::nullopt, path + " is missing"};
    return {std::nullopt, Reason("cannot read", path)};
  }
  struct stat st;
  if (::fstat(fd.get(), &st) != 0) return {std::nullopt, Reason("cannot read", path)};
  if (!S_ISREG(st.st_mode)) return {std::nullopt, path + " is not a file"};
  if ((st.st_mode & (S_IRWXG | S_IRWXO)) != 0)
    return {std::nullopt, path + " may be read by others than its owner (chmod 600 it)"};
  char buffer[kTextLength + 4];
  ssize_t n;
  do {
    n = ::read(fd.get(), buffer, sizeof buffer);
  } while (n < 0 && errno == EINTR);
  if (n < 0) return {std::nullopt, Reason("cannot read", path)};
  std::optional<ClusterKey> key = ParseKeyText(std::string_view(buffer, static_cast<size_t>(n)));
  if (!key) return {std::nullopt, path + " holds no key"};
  return {key, {}};
}

}  // namespace parly::cluster
