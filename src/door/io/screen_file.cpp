// Screen files: shown line by line with a More prompt every page, pause and stop keys.
#include <optional>

#include "door/io/door_io.h"
#include "platform/ascii_case.h"
#include "platform/dos_file.h"

namespace parly::door::io {

namespace {

// The key as the texts of the display name keys: its character, upper-cased; an extended key
// names none.
std::string KeyText(const platform::KeyEvent& key) {
  if (key.kind != platform::KeyEvent::Kind::kChar) return {};
  return std::string(1, platform::AsciiUpper(static_cast<char>(key.code)));
}

}  // namespace

void DoorIO::ShowFile(std::string_view dosPath, bool pauseOnly) {
  StatusTick();
  if (!platform::FileExists(dosPath)) {
    DataFileNotFound();
    return;
  }
  // A file that is there but cannot be read (a directory, no permission) counts as missing.
  std::optional<platform::TextReader> reader;
  try {
    reader.emplace(dosPath, platform::ShareMode::kDenyNone);
  } catch (const platform::FileError&) {
    DataFileNotFound();
    return;
  }
  PrintLine(ForTerminal(texts_[pauseOnly ? text::kFileHeaderPause : text::kFileHeaderStopPause]));

  const int pageLength = settings_.pageLength;
  int lineCount = 2;  // the header took two rows
  bool stop = false;
  while (!stop) {
    std::optional<std::string> line = reader->ReadLine();
    if (!line) break;
    if (++lineCount == pageLength) {
      lineCount = 1;
      const std::string answer = MorePrompt();
      if (answer != "\r") PrintText(answer);
      PrintText(texts_[text::kMoreErase]);
      if (answer == texts_[text::kMoreNo]) return;
    }
    PrintLine(*line);
    if (KeyReady()) {
      const std::string key = KeyText(WaitKey());
      if (key == texts_[text::kPauseKey]) {
        Pause();
      } else if (key == texts_[text::kStopKey] && !pauseOnly) {
        stop = true;
        PurgeOutput();
      }
    }
  }
}

void DoorIO::Pause() {
  const long start = CallSecond();
  PurgeInput();
  while (!KeyReady() && CallSecond() - start < settings_.pauseSeconds) {
    GiveUpTimeSlice();
  }
  PurgeInput();  // the key that ended the pause is not passed on
}

std::string DoorIO::MorePrompt() {
  PrintText(texts_[text::kMorePrompt]);
  for (;;) {
    InactivityGuard();
    const std::string key = KeyText(WaitKey());
    if (key == texts_[text::kMoreYes] || key == texts_[text::kMoreNo] || key == "\r") {
      PurgeOutput();
      return key;
    }
  }
}

void DoorIO::DataFileNotFound() {
  PrintLine(texts_[text::kDataFileNotFound]);
  deps_.clock.WaitTicks(settings_.notFoundTicks);
}

}  // namespace parly::door::io
