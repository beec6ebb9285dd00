// Talking between nodes: plain, directed and private lines through TEXT.<node>, notices through
// ACTION.<node>, and the polls that show what other nodes sent this one.
#include "door/conference/colour_codes.h"
#include "door/conference/conference.h"
#include "door/conference/exchange_format.h"
#include "door/io/text_ops.h"
#include "door/startup/failure.h"
#include "door/startup/locked_append.h"
#include "platform/dos_file.h"
#include "shared/colour.h"
#include "shared/number_text.h"

namespace parly::door::conference {
namespace {

using platform::ShareMode;
using shared::SecurityRight;

PromptText Text(const startup::Session& s, int n) {
  return {s.prompt(n).text, s.prompt(n).colour};
}

}  // namespace

bool Conference::Deliver(const std::string& fileName, const std::vector<std::string>& lines) {
  // Every append takes the exclusive lock: a receiver that has taken its file over reads it
  // only when no append is still being made to it.
  if (startup::AppendLinesRetrying(io_.clock(), s_.SemaphorePath(fileName), lines,
                                   ShareMode::kExclusive))
    return true;
  io_.NewLines(1);
  io_.SetColour(startup::kFailureForeground, startup::kFailureBackground);
  io_.PrintLine("Not delivered: " + fileName + " is held by another door.");
  return false;
}

void Conference::SendPlain(const std::string& text) {
  if (!s_.Has(SecurityRight::kChat)) {
    io_.NewLines(1);
    PromptLine(44);
    InputPrompt();
    return;
  }
  int written = 0;
  for (const NodeRecord& member : ChannelMembers(presence_.ReadAll(), s_.nodeNumber, s_.channel)) {
    if (Deliver(MessageFileName(io::NumText(member.node)), {PlainHeader(s_.userName), text}))
      ++written;
  }
  io_.NewLines(1);
  PromptLine(written > 0 ? 12 : 11);
  InputPrompt();
}

void Conference::SendDirected(std::string_view line) {
  if (!s_.Has(SecurityRight::kDirected)) {
    io_.NewLines(1);
    PromptLine(63);
    InputPrompt();
    return;
  }
  AddressedLine addressed = SplitAddressed(shared::TrimBlanks(line), 1);
  std::vector<PresenceRecord> records = presence_.ReadAll();
  std::optional<NodeRecord> addressee = FindByName(records, addressed.name);
  if (!addressee) {
    io_.NewLines(1);
    Colour(45);
    io_.PrintLine(NotFoundLine(addressed.name));
    InputPrompt();
    return;
  }
  std::string name = ExchangeName(addressee->record.name());
  int written = 0;
  for (const NodeRecord& member : ChannelMembers(records, 0, s_.channel)) {
    std::string header =
        DirectedHeader(s_.userName, Text(s_, 64), member.node == addressee->node ? "you" : name);
    if (Deliver(MessageFileName(io::NumText(member.node)), {header, addressed.text})) ++written;
  }
  io_.NewLines(1);
  PromptLine(written > 0 ? 65 : 11);
  InputPrompt();
}

void Conference::SendPrivate(std::string_view line) {
  size_t slash = line.find('/');
  AddressedLine addressed = SplitAddressed(line, slash == std::string_view::npos ? 1 : slash + 1);
  // The space the loop appended to the command line goes no further.
  std::string text = ConvertColourCodes(shared::TrimBlanks(addressed.text));
  std::optional<NodeRecord> addressee = FindPrivateAddressee(
      presence_.ReadAll(), s_.channel, addressed.name, s_.Has(SecurityRight::kHide));
  io_.NewLines(1);
  if (!addressee) {
    Colour(45);
    io_.PrintLine(NotFoundLine(addressed.name));
  } else if (Deliver(MessageFileName(io::NumText(addressee->node)),
                     {PrivateHeader(s_.userName, Text(s_, 61)), text})) {
    PromptLine(62);
  }
  InputPrompt();
}

void Conference::AnnounceToChannel(int promptNumber) {
  std::string notice = NoticeLine(s_.userName, Text(s_, promptNumber));
  for (const NodeRecord& member : ChannelMembers(presence_.ReadAll(), s_.nodeNumber, s_.channel))
    Deliver(ActionFileName(io::NumText(member.node)), {notice});
}

std::vector<std::string> Conference::TakeOver(const std::string& fileName, bool& takenWaiting) {
  // The file is renamed to a private name before it is read, so that an append racing with this
  // poll lands either in the taken file (read now) or in a fresh one (read at the next poll).
  // A taken file that could not be read last time (a sender still held it) is read first.
  std::string taken = s_.SemaphorePath(TakenOverName(fileName));
  if (takenWaiting && !OwnFileMayBeThere(TakenOverName(fileName))) takenWaiting = false;
  if (!takenWaiting && !OwnFileMayBeThere(fileName))
    throw platform::FileError(platform::DosError::kFileNotFound, s_.SemaphorePath(fileName));
  if (!takenWaiting) {
    std::string path = s_.SemaphorePath(fileName);
    // An empty file was made a moment ago by a sender that has not written to it yet. Taking it
    // now would send that sender round to make another, which the next poll could take again,
    // and a sender goes round only so often. It counts as not there until its lines are in;
    // their write wakes this door.
    if (platform::DosFile::Open(path, platform::OpenFor::kInput, ShareMode::kDenyNone).Size() == 0)
      throw platform::FileError(platform::DosError::kFileNotFound, path);
    platform::RenameFile(path, taken);
    takenWaiting = true;
  }
  platform::TextReader reader(taken, ShareMode::kCompatibility);
  std::vector<std::string> lines;
  while (std::optional<std::string> l = reader.ReadLine()) lines.push_back(std::move(*l));
  platform::DeleteFile(taken);
  takenWaiting = false;
  return lines;
}

int Conference::PollMessages(bool& shown) {
  std::vector<std::string> lines = TakeOver(MessageFileName(s_.node), messagesTaken_);
  shared::ColourPair message = shared::SplitPromptColour(s_.config.messageColor);
  for (size_t i = 0; i < lines.size(); i += 2) {
    PromptLine(9);
    Colour(13);
    io_.PrintText(s_.prompt(13).text + " " + lines[i]);
    Colour(10);
    io_.PrintText(s_.prompt(10).text + " ");
    io_.SetColour(message.foreground, message.background);
    io_.PrintLine(i + 1 < lines.size() ? lines[i + 1] : std::string());
  }
  if (!lines.empty()) {
    InputPrompt();
    shown = true;
  }
  return startup::stage::kNodeMessages;
}

int Conference::PollActions(bool& shown) {
  std::vector<std::string> lines = TakeOver(ActionFileName(s_.node), actionsTaken_);
  for (const std::string& l : lines) io_.PrintLine(l);
  InputPrompt();
  shown = true;
  return 0;
}

}  // namespace parly::door::conference
