// The sysop's console: the sysop's Alt keys, the chat with the caller and the shell. It reaches
// the rest of the door only through the parts it is given (what the caller is shown, the keys,
// the call's time and ends), and the sysop only through the keyboard and terminal it is given.
#pragma once

#include <cstdint>

#include "door/io/io_tables.h"
#include "platform/keyboard.h"

namespace parly::platform {
class TerminalConsole;
}

namespace parly::door::io {

class Call;
class Keys;
class Output;

class SysOpConsole {
 public:
  // `keyboard` gives the sysop's keys; `terminal`, the sysop's terminal the shell runs on, is
  // null when there is none.
  SysOpConsole(platform::Keyboard& keyboard, platform::TerminalConsole* terminal,
               const IoTexts& texts, const IoSettings& settings, Output& out, Keys& keys,
               Call& call);
  SysOpConsole(const SysOpConsole&) = delete;
  SysOpConsole& operator=(const SysOpConsole&) = delete;

  // The terminate signal, the carrier watch and the sysop's Alt keys waiting; with
  // leaveChatKey an Alt+C stays in the keyboard for Keys::Poll to hand over.
  void ServeKeys(bool leaveChatKey = false);
  // Both sides type, each in its own colour, until the sysop's ESC.
  void Chat();
  void Shell();

  // Set once a chat or a shell has run.
  bool afterChatOrShell() const { return afterChatOrShell_; }
  bool chatRunning() const { return chatRunning_; }

 private:
  void Dispatch(uint8_t scan);

  platform::Keyboard& keyboard_;
  platform::TerminalConsole* terminal_;
  const IoTexts& texts_;
  const IoSettings& settings_;
  Output& out_;
  Keys& keys_;
  Call& call_;
  bool afterChatOrShell_ = false;
  bool chatRunning_ = false;
};

}  // namespace parly::door::io
