// What changes about the caller during the call: the channel and the busy, hidden and forced
// states, with the sex that the presence record carries. Held once, by the conference; the
// presence record's flags are derived from it.
#pragma once

#include <string_view>

#include "shared/security_cfg.h"

namespace parly::door::core {

struct CallerState {
  int channel = 0;
  bool male = false;
  bool busy = false;
  bool hidden = false;
  bool forced = false;
  // The sysop pages of the call: from EXITINFO.BBS at start, one more for each page that rang
  // out, 0 again when the sysop answered.
  int sysOpPages = 0;

  // "his" or "hers", as the action texts put it.
  std::string_view Pronoun() const { return male ? "his" : "hers"; }
  // The granted rights as the call may use them now: a forced call cannot page or go busy.
  shared::Rights Usable(const shared::Rights& granted) const;
};

}  // namespace parly::door::core
