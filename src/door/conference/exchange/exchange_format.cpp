#include "door/conference/exchange/exchange_format.h"

#include <algorithm>

#include "platform/ascii_case.h"
#include "shared/number_text.h"

namespace parly::door::conference {

std::string MessageFileName(std::string_view node) {
  return "TEXT." + std::string(node);
}
std::string ActionFileName(std::string_view node) {
  return "ACTION." + std::string(node);
}

std::string_view NodeOfFile(std::string_view fileName) {
  // Asked of every name in the directory at every look, so it compares in place.
  const std::string_view name = fileName;
  auto digits = [](std::string_view text) {
    return !text.empty() &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
  };
  auto between = [&](std::string_view prefix, std::string_view suffix) -> std::string_view {
    if (name.size() <= prefix.size() + suffix.size() ||
        !platform::AsciiEqualNoCase(name.substr(0, prefix.size()), prefix) ||
        !platform::AsciiEqualNoCase(name.substr(name.size() - suffix.size()), suffix))
      return {};
    const std::string_view node =
        name.substr(prefix.size(), name.size() - prefix.size() - suffix.size());
    return digits(node) ? node : std::string_view{};
  };
  for (std::string_view prefix : {"TEXT.", "ACTION.", "FORCE."}) {
    if (std::string_view node = between(prefix, ""); !node.empty()) return node;
  }
  if (std::string_view node = between("NODE", ".RA"); !node.empty()) return node;
  if (name.size() > 5 && platform::AsciiEqualNoCase(name.substr(0, 5), "RAXIT")) {
    const size_t dot = name.find('.', 5);
    if (dot != std::string_view::npos && dot + 1 < name.size() && digits(name.substr(5, dot - 5)))
      return name.substr(5, dot - 5);
  }
  return {};
}

bool ConcernsNode(std::string_view fileName, std::string_view node) {
  return !node.empty() && NodeOfFile(fileName) == node;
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
