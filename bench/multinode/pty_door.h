// One real door on its own pseudo-terminal, the pseudo-terminal being the caller's line on the
// door's standard input and output. What arrives is kept as text with the ANSI sequences taken out.
#pragma once

#include <sys/types.h>

#include <string>
#include <string_view>
#include <vector>

namespace parly::bench {

class PtyDoor {
 public:
  // Starts `program dropFile` with exactly `environment` ("NAME=value").
  PtyDoor(const std::string& program, const std::string& dropFile,
          const std::vector<std::string>& environment);
  // A door still running is killed and reaped.
  ~PtyDoor();
  PtyDoor(const PtyDoor&) = delete;
  PtyDoor& operator=(const PtyDoor&) = delete;

  int fd() const { return fd_; }
  pid_t pid() const { return pid_; }
  bool closed() const { return closed_; }

  // Takes what the terminal holds without waiting; the terminal counts as closed on end of file
  // or an error.
  void ReadWaiting();
  // Text received and not yet taken, sequences removed.
  std::string& text() { return text_; }
  void Type(std::string_view keys);
  // From now on everything received is also kept whole, for `transcript()`.
  void KeepTranscript() { keepTranscript_ = true; }
  const std::string& transcript() const { return transcript_; }

  // User plus system CPU time of the door so far (0 once it has been reaped).
  double CpuSeconds() const;
  // Times the door was put on a processor so far (each wake-up counts); 0 where not known.
  long ContextSwitches() const;
  void Signal(int signal);
  // True once the door has ended (reaps it when it just did).
  bool Ended();
  // How it ended: "exit 0", "signal 11", or "running".
  std::string EndDescription() const;

 private:
  pid_t pid_ = -1;
  int fd_ = -1;
  bool closed_ = false;
  bool reaped_ = false;
  int status_ = 0;
  std::string pending_;  // an escape sequence cut off at the end of a read
  std::string text_;
  bool keepTranscript_ = false;
  std::string transcript_;
};

}  // namespace parly::bench
