// USERON.PLY, the presence file: one 39-byte record per node (record n = node n) saying who is in
// the conference there, under which name, in which channel, hidden, male, busy or forced.
// Every node writes only its own record, and reads the whole file when it needs to know who is
// where.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/clock.h"
#include "platform/dos_file.h"
#include "shared/padded_record.h"
#include "shared/typed_record_file.h"

namespace parly::door::conference {

constexpr size_t kPresenceRecordSize = 39;
namespace presence_offset {
constexpr size_t kStatus = 0;
constexpr size_t kName = 1;  // length byte, then 35 characters
constexpr size_t kFlags = 37;
constexpr size_t kChannel = 38;
}  // namespace presence_offset
constexpr size_t kPresenceNameWidth = 35;
static_assert(presence_offset::kName + 1 + kPresenceNameWidth == presence_offset::kFlags);
static_assert(presence_offset::kChannel + 1 == kPresenceRecordSize);

constexpr uint8_t kStatusPresent = '1';
constexpr uint8_t kStatusFree = '0';

namespace presence_flag {
constexpr uint8_t kHidden = 1;
constexpr uint8_t kMale = 2;
constexpr uint8_t kBusy = 4;
constexpr uint8_t kForced = 8;
}  // namespace presence_flag

constexpr std::string_view kPresenceFileName = "USERON.PLY";

struct PresenceRecord {
  uint8_t status = 0;
  uint8_t nameLength = 0;
  std::string nameField = std::string(kPresenceNameWidth, ' ');  // all 35 characters as stored
  uint8_t flags = 0;
  uint8_t channel = 0;

  bool present() const { return status == kStatusPresent; }
  bool hidden() const { return (flags & presence_flag::kHidden) != 0; }
  // The first name-length characters of the name field.
  std::string name() const;

  // A present caller's record: status 1, the name (cut at 35), flags and channel.
  static PresenceRecord Present(std::string_view name, uint8_t flags, uint8_t channel);
  // A free record: status 0, empty name of spaces, no flags, channel 0.
  static PresenceRecord Free();
};

PresenceRecord DecodePresence(const shared::PaddedRecord<kPresenceRecordSize>& bytes);
shared::PaddedRecord<kPresenceRecordSize> EncodePresence(const PresenceRecord& record);

using PresenceRecordFile =
    shared::TypedRecordFile<PresenceRecord, kPresenceRecordSize, DecodePresence, EncodePresence>;

// A record with the node it belongs to.
struct NodeRecord {
  int node;
  PresenceRecord record;
};

// The pure selections over every record of the file (records[0] is node 1).
// Present members of `channel` other than `ownNode` (ownNode 0: the own record included).
std::vector<NodeRecord> ChannelMembers(const std::vector<PresenceRecord>& records, int ownNode,
                                       int channel);
// Present callers of other nodes in any channel; hidden ones only for a caller who may see them.
std::vector<NodeRecord> WhoIsHere(const std::vector<PresenceRecord>& records, int ownNode,
                                  bool seeHidden);
// Which records a search by name looks at.
using RecordFilter = std::function<bool(const PresenceRecord&)>;
// The last record whose name field begins with `typed` (case-blind) among those `accept` takes;
// without a filter every record counts, whatever its status and channel.
std::optional<NodeRecord> FindLastByName(const std::vector<PresenceRecord>& records,
                                         std::string_view typed,
                                         const RecordFilter& accept = nullptr);
// Records in `channel`, whatever their status.
RecordFilter InChannel(int channel);
// The addressees of a private line: records in `channel` that are not hidden, unless the caller
// may see hidden callers.
RecordFilter PrivateAddressees(int channel, bool seeHidden);

// The file in a semaphore directory (held with its trailing backslash). Scans read it shared;
// every write holds it exclusively (retried for a bounded time while another door writes), so
// an entry clearing free records can never write back a record another node just took.
class PresenceFile {
 public:
  // `clock` lets time pass while a write waits for another door (a real pause without one).
  // `dir` is the semaphore directory held open, when the caller holds it.
  explicit PresenceFile(std::string semaphoreDir, platform::Clock* clock = nullptr,
                        std::shared_ptr<const platform::DirectoryHandle> dir = nullptr);
  const std::string& path() const { return file_.shown(); }

  // Every record from 1 until the file ends.
  std::vector<PresenceRecord> ReadAll() const;
  // Record `node`; beyond the end of the file a free record of zero bytes.
  PresenceRecord Read(int node) const;
  void Write(int node, const PresenceRecord& record) const;
  // Entering on `node`: records 1 to node whose status is not present get an empty name, no flags
  // and channel 0 (their status is left), then the own record is written.
  void Enter(int node, const PresenceRecord& own) const;
  // Frees record `node` when it is present and `stillGone` says so, asked while the file is held
  // exclusively (so a door that enters on that node meanwhile keeps its new record). Returns the
  // record as it was when it was freed.
  std::optional<PresenceRecord> FreeIf(int node, const std::function<bool()>& stillGone) const;
  // Changes record `node` while it is present, asked while the file is held exclusively, so that
  // a record its door frees meanwhile is never written back present. False when it is not present.
  bool ChangeIfPresent(int node, const std::function<void(PresenceRecord&)>& change) const;

 private:
  PresenceRecordFile OpenForWriting() const;

  // The file as scans read it: held open, so that a scan is one look and one read (on a network
  // mount each open is round trips more); opened again when it was deleted or replaced.
  platform::DosFile& Reader() const;

  // Found once: each later open costs no look-up, which on a network mount is a round trip.
  platform::FilePath file_;
  platform::Clock* clock_;
  mutable std::optional<platform::DosFile> reader_;
};

}  // namespace parly::door::conference
