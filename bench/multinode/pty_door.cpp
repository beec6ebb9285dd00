#include "pty_door.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "host_board.h"
#include "support/ansi_text.h"

namespace parly::bench {

PtyDoor::PtyDoor(const std::string& program, const std::string& dropFile,
                 const std::vector<std::string>& environment) {
  winsize size{};
  size.ws_row = 25;
  size.ws_col = 80;
  pid_ = ::forkpty(&fd_, nullptr, nullptr, &size);
  if (pid_ < 0) throw HarnessError{"forkpty failed (too many pseudo-terminals?)"};
  if (pid_ == 0) {
    std::vector<std::string> env = environment;
    std::vector<char*> envp;
    for (std::string& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    std::string path = program;
    std::string argument = dropFile;
    char* argv[] = {path.data(), argument.data(), nullptr};
    ::execve(path.c_str(), argv, envp.data());
    ::_exit(127);
  }
  ::fcntl(fd_, F_SETFL, ::fcntl(fd_, F_GETFL) | O_NONBLOCK);
  // Doors started later must not hold this terminal open.
  ::fcntl(fd_, F_SETFD, FD_CLOEXEC);
}

PtyDoor::~PtyDoor() {
  if (!reaped_) {
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
  }
  ::close(fd_);
}

void PtyDoor::ReadWaiting() {
  char buffer[65536];
  while (!closed_) {
    ssize_t n = ::read(fd_, buffer, sizeof buffer);
    if (n > 0) {
      std::string raw = pending_;
      raw.append(buffer, static_cast<size_t>(n));
      pending_.clear();
      std::string text = testing::WithoutSequences(raw, &pending_);
      if (keepTranscript_) transcript_ += text;
      text_ += text;
      continue;
    }
    if (n < 0 && (errno == EAGAIN || errno == EINTR)) return;
    closed_ = true;  // end of file, or EIO once the door's side is gone
  }
}

void PtyDoor::Type(std::string_view keys) {
  size_t done = 0;
  while (done < keys.size() && !closed_) {
    ssize_t n = ::write(fd_, keys.data() + done, keys.size() - done);
    if (n > 0) {
      done += static_cast<size_t>(n);
    } else if (n < 0 && errno == EAGAIN) {
      // The door is not taking keys; what it prints must still be read or it stalls too.
      ReadWaiting();
      pollfd p{fd_, POLLOUT, 0};
      ::poll(&p, 1, 10);
    } else if (!(n < 0 && errno == EINTR)) {
      closed_ = true;
    }
  }
}

namespace {

// A field "name : value" of /proc/<pid>/sched; -1 when the file or the field is missing.
double SchedField(pid_t pid, const std::string& name) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/sched");
  for (std::string line; std::getline(in, line);) {
    if (line.rfind(name, 0) != 0 || line.size() == name.size() || line[name.size()] != ' ')
      continue;
    size_t colon = line.find(':');
    if (colon != std::string::npos) return std::strtod(line.c_str() + colon + 1, nullptr);
  }
  return -1;
}

}  // namespace

double PtyDoor::CpuSeconds() const {
  if (reaped_) return 0;
  // The scheduler's own account is exact; utime and stime are sampled in clock ticks, which
  // round a door that wakes briefly now and then down to nothing.
  double runtimeMs = SchedField(pid_, "se.sum_exec_runtime");
  if (runtimeMs >= 0) return runtimeMs / 1000.0;
  std::ifstream in("/proc/" + std::to_string(pid_) + "/stat");
  std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The command name is in parentheses and may hold blanks; fields count from its end.
  size_t close = stat.rfind(')');
  if (close == std::string::npos) return 0;
  std::istringstream fields(stat.substr(close + 2));
  std::string field;
  unsigned long long utime = 0, stime = 0;
  for (int i = 3; i <= 15 && fields >> field; ++i) {
    if (i == 14) utime = std::stoull(field);
    if (i == 15) stime = std::stoull(field);
  }
  return static_cast<double>(utime + stime) / static_cast<double>(::sysconf(_SC_CLK_TCK));
}

long PtyDoor::ContextSwitches() const {
  if (reaped_) return 0;
  return static_cast<long>(std::max(0.0, SchedField(pid_, "nr_switches")));
}

void PtyDoor::Signal(int signal) {
  if (!reaped_) ::kill(pid_, signal);
}

bool PtyDoor::Ended() {
  if (!reaped_ && ::waitpid(pid_, &status_, WNOHANG) == pid_) reaped_ = true;
  return reaped_;
}

std::string PtyDoor::EndDescription() const {
  if (!reaped_) return "running";
  if (WIFEXITED(status_)) return "exit " + std::to_string(WEXITSTATUS(status_));
  return "signal " + std::to_string(WTERMSIG(status_));
}

}  // namespace parly::bench
