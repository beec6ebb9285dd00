#include "shared/actions_cfg.h"

#include <algorithm>

#include "platform/dos_file.h"

namespace parly::shared {
namespace {

using namespace action_record;

char AsciiUpper(char c) {
  return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

bool SameWord(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return AsciiUpper(x) == AsciiUpper(y);
         });
}

}  // namespace

ActionRecord DecodeActionRecord(Bytes input) {
  std::array<uint8_t, kActionRecordSize> bytes{};
  std::copy_n(input.begin(), std::min(input.size(), kActionRecordSize), bytes.begin());
  return {GetCounted(bytes, kWord, kWordWidth), GetCounted(bytes, kNormalText, kTextWidth),
          GetCounted(bytes, kDirectedText, kTextWidth), GetU8(bytes, kColor)};
}

std::array<uint8_t, kActionRecordSize> EncodeActionRecord(const ActionRecord& record) {
  std::array<uint8_t, kActionRecordSize> bytes{};
  PutCounted(bytes, kWord, kWordWidth, record.word);
  PutCounted(bytes, kNormalText, kTextWidth, record.normalText);
  PutCounted(bytes, kDirectedText, kTextWidth, record.directedText);
  PutU8(bytes, kColor, record.color);
  return bytes;
}

std::optional<ActionRecord> FindAction(std::string_view dosPath, std::string_view word) {
  platform::RecordFile file(dosPath, kActionRecordSize, platform::ShareMode::kDenyNone);
  if (word.empty()) return std::nullopt;
  std::array<uint8_t, kActionRecordSize> bytes;
  for (uint32_t n = 1; file.Read(n, bytes); ++n) {
    ActionRecord record = DecodeActionRecord(bytes);
    if (SameWord(record.word, word)) return record;
  }
  return std::nullopt;
}

std::vector<ActionRecord> LoadActions(std::string_view dosPath, size_t limit, bool* overflow) {
  std::vector<ActionRecord> actions;
  for (const auto& bytes : platform::ReadAllRecords(dosPath, kActionRecordSize, limit,
                                                    platform::ShareMode::kDenyNone, overflow)) {
    actions.push_back(DecodeActionRecord(bytes));
  }
  return actions;
}

void RewriteActions(std::string_view dosPath, const std::vector<ActionRecord>& actions) {
  platform::RecordFile file(dosPath, kActionRecordSize, platform::ShareMode::kDenyNone);
  uint32_t n = 0;
  for (const ActionRecord& action : actions) file.Write(++n, EncodeActionRecord(action));
  file.Truncate(n);
}

}  // namespace parly::shared
