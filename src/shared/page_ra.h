// PAGE.RA, the host's SysOp page tune in the board's system directory: items separated by commas
// or line ends; ";" starts a comment, "TONE freq duration" sounds a tone, "WAIT duration" is
// silence. Durations are in timer ticks (18.2 a second).
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace parly::shared {

enum class PageItemKind { kComment, kTone, kWait, kOther };

struct PageItem {
  PageItemKind kind = PageItemKind::kOther;
  int frequency = 0;           // Hz, rounded; TONE only
  double duration = 0;         // ticks, 0 to 65535; TONE and WAIT
  bool durationGiven = false;  // TONE: a blank followed the frequency
};

// The items of the text in order, each without leading blanks; commas and line ends (CR LF or LF)
// separate them.
std::vector<std::string> SplitPageItems(std::string_view text);
// One item, upper-cased and without blanks at either end: the frequency runs from its sixth
// character to the next blank, the duration is the rest after that blank.
PageItem ParsePageItem(std::string_view item);
// Every item of the file in order. Throws platform::FileError (53 when it is missing).
std::vector<PageItem> LoadPageTune(std::string_view dosPath);

}  // namespace parly::shared
