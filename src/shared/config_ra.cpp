#include "shared/config_ra.h"

#include <algorithm>

#include "platform/dos_file.h"
#include "platform/dos_path.h"

namespace parly::shared {

namespace {

std::vector<uint8_t> WholeRecord(Bytes record) {
  std::vector<uint8_t> bytes(kConfigRaSize, 0);
  std::copy_n(record.begin(), std::min(record.size(), kConfigRaSize), bytes.begin());
  return bytes;
}

}  // namespace

ConfigRa DecodeConfigRa(Bytes record) {
  std::vector<uint8_t> bytes = WholeRecord(record);
  ConfigRa c;
  for (size_t d = 0; d < 7; ++d) {
    c.pagingStart[d] = GetCounted(bytes, kConfigRaPagingStartOffset + kConfigRaPagingStride * d,
                                  kConfigRaPagingWidth);
    c.pagingEnd[d] = GetCounted(bytes, kConfigRaPagingEndOffset + kConfigRaPagingStride * d,
                                kConfigRaPagingWidth);
  }
  c.messageBaseDir = GetCounted(bytes, kConfigRaMessageBaseDirOffset, kConfigRaMessageBaseDirWidth);
  c.bbsName = GetCounted(bytes, kConfigRaBbsNameOffset, kConfigRaBbsNameWidth);
  c.sysOpName = GetCounted(bytes, kConfigRaSysOpNameOffset, kConfigRaSysOpNameWidth);
  c.logFile = GetCounted(bytes, kConfigRaLogFileOffset, kConfigRaLogFileWidth);
  c.maxPages = GetU16(bytes, kConfigRaMaxPagesOffset);
  c.pageLength = GetU16(bytes, kConfigRaPageLengthOffset);
  c.semaphoreDir = GetCounted(bytes, kConfigRaSemaphoreDirOffset, kConfigRaSemaphoreDirWidth);
  return c;
}

std::vector<uint8_t> EncodeConfigRa(const ConfigRa& c) {
  std::vector<uint8_t> bytes(kConfigRaSize, 0);
  for (size_t d = 0; d < 7; ++d) {
    PutCounted(bytes, kConfigRaPagingStartOffset + kConfigRaPagingStride * d, kConfigRaPagingWidth,
               c.pagingStart[d]);
    PutCounted(bytes, kConfigRaPagingEndOffset + kConfigRaPagingStride * d, kConfigRaPagingWidth,
               c.pagingEnd[d]);
  }
  PutCounted(bytes, kConfigRaMessageBaseDirOffset, kConfigRaMessageBaseDirWidth, c.messageBaseDir);
  PutCounted(bytes, kConfigRaBbsNameOffset, kConfigRaBbsNameWidth, c.bbsName);
  PutCounted(bytes, kConfigRaSysOpNameOffset, kConfigRaSysOpNameWidth, c.sysOpName);
  PutCounted(bytes, kConfigRaLogFileOffset, kConfigRaLogFileWidth, c.logFile);
  PutU16(bytes, kConfigRaMaxPagesOffset, c.maxPages);
  PutU16(bytes, kConfigRaPageLengthOffset, c.pageLength);
  PutCounted(bytes, kConfigRaSemaphoreDirOffset, kConfigRaSemaphoreDirWidth, c.semaphoreDir);
  return bytes;
}

ConfigRa LoadConfigRa(std::string_view dosPath) {
  platform::RecordFile file(dosPath, kConfigRaSize, platform::ShareMode::kDenyNone);
  std::vector<uint8_t> record = file.Read(1);
  file.Close();
  return DecodeConfigRa(record);
}

void SaveConfigRa(std::string_view dosPath, const ConfigRa& config) {
  platform::RecordFile file(dosPath, kConfigRaSize, platform::ShareMode::kDenyNone);
  file.Write(1, EncodeConfigRa(config));
  file.Truncate(1);
  file.Close();
}

std::string MessageBaseDirectory(const ConfigRa& config) {
  std::string dir = platform::WithTrailingBackslash(config.messageBaseDir);
  return dir == "\\" ? std::string() : dir;
}

}  // namespace parly::shared
