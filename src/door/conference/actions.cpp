// Actions: a spoken line whose first word is an action word of ACTIONS.CFG goes out as the canned
// action line, to the action files of the others in the channel; a line starting "SUB " is a
// free-form action.
#include "door/conference/actions.h"

#include "door/conference/colour_codes.h"
#include "door/conference/conference.h"
#include "door/conference/exchange_format.h"
#include "door/io/text_ops.h"
#include "shared/actions_cfg.h"
#include "shared/colour.h"
#include "shared/number_text.h"

namespace parly::door::conference {
namespace {

using shared::SecurityRight;

// Everything before the first `marker`, `value`, everything after it.
std::string ReplaceFirst(std::string text, std::string_view marker, std::string_view value) {
  if (size_t at = text.find(marker); at != std::string::npos)
    text.replace(at, marker.size(), value);
  return text;
}

std::string WithoutTrailingBlanks(std::string text) {
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

}  // namespace

LineClass ClassifyLine(std::string& line, std::string_view actionsPath,
                       std::optional<shared::ActionRecord>& action) {
  line = shared::TrimBlanks(line);
  std::string withBlank = line + " ";
  std::string word = UpperCase(shared::TrimBlanks(withBlank.substr(0, withBlank.find(' ') + 1)));
  if (UpperCase(line.substr(0, 4)) == "SUB ") return LineClass::kSubAction;
  action = shared::FindAction(actionsPath, word);
  if (!action) return LineClass::kPlain;
  return line.find(' ') == std::string::npos ? LineClass::kAction : LineClass::kDirectedAction;
}

std::string ActionColour(uint8_t color) {
  return shared::SgrSequence(color & 15, color >> 4);
}

std::optional<std::string> FindActionTarget(const std::vector<PresenceRecord>& records, int channel,
                                            std::string_view typed) {
  if (UpperCase(typed) == "ALL") return std::string("everyone");
  std::optional<std::string> found;
  std::string upper = UpperCase(typed);
  for (const PresenceRecord& r : records) {
    if (r.channel == channel && typed.size() <= kPresenceNameWidth &&
        UpperCase(r.nameField.substr(0, typed.size())) == upper)
      found = r.name();
  }
  return found;
}

void Conference::SpokenLine(std::string line) {
  if (s_.Has(SecurityRight::kColorCodes)) line = ConvertColourCodes(line);
  std::optional<shared::ActionRecord> action;
  LineClass kind = ClassifyLine(line, s_.dirs.home + "ACTIONS.CFG", action);
  if (kind == LineClass::kPlain) {
    SendPlain(line);
    return;
  }
  if (kind != LineClass::kSubAction && !s_.Has(SecurityRight::kActions)) return;
  if (action) actionColour_ = ActionColour(action->color);

  auto deliverAll = [this](const std::string& text) {
    int written = 0;
    for (const NodeRecord& member :
         ChannelMembers(presence_.ReadAll(), s_.nodeNumber, s_.channel)) {
      if (Deliver(ActionFileName(io::NumText(member.node)), {text})) ++written;
    }
    return written > 0;
  };
  auto answer = [this](int prompt, const std::string& suffix = {}) {
    io_.NewLines(1);
    Colour(prompt);
    io_.PrintLine(s_.prompt(prompt).text + suffix);
  };

  switch (kind) {
    case LineClass::kAction: {
      std::string text = ReplaceFirst(action->normalText, "%S", s_.pronoun);
      answer(deliverAll(WithoutTrailingBlanks(actionColour_ + s_.userName + text)) ? 42 : 11);
      break;
    }
    case LineClass::kDirectedAction: {
      std::string typed = shared::TrimBlanks(line.substr(line.find(' ') + 1));
      std::optional<std::string> target = FindActionTarget(presence_.ReadAll(), s_.channel, typed);
      if (!target) {
        io_.NewLines(1);
        Colour(45);
        io_.PrintLine(NotFoundLine(typed));
        break;
      }
      std::string text =
          ReplaceFirst(ReplaceFirst(action->directedText, "%N", *target), "%S", s_.pronoun);
      if (deliverAll(WithoutTrailingBlanks(actionColour_ + s_.userName + text)))
        answer(46, " " + *target + ".");
      else
        answer(11);
      break;
    }
    case LineClass::kSubAction: {
      if (!s_.Has(SecurityRight::kSubActions)) {
        answer(106);
        break;
      }
      std::string rest = shared::TrimBlanks(line.substr(4));
      answer(deliverAll("\x1b[1;37;40m" + s_.userName + " " + rest) ? 105 : 11);
      break;
    }
    case LineClass::kPlain: break;
  }
  InputPrompt();
}

}  // namespace parly::door::conference
