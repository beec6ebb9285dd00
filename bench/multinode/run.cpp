#include "run.h"

#include <poll.h>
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
#include "shared/language_cfg.h"
#include "shared/prompt_id.h"
#include "support/pty_program.h"

namespace parly::bench {

volatile std::sig_atomic_t gStop = 0;

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;
using testing::PtyProgram;

constexpr auto kSettle = milliseconds(2000);    // arrival notices die down before measuring
constexpr auto kDrain = milliseconds(5000);     // lines still on their way after the last send
constexpr auto kEchoWait = milliseconds(2000);  // a typed line not echoed by then is entered anyway
constexpr auto kStopWait = milliseconds(5000);  // SIGTERM to the end of the door

// The texts a caller's terminal shows, from the board's own LANGUAGE.CFG.
struct DoorTexts {
  std::string pressEnter;   // after the opening screen
  std::string talk;         // the last line of the conference screen
  std::string listHeld;     // the who-is-here list waits for a key
  std::string inputPrompt;  // ends the input prompt; also follows the sender of a received line
  std::string from;         // starts the header of a received line
  std::string unheard;      // nobody else in the channel heard the line
  std::string sent;         // the sender's answer once every copy is written
};

DoorTexts LoadDoorTexts(const std::vector<std::string>& environment) {
  std::string korva;
  for (const std::string& e : environment) {
    if (e.rfind("KORVA=", 0) == 0) korva = e.substr(6);
  }
  if (korva.empty()) throw HarnessError{"parlyhost env gave no KORVA directory"};
  shared::LanguageTable table = shared::LoadLanguageTable(korva + "LANGUAGE.CFG");
  auto text = [&table](shared::PromptId id) { return table.prompt(static_cast<int>(id)).text; };
  using shared::PromptId;
  return {text(PromptId::kPressEnter),  text(PromptId::kScreenTalkLine),
          text(PromptId::kMorePause),   text(PromptId::kInputMark),
          text(PromptId::kMessageFrom), text(PromptId::kNobodyHeard),
          text(PromptId::kMessageSent)};
}

std::string CallerName(int caller) {
  return "Caller " + std::to_string(caller + 1);
}

// A line carries its sender and number up front: "q3x17 ..." is caller 3's line 17. The first
// word is no action word, so the line goes out as a plain line.
std::string Payload(int caller, int sequence) {
  return "q" + std::to_string(caller + 1) + "x" + std::to_string(sequence) +
         " steady load from the harness";
}

struct Received {
  int sender = -1;  // -1: a received line that names no line of the run
  int sequence = -1;
};

// A line as a receiver shows it: the "from" text, a blank, the sender's name, the input prompt
// text, a blank, then the line's text. Nothing when the line is not a received line.
std::optional<Received> ParseReceived(const std::string& line, const DoorTexts& texts) {
  const std::string head = texts.from + " ";
  if (line.rfind(head, 0) != 0) return std::nullopt;
  Received r;
  size_t split = line.find(texts.inputPrompt + " ", head.size());
  if (split == std::string::npos) return r;
  std::string name = line.substr(head.size(), split - head.size());
  std::string text = line.substr(split + texts.inputPrompt.size() + 1);
  int caller = 0, sequence = 0, used = 0;
  if (std::sscanf(text.c_str(), "q%dx%d %n", &caller, &sequence, &used) != 2 || used == 0) return r;
  if (text != Payload(caller - 1, sequence) || name != CallerName(caller - 1)) return r;
  r.sender = caller - 1;
  r.sequence = sequence;
  return r;
}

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
      if (std::optional<std::string> poll = platform::EnvironmentValue("PARLY_POLL_MS"))
        environment.push_back("PARLY_POLL_MS=" + *poll);
      environment = testing::TerminalEnvironment(environment);
      std::string drop = board.Login(i + 1, CallerName(i));
      doors_.push_back(std::make_unique<PtyProgram>(
          std::vector<std::string>{options.bin + "/parly", drop}, environment));
      if (!options.transcripts.empty()) doors_.back()->KeepTranscript();
    }
  }

  RunResult Measure() {
    result_.nodes = nodes_;
    result_.cluster = shared_ != nullptr;
    if (EnterConference()) {
      PumpFor(kSettle);
      MeasureIdle();
      MeasureLoad();
      result_.deliveries = ledger_.Summarise();
      if (result_.deliveries.lost > 0) NoteWaitingFiles();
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

  using OnText = std::function<void(int door, Clock::time_point at)>;

  // One wait on every open terminal, at most until `until`; each door that received something
  // goes to `onText` with the moment it was read.
  void PumpOnce(Clock::time_point until, const OnText& onText) {
    std::vector<pollfd> fds;
    std::vector<int> which;
    for (int i = 0; i < nodes_; ++i) {
      if (doors_[i]->closed()) continue;
      fds.push_back({doors_[i]->fd(), POLLIN, 0});
      which.push_back(i);
    }
    auto left = std::chrono::ceil<milliseconds>(until - Clock::now()).count();
    if (left <= 0) return;
    if (fds.empty()) {
      ::usleep(static_cast<useconds_t>(std::min<long>(left, 100) * 1000));
      return;
    }
    if (::poll(fds.data(), fds.size(), static_cast<int>(left)) <= 0) return;
    for (size_t k = 0; k < fds.size(); ++k) {
      if (fds[k].revents == 0) continue;
      doors_[which[k]]->Read();
      onText(which[k], Clock::now());
    }
  }

  // Reads every terminal for `span`, throwing the text away.
  void PumpFor(Clock::duration span) {
    auto until = Clock::now() + span;
    while (Clock::now() < until && !gStop) {
      PumpOnce(until, [this](int door, Clock::time_point) { doors_[door]->text().clear(); });
    }
  }

  // Takes every door past the opening screen into the conference, answering the who-is-here
  // list when it waits for a key, until each shows its input prompt.
  bool EnterConference() {
    std::vector<int> step(nodes_, 0);
    std::vector<size_t> mark(nodes_, 0);
    int ready = 0;
    auto advance = [&](int i, Clock::time_point) {
      std::string& text = doors_[i]->text();
      for (;;) {
        size_t at;
        if (step[i] == 0 && (at = text.find(texts_.pressEnter, mark[i])) != std::string::npos) {
          mark[i] = at + texts_.pressEnter.size();
          doors_[i]->Type("\r");
          step[i] = 1;
          continue;
        }
        if (step[i] == 1) {
          size_t held =
              texts_.listHeld.empty() ? std::string::npos : text.find(texts_.listHeld, mark[i]);
          size_t talk = text.find(texts_.talk, mark[i]);
          if (held != std::string::npos && (talk == std::string::npos || held < talk)) {
            mark[i] = held + texts_.listHeld.size();
            doors_[i]->Type(" ");
            continue;
          }
          if (talk != std::string::npos) {
            mark[i] = talk + texts_.talk.size();
            step[i] = 2;
            continue;
          }
        }
        if (step[i] == 2 && (at = text.find(texts_.inputPrompt, mark[i])) != std::string::npos) {
          step[i] = 3;
          ++ready;
          text.clear();
        }
        return;
      }
    };
    auto deadline = Clock::now() + std::chrono::seconds(30) + nodes_ * milliseconds(250);
    while (ready < nodes_ && Clock::now() < deadline && !gStop) PumpOnce(deadline, advance);
    for (int i = 0; i < nodes_; ++i) {
      if (step[i] == 3) continue;
      std::string tail = doors_[i]->text();
      if (tail.size() > 300) tail = tail.substr(tail.size() - 300);
      result_.faults.push_back("node " + std::to_string(i + 1) +
                               " did not reach the conference's input prompt; its terminal "
                               "ended with: \"" +
                               tail + "\"");
    }
    return ready == nodes_;
  }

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

  struct Sender {
    Clock::time_point due;
    bool typed = false;  // the line's text is typed, its Enter not yet
    Clock::time_point typedAt;
    std::string line;
  };

  // Every caller types a line each interval, starting evenly spread over the first interval, and
  // presses Enter once the door has echoed the line. Received lines go into the ledger.
  void MeasureLoad() {
    const auto interval = milliseconds(options_.intervalMs);
    const auto start = Clock::now() + milliseconds(100);
    const auto loadEnd = start + std::chrono::seconds(options_.loadSeconds);
    const auto drainEnd = loadEnd + kDrain;
    std::vector<Sender> senders(nodes_);
    for (int i = 0; i < nodes_; ++i) senders[i].due = start + interval * i / nodes_;
    auto scheduleNext = [&](int i) {
      senders[i].typed = false;
      senders[i].due = start + interval * i / nodes_ + interval * ledger_.LinesEntered(i);
    };
    auto enter = [&](int i) {
      Clock::time_point now = Clock::now();
      doors_[i]->Type("\r");
      ledger_.Entered(i, now);
      double lag = std::chrono::duration<double, std::milli>(now - senders[i].due).count();
      result_.maxSendLagMs = std::max(result_.maxSendLagMs, lag);
      scheduleNext(i);
    };
    auto onText = [&](int i, Clock::time_point at) {
      std::string& text = doors_[i]->text();
      size_t begin = 0, end;
      while ((end = text.find('\n', begin)) != std::string::npos) {
        std::string line = text.substr(begin, end - begin);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        begin = end + 1;
        if (auto r = ParseReceived(line, texts_)) {
          ledger_.Received(i, r->sender, r->sequence, at);
          continue;
        }
        if (line == texts_.unheard) ++result_.unheard;
        if (line == texts_.sent || line == texts_.unheard) ledger_.Answered(i, at);
      }
      text.erase(0, begin);
      if (senders[i].typed && text.find(senders[i].line) != std::string::npos) enter(i);
    };

    double cpuBefore = TotalCpu();
    long switchesBefore = TotalSwitches();
    double harnessBefore = HarnessCpu();
    const FsCpu fsBefore = FsCpuNow();
    for (;;) {
      auto now = Clock::now();
      bool typing = false;
      auto wake = drainEnd;
      for (int i = 0; i < nodes_; ++i) {
        Sender& s = senders[i];
        if (s.typed && now - s.typedAt >= kEchoWait) {
          result_.faults.push_back("node " + std::to_string(i + 1) + ": no echo of \"" + s.line +
                                   "\" within 2 s; Enter pressed anyway");
          enter(i);
        }
        if (!s.typed && s.due <= now && s.due < loadEnd) {
          s.line = Payload(i, ledger_.LinesEntered(i));
          s.typed = true;
          s.typedAt = now;
          doors_[i]->Type(s.line);
        }
        if (s.typed) {
          typing = true;
          wake = std::min(wake, s.typedAt + kEchoWait);
        } else if (s.due < loadEnd) {
          wake = std::min(wake, s.due);
        }
      }
      if (gStop || now >= drainEnd) break;
      if (now >= loadEnd && !typing && ledger_.Complete()) break;
      PumpOnce(wake, onText);
    }
    double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    result_.loadCorePercent = (TotalCpu() - cpuBefore) / nodes_ / seconds * 100.0;
    result_.loadWakeupsPerSecond =
        static_cast<double>(TotalSwitches() - switchesBefore) / nodes_ / seconds;
    result_.harnessCorePercent = (HarnessCpu() - harnessBefore) / seconds * 100.0;
    const FsCpu fsAfter = FsCpuNow();
    result_.clientsLoadPercent = (fsAfter.clients - fsBefore.clients) / seconds * 100.0;
    result_.brickLoadPercent = (fsAfter.brick - fsBefore.brick) / seconds * 100.0;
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
  RunResult result_;
};

}  // namespace

RunResult MeasureNodes(const Options& options, int nodes) {
  return NodeRun(options, nodes).Measure();
}

}  // namespace parly::bench
