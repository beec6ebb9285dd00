// SPDX-License-Identifier: BSD-2-Clause
#include "cluster/poke_datagram.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>

#include <array>

#include "platform/parse_decimal.h"

namespace parly::cluster {
namespace {

// What the datagram opens with: its kind and the form's version.
constexpr std::string_view kMagic = "PKE1";
constexpr size_t kTagBytes = 32;  // HMAC-SHA-256
constexpr size_t kLongestName = 12;
constexpr int kHighestNode = 65535;

using Tag = std::array<unsigned char, kTagBytes>;

// The tag covers the magic, the node and the name together, so none of them can be changed without
// the key.
Tag TagOf(const ClusterKey& key, std::string_view sealed) {
  Tag tag{};
  unsigned int length = 0;
  ::HMAC(EVP_sha256(), key.data(), static_cast<int>(key.size()),
         reinterpret_cast<const unsigned char*>(sealed.data()), sealed.size(), tag.data(), &length);
  return tag;
}

}  // namespace

bool PlausibleFileName(std::string_view name) {
  if (name.empty() || name.size() > kLongestName) return false;
  for (char c : name) {
    // Bytes above 127 fail here whether char is signed or not: they compare below the blank or
    // above '~'.
    if (c <= ' ' || c > '~') return false;
    if (c == '/' || c == '\\' || c == ':' || c == '*' || c == '?') return false;
  }
  return true;
}

std::string SealPoke(const ClusterKey& key, const PokeNotice& notice) {
  if (notice.node < 1 || notice.node > kHighestNode || !PlausibleFileName(notice.fileName))
    return {};
  // The number follows the magic directly: node 7 and A.B make "PKE17 A.B", 9 bytes, or 41 with
  // the tag. The longest, 4+5+1+12+32 = 54 bytes, stays within kLongestPokeDatagram.
  std::string datagram(kMagic);
  datagram += std::to_string(notice.node);
  datagram += ' ';
  datagram += notice.fileName;
  const Tag tag = TagOf(key, datagram);
  datagram.append(reinterpret_cast<const char*>(tag.data()), tag.size());
  return datagram;
}

std::optional<PokeNotice> OpenPoke(const ClusterKey& key, std::string_view datagram) {
  if (datagram.size() > kLongestPokeDatagram || datagram.size() < kMagic.size() + kTagBytes ||
      !datagram.starts_with(kMagic))
    return std::nullopt;
  // The size test above keeps this subtraction from wrapping around.
  const std::string_view sealed = datagram.substr(0, datagram.size() - kTagBytes);
  const std::string_view tag = datagram.substr(sealed.size());
  const Tag expected = TagOf(key, sealed);
  // Compared in a time that does not depend on where the bytes differ, and before the node or name
  // is parsed.
  if (CRYPTO_memcmp(expected.data(), tag.data(), kTagBytes) != 0) return std::nullopt;
  const std::string_view body = sealed.substr(kMagic.size());
  // The first blank parts node from name; a second one would fall into the name and be refused
  // there.
  const size_t blank = body.find(' ');
  if (blank == std::string_view::npos) return std::nullopt;
  const std::optional<int> node = platform::ParseDecimal<int>(body.substr(0, blank));
  const std::string_view name = body.substr(blank + 1);
  if (!node || *node < 1 || *node > kHighestNode || !PlausibleFileName(name)) return std::nullopt;
  return PokeNotice{*node, std::string(name)};
}

}  // namespace parly::cluster
