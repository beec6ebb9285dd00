#include "host/screen_preview.h"

#include <map>
#include <optional>
#include <span>
#include <stdexcept>

#include "door/io/io_tables.h"
#include "door/io/local_screen.h"
#include "platform/console_renderer.h"
#include "platform/dos_error.h"
#include "platform/dos_file.h"
#include "platform/parse_decimal.h"

namespace parly::host {

namespace {

constexpr const char* kUsage = "usage: parlyhost show FILE [--rows N] [--avatar 0|1] [--bin OUT]";

class ShowUsageError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

int NumberOption(const std::string& name, const std::string& value, int low, int high) {
  const std::optional<int> n = platform::ParseDecimal<int>(value);
  if (!n || *n < low || *n > high) {
    throw ShowUsageError("--" + name + " must be a number from " + std::to_string(low) + " to " +
                         std::to_string(high) + ", not \"" + value + "\"");
  }
  return *n;
}

ScreenPreview ParseShow(const std::vector<std::string>& args) {
  ScreenPreview preview;
  std::map<std::string, std::string> options;
  std::vector<std::string> files;
  for (size_t i = 1; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (!arg.starts_with("--")) {
      files.push_back(arg);
      continue;
    }
    std::string name = arg.substr(2);
    std::optional<std::string> value;
    if (const size_t eq = name.find('='); eq != std::string::npos) {
      value = name.substr(eq + 1);
      name.erase(eq);
    }
    if (name != "rows" && name != "avatar" && name != "bin") {
      throw ShowUsageError("unknown option --" + name);
    }
    if (!value) {
      if (i + 1 >= args.size()) throw ShowUsageError("--" + name + " needs a value");
      value = args[++i];
    }
    options[name] = *value;
  }
  if (files.size() != 1) throw ShowUsageError(files.empty() ? "no FILE given" : "one FILE only");
  preview.file = files.front();
  if (auto it = options.find("rows"); it != options.end()) {
    preview.rows = NumberOption("rows", it->second, 1, platform::TextDisplay::kRows);
  }
  if (auto it = options.find("avatar"); it != options.end()) {
    preview.avatar = NumberOption("avatar", it->second, 0, 1) == 1;
  }
  if (auto it = options.find("bin"); it != options.end()) {
    if (it->second.empty()) throw ShowUsageError("--bin needs a file name");
    preview.binPath = it->second;
  }
  return preview;
}

}  // namespace

void DrawScreenFile(const ScreenPreview& preview, platform::TextDisplay& display) {
  // Read as the door reads a screen file; a file that cannot be opened fails before anything
  // is drawn.
  platform::TextReader reader(preview.file, platform::ShareMode::kDenyNone);
  display.Clear();
  door::io::LocalScreen screen(display);
  screen.Reset(preview.avatar, door::io::IoSettings{}.pageLength);
  screen.SetWindow(door::io::WindowBounds{1, 1, platform::TextDisplay::kColumns, preview.rows});
  while (std::optional<std::string> line = reader.ReadLine()) {
    screen.Emulate(*line);
    screen.Emulate("\r\n");
  }
  display.SetCursor(screen.cursorRow(), screen.cursorColumn());
}

std::vector<uint8_t> BinImage(const platform::TextDisplay& display, int rows) {
  std::vector<uint8_t> image;
  image.reserve(static_cast<size_t>(rows) * platform::TextDisplay::kColumns * 2);
  for (int r = 1; r <= rows; ++r) {
    for (int c = 1; c <= platform::TextDisplay::kColumns; ++c) {
      const platform::Cell cell = display.At(r, c);
      image.push_back(cell.ch);
      image.push_back(cell.attr);
    }
  }
  return image;
}

int RunShowCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  ScreenPreview preview;
  try {
    preview = ParseShow(args);
  } catch (const ShowUsageError& e) {
    err << "parlyhost show: " << e.what() << "\n" << kUsage << "\n";
    return 2;
  }
  try {
    platform::TextDisplay display;
    DrawScreenFile(preview, display);
    if (!preview.binPath.empty()) {
      const std::vector<uint8_t> image = BinImage(display, preview.rows);
      platform::DosFile bin = platform::DosFile::Open(preview.binPath, platform::OpenFor::kOutput,
                                                      platform::ShareMode::kCompatibility);
      bin.WriteAt(0, std::span<const uint8_t>(image));
      bin.Close();
    }
    out << platform::RenderFullFrame(display, 1, preview.rows);
    out.flush();
  } catch (const platform::FileError& e) {
    err << "parlyhost show: " << e.what() << "\n";
    return 1;
  }
  return 0;
}

}  // namespace parly::host
