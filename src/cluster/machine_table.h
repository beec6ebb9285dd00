// SPDX-License-Identifier: BSD-2-Clause
// Where each machine's looker listens, published in the semaphore directory for the others:
// CLUSTER.DAT, one record of text a machine (its id, its host's name, the address and port of
// its looker's socket), record n kept by the looker that holds slot n of CLUSTER.LCK. A record
// whose slot nobody holds was left by a looker that is gone (the file system lets go of a lock
// when its process or its machine goes), so no clocks of different machines are compared.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/slot_file.h"

namespace parly::cluster {

inline constexpr std::string_view kTableFileName = "CLUSTER.DAT";
inline constexpr std::string_view kTableLockName = "CLUSTER.LCK";
// A record: its fields apart by one blank, blanks after them and a line end at its last byte.
inline constexpr size_t kMachineRecordSize = 128;
// The most machines a cluster holds; a looker that finds no slot free listens unpublished.
inline constexpr uint32_t kMostMachines = 64;

struct MachineEntry {
  std::string id;       // this machine's mount of the directory: 16 hex digits
  std::string host;     // its host's name, for the sysop who reads the file
  std::string address;  // numeric IPv4 or IPv6
  uint16_t port = 0;

  bool operator==(const MachineEntry&) const = default;
};

// The record's bytes; the host's name is cut and its blanks made '_' so that it stays a field.
std::string MachineRecord(const MachineEntry& entry);
// The entry of a record's bytes; nullopt for a blank record or garbage (what MachineRecord would
// not write: a longer host's name, an address that is not numeric).
std::optional<MachineEntry> ParseMachineRecord(std::string_view record);

// The entries of the file's bytes, a slot's number with each.
struct SlotEntry {
  uint32_t slot = 0;
  MachineEntry entry;
};
std::vector<SlotEntry> ParseMachineTable(std::string_view bytes);

// Reads the table in `linuxDir` (with its trailing slash): empty when there is none. Throws the
// file layer's FileError when it cannot be read.
std::vector<SlotEntry> ReadMachineTable(const std::string& linuxDir);

// The looker's record: published while it listens, its slot held until Withdraw or its end.
class MachinePublication {
 public:
  explicit MachinePublication(std::string linuxDir) : dir_(std::move(linuxDir)) {}

  // Holds a slot (the one of this machine's last record when its looker is gone, else the first
  // free) and writes `own` there unless it stands there already; the records of lookers that
  // are gone are blanked. False when all slots are held. Throws the file layer's FileError.
  bool Publish(const MachineEntry& own);
  // Lets the slot go; the record stays for the next looker of this machine to take over.
  void Withdraw();
  std::optional<uint32_t> slot() const { return slot_; }

 private:
  std::string dir_;
  std::optional<platform::SlotFile> lock_;
  std::optional<uint32_t> slot_;
};

}  // namespace parly::cluster
