#include "door/conference/exchange_format.h"

#include "platform/ascii_case.h"
#include "shared/number_text.h"

namespace parly::door::conference {

std::string MessageFileName(std::string_view node) {
  return "TEXT." + std::string(node);
}
std::string ActionFileName(std::string_view node) {
  return "ACTION." + std::string(node);
}
std::string TakenOverName(std::string_view fileName) {
  return std::string(fileName) + ".IN";
}

bool ConcernsNode(std::string_view fileName, std::string_view node) {
  std::string name = platform::AsciiUpper(fileName);
  if (name.ends_with(".IN")) name.resize(name.size() - 3);
  const std::string n(node);
  return name == MessageFileName(n) || name == ActionFileName(n) || name == "FORCE." + n ||
         name == "NODE" + n + ".RA" || name.starts_with("RAXIT" + n + ".");
}

std::string PlainHeader(std::string_view sender) {
  return std::string(sender);
}

std::string DirectedHeader(std::string_view sender, const PromptText& speakingTo,
                           std::string_view addressee) {
  return std::string(sender) +
         shared::ColourPairSequence(speakingTo.colour.foreground, speakingTo.colour.background) +
         ", " + std::string(speakingTo.text) + " " + std::string(addressee);
}

std::string PrivateHeader(std::string_view sender, const PromptText& privateHeader) {
  return std::string(sender) + " " +
         shared::ColourPairSequence(privateHeader.colour.foreground,
                                    privateHeader.colour.background) +
         std::string(privateHeader.text);
}

std::string NoticeLine(std::string_view sender, const PromptText& prompt) {
  return shared::SgrSequence(prompt.colour.foreground, prompt.colour.background) +
         std::string(sender) + " " + std::string(prompt.text);
}

AddressedLine SplitAddressed(std::string_view line, size_t start) {
  std::string name;
  size_t pos = start;
  while (pos < line.size()) {
    char c = line[pos++];
    name += c;
    if (c == ' ' || pos + 1 >= line.size()) break;
  }
  return {shared::TrimBlanks(name), std::string(pos < line.size() ? line.substr(pos) : "")};
}

}  // namespace parly::door::conference
