#include <algorithm>
#include <cstring>

#include "platform/dos_file.h"

namespace parly::platform {

RecordFile::RecordFile(std::string_view dosPath, size_t recordSize, ShareMode share)
    : file_(DosFile::Open(dosPath, OpenFor::kRandom, share)), recordSize_(recordSize) {}

bool RecordFile::Read(uint32_t n, std::span<uint8_t> out) {
  if (n == 0) throw FileError(DosError::kBadRecordNumber, file_.path(), "record 0");
  size_t want = std::min(out.size(), recordSize_);
  size_t got = file_.ReadAt(static_cast<uint64_t>(n - 1) * recordSize_, out.first(want));
  std::memset(out.data() + got, 0, out.size() - got);
  return got == recordSize_;
}

std::vector<uint8_t> RecordFile::Read(uint32_t n, bool* whole) {
  std::vector<uint8_t> bytes(recordSize_);
  bool ok = Read(n, bytes);
  if (whole != nullptr) *whole = ok;
  return bytes;
}

void RecordFile::Write(uint32_t n, std::span<const uint8_t> bytes) {
  if (n == 0) throw FileError(DosError::kBadRecordNumber, file_.path(), "record 0");
  std::vector<uint8_t> record(recordSize_, 0);
  std::memcpy(record.data(), bytes.data(), std::min(bytes.size(), recordSize_));
  file_.WriteAt(static_cast<uint64_t>(n - 1) * recordSize_, record);
}

void RecordFile::Truncate(uint32_t count) {
  file_.Truncate(uint64_t{count} * recordSize_);
}

uint32_t RecordFile::WholeRecords() const {
  return static_cast<uint32_t>(file_.Size() / recordSize_);
}

std::vector<std::vector<uint8_t>> ReadAllRecords(std::string_view dosPath, size_t recordSize,
                                                 size_t limit, ShareMode share, bool* overflow) {
  RecordFile file(dosPath, recordSize, share);
  std::vector<std::vector<uint8_t>> records;
  if (overflow != nullptr) *overflow = false;
  for (uint32_t n = 1;; ++n) {
    bool whole = false;
    std::vector<uint8_t> record = file.Read(n, &whole);
    if (!whole) break;
    if (records.size() == limit) {
      if (overflow != nullptr) *overflow = true;
      break;
    }
    records.push_back(std::move(record));
  }
  return records;
}

}  // namespace parly::platform
