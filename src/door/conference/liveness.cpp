#include "door/conference/liveness.h"

namespace parly::door::conference {

platform::SlotFile* Liveness::File() {
  if (!file_) file_.emplace(path_);
  return &*file_;
}

void Liveness::Claim(int node) {
  const auto slot = static_cast<uint32_t>(node);
  try {
    if (!File()->Hold(slot)) return;
    held_ = node;
    file_->Mark(slot, true);
  } catch (const platform::FileError&) {
    // Without the file the call goes on as an older door's would: never judged dead.
  }
}

void Liveness::Release(int node) noexcept {
  if (held_ != node) return;
  held_ = 0;
  try {
    file_->Mark(static_cast<uint32_t>(node), false);
  } catch (const platform::FileError&) {
    // A byte that cannot be unmarked is still let go: the record was freed before.
  }
  file_->LetGo(static_cast<uint32_t>(node));
}

bool Liveness::IsDead(int node) {
  if (node == held_) return false;
  try {
    const auto slot = static_cast<uint32_t>(node);
    platform::SlotFile* file = File();
    // A live door holds its byte: one lock test answers for it, and only a byte nobody holds is
    // read to tell a dead door from one that keeps no mark.
    return !file->HeldElsewhere(slot) && file->Marked(slot);
  } catch (const platform::FileError&) {
    return false;
  }
}

}  // namespace parly::door::conference
