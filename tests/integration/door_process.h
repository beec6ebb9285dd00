// A real parly process on a pseudo-terminal, as a caller (or the sysop) sees it: keys go in, and
// what arrives is collected with its colour and cursor sequences taken out.
#pragma once

#include <chrono>
#include <string>
#include <vector>

namespace parly::testing {

class DoorProcess {
 public:
  // Starts build/bin/parly with the drop file and `environment` ("NAME=value") on top of a
  // clean environment (PATH and HOME kept).
  DoorProcess(const std::string& dropFile, const std::vector<std::string>& environment);
  ~DoorProcess();
  DoorProcess(const DoorProcess&) = delete;
  DoorProcess& operator=(const DoorProcess&) = delete;

  void Type(const std::string& keys);
  // Waits until `text` arrives behind the mark, then moves the mark behind it. False after the
  // timeout (or when the door ended without it).
  bool WaitFor(const std::string& text, std::chrono::seconds timeout = std::chrono::seconds(20));
  // Everything received so far, sequences taken out.
  const std::string& text() const { return text_; }
  // Waits for the process to end; its exit code, or -1 when it did not end in time.
  int WaitForExit(std::chrono::seconds timeout = std::chrono::seconds(20));

 private:
  // Reads what is waiting (up to `wait`); false when the terminal closed.
  bool Read(std::chrono::milliseconds wait);

  int pid_ = -1;
  int fd_ = -1;
  int exitCode_ = -1;
  std::string pending_;  // an escape sequence cut off at the end of a read
  std::string text_;
  size_t mark_ = 0;
};

}  // namespace parly::testing
