// SPDX-License-Identifier: BSD-2-Clause
#include "platform/slot_file.h"

#include <fcntl.h>

#include <cerrno>
#include <cstring>

namespace parly::platform {
namespace {

constexpr uint8_t kMarked = '1';
constexpr uint8_t kUnmarked = '0';

struct flock ByteLock(short type, uint32_t slot) {
  struct flock fl;
  std::memset(&fl, 0, sizeof fl);
  fl.l_type = type;
  fl.l_whence = SEEK_SET;
  fl.l_start = static_cast<off_t>(slot) - 1;
  fl.l_len = 1;
  return fl;
}

void CheckSlot(const DosFile& file, uint32_t slot) {
  if (slot == 0) throw FileError(DosError::kBadRecordNumber, file.path(), "slot 0");
}

[[noreturn]] void ThrowLockFailure(const DosFile& file, int err) {
  throw FileError(DosErrorFromErrno(err, false), file.path(), std::strerror(err), err);
}

}  // namespace

SlotFile::SlotFile(const FilePath& path)
    : file_(DosFile::Open(path, OpenFor::kRandom, ShareMode::kDenyNone)) {}

bool SlotFile::Hold(uint32_t slot) {
  CheckSlot(file_, slot);
  struct flock fl = ByteLock(F_WRLCK, slot);
  if (::fcntl(file_.fd(), F_OFD_SETLK, &fl) == 0) return true;
  if (errno == EAGAIN || errno == EACCES) return false;
  ThrowLockFailure(file_, errno);
}

void SlotFile::LetGo(uint32_t slot) {
  CheckSlot(file_, slot);
  struct flock fl = ByteLock(F_UNLCK, slot);
  ::fcntl(file_.fd(), F_OFD_SETLK, &fl);
}

bool SlotFile::HeldElsewhere(uint32_t slot) {
  CheckSlot(file_, slot);
  struct flock fl = ByteLock(F_WRLCK, slot);
  if (::fcntl(file_.fd(), F_OFD_GETLK, &fl) != 0) ThrowLockFailure(file_, errno);
  return fl.l_type != F_UNLCK;
}

void SlotFile::Mark(uint32_t slot, bool marked) {
  CheckSlot(file_, slot);
  const uint8_t byte = marked ? kMarked : kUnmarked;
  file_.WriteAt(slot - 1, std::span<const uint8_t>(&byte, 1));
}

bool SlotFile::Marked(uint32_t slot) {
  CheckSlot(file_, slot);
  uint8_t byte = 0;
  return file_.ReadAt(slot - 1, std::span<uint8_t>(&byte, 1)) == 1 && byte == kMarked;
}

}  // namespace parly::platform
