#include "door/core/failure.h"

#include <cstring>
#include <iostream>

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

std::string FailureReason(const platform::FileError& error) {
  std::string reason = platform::DosErrorText(error.code());
  const std::string& path = error.path();
  const size_t slash = path.find_last_of("/\\");
  if (!path.empty())
    reason += " on " + (slash == std::string::npos ? path : path.substr(slash + 1));
  if (error.osError() != 0) reason += " (" + std::string(std::strerror(error.osError())) + ")";
  return reason;
}

std::string CallerFailureLine(CallPhase phase, std::string_view reason) {
  const std::string lead =
      phase == CallPhase::kStartUp ? "PARLY could not start: " : "The conference cannot go on: ";
  return lead + std::string(reason) + ". Returning to the board.";
}

void EndDoorWithFailure(const Session& session, io::DoorIO& io, const Reaction& reaction,
                        const platform::FileError& error, int stage, CallPhase phase) {
  platform::Clock& clock = io.clock();
  std::string reason;
  if (reaction.kind == ReactionKind::kEndDoor) {
    std::string text = EndMessageText(reaction.message, session.dirs.home, session.dirs.drop);
    if (reaction.logged) LogQuietly([&] { session.log.Event(clock, text); });
    ShowFailureText(io, text);
    reason = text;
    if (!reason.empty() && reason.back() == '.') reason.pop_back();
  } else {
    LogQuietly([&] { session.log.Raw(clock, UnexpectedErrorRecord(error.number(), stage)); });
    ShowFailureText(io, UnexpectedErrorScreenLine(error.number(), stage));
    reason = FailureReason(error);
  }
  const std::string told = CallerFailureLine(phase, reason);
  io.SendToCaller("\r\n" + shared::SgrSequence(kFailureForeground, kFailureBackground) + told +
                  "\r\n");
  std::cerr << "parly: " << told << "\n";
  io.Flush();
  clock.Sleep(std::chrono::seconds(2));
  io.DoorExit();
}

}  // namespace parly::door::core
