// SPDX-License-Identifier: BSD-2-Clause
// A file of one-byte slots that processes hold for as long as they run: each holder marks its slot
// and keeps a lock on the slot's byte. The kernel lets go of such a lock when its process ends (and
// a network file system when a client goes), so a marked slot that nobody holds was left by a
// process that is gone; no clocks or heartbeats are compared.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/dos_file.h"

namespace parly::platform {

class SlotFile {
 public:
  // Opens the file for reading and writing, creating it when missing; slot n is byte n - 1.
  explicit SlotFile(const FilePath& path);

  // Takes slot n's lock without waiting; false when another process holds it.
  bool Hold(uint32_t slot);
  // Lets go of slot n's lock.
  void LetGo(uint32_t slot);
  // Whether another process holds slot n's lock.
  bool HeldElsewhere(uint32_t slot);
  void Mark(uint32_t slot, bool marked);
  // A slot beyond the end of the file is not marked.
  bool Marked(uint32_t slot);

 private:
  DosFile file_;
};

}  // namespace parly::platform
