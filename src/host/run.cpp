#include "host/run.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

namespace parly::host {

std::vector<BoardEnvironmentEntry> BoardEnvironment(const Board& board) {
  return {
      {"RA", board.ra}, {"KORVA", board.korva}, {"PARLY", board.screens}, {"VITAE", board.vitae}};
}

int RunDoor(const LoginRequest& request, const std::string& doorProgram) {
  if (::access(doorProgram.c_str(), X_OK) != 0) {
    throw HostError("cannot start the door " + doorProgram +
                    " (build it, or name it with PARLY_BIN)");
  }
  Board board = BoardAt(request.boardDir);
  std::string dropPath = LoginCaller(request);

  // While the door has the terminal, keyboard signals are its business, not ours: we only wait.
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  struct sigaction oldInt {};
  struct sigaction oldQuit {};
  ::sigaction(SIGINT, &ignore, &oldInt);
  ::sigaction(SIGQUIT, &ignore, &oldQuit);

  pid_t child = ::fork();
  if (child == 0) {
    ::sigaction(SIGINT, &oldInt, nullptr);
    ::sigaction(SIGQUIT, &oldQuit, nullptr);
    for (const BoardEnvironmentEntry& entry : BoardEnvironment(board)) {
      ::setenv(entry.name.c_str(), entry.value.c_str(), 1);
    }
    char* const argv[] = {const_cast<char*>(doorProgram.c_str()),
                          const_cast<char*>(dropPath.c_str()), nullptr};
    ::execv(doorProgram.c_str(), argv);
    ::_exit(127);
  }
  int status = 0;
  if (child > 0) {
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
  }
  ::sigaction(SIGINT, &oldInt, nullptr);
  ::sigaction(SIGQUIT, &oldQuit, nullptr);
  LogoutCaller(request.boardDir, request.node);
  if (child < 0) throw HostError("cannot start the door: fork failed");
  if (WIFEXITED(status)) {
    if (WEXITSTATUS(status) == 127) throw HostError("cannot start the door " + doorProgram);
    return WEXITSTATUS(status);
  }
  return WIFSIGNALED(status) ? 128 + WTERMSIG(status) : 1;
}

}  // namespace parly::host
