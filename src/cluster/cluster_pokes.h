// SPDX-License-Identifier: BSD-2-Clause
// Pokes between machines: a door that wrote a file for a node whose door is on another machine
// sends every other machine's looker the node and the file's name, sealed with the cluster's key;
// the looker of each machine listens on its UDP port, published in the machine table, and takes
// what comes within its rate bound. Without the key nothing is sent or taken: the doors find
// their files by looking, as they would without pokes.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cluster/cluster_key.h"
#include "cluster/machine_table.h"
#include "cluster/poke_datagram.h"
#include "cluster/poke_relay.h"
#include "cluster/poke_socket.h"
#include "platform/clock.h"

namespace parly::cluster {

// How the machine's looker listens: PARLY_CLUSTER_PORT and PARLY_CLUSTER_ADDRESS.
struct ClusterSettings {
  uint16_t port = 0;    // 0: the port this machine's last looker had, else one chosen
  std::string address;  // the address others send to (the looker listens on all); "": outward
  std::string problem;  // a setting that could not be read: pokes between machines are off
};
ClusterSettings ClusterSettingsOf(const std::optional<std::string>& port,
                                  const std::optional<std::string>& address);

// How long the sender trusts its last read of the machine table.
inline constexpr std::chrono::seconds kTableLife{1};

class ClusterPokes {
 public:
  // `linuxDir` is the semaphore directory with its trailing slash, `machineId` this machine's.
  ClusterPokes(std::string linuxDir, std::string machineId, ClusterSettings settings);

  // Whether pokes cross machines: the key is there and the settings could be read.
  bool on() const { return key_.has_value(); }
  // Why they do not, or why this looker cannot listen; "" when all is well.
  const std::string& problem() const { return problem_; }

  // Sends the poke for `node`'s file to the looker of every other machine in the table.
  void Send(int node, std::string_view fileName, platform::MonotonicTime now);

  // The looker's part: listens, publishes where, and hands each poke that comes to `deliver`
  // on the relay's thread; false when it cannot (problem says why).
  bool Listen(PokeRelay::Deliver deliver);
  // Stops listening; the table's record stays for this machine's next looker.
  void StopListening();
  bool listening() const { return relay_ != nullptr; }

 private:
  std::string dir_;
  std::string machineId_;
  ClusterSettings settings_;
  std::optional<ClusterKey> key_;
  std::string problem_;
  std::optional<PokeSocket> sender_;
  std::vector<SlotEntry> table_;
  std::optional<platform::MonotonicTime> tableReadAt_;
  std::unique_ptr<PokeRelay> relay_;
  MachinePublication publication_;
};

}  // namespace parly::cluster
