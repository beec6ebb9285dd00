#include "shared/exitinfo_bbs.h"

#include "platform/dos_file.h"

namespace parly::shared {

bool IsMale(const ExitInfo& info) {
  return info.sex <= 1;
}

ExitInfo DecodeExitInfo(Bytes record) {
  ExitInfo info;
  if (record.size() > kExitInfoSexOffset) info.sex = GetU8(record, kExitInfoSexOffset);
  if (record.size() >= kExitInfoPagesOffset + 2) {
    info.sysOpPages = GetU16(record, kExitInfoPagesOffset);
  } else if (record.size() > kExitInfoPagesOffset) {
    info.sysOpPages = GetU8(record, kExitInfoPagesOffset);
  }
  return info;
}

std::vector<uint8_t> EncodeExitInfo(const ExitInfo& info) {
  std::vector<uint8_t> bytes(kExitInfoSize, 0);
  PutU8(bytes, kExitInfoSexOffset, info.sex);
  PutU16(bytes, kExitInfoPagesOffset, info.sysOpPages);
  return bytes;
}

ExitInfo LoadExitInfo(std::string_view dosPath) {
  platform::DosFile file =
      platform::DosFile::Open(dosPath, platform::OpenFor::kInput, platform::ShareMode::kDenyNone);
  std::vector<uint8_t> record(kExitInfoSize, 0);
  record.resize(file.ReadAt(0, record));
  file.Close();
  return DecodeExitInfo(record);
}

void SaveExitInfo(std::string_view dosPath, const ExitInfo& info) {
  platform::DosFile file =
      platform::DosFile::Open(dosPath, platform::OpenFor::kOutput, platform::ShareMode::kDenyNone);
  file.WriteAt(0, EncodeExitInfo(info));
  file.Close();
}

}  // namespace parly::shared
