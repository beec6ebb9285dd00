// SPDX-License-Identifier: BSD-2-Clause
// The key that makes a poke between machines the board's own: 32 random bytes, kept as 64 hex
// digits in CLUSTER.KEY of the semaphore directory, which only the board's user may read. Every
// machine of the cluster reads the same file through its mount of the shared directory.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace parly::cluster {

inline constexpr std::string_view kKeyFileName = "CLUSTER.KEY";
inline constexpr size_t kKeyBytes = 32;
using ClusterKey = std::array<uint8_t, kKeyBytes>;

// The file's text: 64 lower-case hex digits and a line end.
std::string KeyText(const ClusterKey& key);
// The key of a file's text; nullopt unless it is 64 hex digits, a line end allowed after them.
std::optional<ClusterKey> ParseKeyText(std::string_view text);

// A key from the kernel's random source; throws std::runtime_error when it gives none.
ClusterKey NewKey();

// Makes `path` with a new key, readable and writable by its owner alone, unless a file is
// there already; true when it made one. Throws std::runtime_error with the reason when it can
// do neither.
bool MakeKeyFile(const std::string& path);

// What reading the key found: the key, or why there is none to use.
struct KeyLoad {
  std::optional<ClusterKey> key;
  std::string problem;  // "" with a key
};
// Reads `path`. A file that others than its owner may read is not used: its key is no secret.
KeyLoad LoadKey(const std::string& path);

}  // namespace parly::cluster
