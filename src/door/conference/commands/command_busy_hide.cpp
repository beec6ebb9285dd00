// /B and /H: busy and hidden each change the same two things, a presence flag and an attribute
// bit of the caller's USERON.BBS record.
#include "door/conference/commands/commands.h"
#include "shared/useron_bbs.h"

namespace parly::door::conference {
namespace {

using shared::PromptId;

struct Toggle {
  bool core::CallerState::*state;
  uint8_t attributeBit;
  PromptId on;
  PromptId off;
};

void Apply(Room& room, const Toggle& t) {
  const std::string useronBbs = room.session.dirs.ra + "USERON.BBS";
  const auto node = static_cast<uint32_t>(room.session.nodeNumber);
  PresenceRecord own = room.presence.Read(room.session.nodeNumber);
  shared::UseronRecord host = shared::ReadUseronRecord(useronBbs, node);
  const bool on = !(room.state.*t.state);
  room.state.*t.state = on;
  own.flags = PresenceFlags(room.state);
  room.presence.Write(room.session.nodeNumber, own);
  shared::WriteUseronAttribute(useronBbs, node,
                               static_cast<uint8_t>(on ? (host.attribute | t.attributeBit)
                                                       : (host.attribute & ~t.attributeBit)));
  room.say.Answer(on ? t.on : t.off);
}

}  // namespace

void ToggleBusy(Room& room, const CommandLine&) {
  Apply(room,
        {&core::CallerState::busy, shared::kUseronBusy, PromptId::kBusyOn, PromptId::kBusyOff});
}

void ToggleHide(Room& room, const CommandLine&) {
  Apply(room, {&core::CallerState::hidden, shared::kUseronHidden, PromptId::kHiddenOn,
               PromptId::kHiddenOff});
}

}  // namespace parly::door::conference
