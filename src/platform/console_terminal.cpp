#include "platform/console_terminal.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

namespace parly::platform {

namespace {

constexpr char kEnter[] = "\x1b[?1049h";
// Attributes reset, cursor shown in the terminal's own shape, its main screen back.
constexpr char kLeaveXterm[] = "\x1b[0m\x1b[?25h\x1b[0 q\x1b[?1049l";
constexpr char kLeaveLinux[] = "\x1b[0m\x1b[?25h\x1b[?0c\x1b[?1049l";
constexpr char kHandOverXterm[] = "\x1b[0m\x1b[?25h\x1b[0 q";
constexpr char kHandOverLinux[] = "\x1b[0m\x1b[?25h\x1b[?0c";

// What a signal handler needs to give the terminal back. Signal handlers cannot reach an
// object, so the one open console publishes its descriptor and saved modes here.
struct RestoreSlot {
  std::atomic<int> fd{-1};
  termios saved{};
  termios raw{};
  const char* leave = kLeaveXterm;
  std::atomic<bool> inRawMode{false};
  std::atomic<unsigned> continued{0};
};
RestoreSlot gSlot;

// The signals whose default action ends (or stops) the process with the terminal in raw mode.
constexpr std::array kEndingSignals = {SIGHUP, SIGINT, SIGQUIT, SIGTERM, SIGSEGV,
                                       SIGBUS, SIGFPE, SIGILL,  SIGABRT};
constexpr int kMaxSignal = 65;
struct sigaction gPrevious[kMaxSignal];
bool gAtExitRegistered = false;

size_t Length(const char* s) {
  size_t n = 0;
  while (s[n]) ++n;
  return n;
}

// Async-signal-safe: only write and tcsetattr.
void RestoreFromSlot() {
  const int fd = gSlot.fd.load();
  if (fd < 0) return;
  ssize_t ignored = ::write(fd, gSlot.leave, Length(gSlot.leave));
  (void)ignored;
  ::tcsetattr(fd, TCSANOW, &gSlot.saved);
  gSlot.inRawMode = false;
}

void RestoreAtExit() {
  RestoreFromSlot();
}

bool IsFunction(const struct sigaction& sa) {
  if (sa.sa_flags & SA_SIGINFO) return sa.sa_sigaction != nullptr;
  return sa.sa_handler != SIG_DFL && sa.sa_handler != SIG_IGN;
}

void CallPrevious(int sig, siginfo_t* info, void* context) {
  const struct sigaction& prev = gPrevious[sig];
  if (prev.sa_flags & SA_SIGINFO) {
    prev.sa_sigaction(sig, info, context);
  } else {
    prev.sa_handler(sig);
  }
}

void OnEndingSignal(int sig, siginfo_t* info, void* context) {
  // A handler that was there before ends the program in its own order (and Close restores).
  if (IsFunction(gPrevious[sig])) {
    CallPrevious(sig, info, context);
    return;
  }
  if (gPrevious[sig].sa_handler == SIG_IGN) return;
  RestoreFromSlot();
  // The default action, once this handler returns (or, for a fault, at the faulting
  // instruction again).
  struct sigaction dfl {};
  dfl.sa_handler = SIG_DFL;
  sigemptyset(&dfl.sa_mask);
  ::sigaction(sig, &dfl, nullptr);
  ::raise(sig);
}

void OnStop(int sig, siginfo_t* info, void* context) {
  if (IsFunction(gPrevious[sig])) {
    CallPrevious(sig, info, context);
    return;
  }
  const bool wasRaw = gSlot.inRawMode.load();
  RestoreFromSlot();
  struct sigaction dfl {
  }, ours{};
  dfl.sa_handler = SIG_DFL;
  sigemptyset(&dfl.sa_mask);
  ::sigaction(SIGTSTP, &dfl, &ours);
  sigset_t unblock;
  sigemptyset(&unblock);
  sigaddset(&unblock, SIGTSTP);
  ::raise(SIGTSTP);
  ::sigprocmask(SIG_UNBLOCK, &unblock, nullptr);
  // Continued: the console is taken back and redrawn by the next frame.
  ::sigaction(SIGTSTP, &ours, nullptr);
  const int fd = gSlot.fd.load();
  if (fd >= 0 && wasRaw) {
    ssize_t ignored = ::write(fd, kEnter, sizeof kEnter - 1);
    (void)ignored;
    ::tcsetattr(fd, TCSANOW, &gSlot.raw);
    gSlot.inRawMode = true;
  }
  gSlot.continued.fetch_add(1);
}

void OnWindowChange(int sig, siginfo_t* info, void* context) {
  // Nothing to do here: the signal interrupts WaitInput, and the next frame asks for the size.
  if (IsFunction(gPrevious[sig])) CallPrevious(sig, info, context);
}

void Install(int sig, void (*handler)(int, siginfo_t*, void*)) {
  struct sigaction sa {};
  sa.sa_sigaction = handler;
  sa.sa_flags = SA_SIGINFO;
  sigemptyset(&sa.sa_mask);
  ::sigaction(sig, &sa, &gPrevious[sig]);
}

// Puts back what was there before, unless another part of the program has since installed
// its own handler.
void Uninstall(int sig, void (*handler)(int, siginfo_t*, void*)) {
  struct sigaction current {};
  if (::sigaction(sig, nullptr, &current) != 0) return;
  if ((current.sa_flags & SA_SIGINFO) && current.sa_sigaction == handler) {
    ::sigaction(sig, &gPrevious[sig], nullptr);
  }
}

void InstallHandlers() {
  for (int sig : kEndingSignals) Install(sig, OnEndingSignal);
  Install(SIGTSTP, OnStop);
  Install(SIGWINCH, OnWindowChange);
  if (!gAtExitRegistered) {
    std::atexit(RestoreAtExit);
    gAtExitRegistered = true;
  }
}

void UninstallHandlers() {
  for (int sig : kEndingSignals) Uninstall(sig, OnEndingSignal);
  Uninstall(SIGTSTP, OnStop);
  Uninstall(SIGWINCH, OnWindowChange);
}

termios RawModes(const termios& saved) {
  termios raw = saved;
  // No echo, no line editing, no signals or flow control from keys, bytes as they are; no
  // output processing either: the renderer places every cell itself.
  raw.c_iflag &= ~(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON | IXOFF);
  raw.c_oflag &= ~OPOST;
  raw.c_lflag &= ~(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
  raw.c_cflag &= ~(CSIZE | PARENB);
  raw.c_cflag |= CS8;
  // Reads return at once with what is there.
  raw.c_cc[VMIN] = 0;
  raw.c_cc[VTIME] = 0;
  return raw;
}

CursorDialect DialectFromEnvironment() {
  const char* term = std::getenv("TERM");
  if (term && std::strncmp(term, "linux", 5) == 0) return CursorDialect::kLinuxConsole;
  return CursorDialect::kXterm;
}

KeyDecoder::Time Now() {
  return std::chrono::steady_clock::now();
}

}  // namespace

TerminalConsole::TerminalConsole(int fd, bool ownsFd)
    : fd_(fd), ownsFd_(ownsFd), dialect_(DialectFromEnvironment()), renderer_(fd, dialect_) {
  if (fd < 0 || !::isatty(fd)) {
    if (ownsFd && fd >= 0) ::close(fd);
    throw ConsoleError("the console is not a terminal");
  }
  if (gSlot.fd.load() >= 0) {
    if (ownsFd) ::close(fd);
    throw ConsoleError("another console is already open");
  }
  if (::tcgetattr(fd, &saved_) != 0) {
    const int err = errno;
    if (ownsFd) ::close(fd);
    throw ConsoleError(std::string("cannot read the terminal's modes: ") + std::strerror(err));
  }
  raw_ = RawModes(saved_);
  gSlot.saved = saved_;
  gSlot.raw = raw_;
  gSlot.leave = dialect_ == CursorDialect::kLinuxConsole ? kLeaveLinux : kLeaveXterm;
  continued_ = gSlot.continued.load();
  gSlot.fd = fd;
  InstallHandlers();
  ::tcsetattr(fd, TCSADRAIN, &raw_);
  gSlot.inRawMode = true;
  WriteAllToTerminal(fd, kEnter);
  RefreshSize();
  resized_ = false;
}

TerminalConsole::~TerminalConsole() {
  Close();
}

std::unique_ptr<TerminalConsole> TerminalConsole::OpenDevice(const std::string& path) {
  // Opened without waiting for a carrier, and never as this process's controlling terminal.
  const int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    throw ConsoleError("cannot open the console " + path + ": " + std::strerror(errno));
  }
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  if (!::isatty(fd)) {
    ::close(fd);
    throw ConsoleError("the console " + path + " is not a terminal");
  }
  return std::make_unique<TerminalConsole>(fd, true);
}

std::unique_ptr<TerminalConsole> TerminalConsole::OpenOwnTerminal() {
  if (!::isatty(STDIN_FILENO) || !::isatty(STDOUT_FILENO)) return nullptr;
  // A descriptor of its own, so that nothing done to standard output changes the console.
  int fd = -1;
  if (const char* name = ::ttyname(STDOUT_FILENO)) {
    fd = ::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
  }
  if (fd < 0) fd = ::fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, 3);
  if (fd < 0) throw ConsoleError(std::string("cannot open the terminal: ") + std::strerror(errno));
  return std::make_unique<TerminalConsole>(fd, true);
}

void TerminalConsole::Close() {
  if (fd_ < 0) return;
  WriteAllToTerminal(fd_, gSlot.leave);
  ::tcsetattr(fd_, TCSADRAIN, &saved_);
  gSlot.inRawMode = false;
  gSlot.fd = -1;
  UninstallHandlers();
  if (ownsFd_) ::close(fd_);
  fd_ = -1;
}

void TerminalConsole::RefreshSize() {
  winsize ws{};
  int columns = TextDisplay::kColumns, rows = TextDisplay::kRows;
  // A terminal that does not know its size (a serial line) is taken as the PC screen.
  if (::ioctl(fd_, TIOCGWINSZ, &ws) == 0 && ws.ws_col > 0 && ws.ws_row > 0) {
    columns = ws.ws_col;
    rows = ws.ws_row;
  }
  if (columns != columns_ || rows != rows_) {
    columns_ = columns;
    rows_ = rows;
    resized_ = true;
    renderer_.SetViewport(columns, rows);
    renderer_.Invalidate();
  }
  const unsigned continued = gSlot.continued.load();
  if (continued != continued_) {
    continued_ = continued;
    renderer_.Invalidate();
  }
}

bool TerminalConsole::LargeEnough() const {
  return columns_ >= TextDisplay::kColumns && rows_ >= TextDisplay::kRows;
}

bool TerminalConsole::TakeResized() {
  if (fd_ >= 0) RefreshSize();
  return std::exchange(resized_, false);
}

void TerminalConsole::Render(const TextDisplay& display) {
  if (fd_ < 0 || suspended_) return;
  RefreshSize();
  renderer_.Render(display);
}

bool TerminalConsole::TooSmall(std::string_view programName) {
  if (fd_ < 0 || suspended_) return false;
  RefreshSize();
  if (LargeEnough()) {
    if (sizeMessageShown_) renderer_.Invalidate();
    sizeMessageShown_ = false;
    return false;
  }
  if (!sizeMessageShown_ || messageColumns_ != columns_ || messageRows_ != rows_) {
    std::string text = "\x1b[0m\x1b[?25l\x1b[H\x1b[2J";
    text += programName;
    text += " needs a terminal of at least 80 x 25; this one is ";
    text += std::to_string(columns_) + " x " + std::to_string(rows_);
    WriteAllToTerminal(fd_, text);
    renderer_.Invalidate();
    sizeMessageShown_ = true;
    messageColumns_ = columns_;
    messageRows_ = rows_;
  }
  return true;
}

void TerminalConsole::ReadInput() {
  if (fd_ < 0 || suspended_ || hungUp_) return;
  std::vector<KeyEvent> events;
  char buffer[512];
  for (;;) {
    const ssize_t n = ::read(fd_, buffer, sizeof buffer);
    if (n > 0) {
      decoder_.Feed(std::string_view(buffer, static_cast<size_t>(n)), Now(), events);
      if (static_cast<size_t>(n) < sizeof buffer) break;
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    // The terminal went away (an error, or an empty read of a hung-up terminal; in raw mode an
    // empty read alone only means that nothing is waiting): no more keys from it.
    if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) {
      hungUp_ = true;
    } else if (n == 0) {
      pollfd p{fd_, POLLIN, 0};
      if (::poll(&p, 1, 0) > 0 && (p.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0) hungUp_ = true;
    }
    break;
  }
  decoder_.Expire(Now(), events);
  keys_.insert(keys_.end(), events.begin(), events.end());
}

bool TerminalConsole::HasGoneAway() {
  ReadInput();
  return hungUp_;
}

void TerminalConsole::WaitInput(std::chrono::milliseconds timeout) {
  if (fd_ < 0) return;
  ReadInput();
  if (!keys_.empty()) return;
  if (auto deadline = decoder_.deadline()) {
    const auto left =
        std::chrono::ceil<std::chrono::milliseconds>(*deadline - std::chrono::steady_clock::now());
    timeout = std::clamp(left, std::chrono::milliseconds(0), timeout);
  }
  pollfd p{fd_, POLLIN, 0};
  ::poll(&p, 1, static_cast<int>(std::max<int64_t>(timeout.count(), 0)));
}

std::optional<KeyEvent> TerminalConsole::ConsoleKeyboard::Peek() {
  console_.ReadInput();
  if (console_.keys_.empty()) return std::nullopt;
  return console_.keys_.front();
}

std::optional<KeyEvent> TerminalConsole::ConsoleKeyboard::Take() {
  console_.ReadInput();
  if (console_.keys_.empty()) return std::nullopt;
  KeyEvent k = console_.keys_.front();
  console_.keys_.pop_front();
  return k;
}

void TerminalConsole::Suspend() {
  if (fd_ < 0 || suspended_) return;
  WriteAllToTerminal(fd_,
                     dialect_ == CursorDialect::kLinuxConsole ? kHandOverLinux : kHandOverXterm);
  ::tcsetattr(fd_, TCSADRAIN, &saved_);
  gSlot.inRawMode = false;
  suspended_ = true;
}

void TerminalConsole::Resume() {
  if (fd_ < 0 || !suspended_) return;
  ::tcsetattr(fd_, TCSADRAIN, &raw_);
  gSlot.inRawMode = true;
  // A program run meanwhile may have left the terminal on its main screen.
  WriteAllToTerminal(fd_, kEnter);
  suspended_ = false;
  hungUp_ = false;
  decoder_.Reset();
  keys_.clear();
  renderer_.Invalidate();
}

std::unique_ptr<TerminalConsole> OpenDoorConsole(bool callerOnStdio) {
  const char* named = std::getenv("PARLY_CONSOLE");
  if (named && *named) {
    if (std::strcmp(named, "none") == 0) return nullptr;
    return TerminalConsole::OpenDevice(named);
  }
  if (callerOnStdio) return nullptr;
  return TerminalConsole::OpenOwnTerminal();
}

std::unique_ptr<TerminalConsole> OpenEditorConsole() {
  auto console = TerminalConsole::OpenOwnTerminal();
  if (!console) throw ConsoleError("standard input and output are not a terminal");
  return console;
}

}  // namespace parly::platform
