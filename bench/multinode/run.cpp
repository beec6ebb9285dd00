// SPDX-License-Identifier: BSD-2-Clause
#include "run.h"

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>

#include "door_cpu.h"
#include "host_board.h"
#include "platform/process_environment.h"
#include "support/pty_program.h"
#include "talkers.h"

namespace parly::bench {

namespace {

using std::chrono::milliseconds;
using testing::PtyProgram;

// Which machine each caller is on: all on one, or the first half on the first mount and the
// rest on the second.
std::vector<int> MachinesOf(const Options& options, int nodes) {
  std::vector<int> machines(static_cast<size_t>(nodes), 0);
  if (options.mounts.empty()) return machines;
  for (int i = nodes / 2; i < nodes; ++i) machines[static_cast<size_t>(i)] = 1;
  return machines;
}

// One board, or one per machine sharing the directory on the volume; each board has the nodes
// up to the last of its machine (node k is caller k - 1).
std::vector<std::unique_ptr<HostBoard>> MakeBoards(const Options& options,
                                                   const std::vector<int>& machines,
                                                   const SharedDirectory* shared) {
  const std::string parlyhost = options.bin + "/parlyhost";
  std::vector<std::unique_ptr<HostBoard>> boards;
  if (shared == nullptr) {
    boards.push_back(
        std::make_unique<HostBoard>(parlyhost, options.parent, static_cast<int>(machines.size())));
    return boards;
  }
  for (size_t m = 0; m < options.mounts.size(); ++m) {
    const auto last = std::find(machines.rbegin(), machines.rend(), static_cast<int>(m));
    const int lastNode = static_cast<int>(machines.rend() - last);
    boards.push_back(
        std::make_unique<HostBoard>(parlyhost, options.parent, lastNode, shared->On(m)));
  }
  return boards;
}

// The file system's processes' CPU seconds together.
double CpuSecondsOf(const std::vector<pid_t>& pids) {
  double total = 0;
  for (pid_t pid : pids) total += CpuSeconds(pid);
  return total;
}

class NodeRun {
 public:
  NodeRun(const Options& options, int nodes)
      : options_(options),
        nodes_(nodes),
        machineOf_(MachinesOf(options, nodes)),
        shared_(options.mounts.empty() ? nullptr
                                       : std::make_unique<SharedDirectory>(options.mounts)),
        boards_(MakeBoards(options, machineOf_, shared_.get())),
        texts_(LoadDoorTexts(boards_[0]->environment())),
        ledger_(nodes, machineOf_) {
    for (int i = 0; i < nodes_; ++i) {
      HostBoard& board = *boards_[static_cast<size_t>(machineOf_[static_cast<size_t>(i)])];
      std::vector<std::string> environment = board.environment();
      environment.push_back("PARLY_CONSOLE=none");
      environment.push_back(options.split ? "PARLY_SCREEN=split" : "PARLY_SCREEN=line");
      // The poll interval, and a trace of the exchange to see where the time goes.
      for (const char* name : {"PARLY_POLL_MS", "PARLY_TRACE"})
        if (std::optional<std::string> value = platform::EnvironmentValue(name))
          environment.push_back(std::string(name) + "=" + *value);
      if (options.history >= 0)
        environment.push_back("PARLY_HISTORY=" + std::to_string(options.history));
      environment = testing::TerminalEnvironment(environment);
      if (i == 0) firstEnvironment_ = environment;
      std::string drop = board.Login(i + 1, CallerName(i));
      doors_.push_back(std::make_unique<PtyProgram>(
          std::vector<std::string>{options.bin + "/parly", drop}, environment));
      if (!options.transcripts.empty()) doors_.back()->KeepTranscript();
      terminals_.push_back(doors_.back().get());
    }
  }

  RunResult Measure() {
    result_.nodes = nodes_;
    result_.cluster = shared_ != nullptr;
    if (EnterConference()) {
      if (options_.split)
        result_.keystrokes = MeasureKeystrokes(*doors_[0], terminals_, texts_, result_.faults);
      PumpFor(kSettle);
      MeasureIdle();
      MeasureLoad();
      result_.deliveries = ledger_.Summarise();
      if (result_.deliveries.lost > 0) NoteWaitingFiles();
      if (options_.history != 0) MeasureHistoryEntry();
      if (options_.boardPages > 0) MeasureBoardPages();
      for (const DeliveryLedger::Missing& m : ledger_.MissingCopies(5)) {
        result_.faults.push_back("lost: line \"" + Payload(m.sender, m.sequence) + "\" of node " +
                                 std::to_string(m.sender + 1) + " never reached node " +
                                 std::to_string(m.receiver + 1));
      }
      result_.measured = !gStop;
    }
    NoteEndedDoors("during the run");
    Stop();
    return result_;
  }

 private:
  void WriteTranscripts() {
    std::filesystem::create_directories(options_.transcripts);
    for (int i = 0; i < nodes_; ++i) {
      std::string path = options_.transcripts + "/" + std::to_string(nodes_) + "-node" +
                         std::to_string(i + 1) + ".txt";
      std::ofstream(path, std::ios::binary) << doors_[i]->transcript();
    }
  }

  void PumpOnce(Clock::time_point until, const OnText& onText) {
    bench::PumpOnce(terminals_, until, onText);
  }

  // Reads every terminal for `span`, throwing the text away.
  void PumpFor(Clock::duration span) {
    auto until = Clock::now() + span;
    while (Clock::now() < until && !gStop) {
      PumpOnce(until, [this](int door, Clock::time_point) { doors_[door]->text().clear(); });
    }
  }

  bool EnterConference() { return bench::EnterConference(terminals_, texts_, result_.faults); }

  double TotalCpu(std::vector<double>* each = nullptr) const {
    double total = 0;
    for (const auto& door : doors_) {
      double cpu = CpuSeconds(*door);
      if (each) each->push_back(cpu);
      total += cpu;
    }
    return total;
  }

  long TotalSwitches() const {
    long total = 0;
    for (const auto& door : doors_) total += ContextSwitches(*door);
    return total;
  }

  // The file system's processes while `span` goes by: the clients' % of one core together and
  // the server's.
  struct FsCpu {
    double clients = 0, brick = 0;
  };
  FsCpu FsCpuNow() const {
    return {CpuSecondsOf(options_.clients), options_.brick > 0 ? CpuSeconds(options_.brick) : 0};
  }

  void MeasureIdle() {
    std::vector<double> before, after;
    long switchesBefore = TotalSwitches();
    TotalCpu(&before);
    const FsCpu fsBefore = FsCpuNow();
    auto start = Clock::now();
    PumpFor(std::chrono::seconds(options_.idleSeconds));
    double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    TotalCpu(&after);
    const FsCpu fsAfter = FsCpuNow();
    result_.clientsIdlePercent = (fsAfter.clients - fsBefore.clients) / seconds * 100.0;
    result_.brickIdlePercent = (fsAfter.brick - fsBefore.brick) / seconds * 100.0;
    result_.idleWakeupsPerSecond =
        static_cast<double>(TotalSwitches() - switchesBefore) / nodes_ / seconds;
    double total = 0, busiest = 0;
    for (int i = 0; i < nodes_; ++i) {
      total += after[i] - before[i];
      busiest = std::max(busiest, after[i] - before[i]);
    }
    result_.idleCpuPerMinute = total / nodes_ * 60.0 / seconds;
    result_.idleCpuPerMinuteMax = busiest * 60.0 / seconds;
  }

  // Every caller types a line each interval, starting evenly spread over the first interval, and
  // presses Enter once the door has echoed the line. Received lines go into the ledger.
  void MeasureLoad() {
    const auto start = Clock::now() + milliseconds(100);
    const auto loadEnd = start + std::chrono::seconds(options_.loadSeconds);
    const auto drainEnd = loadEnd + kDrain;
    Talkers talkers(terminals_, ledger_, milliseconds(options_.intervalMs),
                    [](int i) { return "node " + std::to_string(i + 1); });
    if (options_.typing) talkers.TypeBetweenLines();
    talkers.Begin(start, loadEnd);
    auto onText = [&](int i, Clock::time_point at) {
      TakeLines(doors_[i]->text(), [&](const std::string& line) {
        if (auto r = ParseReceived(line, texts_)) {
          if (r->sender >= 0 && r->name != CallerName(r->sender)) r->sender = -1;
          ledger_.Received(i, r->sender, r->sequence, at);
          return;
        }
        if (line == texts_.unheard) ++result_.unheard;
        if (line == texts_.sent || line == texts_.unheard) ledger_.Answered(i, at);
      });
      talkers.Shown(i);
    };

    double cpuBefore = TotalCpu();
    long switchesBefore = TotalSwitches();
    double harnessBefore = HarnessCpu();
    const FsCpu fsBefore = FsCpuNow();
    for (;;) {
      const auto wake = std::min(drainEnd, talkers.Step(Clock::now(), result_.faults));
      const auto now = Clock::now();
      if (gStop || now >= drainEnd) break;
      if (now >= loadEnd && !talkers.typing() && ledger_.Complete()) break;
      PumpOnce(wake, onText);
    }
    result_.maxSendLagMs = talkers.maxSendLagMs();
    double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    result_.loadCorePercent = (TotalCpu() - cpuBefore) / nodes_ / seconds * 100.0;
    result_.loadWakeupsPerSecond =
        static_cast<double>(TotalSwitches() - switchesBefore) / nodes_ / seconds;
    result_.harnessCorePercent = (HarnessCpu() - harnessBefore) / seconds * 100.0;
    const FsCpu fsAfter = FsCpuNow();
    result_.clientsLoadPercent = (fsAfter.clients - fsBefore.clients) / seconds * 100.0;
    result_.brickLoadPercent = (fsAfter.brick - fsBefore.brick) / seconds * 100.0;
  }

  // Node 1 enters anew with the main channel's history to show, a few times.
  void MeasureHistoryEntry() {
    constexpr int kJoins = 5;
    HostBoard& board = *boards_[static_cast<size_t>(machineOf_[0])];
    const std::string semaphores = (shared_ ? shared_->On(0) : boards_[0]->directory()) + "/SEMA/";
    result_.historyEntry = bench::MeasureHistoryEntry(
        doors_, terminals_, 0,
        [&] {
          board.Logout(1);
          auto door = std::make_unique<PtyProgram>(
              std::vector<std::string>{options_.bin + "/parly", board.Login(1, CallerName(0))},
              firstEnvironment_);
          if (!options_.transcripts.empty()) door->KeepTranscript();
          return door;
        },
        semaphores + "HISTORY.0", texts_, kJoins, result_.faults);
  }

  // With the doors quiet again, the host board pages each of them, every other round through the
  // other machine's mount when there are two.
  void MeasureBoardPages() {
    PumpFor(kSettle);
    for (auto& door : doors_) door->text().clear();
    auto target = [this](int door, int round) {
      if (!shared_) return PageTarget{boards_[0]->directory() + "/SEMA/", false};
      const size_t own = static_cast<size_t>(machineOf_[static_cast<size_t>(door)]);
      const size_t through = round % 2 == 0 ? own : 1 - own;
      return PageTarget{shared_->On(through) + "/SEMA/", through != own};
    };
    result_.boardPages =
        bench::MeasureBoardPages(terminals_, target, options_.boardPages, result_.faults);
  }

  // Message files left in the semaphore directory once the lines stopped: where lost lines may
  // be stuck.
  void NoteWaitingFiles() {
    std::error_code error;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(
             shared_ ? shared_->On(0) : boards_[0]->directory(), error)) {
      std::string name = entry.path().filename().string();
      if (name.rfind("TEXT.", 0) != 0 || !entry.is_regular_file()) continue;
      result_.faults.push_back("still waiting: " + entry.path().string() + " (" +
                               std::to_string(entry.file_size()) + " bytes)");
    }
  }

  // The harness reads every terminal on one thread; near 100 % it would be the one adding delay.
  static double HarnessCpu() {
    timespec t{};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
  }

  void NoteEndedDoors(const std::string& when) {
    for (int i = 0; i < nodes_; ++i) {
      if (doors_[i]->Ended() || doors_[i]->closed()) {
        result_.faults.push_back("node " + std::to_string(i + 1) + ": the door ended " + when +
                                 " (" + doors_[i]->EndDescription() + ")");
      }
    }
  }

  // Asks every door to end in order, reads their terminals meanwhile, and kills what is left.
  void Stop() {
    for (auto& door : doors_) door->Signal(SIGTERM);
    auto until = Clock::now() + kStopWait;
    auto allEnded = [this] {
      return std::all_of(doors_.begin(), doors_.end(), [](auto& d) { return d->Ended(); });
    };
    while (!allEnded() && Clock::now() < until) {
      PumpOnce(std::min(until, Clock::now() + milliseconds(50)),
               [this](int door, Clock::time_point) { doors_[door]->text().clear(); });
    }
    for (int i = 0; i < nodes_; ++i) {
      std::string how = doors_[i]->EndDescription();
      if (how == "running") {
        result_.faults.push_back("node " + std::to_string(i + 1) +
                                 ": the door did not end within 5 s of SIGTERM; killed");
      } else if (how != "exit 0") {
        result_.faults.push_back("node " + std::to_string(i + 1) + ": the door ended with " + how +
                                 " after SIGTERM");
      }
    }
    if (!options_.transcripts.empty()) WriteTranscripts();
    terminals_.clear();
    doors_.clear();
  }

  const Options& options_;
  int nodes_;
  std::vector<int> machineOf_;
  // The boards outlive the doors, which are ended before they are removed, and the shared
  // directory outlives the boards.
  std::unique_ptr<SharedDirectory> shared_;
  std::vector<std::unique_ptr<HostBoard>> boards_;
  DoorTexts texts_;
  DeliveryLedger ledger_;
  std::vector<std::unique_ptr<PtyProgram>> doors_;
  std::vector<PtyProgram*> terminals_;         // the doors, as one wait takes them
  std::vector<std::string> firstEnvironment_;  // node 1's, for its door started anew
  RunResult result_;
};

}  // namespace

RunResult MeasureNodes(const Options& options, int nodes) {
  return NodeRun(options, nodes).Measure();
}

}  // namespace parly::bench
