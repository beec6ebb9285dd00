// SPDX-License-Identifier: BSD-2-Clause
#include "cluster/machine_table.h"

#include <map>
#include <span>

#include "cluster/poke_socket.h"
#include "platform/detached_command.h"
#include "platform/dos_file.h"
#include "platform/parse_decimal.h"

namespace parly::cluster {
namespace {

// Turns machine entries into fixed-size text records and back, and keeps one record per slot in
// the shared table. Readers parse the whole table and skip slots that hold no valid record.
// Publishing takes a slot's lock, blanks records whose lock is free, and writes its own record
// into the slot it holds; the lock, not the record's text, tells whether a looker is still there.
// Withdrawing frees the lock and leaves the record.
constexpr size_t kLongestHost = 32;

platform::FilePath InDir(const std::string& dir, std::string_view name) {
  const std::string path = dir + std::string(name);
  return platform::FilePath::Exact(path, path);
}

bool PlainField(std::string_view field) {
  for (char c : field)
    if (c <= ' ' || c > '~') return false;
  return !field.empty();
}

std::span<const uint8_t> Bytes(const std::string& text) {
  return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}

}  // namespace

std::string MachineRecord(const MachineEntry& entry) {
  std::string host = entry.host.substr(0, kLongestHost);
  for (char& c : host)
    if (c <= ' ' || c > '~') c = '_';
  if (host.empty()) host = "-";
  std::string record =
      entry.id + ' ' + host + ' ' + entry.address + ' ' + std::to_string(entry.port);
  // With a 16-digit id and a numeric address the fields take at most 16+1+32+1+45+1+5 = 101 bytes,
  // so this pads to 127 and cuts nothing.
  record.resize(kMachineRecordSize - 1, ' ');
  record += '\n';
  return record;
}

std::optional<MachineEntry> ParseMachineRecord(std::string_view record) {
  if (record.ends_with('\n')) record.remove_suffix(1);
  const std::vector<std::string> fields = platform::CommandWords(record);
  if (fields.size() != 4) return std::nullopt;
  for (const std::string& f : fields)
    if (!PlainField(f)) return std::nullopt;
  const std::optional<uint16_t> port = platform::ParseDecimal<uint16_t>(fields[3]);
  // Only what MachineRecord writes: anything else is no looker's record.
  if (!port || *port == 0 || fields[0].size() != 16 || fields[1].size() > kLongestHost ||
      !NumericAddress(fields[2], *port))
    return std::nullopt;
  return MachineEntry{fields[0], fields[1], fields[2], *port};
}

std::vector<SlotEntry> ParseMachineTable(std::string_view bytes) {
  std::vector<SlotEntry> entries;
  for (uint32_t slot = 1; slot <= kMostMachines; ++slot) {
    // Slots count from 1, so slot 3 starts at byte 256. A short last record is clipped by substr
    // and must still parse to count.
    const size_t at = (slot - 1) * kMachineRecordSize;
    if (at >= bytes.size()) break;
    if (std::optional<MachineEntry> e = ParseMachineRecord(bytes.substr(at, kMachineRecordSize)))
      entries.push_back({slot, std::move(*e)});
  }
  return entries;
}

std::vector<SlotEntry> ReadMachineTable(const std::string& linuxDir) {
  platform::DosFile file;
  try {
    file = platform::DosFile::Open(InDir(linuxDir, kTableFileName), platform::OpenFor::kInput,
                                   platform::ShareMode::kDenyNone);
  } catch (const platform::FileError& e) {
    if (e.code() == platform::DosError::kFileNotFound) return {};
    throw;
  }
  std::string bytes(kMostMachines * kMachineRecordSize, '\0');
  const size_t n =
      file.ReadAt(0, std::span<uint8_t>(reinterpret_cast<uint8_t*>(bytes.data()), bytes.size()));
  // Cut to what was read, so that the zero filler past a shorter file's end is not parsed as
  // records.
  bytes.resize(n);
  return ParseMachineTable(bytes);
}

bool MachinePublication::Publish(const MachineEntry& own) {
  if (!lock_) lock_.emplace(InDir(dir_, kTableLockName));
  platform::RecordFile table(InDir(dir_, kTableFileName), kMachineRecordSize);
  const std::vector<uint8_t> bytes = table.ReadBytes(kMostMachines * kMachineRecordSize);
  std::map<uint32_t, MachineEntry> standing;
  for (SlotEntry& e : ParseMachineTable(
           std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size())))
    standing.emplace(e.slot, std::move(e.entry));
  // Skipped when an earlier Publish still holds a slot. The id is compared before Hold, so no
  // other machine's slot is locked in this search.
  if (!slot_) {
    // This machine's last record first: a looker that follows another keeps its place.
    for (const auto& [slot, entry] : standing)
      if (entry.id == own.id && lock_->Hold(slot)) {
        slot_ = slot;
        break;
      }
  }
  // Records nobody holds are blanked under their slot's lock, so that a looker taking the slot
  // meanwhile keeps what it writes.
  const std::string blank = std::string(kMachineRecordSize - 1, ' ') + '\n';
  for (auto at = standing.begin(); at != standing.end();) {
    const uint32_t slot = at->first;
    // Hold fails while that slot's looker has it, so its record stands. The own slot is tested
    // first, as it must be neither blanked nor let go here.
    if (slot == slot_ || !lock_->Hold(slot)) {
      ++at;
      continue;
    }
    table.Write(slot, Bytes(blank));
    lock_->LetGo(slot);
    at = standing.erase(at);
  }
  // Covers slots with no valid record, those just blanked included. A looker that has locked a
  // slot but not yet written there is passed over, as Hold fails.
  for (uint32_t slot = 1; !slot_ && slot <= kMostMachines; ++slot)
    if (!standing.contains(slot) && lock_->Hold(slot)) slot_ = slot;
  if (!slot_) return false;
  const auto stood = standing.find(*slot_);
  if (stood == standing.end() || stood->second != own)
    table.Write(*slot_, Bytes(MachineRecord(own)));
  return true;
}

void MachinePublication::Withdraw() {
  // The record is left as it is and slot_ is cleared, so a later Publish searches again and can
  // find its old place by the id.
  if (lock_ && slot_) lock_->LetGo(*slot_);
  slot_.reset();
  lock_.reset();
}

}  // namespace parly::cluster
