// The conference screen, the input prompt and the prompt helpers.
#include <cstdio>

#include "door/conference/conference.h"
#include "door/conference/exchange_format.h"
#include "door/io/text_ops.h"
#include "shared/colour.h"

namespace parly::door::conference {

void Conference::Colour(int prompt) {
  const shared::ColourPair& c = s_.prompt(prompt).colour;
  io_.SetColour(c.foreground, c.background);
}

void Conference::PromptLine(int prompt) {
  Colour(prompt);
  io_.PrintLine(s_.prompt(prompt).text);
}

void Conference::PromptText(int prompt) {
  Colour(prompt);
  io_.PrintText(s_.prompt(prompt).text);
}

std::string Conference::NotFoundLine(std::string_view typed) const {
  std::string line(1, '\'');
  return line.append(UpperCase(typed)).append("' ").append(s_.prompt(45).text);
}

void Conference::InputPrompt() {
  PromptLine(9);
  PromptText(10);
}

void Conference::ShowConferenceScreen() {
  shared::ColourPair header = shared::SplitPromptColour(s_.config.headerColor);
  io_.SetColour(header.foreground, header.background);
  io_.PrintText("Parlyhall ");
  io_.SetColour(15, 0);
  io_.PrintLine("v3.00.");
  if (s_.channel == 0) {
    PromptLine(3);
  } else {
    Colour(4);
    io_.PrintLine(s_.prompt(4).text + " " + io::NumText(s_.channel));
  }
  Colour(5);
  io_.PrintText(s_.prompt(5).text + " " + io::NumText(io_.MinutesLeft()) + " ");
  PromptLine(6);
  PromptLine(7);
  PromptLine(8);

  shared::ColourPair onLine = shared::SplitPromptColour(s_.config.onLineColor);
  std::vector<NodeRecord> here =
      WhoIsHere(presence_.ReadAll(), s_.nodeNumber, s_.Has(shared::SecurityRight::kHide));
  int listed = 0;
  for (const NodeRecord& entry : here) {
    std::string name = entry.record.name().substr(0, 20);
    name.resize(21, ' ');
    io_.SetColour(onLine.foreground, onLine.background);
    io_.PrintText(name);
    char node[16];
    std::snprintf(node, sizeof node, "%03d", entry.node);
    Colour(15);
    io_.PrintText(" " + s_.prompt(15).text + " " + node);
    Colour(43);
    if (s_.Has(shared::SecurityRight::kModerator)) {
      std::string channel =
          entry.record.channel == 0 ? std::string("Main") : io::NumText(entry.record.channel);
      io_.PrintText(" " + s_.prompt(42).text + " '" + channel + "'");
    }
    io_.PrintLine("");
    if (++listed % kWhoIsHerePage == 0) {
      PromptText(17);
      io_.WaitKey();
      io_.NewLines(1);
    }
  }
  if (here.empty()) PromptLine(18);
  PromptLine(16);
  if (s_.forced) {
    Colour(96);
    io_.PrintLine(s_.prompt(96).text + " .");
  }
}

}  // namespace parly::door::conference
