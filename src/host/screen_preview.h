// parlyhost show: a screen file drawn as the door's local screen draws it (line by line, each
// line ended with CR LF, a Ctrl-Z ending the file so a SAUCE record is never drawn), then printed
// on the sysop's terminal in colour and, when asked, saved as a .BIN image.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "platform/text_display.h"

namespace parly::host {

struct ScreenPreview {
  std::string file;
  int rows = 23;  // height of the text window, 1..25
  bool avatar = true;
  std::string binPath;  // empty: no image is written
};

// Draws the file into a cleared display through the local screen with a text window of
// `preview.rows` rows. Throws platform::FileError when the file cannot be read.
void DrawScreenFile(const ScreenPreview& preview, platform::TextDisplay& display);

// Rows 1..rows as a .BIN image: character byte, attribute byte, 80 columns a row, top to bottom.
std::vector<uint8_t> BinImage(const platform::TextDisplay& display, int rows);

// `args` is the command line after the program name: "show", FILE and the options --rows N,
// --avatar 0|1 and --bin OUT (each as "--name value" or "--name=value"). Returns 0 when shown,
// 1 when a file could not be read or written, 2 for a usage error; messages go to `err`.
int RunShowCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace parly::host
