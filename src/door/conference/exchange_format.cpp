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
bool ConcernsNode(std::string_view fileName, std::string_view node) {
  // Asked of every name in the directory at every look, so it compares in place.
  const std::string_view name = fileName;
  auto named = [&](std::string_view prefix, std::string_view suffix) {
    return name.size() == prefix.size() + node.size() + suffix.size() &&
           platform::AsciiEqualNoCase(name.substr(0, prefix.size()), prefix) &&
           name.substr(prefix.size(), node.size()) == node &&
           platform::AsciiEqualNoCase(name.substr(prefix.size() + node.size()), suffix);
  };
  if (named("TEXT.", "") || named("ACTION.", "") || named("FORCE.", "") || named("NODE", ".RA"))
    return true;
  return name.size() > 6 + node.size() && platform::AsciiEqualNoCase(name.substr(0, 5), "RAXIT") &&
         name.substr(5, node.size()) == node && name[5 + node.size()] == '.';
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
