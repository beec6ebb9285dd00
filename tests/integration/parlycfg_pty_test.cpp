// Runs the real parlycfg on a pseudo-terminal, types as a terminal sends keys, and checks the
// PARLY.CFG it saves byte for byte.
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "shared/bytes.h"
#include "support/temp_dir.h"

namespace {

using parly::testing::TempDir;
using namespace std::chrono_literals;

void PutCounted(std::string& record, size_t offset, size_t width, const std::string& text) {
  parly::shared::PutCounted(
      parly::shared::MutableBytes(reinterpret_cast<uint8_t*>(record.data()), record.size()), offset,
      width, text);
}

// A PARLY.CFG as the editor writes one: every text blank-filled, every time five long.
std::string SampleConfig(const std::string& sysOpName, uint8_t messageColor) {
  std::string r(552, '\0');
  PutCounted(r, 0, 35, sysOpName);
  PutCounted(r, 36, 30, "The Board");
  PutCounted(r, 67, 60, "C:\\SEM\\");
  for (int d = 0; d < 7; ++d) {
    PutCounted(r, 128 + 12 * d, 5, "08:00");
    PutCounted(r, 134 + 12 * d, 5, "22:00");
  }
  PutCounted(r, 212, 60, "C:\\RA\\PARLY.LOG");
  r[273] = 0x1E;
  r[274] = 0x0F;
  r[275] = static_cast<char>(messageColor);
  PutCounted(r, 276, 60, "*c /c PARLY.BAT *n *m");
  for (int i = 0; i < 5; ++i) r[337 + i] = static_cast<char>(i + 1);
  r[342] = 10;
  r[343] = 0x0B;
  r[344] = 3;
  r[346] = 20;
  for (size_t i = 348; i < 552; ++i) r[i] = static_cast<char>(i ^ 0x5A);
  return r;
}

class PtyProgram {
 public:
  PtyProgram(const std::string& program, const TempDir& ra, const TempDir& korva) {
    winsize size{};
    size.ws_row = 25;
    size.ws_col = 80;
    pid_ = ::forkpty(&fd_, nullptr, nullptr, &size);
    if (pid_ == 0) {
      ::setenv("RA", ra.path().c_str(), 1);
      ::setenv("KORVA", korva.path().c_str(), 1);
      ::setenv("TERM", "xterm", 1);
      ::execl(program.c_str(), "parlycfg", static_cast<char*>(nullptr));
      ::_exit(127);
    }
  }
  ~PtyProgram() {
    if (pid_ > 0 && !exited_) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
    if (fd_ >= 0) ::close(fd_);
  }
  bool started() const { return pid_ > 0; }
  void Resize(int columns, int rows) {
    winsize size{};
    size.ws_row = static_cast<unsigned short>(rows);
    size.ws_col = static_cast<unsigned short>(columns);
    ::ioctl(fd_, TIOCSWINSZ, &size);  // the terminal tells the program with SIGWINCH
  }

  void Send(const std::string& bytes) {
    ASSERT_EQ(::write(fd_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }
  // Reads what the program draws until `text` has appeared since the last call.
  bool WaitFor(const std::string& text, std::chrono::milliseconds limit = 10s) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end) {
      const size_t at = output_.find(text, seen_);
      if (at != std::string::npos) {
        seen_ = at + text.size();
        return true;
      }
      if (!ReadSome(50ms)) break;
    }
    return false;
  }
  // The program's exit status, after draining its output.
  int Wait(std::chrono::milliseconds limit = 10s) {
    const auto end = std::chrono::steady_clock::now() + limit;
    int status = 0;
    while (std::chrono::steady_clock::now() < end) {
      ReadSome(20ms);
      const pid_t done = ::waitpid(pid_, &status, WNOHANG);
      if (done == pid_) {
        exited_ = true;
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      }
    }
    return -1;
  }
  const std::string& output() const { return output_; }

 private:
  bool ReadSome(std::chrono::milliseconds wait) {
    pollfd p{fd_, POLLIN, 0};
    if (::poll(&p, 1, static_cast<int>(wait.count())) <= 0) return true;
    char buffer[4096];
    const ssize_t n = ::read(fd_, buffer, sizeof buffer);
    if (n <= 0) return false;  // the program closed the terminal
    output_.append(buffer, static_cast<size_t>(n));
    return true;
  }

  int fd_ = -1;
  pid_t pid_ = -1;
  bool exited_ = false;
  std::string output_;
  size_t seen_ = 0;
};

TEST(ParlycfgOnATerminal, ChangesTheSysOpNameAndMessageColourAndSavesThemByteForByte) {
  TempDir ra;
  TempDir korva;
  korva.WriteFile("PARLY.CFG", SampleConfig("Old Name", 0x07));
  PtyProgram cfg(std::string(PARLY_BIN_DIR) + "/parlycfg", ra, korva);
  ASSERT_TRUE(cfg.started());
  ASSERT_TRUE(cfg.WaitFor("Parlyhall Configuration, v3.00")) << cfg.output();

  // SysOp Name: Enter, Backspace (as DEL) four times over "Name", type, Enter.
  cfg.Send("\r");
  ASSERT_TRUE(cfg.WaitFor("The System Operator's Name."));
  cfg.Send("\x7f\x7f\x7f\x7f");
  cfg.Send("Sysop");
  // Home and Ins as a VT220 sends them, then End in the xterm form: "Mr " goes in front.
  cfg.Send("\x1b[1~");
  cfg.Send("\x1b[2~");
  cfg.Send("Mr ");
  cfg.Send("\x1b[F");
  cfg.Send("\r");
  // Left to Colors (CSI form), Down twice (the application-mode SS3 form and CSI), Enter.
  cfg.Send("\x1b[D");
  cfg.Send("\x1bOB");
  cfg.Send("\x1b[B");
  cfg.Send("\r");
  ASSERT_TRUE(cfg.WaitFor(" Message   "));
  // In the picker: Right (foreground 7 -> 8), Down (background 0 -> 1), Enter.
  cfg.Send("\x1b[C");
  cfg.Send("\x1b[B");
  cfg.Send("\r");
  // A lone ESC leaves; the question comes, Enter takes its default Yes.
  cfg.Send("\x1b");
  ASSERT_TRUE(cfg.WaitFor("Save Changes?")) << cfg.output().substr(cfg.output().size() - 400);
  cfg.Send("\r");
  EXPECT_EQ(cfg.Wait(), 0);
  // The terminal got its own screen back.
  EXPECT_NE(cfg.output().rfind("\x1b[?1049l"), std::string::npos);

  EXPECT_EQ(korva.ReadFile("PARLY.CFG"), SampleConfig("Mr Old Sysop", 0x18));
}

TEST(ParlycfgOnATerminal, ASmallTerminalIsToldSoAndLeavingUnchangedWritesNothing) {
  TempDir ra;
  TempDir korva;
  PtyProgram cfg(std::string(PARLY_BIN_DIR) + "/parlycfg", ra, korva);
  ASSERT_TRUE(cfg.started());
  ASSERT_TRUE(cfg.WaitFor("Press ESC to exit."));
  cfg.Resize(70, 20);
  ASSERT_TRUE(cfg.WaitFor("needs a terminal of at least 80 x 25; this one is 70 x 20"));
  cfg.Resize(80, 25);
  ASSERT_TRUE(cfg.WaitFor("Press ESC to exit."));
  cfg.Send("\x1b");
  EXPECT_EQ(cfg.Wait(), 0);
  EXPECT_FALSE(korva.Exists("PARLY.CFG"));
  EXPECT_EQ(cfg.output().find("Save Changes?"), std::string::npos);
}

}  // namespace
