// SPDX-License-Identifier: BSD-2-Clause
// What a bridge is asked to do: which board, which IRC server, which channels linked to which,
// and the nodes its remote participants take.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cluster/cluster_pokes.h"
#include "irc/irc_client.h"

namespace parly::platform {
class TraceFile;
}

namespace parly::bridge {

// A conference channel and the IRC channel it is linked to.
struct ChannelLink {
  int channel = 0;
  std::string ircChannel;
};
// "--map N=#chan" as the sysop writes it: a channel 0..255 and an IRC channel name ("#" or "&",
// no blank, comma or control character, at most 50 bytes). nullopt for anything else.
std::optional<ChannelLink> ParseChannelLink(std::string_view text);

// "--nodes FIRST-LAST".
struct NodeRange {
  int first = 0;
  int last = 0;
  bool Holds(int node) const { return node >= first && node <= last; }
};
std::optional<NodeRange> ParseNodeRange(std::string_view text, int highestNode);

struct BridgeSettings {
  std::string semaphoreDir;  // from PARLY.CFG, with its trailing backslash
  std::string languageFile;  // the board's LANGUAGE.CFG
  std::vector<ChannelLink> links;
  NodeRange nodes;
  std::vector<int> boardNodes;  // the nodes the board itself has: the range may hold none of them
  std::chrono::milliseconds pollInterval{100};
  irc::ClientSettings irc;
  const platform::TraceFile* trace = nullptr;
  cluster::ClusterSettings cluster;  // PARLY_CLUSTER_PORT and PARLY_CLUSTER_ADDRESS
};

}  // namespace parly::bridge
