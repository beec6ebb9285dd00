#include "shared/users_bbs.h"

#include <algorithm>
#include <cstdint>

#include "platform/dos_file.h"

namespace parly::shared {

UsersRecord DecodeUsers(Bytes record) {
  std::vector<uint8_t> bytes(kUsersNameOffset + 1 + kUsersNameWidth, 0);
  std::copy_n(record.begin(), std::min(record.size(), bytes.size()), bytes.begin());
  return {GetCounted(bytes, kUsersNameOffset, kUsersNameWidth)};
}

std::vector<uint8_t> EncodeUsers(const UsersRecord& record) {
  std::vector<uint8_t> bytes(kUsersSize, 0);
  PutCounted(bytes, kUsersNameOffset, kUsersNameWidth, record.name);
  return bytes;
}

std::vector<UsersRecord> LoadUsers(std::string_view dosPath) {
  std::vector<UsersRecord> records;
  for (const auto& bytes :
       platform::ReadAllRecords(dosPath, kUsersSize, SIZE_MAX, platform::ShareMode::kDenyNone)) {
    records.push_back(DecodeUsers(bytes));
  }
  return records;
}

void WriteUsersRecord(std::string_view dosPath, uint32_t n, const UsersRecord& record) {
  platform::RecordFile file(dosPath, kUsersSize, platform::ShareMode::kDenyNone);
  file.Write(n, EncodeUsers(record));
  file.Close();
}

}  // namespace parly::shared
