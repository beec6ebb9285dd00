// Text from the shared files on its way to a caller's terminal. Anyone who can write the shared
// directory could put terminal commands into a line or a name (clear the screen, move the
// cursor, redefine keys); only printable characters and the colour sequences the door itself
// writes into its files get through.
#pragma once

#include <string>
#include <string_view>

namespace parly::door::conference {

// Keeps printable bytes (the code page's characters from 32 up, but 127) and colour sequences
// (ESC "[" digits and semicolons "m"); every other control byte is left out, and so is every
// other escape sequence, whole.
std::string SafeText(std::string_view text);

// A line of the host's node-message file: pages, the board's own messages and the sysop's ANSI
// pictures. As SafeText, and also the bell (a page rings) and the cursor and erase sequences
// pictures are drawn with (ESC "[" digits and semicolons, then A, B, C, D, H, f, J, K, s or u).
// Nothing that makes a terminal answer, change its modes or keys, or take a title gets through.
std::string HostText(std::string_view text);

}  // namespace parly::door::conference
