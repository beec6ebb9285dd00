// SPDX-License-Identifier: BSD-2-Clause
#include "cluster/machine_id.h"

#include <openssl/sha.h>
#include <unistd.h>

#include <fstream>
#include <span>

#include "cluster/hex_text.h"

namespace parly::cluster {

// Names a mount by hashing the machine's name with the directory's device and inode, and finds
// that name in /etc/machine-id or, failing that, from the host.
std::string MachineId(std::string_view machine, uint64_t device, uint64_t inode) {
  const std::string whole =
      std::string(machine) + '/' + std::to_string(device) + '/' + std::to_string(inode);
  unsigned char digest[SHA256_DIGEST_LENGTH];
  ::SHA256(reinterpret_cast<const unsigned char*>(whole.data()), whole.size(), digest);
  // The first 8 of the digest's 32 bytes give 16 hex digits, the id length ParseMachineRecord
  // demands.
  return HexText(std::span<const uint8_t>(digest, 8));
}

std::string HostName() {
  char name[256] = {};
  if (::gethostname(name, sizeof name - 1) != 0) return {};
  return name;
}

std::string LocalMachine() {
  std::ifstream file("/etc/machine-id");
  std::string id;
  if (file && std::getline(file, id) && !id.empty()) return id;
  return HostName();
}

}  // namespace parly::cluster
