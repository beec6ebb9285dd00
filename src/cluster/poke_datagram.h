// SPDX-License-Identifier: BSD-2-Clause
// The datagram one machine sends another's looker when it wrote a file for a node there: the
// node and the file's name, sealed with the cluster's key. A datagram that does not open with
// the key is no poke; one that is replayed only has a door look at its own file once more.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "cluster/cluster_key.h"

namespace parly::cluster {

struct PokeNotice {
  int node = 0;
  std::string fileName;
};

// The longest datagram a poke makes; anything longer is no poke.
inline constexpr size_t kLongestPokeDatagram = 64;

// A name a poke may carry: a file name of the semaphore directory, 1 to 12 printable characters
// with no separator, blank or wildcard.
bool PlausibleFileName(std::string_view name);

// The datagram for `notice` (a node of 1 to 65535, a plausible name); empty when it has neither.
std::string SealPoke(const ClusterKey& key, const PokeNotice& notice);
// The notice in `datagram`; nullopt unless it is one sealed with `key`.
std::optional<PokeNotice> OpenPoke(const ClusterKey& key, std::string_view datagram);

}  // namespace parly::cluster
