// SPDX-License-Identifier: BSD-2-Clause
#include "cluster/cluster_pokes.h"

#include <utility>

#include "cluster/machine_id.h"
#include "platform/dos_file.h"
#include "platform/parse_decimal.h"

namespace parly::cluster {

// Carries pokes to the other machines and takes theirs. The settings are checked first and the key
// is loaded at construction; without a key both directions stay off. Sending seals one datagram
// and addresses it to each other machine in a copy of the table that is read afresh after
// kTableLife. Listening binds a socket, gives it to a relay thread and then publishes its address
// and port for the senders elsewhere.
ClusterSettings ClusterSettingsOf(const std::optional<std::string>& port,
                                  const std::optional<std::string>& address) {
  ClusterSettings s;
  if (port) {
    const std::optional<uint16_t> number = platform::ParseDecimal<uint16_t>(*port);
    if (!number || *number == 0)
      s.problem = "PARLY_CLUSTER_PORT=" + *port + " is not a port from 1 to 65535";
    else
      s.port = *number;
  }
  if (address) {
    if (NumericAddress(*address, 1))
      s.address = *address;
    else if (s.problem.empty())
      s.problem = "PARLY_CLUSTER_ADDRESS=" + *address + " is no numeric IPv4 or IPv6 address";
  }
  return s;
}

ClusterPokes::ClusterPokes(std::string linuxDir, std::string machineId, ClusterSettings settings)
    : dir_(std::move(linuxDir)),
      machineId_(std::move(machineId)),
      settings_(std::move(settings)),
      publication_(dir_) {
  // Returning before LoadKey leaves key_ empty, which is what turns Send and Listen off.
  if (!settings_.problem.empty()) {
    problem_ = settings_.problem;
    return;
  }
  KeyLoad load = LoadKey(dir_ + std::string(kKeyFileName));
  key_ = load.key;
  problem_ = std::move(load.problem);
}

void ClusterPokes::Send(int node, std::string_view fileName, platform::MonotonicTime now) {
  if (!key_) return;
  if (!tableReadAt_ || now - *tableReadAt_ >= kTableLife) {
    // Noted before the read, so a table that cannot be read is tried once per kTableLife and not
    // at every poke.
    tableReadAt_ = now;
    try {
      table_ = ReadMachineTable(dir_);
    } catch (const platform::FileError&) {
      // The last table read stands; the doors there find the file at their next look anyway.
    }
  }
  const std::string datagram = SealPoke(*key_, {node, std::string(fileName)});
  if (datagram.empty()) return;
  if (!sender_) sender_ = PokeSocket::ToSend();
  for (const SlotEntry& e : table_) {
    if (e.entry.id == machineId_) continue;
    if (const std::optional<SocketAddress> to = NumericAddress(e.entry.address, e.entry.port))
      sender_->Send(*to, datagram);
  }
}

bool ClusterPokes::Listen(PokeRelay::Deliver deliver) {
  if (!key_) return false;
  if (relay_) return true;
  uint16_t port = settings_.port;
  if (port == 0) {
    // The port this machine's last looker had keeps its record standing, and the other
    // machines' senders need not read the table again to find this one.
    try {
      for (const SlotEntry& e : ReadMachineTable(dir_))
        if (e.entry.id == machineId_) port = e.entry.port;
    } catch (const platform::FileError&) {
    }
  }
  const std::string address = settings_.address.empty() ? OutwardAddress() : settings_.address;
  std::string problem;
  std::optional<PokeSocket> socket = PokeSocket::Listen(address, port, problem);
  // The remembered port may be taken by now, so the system picks another; a port given in the
  // settings gets no second try.
  if (!socket && settings_.port == 0 && port != 0) socket = PokeSocket::Listen(address, 0, problem);
  if (!socket) {
    problem_ = problem;
    return false;
  }
  // port() is asked before the socket moves into the relay, and gives the real number when the
  // bind was to 0.
  const MachineEntry own{machineId_, HostName(), address, socket->port()};
  auto relay = std::make_unique<PokeRelay>(std::move(*socket), *key_, std::move(deliver));
  if (!relay->running()) {
    problem_ = "no thread to take the other machines' pokes";
    return false;
  }
  try {
    // Published last, once the thread serves the socket. On false or a throw the local relay is
    // destroyed, which stops its thread and closes the socket.
    if (publication_.Publish(own)) {
      relay_ = std::move(relay);
      return true;
    }
    problem_ = "the machine table " + dir_ + std::string(kTableFileName) + " has no free slot";
  } catch (const platform::FileError& e) {
    problem_ = std::string("cannot publish where this machine listens: ") + e.what();
  }
  return false;
}

// The relay's thread is joined before the slot goes, so it delivers nothing once another looker
// may take the record over.
void ClusterPokes::StopListening() {
  relay_.reset();
  publication_.Withdraw();
}

}  // namespace parly::cluster
