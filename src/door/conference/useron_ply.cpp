#include "door/conference/useron_ply.h"

#include <algorithm>
#include <cctype>
#include <thread>

#include "platform/dos_file.h"

namespace parly::door::conference {
namespace {

using platform::RecordFile;
using platform::ShareMode;

// Nodes are numbered by a 16-bit field at most; the file never holds more records than that.
constexpr size_t kMostRecords = 65535;
// How long a write waits while another door writes the file.
constexpr int kWriteRetryMilliseconds = 2000;

bool StartsWithCaseBlind(std::string_view field, std::string_view typed) {
  if (typed.size() > field.size()) return false;
  for (size_t i = 0; i < typed.size(); ++i) {
    if (std::toupper(static_cast<unsigned char>(field[i])) !=
        std::toupper(static_cast<unsigned char>(typed[i])))
      return false;
  }
  return true;
}

}  // namespace

std::string PresenceRecord::name() const {
  return nameField.substr(0, std::min<size_t>(nameLength, kPresenceNameWidth));
}

PresenceRecord PresenceRecord::Present(std::string_view name, uint8_t flags, uint8_t channel) {
  PresenceRecord r;
  r.status = kStatusPresent;
  std::string_view cut = name.substr(0, std::min(name.size(), kPresenceNameWidth));
  r.nameLength = static_cast<uint8_t>(cut.size());
  r.nameField = std::string(cut) + std::string(kPresenceNameWidth - cut.size(), ' ');
  r.flags = flags;
  r.channel = channel;
  return r;
}

PresenceRecord PresenceRecord::Free() {
  PresenceRecord r;
  r.status = kStatusFree;
  return r;
}

PresenceRecord DecodePresence(shared::Bytes bytes) {
  PresenceRecord r;
  r.status = shared::GetU8(bytes, presence_offset::kStatus);
  r.nameLength = shared::GetU8(bytes, presence_offset::kName);
  r.nameField.assign(reinterpret_cast<const char*>(bytes.data()) + presence_offset::kName + 1,
                     kPresenceNameWidth);
  r.flags = shared::GetU8(bytes, presence_offset::kFlags);
  r.channel = shared::GetU8(bytes, presence_offset::kChannel);
  return r;
}

std::vector<uint8_t> EncodePresence(const PresenceRecord& record) {
  std::vector<uint8_t> bytes(kPresenceRecordSize, 0);
  shared::PutU8(bytes, presence_offset::kStatus, record.status);
  shared::PutU8(bytes, presence_offset::kName, record.nameLength);
  for (size_t i = 0; i < kPresenceNameWidth; ++i) {
    bytes[presence_offset::kName + 1 + i] =
        i < record.nameField.size() ? static_cast<uint8_t>(record.nameField[i]) : ' ';
  }
  shared::PutU8(bytes, presence_offset::kFlags, record.flags);
  shared::PutU8(bytes, presence_offset::kChannel, record.channel);
  return bytes;
}

std::vector<NodeRecord> ChannelMembers(const std::vector<PresenceRecord>& records, int ownNode,
                                       int channel) {
  std::vector<NodeRecord> out;
  for (size_t i = 0; i < records.size(); ++i) {
    int node = static_cast<int>(i) + 1;
    const PresenceRecord& r = records[i];
    if (r.present() && r.channel == channel && node != ownNode) out.push_back({node, r});
  }
  return out;
}

std::vector<NodeRecord> WhoIsHere(const std::vector<PresenceRecord>& records, int ownNode,
                                  bool seeHidden) {
  std::vector<NodeRecord> out;
  for (size_t i = 0; i < records.size(); ++i) {
    int node = static_cast<int>(i) + 1;
    const PresenceRecord& r = records[i];
    if (r.present() && node != ownNode && (seeHidden || !r.hidden())) out.push_back({node, r});
  }
  return out;
}

std::optional<NodeRecord> FindLastByName(const std::vector<PresenceRecord>& records,
                                         std::string_view typed, const RecordFilter& accept) {
  std::optional<NodeRecord> found;
  for (size_t i = 0; i < records.size(); ++i) {
    const PresenceRecord& r = records[i];
    if (StartsWithCaseBlind(r.nameField, typed) && (!accept || accept(r)))
      found = NodeRecord{static_cast<int>(i) + 1, r};
  }
  return found;
}

RecordFilter InChannel(int channel) {
  return [channel](const PresenceRecord& r) { return r.channel == channel; };
}

RecordFilter PrivateAddressees(int channel, bool seeHidden) {
  return [channel, seeHidden](const PresenceRecord& r) {
    return r.channel == channel && (seeHidden || !r.hidden());
  };
}

std::vector<PresenceRecord> PresenceFile::ReadAll() const {
  std::vector<PresenceRecord> out;
  for (const auto& bytes :
       platform::ReadAllRecords(path_, kPresenceRecordSize, kMostRecords, ShareMode::kDenyNone))
    out.push_back(DecodePresence(bytes));
  return out;
}

PresenceRecord PresenceFile::Read(int node) const {
  RecordFile file(path_, kPresenceRecordSize, ShareMode::kDenyNone);
  return DecodePresence(file.Read(static_cast<uint32_t>(node)));
}

RecordFile PresenceFile::OpenForWriting() const {
  for (int waited = 0;; ++waited) {
    try {
      return RecordFile(path_, kPresenceRecordSize, ShareMode::kExclusive);
    } catch (const platform::FileError& e) {
      if (e.code() != platform::DosError::kPermissionDenied || waited >= kWriteRetryMilliseconds)
        throw;
    }
    if (clock_ != nullptr) {
      clock_->Sleep(std::chrono::milliseconds(1));
    } else {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }
}

void PresenceFile::Write(int node, const PresenceRecord& record) const {
  OpenForWriting().Write(static_cast<uint32_t>(node), EncodePresence(record));
}

std::optional<PresenceRecord> PresenceFile::FreeIf(int node,
                                                   const std::function<bool()>& stillGone) const {
  RecordFile file = OpenForWriting();
  PresenceRecord r = DecodePresence(file.Read(static_cast<uint32_t>(node)));
  if (!r.present() || !stillGone()) return std::nullopt;
  file.Write(static_cast<uint32_t>(node), EncodePresence(PresenceRecord::Free()));
  return r;
}

void PresenceFile::Enter(int node, const PresenceRecord& own) const {
  RecordFile file = OpenForWriting();
  for (int n = 1; n < node; ++n) {
    PresenceRecord r = DecodePresence(file.Read(static_cast<uint32_t>(n)));
    // Only the records that change are written: a present record stays as its node wrote it.
    if (r.present()) continue;
    r.nameLength = 0;
    r.nameField = std::string(kPresenceNameWidth, ' ');
    r.flags = 0;
    r.channel = 0;
    file.Write(static_cast<uint32_t>(n), EncodePresence(r));
  }
  file.Write(static_cast<uint32_t>(node), EncodePresence(own));
}

}  // namespace parly::door::conference
