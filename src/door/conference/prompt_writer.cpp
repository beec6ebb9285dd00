#include "door/conference/prompt_writer.h"

#include "platform/ascii_case.h"

namespace parly::door::conference {

using shared::PromptId;

PromptText PromptWriter::ForExchange(PromptId id) const {
  return {s_.prompt(id).text, s_.prompt(id).colour};
}

void PromptWriter::Colour(PromptId id) {
  const shared::ColourPair& c = s_.prompt(id).colour;
  io_.SetColour(c.foreground, c.background);
}

void PromptWriter::Line(PromptId id, std::string_view suffix) {
  Colour(id);
  io_.PrintLine(TextOf(id) + std::string(suffix));
}

void PromptWriter::Text(PromptId id, std::string_view suffix) {
  Colour(id);
  io_.PrintText(TextOf(id) + std::string(suffix));
}

void PromptWriter::InputPrompt() {
  io::DoorIO::OutputBatch batch(io_);
  Line(PromptId::kInputRule);
  Text(PromptId::kInputMark);
}

void PromptWriter::LeaveInputPrompt() {
  // Spaces rather than an erase sequence: every terminal kind understands them.
  io_.PrintText("\r" + std::string(TextOf(PromptId::kInputMark).size(), ' ') + "\r");
}

void PromptWriter::Answer(PromptId id) {
  io::DoorIO::OutputBatch batch(io_);
  io_.NewLines(1);
  Line(id);
  InputPrompt();
}

void PromptWriter::NotFound(std::string_view name) {
  Colour(PromptId::kNotInChannel);
  io_.PrintLine("'" + std::string(name) + "' " + TextOf(PromptId::kNotInChannel));
}

void PromptWriter::WaitForEnter() {
  Text(PromptId::kPressEnter);
  while (io_.WaitKey() != platform::KeyEvent::Char('\r')) {
  }
}

}  // namespace parly::door::conference
