// Load harness: N real doors on pseudo-terminals, one board, one semaphore directory, every caller
// in the main channel saying a line at a steady rate. For each N it reports the delivery latency
// from Enter on the sender's terminal to the text on each receiver's terminal, deliveries per
// second, lost, duplicated and out-of-order lines, and the CPU an idle door uses.
//
//   bench_multinode [--nodes 2,16,64] [--seconds 20] [--rate 1] [--idle 20]
// BENCH_VERBOSE=1 names every line that did not arrive.
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "support/ansi_text.h"
#include "support/test_board.h"

namespace {

using Clock = std::chrono::steady_clock;
using parly::testing::TestBoard;
using parly::testing::WithoutSequences;

struct Options {
  std::vector<int> nodes{2, 16, 64};
  int seconds = 20;
  double rate = 1.0;  // lines per second per caller
  int idleSeconds = 20;
};

struct Door {
  int pid = -1;
  int fd = -1;
  std::string pending;  // an escape sequence cut off by a read
  std::string text;     // what arrived, sequences taken out
  size_t scanned = 0;
  std::vector<int> lastSeq;  // per sender: the last sequence number seen (order check)
};

Door Spawn(const std::string& drop, const TestBoard& board) {
  Door d;
  winsize size{};
  size.ws_row = 25;
  size.ws_col = 80;
  d.pid = ::forkpty(&d.fd, nullptr, nullptr, &size);
  if (d.pid == 0) {
    std::vector<std::string> env = board.Env();
    env.push_back("PARLY_CONSOLE=none");
    env.push_back("TERM=xterm");
    if (const char* path = std::getenv("PATH")) env.push_back(std::string("PATH=") + path);
    std::vector<char*> envp;
    for (std::string& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    std::string program = std::string(PARLY_BIN_DIR) + "/parly";
    std::string argument = drop;
    char* argv[] = {program.data(), argument.data(), nullptr};
    ::execve(program.c_str(), argv, envp.data());
    ::_exit(127);
  }
  return d;
}

void Type(Door& d, const std::string& keys) {
  size_t done = 0;
  while (done < keys.size()) {
    ssize_t n = ::write(d.fd, keys.data() + done, keys.size() - done);
    if (n <= 0) return;
    done += static_cast<size_t>(n);
  }
}

// Reads whatever the terminals have for at most `wait`; calls `arrived` for every door that got
// text.
template <typename Arrived>
void Pump(std::vector<Door>& doors, std::chrono::milliseconds wait, Arrived arrived) {
  std::vector<pollfd> fds;
  for (const Door& d : doors) fds.push_back({d.fd, POLLIN, 0});
  if (::poll(fds.data(), fds.size(), static_cast<int>(wait.count())) <= 0) return;
  Clock::time_point now = Clock::now();
  char buffer[65536];
  for (size_t i = 0; i < doors.size(); ++i) {
    if (!(fds[i].revents & POLLIN)) continue;
    ssize_t n = ::read(doors[i].fd, buffer, sizeof buffer);
    if (n <= 0) continue;
    std::string raw = doors[i].pending + std::string(buffer, static_cast<size_t>(n));
    doors[i].pending.clear();
    doors[i].text += WithoutSequences(raw, &doors[i].pending);
    arrived(i, now);
  }
}

bool WaitAll(std::vector<Door>& doors, const std::string& what, std::vector<size_t>& from,
             std::chrono::seconds timeout) {
  Clock::time_point end = Clock::now() + timeout;
  for (;;) {
    bool all = true;
    for (size_t i = 0; i < doors.size(); ++i)
      if (doors[i].text.find(what, from[i]) == std::string::npos) all = false;
    if (all) {
      for (size_t i = 0; i < doors.size(); ++i)
        from[i] = doors[i].text.find(what, from[i]) + what.size();
      return true;
    }
    if (Clock::now() > end) return false;
    Pump(doors, std::chrono::milliseconds(20), [](size_t, Clock::time_point) {});
  }
}

double CpuSeconds(int pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  std::getline(stat, line);
  size_t close = line.rfind(')');
  std::istringstream rest(line.substr(close + 2));
  std::string field;
  long utime = 0, stime = 0;
  for (int i = 3; i <= 15 && rest >> field; ++i) {
    if (i == 14) utime = std::stol(field);
    if (i == 15) stime = std::stol(field);
  }
  return static_cast<double>(utime + stime) / static_cast<double>(::sysconf(_SC_CLK_TCK));
}

double Percentile(std::vector<double> values, double p) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  size_t at = static_cast<size_t>(p * static_cast<double>(values.size() - 1) + 0.5);
  return values[std::min(at, values.size() - 1)];
}

struct Result {
  int nodes;
  size_t sent = 0;
  size_t delivered = 0;
  size_t lost = 0;
  size_t duplicated = 0;
  size_t outOfOrder = 0;
  double p50 = 0, p99 = 0, max = 0;
  double deliveriesPerSecond = 0;
  double idleCpuPerMinute = 0;
  bool started = true;
};

Result Run(int n, const Options& o) {
  Result r;
  r.nodes = n;
  TestBoard board;
  std::vector<Door> doors;
  for (int node = 1; node <= n; ++node) {
    doors.push_back(Spawn(board.Login(node, "Caller " + std::to_string(node), 1), board));
  }
  std::vector<size_t> from(doors.size(), 0);
  if (!WaitAll(doors, "[P1]", from, std::chrono::seconds(60))) r.started = false;
  for (Door& d : doors) Type(d, "\r");
  // The who-is-here list of a crowded conference pauses after every 20 callers for a key.
  std::vector<size_t> pauses(doors.size(), 0);
  Clock::time_point startEnd = Clock::now() + std::chrono::seconds(120);
  for (bool all = false; !all && Clock::now() < startEnd;) {
    Pump(doors, std::chrono::milliseconds(20), [](size_t, Clock::time_point) {});
    all = true;
    for (size_t i = 0; i < doors.size(); ++i) {
      size_t pause = doors[i].text.find("[P17]", pauses[i]);
      if (pause != std::string::npos) {
        pauses[i] = pause + 5;
        Type(doors[i], " ");
      }
      if (doors[i].text.find("[P10]", from[i]) == std::string::npos) all = false;
    }
  }
  for (size_t i = 0; i < doors.size(); ++i)
    if (doors[i].text.find("[P10]", from[i]) == std::string::npos) r.started = false;
  if (!r.started) {
    for (Door& d : doors) ::kill(d.pid, SIGKILL);
    for (Door& d : doors) {
      ::waitpid(d.pid, nullptr, 0);
      ::close(d.fd);
    }
    return r;
  }
  // Let the arrival notices settle before measuring.
  Clock::time_point settle = Clock::now() + std::chrono::seconds(2);
  while (Clock::now() < settle) Pump(doors, std::chrono::milliseconds(20), [](size_t, auto) {});
  for (size_t i = 0; i < doors.size(); ++i) {
    doors[i].scanned = doors[i].text.size();
    doors[i].lastSeq.assign(doors.size() + 1, 0);
  }

  // sent[s][q]: when sender s pressed Enter on line q; seen[receiver][sender][q]: how often.
  std::vector<std::vector<Clock::time_point>> sentAt(doors.size() + 1);
  std::map<std::tuple<size_t, int, int>, int> seen;
  std::vector<double> latencies;
  auto scan = [&](size_t i, Clock::time_point now) {
    Door& d = doors[i];
    for (;;) {
      size_t at = d.text.find('L', d.scanned);
      if (at == std::string::npos) {
        d.scanned = d.text.size();
        return;
      }
      // A line as typed: L<sender>-<seq>- ; an unfinished one is scanned again later.
      size_t p = at + 1;
      int s = 0, q = 0;
      size_t digits = p;
      while (p < d.text.size() && std::isdigit(static_cast<unsigned char>(d.text[p])))
        s = s * 10 + (d.text[p++] - '0');
      if (p >= d.text.size()) return;
      if (p == digits || d.text[p] != '-') {
        d.scanned = at + 1;
        continue;
      }
      digits = ++p;
      while (p < d.text.size() && std::isdigit(static_cast<unsigned char>(d.text[p])))
        q = q * 10 + (d.text[p++] - '0');
      if (p >= d.text.size()) return;
      d.scanned = p;
      if (p == digits || d.text[p] != '-') continue;
      d.scanned = p + 1;
      if (static_cast<size_t>(s) == i + 1 || s < 1 || static_cast<size_t>(s) > doors.size())
        continue;  // the sender's own echo
      if (q < 1 || static_cast<size_t>(q) > sentAt[s].size()) continue;
      if (++seen[{i, s, q}] == 1) {
        latencies.push_back(
            std::chrono::duration<double, std::milli>(now - sentAt[s][q - 1]).count());
      }
      if (q <= d.lastSeq[s]) ++r.outOfOrder;
      d.lastSeq[s] = std::max(d.lastSeq[s], q);
    }
  };

  const auto interval = std::chrono::duration<double>(1.0 / o.rate);
  Clock::time_point start = Clock::now();
  Clock::time_point end = start + std::chrono::seconds(o.seconds);
  // Each caller starts at its own offset within the interval, so lines arrive evenly.
  std::vector<Clock::time_point> next(doors.size());
  for (size_t i = 0; i < doors.size(); ++i)
    next[i] = start + std::chrono::duration_cast<Clock::duration>(
                          interval * (static_cast<double>(i) / static_cast<double>(doors.size())));
  while (Clock::now() < end) {
    Clock::time_point now = Clock::now();
    for (size_t i = 0; i < doors.size(); ++i) {
      if (now < next[i]) continue;
      int q = static_cast<int>(sentAt[i + 1].size()) + 1;
      sentAt[i + 1].push_back(Clock::now());
      std::string line(1, 'L');
      Type(doors[i], line.append(std::to_string(i + 1)).append("-").append(std::to_string(q)).append("-\r"));
      ++r.sent;
      next[i] += std::chrono::duration_cast<Clock::duration>(interval);
    }
    Pump(doors, std::chrono::milliseconds(1), scan);
  }
  double sendingSeconds = std::chrono::duration<double>(Clock::now() - start).count();
  // Lines still on their way.
  Clock::time_point drain = Clock::now() + std::chrono::seconds(5);
  while (Clock::now() < drain) Pump(doors, std::chrono::milliseconds(20), scan);

  for (size_t i = 0; i < doors.size(); ++i) {
    for (size_t s = 1; s <= doors.size(); ++s) {
      if (s == i + 1) continue;
      for (size_t q = 1; q <= sentAt[s].size(); ++q) {
        auto it = seen.find({i, static_cast<int>(s), static_cast<int>(q)});
        if (it == seen.end()) {
          ++r.lost;
          // BENCH_VERBOSE names every line that did not arrive.
          if (std::getenv("BENCH_VERBOSE"))
            std::fprintf(stderr, "lost at node %zu: line %zu of node %zu\n", i + 1, q, s);
        } else {
          ++r.delivered;
          r.duplicated += static_cast<size_t>(it->second - 1);
        }
      }
    }
  }
  r.p50 = Percentile(latencies, 0.50);
  r.p99 = Percentile(latencies, 0.99);
  r.max = Percentile(latencies, 1.0);
  r.deliveriesPerSecond = static_cast<double>(r.delivered) / sendingSeconds;

  // Idle: nobody types; every door waits for events.
  std::vector<double> before;
  for (const Door& d : doors) before.push_back(CpuSeconds(d.pid));
  Clock::time_point idleEnd = Clock::now() + std::chrono::seconds(o.idleSeconds);
  while (Clock::now() < idleEnd) Pump(doors, std::chrono::milliseconds(50), [](size_t, auto) {});
  double used = 0;
  for (size_t i = 0; i < doors.size(); ++i) used += CpuSeconds(doors[i].pid) - before[i];
  r.idleCpuPerMinute = used / static_cast<double>(doors.size()) * 60.0 / o.idleSeconds;

  for (Door& d : doors) {
    ::kill(d.pid, SIGTERM);
  }
  for (Door& d : doors) {
    ::waitpid(d.pid, nullptr, 0);
    ::close(d.fd);
  }
  return r;
}

std::vector<int> NumberList(const std::string& text) {
  std::vector<int> out;
  std::stringstream in(text);
  std::string item;
  while (std::getline(in, item, ',')) out.push_back(std::atoi(item.c_str()));
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  Options o;
  for (int i = 1; i + 1 < argc; i += 2) {
    std::string flag = argv[i];
    std::string value = argv[i + 1];
    if (flag == "--nodes") o.nodes = NumberList(value);
    else if (flag == "--seconds") o.seconds = std::atoi(value.c_str());
    else if (flag == "--rate") o.rate = std::atof(value.c_str());
    else if (flag == "--idle") o.idleSeconds = std::atoi(value.c_str());
  }
  if (o.rate <= 0 || o.seconds <= 0 || o.idleSeconds <= 0) {
    std::fprintf(stderr, "usage: bench_multinode [--nodes 2,16,64] [--seconds S] [--rate R] [--idle S]\n");
    return 2;
  }
  std::printf("%d s of lines at %.2f lines/s per caller, every caller in the main channel; "
              "idle CPU over %d s\n\n", o.seconds, o.rate, o.idleSeconds);
  std::printf("| nodes | lines sent | deliveries | deliveries/s | p50 ms | p99 ms | max ms | lost |"
              " duplicated | out of order | idle CPU s/door/min | idle %% of a core |\n");
  std::printf("|---|---|---|---|---|---|---|---|---|---|---|---|\n");
  int status = 0;
  for (int n : o.nodes) {
    Result r = Run(n, o);
    if (!r.started) {
      std::printf("| %d | the doors did not all start |\n", n);
      status = 1;
      continue;
    }
    std::printf("| %d | %zu | %zu | %.0f | %.2f | %.2f | %.2f | %zu | %zu | %zu | %.4f | %.3f |\n",
                r.nodes, r.sent, r.delivered, r.deliveriesPerSecond, r.p50, r.p99, r.max, r.lost,
                r.duplicated, r.outOfOrder, r.idleCpuPerMinute, r.idleCpuPerMinute / 60.0 * 100.0);
    std::fflush(stdout);
    if (r.lost || r.duplicated || r.outOfOrder) status = 1;
  }
  return status;
}
