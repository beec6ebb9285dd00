// SPDX-License-Identifier: BSD-2-Clause
// What another machine may send a looker, and what the machine table may hold. Whatever the
// bytes: a datagram opens only as a notice for a node of 1 to 65535 and a plausible file name,
// which sealed again makes the same datagram; the bytes as a table give only records that read
// back as they were written, and the bytes as a key file give a key only of 64 hex digits.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "cluster/cluster_key.h"
#include "cluster/machine_table.h"
#include "cluster/poke_datagram.h"
#include "fuzz_check.h"

namespace {

using namespace parly::cluster;

const ClusterKey kKey = [] {
  ClusterKey k{};
  for (size_t i = 0; i < k.size(); ++i) k[i] = static_cast<uint8_t>(i * 13 + 5);
  return k;
}();

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using parly::fuzz::Require;
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);

  // Sealed here, the bytes' own notice opens; the bytes themselves open only if sealed alike.
  const std::string body(bytes.substr(0, 16));
  const PokeNotice made{static_cast<int>(size % 70000), body};
  const std::string sealed = SealPoke(kKey, made);
  if (!sealed.empty()) {
    const std::optional<PokeNotice> back = OpenPoke(kKey, sealed);
    Require(back && back->node == made.node && back->fileName == made.fileName,
            "a sealed notice opens as it was");
  }
  if (const std::optional<PokeNotice> n = OpenPoke(kKey, bytes)) {
    Require(n->node >= 1 && n->node <= 65535, "an opened poke names a node of 1 to 65535");
    Require(PlausibleFileName(n->fileName), "an opened poke names a plausible file");
    Require(SealPoke(kKey, *n) == bytes, "an opened poke is the one sealed for its notice");
  }

  for (const SlotEntry& e : ParseMachineTable(bytes)) {
    Require(e.slot >= 1 && e.slot <= kMostMachines, "a record's slot is in the table");
    const std::optional<MachineEntry> again = ParseMachineRecord(MachineRecord(e.entry));
    Require(again && *again == e.entry, "a record read reads back as it is written");
  }

  if (const std::optional<ClusterKey> key = ParseKeyText(bytes))
    Require(ParseKeyText(KeyText(*key)) == key, "a key read writes back as itself");
  return 0;
}
