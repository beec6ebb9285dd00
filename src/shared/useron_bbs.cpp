#include "shared/useron_bbs.h"

#include <algorithm>
#include <cctype>
#include <cstdint>

#include "shared/typed_record_file.h"

namespace parly::shared {

namespace {

using UseronFile = TypedRecordFile<UseronRecord, kUseronSize, DecodeUseron, EncodeUseron>;

bool SameLetters(char a, char b) {
  return std::toupper(static_cast<unsigned char>(a)) == std::toupper(static_cast<unsigned char>(b));
}

}  // namespace

bool IsBusy(uint8_t attribute) {
  return (attribute & kUseronBusy) != 0;
}
bool IsHidden(uint8_t attribute) {
  return (attribute & kUseronHidden) != 0;
}

UseronRecord DecodeUseron(const PaddedRecord<kUseronSize>& bytes) {
  UseronRecord r;
  r.name = GetCounted(bytes, kUseronNameOffset, kUseronNameWidth);
  r.nameField.assign(bytes.begin() + kUseronNameOffset + 1,
                     bytes.begin() + kUseronNameOffset + 1 + kUseronNameWidth);
  r.inUse = GetU8(bytes, kUseronNameOffset) != 0;
  r.speed = GetU16(bytes, kUseronSpeedOffset);
  r.city = GetCounted(bytes, kUseronCityOffset, kUseronCityWidth);
  r.activity = GetU8(bytes, kUseronActivityOffset);
  r.attribute = GetU8(bytes, kUseronAttributeOffset);
  r.description = GetCounted(bytes, kUseronDescriptionOffset, kUseronDescriptionWidth);
  return r;
}

PaddedRecord<kUseronSize> EncodeUseron(const UseronRecord& r) {
  PaddedRecord<kUseronSize> bytes;
  PutCounted(bytes, kUseronNameOffset, kUseronNameWidth, r.name);
  PutU16(bytes, kUseronSpeedOffset, r.speed);
  PutCounted(bytes, kUseronCityOffset, kUseronCityWidth, r.city);
  PutU8(bytes, kUseronActivityOffset, r.activity);
  PutU8(bytes, kUseronAttributeOffset, r.attribute);
  PutCounted(bytes, kUseronDescriptionOffset, kUseronDescriptionWidth, r.description);
  return bytes;
}

std::vector<UseronRecord> LoadUseron(std::string_view dosPath) {
  return UseronFile::LoadAll(dosPath).records;
}

UseronRecord ReadUseronRecord(std::string_view dosPath, uint32_t node) {
  return UseronFile(dosPath).Read(node);
}

void WriteUseronRecord(std::string_view dosPath, uint32_t node, const UseronRecord& record) {
  UseronFile(dosPath).Write(node, record);
}

void WriteUseronAttribute(std::string_view dosPath, uint32_t node, uint8_t attribute) {
  UseronFile file(dosPath);
  PaddedRecord<kUseronSize> bytes = file.ReadBytes(node);
  PutU8(bytes, kUseronAttributeOffset, attribute);
  file.WriteBytes(node, bytes);
}

uint32_t FindNodeByName(const std::vector<UseronRecord>& records, std::string_view argument,
                        bool inUseOnly) {
  uint32_t found = 0;
  for (size_t i = 0; i < records.size(); ++i) {
    const UseronRecord& r = records[i];
    if (inUseOnly && !r.inUse) continue;
    if (argument.size() > r.nameField.size()) continue;
    if (std::equal(argument.begin(), argument.end(), r.nameField.begin(), SameLetters)) {
      found = static_cast<uint32_t>(i + 1);
    }
  }
  return found;
}

}  // namespace parly::shared
