#include "platform/detached_command.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

extern char** environ;

namespace parly::platform {

namespace {

constexpr int kResetSignals[] = {SIGINT,  SIGQUIT, SIGTERM, SIGHUP,   SIGTSTP, SIGTTIN,
                                 SIGTTOU, SIGCHLD, SIGPIPE, SIGWINCH, SIGALRM};

std::string_view NameOf(std::string_view entry) {
  return entry.substr(0, entry.find('='));
}

// In the children between fork and exec: only async-signal-safe calls.
[[noreturn]] void StartGrandchild(char* const* argv, char* const* envp) {
  for (int sig : kResetSignals) ::signal(sig, SIG_DFL);
  sigset_t none;
  sigemptyset(&none);
  ::sigprocmask(SIG_SETMASK, &none, nullptr);
  const int null = ::open("/dev/null", O_RDWR);
  if (null >= 0) {
    ::dup2(null, STDIN_FILENO);
    ::dup2(null, STDOUT_FILENO);
    ::dup2(null, STDERR_FILENO);
  }
  // An inherited descriptor would keep this program's file locks held for as long as it runs.
  if (::close_range(3, ~0U, CLOSE_RANGE_UNSHARE) != 0) {
    const long most = ::sysconf(_SC_OPEN_MAX);
    for (int fd = 3; fd < (most > 0 ? most : 1024); ++fd) ::close(fd);
  }
  ::execvpe(argv[0], argv, envp);
  ::_exit(127);
}

}  // namespace

std::vector<std::string> CommandWords(std::string_view setting) {
  std::vector<std::string> words;
  size_t at = 0;
  while (at < setting.size()) {
    const size_t start = setting.find_first_not_of(" \t", at);
    if (start == std::string_view::npos) break;
    const size_t end = std::min(setting.find_first_of(" \t", start), setting.size());
    words.emplace_back(setting.substr(start, end - start));
    at = end;
  }
  return words;
}

bool StartDetached(const std::vector<std::string>& argv,
                   const std::vector<std::string>& environment) {
  if (argv.empty()) return false;
  // Everything the children need is made before the fork.
  std::vector<std::string> words = argv;
  std::vector<char*> args;
  for (std::string& w : words) args.push_back(w.data());
  args.push_back(nullptr);
  std::vector<std::string> entries = environment;
  std::vector<char*> envp;
  for (char** e = environ; e != nullptr && *e != nullptr; ++e) {
    bool replaced = false;
    for (const std::string& added : entries) replaced = replaced || NameOf(*e) == NameOf(added);
    if (!replaced) envp.push_back(*e);
  }
  for (std::string& added : entries) envp.push_back(added.data());
  envp.push_back(nullptr);

  const pid_t child = ::fork();
  if (child < 0) return false;
  if (child == 0) {
    ::setsid();
    if (::fork() == 0) StartGrandchild(args.data(), envp.data());
    ::_exit(0);
  }
  while (::waitpid(child, nullptr, 0) < 0 && errno == EINTR) {
  }
  return true;
}

}  // namespace parly::platform
