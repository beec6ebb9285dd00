// SPDX-License-Identifier: BSD-2-Clause
// What tells one machine's mount of the semaphore directory from another's: the machine (its
// systemd machine id, else its host's name) and the mount's device and inode of the directory.
// Two mounts on one host are two machines here, as their doors cannot poke each other.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace parly::cluster {

// 16 hex digits of a hash of the three.
std::string MachineId(std::string_view machine, uint64_t device, uint64_t inode);

// This machine: /etc/machine-id, else the host's name.
std::string LocalMachine();
// The host's name; "" when it has none.
std::string HostName();

}  // namespace parly::cluster
