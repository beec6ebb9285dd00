// /G code name: one of the sysop's pictures copied into the node-message file of a caller
// online on the board, where that caller's door (or the board) shows it.
#include <optional>
#include <string>
#include <vector>

#include "door/conference/commands.h"
#include "door/io/text_ops.h"
#include "platform/dos_file.h"
#include "shared/node_ra.h"
#include "shared/number_text.h"
#include "shared/useron_bbs.h"

namespace parly::door::conference {

using shared::PromptId;

namespace {

bool IsLetterOrDigit(char c) {
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// The picture's lines; nullopt when there is no such picture. Only a single letter or digit
// names a picture, so no caller can make the door read a path of the caller's choosing.
std::optional<std::vector<std::string>> PictureLines(const core::Session& s,
                                                     const std::string& code) {
  if (code.size() != 1 || !IsLetterOrDigit(code[0])) return std::nullopt;
  try {
    return platform::ReadAllLines(s.dirs.screen + "PICT" + code + ".ANS",
                                  platform::ShareMode::kDenyNone);
  } catch (const platform::FileError& e) {
    if (e.code() == platform::DosError::kFileNotFound ||
        e.code() == platform::DosError::kPathNotFound)
      return std::nullopt;
    throw;
  }
}

}  // namespace

PictureRequest ParsePictureRequest(const CommandLine& line) {
  const size_t length = shared::TrimBlanks(line.text).size();
  PictureRequest request;
  if (length > 3) request.code = shared::TrimBlanks(line.text.substr(3, 1));
  if (length > 5) request.name = line.Argument(5);
  return request;
}

void SendPicture(Room& room, const CommandLine& line) {
  const PictureRequest request = ParsePictureRequest(line);
  const std::optional<BoardCaller> found = FindOnBoard(room, request.name, true);
  if (!found) {
    room.say.Answer(PromptId::kNobodyOnline);
    return;
  }
  const shared::UseronRecord& target = found->record;
  // The busy warning ends the typed line, so what follows starts on the next one.
  const bool warned = shared::IsBusy(target.attribute);
  if (warned) {
    room.io.NewLines(1);
    room.say.Line(PromptId::kPictureTargetBusy);
  }
  const std::optional<std::vector<std::string>> picture = PictureLines(room.session, request.code);
  if (!picture) {
    if (!warned) room.io.NewLines(1);
    room.say.Line(PromptId::kNoSuchPicture);
    room.io.NewLines(1);
    room.say.InputPrompt();
    return;
  }
  // The whole picture is one append under the exclusive lock, so the target's door never shows
  // half of it; the board shows the file when the caller there is not in the door.
  if (!picture->empty()) {
    Deliver(room,
            {{found->node, target.name, shared::NodeRaName(io::NumText(found->node)), *picture}});
  }
  if (!warned) room.io.NewLines(1);
  room.say.InputPrompt();
}

}  // namespace parly::door::conference
