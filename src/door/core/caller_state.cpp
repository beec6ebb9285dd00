#include "door/core/caller_state.h"

namespace parly::door::core {

shared::Rights CallerState::Usable(const shared::Rights& granted) const {
  shared::Rights rights = granted;
  if (forced) {
    rights.Clear(shared::SecurityRight::kGlobalPage);
    rights.Clear(shared::SecurityRight::kUserPage);
    rights.Clear(shared::SecurityRight::kBusy);
  }
  return rights;
}

}  // namespace parly::door::core
