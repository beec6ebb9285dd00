#include "door/core/failure.h"

#include "shared/colour.h"

namespace parly::door::core {
namespace {

// The door is ending already; a log that cannot be written must not stop the message.
template <typename Write>
void LogQuietly(Write write) {
  try {
    write();
  } catch (const platform::FileError&) {
  }
}

}  // namespace

void ShowFailureText(io::DoorIO& io, std::string_view text) {
  io.EchoLocal(shared::SgrSequence(kFailureForeground, kFailureBackground) + std::string(text) +
               "\r\n");
  io.Flush();
}

void EndDoorWithFailure(const Session& session, io::DoorIO& io, const Reaction& reaction,
                        int failureCode, int stage) {
  platform::Clock& clock = io.clock();
  if (reaction.kind == ReactionKind::kEndDoor) {
    std::string text = EndMessageText(reaction.message, session.dirs.home, session.dirs.drop);
    if (reaction.logged) LogQuietly([&] { session.log.Event(clock, text); });
    ShowFailureText(io, text);
  } else {
    LogQuietly([&] { session.log.Raw(clock, UnexpectedErrorRecord(failureCode, stage)); });
    ShowFailureText(io, UnexpectedErrorScreenLine(failureCode, stage));
  }
  clock.Sleep(std::chrono::seconds(2));
  io.DoorExit();
}

}  // namespace parly::door::core
