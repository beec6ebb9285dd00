#include "shared/language_cfg.h"

#include <algorithm>

#include "platform/dos_file.h"

namespace parly::shared {

using namespace prompt_record;

PromptRecord PromptRecord::FromBytes(Bytes bytes) {
  PromptRecord record;
  std::copy_n(bytes.begin(), std::min(bytes.size(), kPromptRecordSize), record.bytes_.begin());
  return record;
}

std::string PromptRecord::text() const {
  return GetCounted(bytes_, kText, kPromptTextWidth);
}

std::string PromptRecord::defaultText() const {
  return GetCounted(bytes_, kDefaultText, kPromptTextWidth);
}

void PromptRecord::SetText(std::string_view text) {
  PutCounted(bytes_, kText, kPromptTextWidth, text);
}

void PromptRecord::SetDefaultText(std::string_view text) {
  PutCounted(bytes_, kDefaultText, kPromptTextWidth, text);
}

void PromptRecord::RestoreDefault() {
  std::copy_n(bytes_.begin() + kDefaultText, 1 + kPromptTextWidth, bytes_.begin() + kText);
}

const Prompt& LanguageTable::prompt(int number) const {
  static const Prompt kMissing{};
  if (number < 1 || static_cast<size_t>(number) > prompts.size()) return kMissing;
  return prompts[number - 1];
}

LanguageTable LoadLanguageTable(std::string_view dosPath) {
  // The existence test: the random-access open of the read would create a missing file.
  platform::DosFile::Open(dosPath, platform::OpenFor::kInput, platform::ShareMode::kDenyNone)
      .Close();
  LanguageTable table;
  for (const PromptRecord& record : ReadPromptRecords(dosPath, &table.overflow)) {
    table.prompts.push_back({record.text(), SplitPromptColour(record.color())});
  }
  return table;
}

std::vector<PromptRecord> ReadPromptRecords(std::string_view dosPath, bool* overflow) {
  std::vector<PromptRecord> records;
  for (const auto& bytes : platform::ReadAllRecords(dosPath, kPromptRecordSize, kMaxPrompts,
                                                    platform::ShareMode::kDenyNone, overflow)) {
    records.push_back(PromptRecord::FromBytes(bytes));
  }
  return records;
}

void WritePromptRecord(std::string_view dosPath, uint32_t number, const PromptRecord& record) {
  platform::RecordFile file(dosPath, kPromptRecordSize, platform::ShareMode::kDenyNone);
  file.Write(number, record.bytes());
}

}  // namespace parly::shared
