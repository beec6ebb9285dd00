// SPDX-License-Identifier: BSD-2-Clause
// Real doors on two GlusterFS mounts of one volume (scripts/cluster: two "machines" on this one),
// two doors per mount: lines cross the mounts both ways, and when one mount's client is killed the
// doors on the other free the dead doors' records while the doors on the dead mount end. Skipped,
// with the reason, where this machine cannot host the cluster (not root, no FUSE, no GlusterFS).
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "cluster/machine_table.h"
#include "door/conference/presence/useron_ply.h"
#include "platform/parse_decimal.h"
#include "platform/unique_fd.h"
#include "support/captured_run.h"
#include "support/door_on_pty.h"
#include "support/pty_program.h"
#include "support/temp_dir.h"
#include "support/test_board.h"

namespace parly::testing {
namespace {

using door::conference::PresenceFile;
using shared::PromptId;

// The cluster's state directory and volume are this build tree's own, so that other trees' test
// runs on the machine keep theirs; one a failed run left behind is mended by the next `up`.
std::vector<std::string> ClusterSettings(const std::string& suffix = "") {
  std::ostringstream id;
  id << std::hex << std::hash<std::string>{}(PARLY_BIN_DIR);
  return {"PARLY_CLUSTER_DIR=/tmp/parly-ctest-" + id.str() + suffix,
          "PARLY_CLUSTER_VOLUME=parlyctest" + id.str() + suffix, "PARLY_CLUSTER_BIN=" PARLY_BIN_DIR,
          "PARLY_CLUSTER_INSTALL=no"};
}

CapturedRun Cluster(const std::string& verb, const std::string& suffix = "") {
  return RunCaptured({PARLY_SOURCE_DIR "/scripts/cluster", verb}, ClusterSettings(suffix), true);
}

// Why this machine cannot host the cluster, or empty when it can try.
std::string CannotHostCluster() {
  if (::geteuid() != 0) return "GlusterFS needs root (glusterd, the brick, FUSE mounts)";
  if (::access("/dev/fuse", R_OK | W_OK) != 0) return "no /dev/fuse for the client mounts";
  return {};
}

// The cluster tests of every tree on the machine take turns: glusterd and the brick host's name are
// the machine's, and a test that compares the machine before and after its clusters must not see
// another test's cluster come or go. Held until the holder lets go or its process ends.
platform::UniqueFd TakeClusterTurn() {
  platform::UniqueFd lock(
      ::open("/tmp/parly-cluster-tests.lock", O_RDWR | O_CREAT | O_CLOEXEC, 0600));
  if (lock.valid()) {
    while (::flock(lock.get(), LOCK_EX) != 0 && errno == EINTR) {
    }
  }
  return lock;
}

// One "machine" of `scripts/cluster env`: its board, shared directory and client.
struct Machine {
  std::string board;
  std::string shared;
  pid_t client = -1;
};

std::string EnvValue(const std::vector<std::string>& lines, const std::string& name) {
  for (const std::string& line : lines) {
    if (line.rfind(name + "=", 0) != 0) continue;
    std::string value = line.substr(name.size() + 1);
    if (value.size() >= 2 && value.front() == '\'') value = value.substr(1, value.size() - 2);
    return value;
  }
  return {};
}

class ClusterNodes : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    skipped_ = CannotHostCluster();
    if (!skipped_.empty()) return;
    turn_ = TakeClusterTurn();
    CapturedRun up = Cluster("up");
    if (up.exitCode == 3) {
      skipped_ = "scripts/cluster up cannot run here:\n" + up.output;
      return;
    }
    if (up.exitCode != 0) {
      failed_ =
          "scripts/cluster up failed (exit " + std::to_string(up.exitCode) + "):\n" + up.output;
      return;
    }
    std::vector<std::string> lines;
    std::istringstream in(up.output);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    for (const auto& [name, machine] : {std::pair{"A", &a_}, std::pair{"B", &b_}}) {
      const std::string prefix = std::string("PARLY_CLUSTER_") + name + "_";
      machine->board = EnvValue(lines, prefix + "BOARD") + "/";
      machine->shared = EnvValue(lines, prefix + "SHARED") + "/";
      machine->client =
          platform::ParseDecimal<pid_t>(EnvValue(lines, prefix + "CLIENT_PID")).value_or(-1);
    }
  }

  static void TearDownTestSuite() {
    if (!skipped_.empty()) return;
    CapturedRun down = Cluster("down");
    if (down.exitCode != 0) ADD_FAILURE() << "scripts/cluster down failed:\n" << down.output;
    turn_ = platform::UniqueFd();
  }

  void SetUp() override {
    if (!skipped_.empty()) GTEST_SKIP() << skipped_;
    ASSERT_TRUE(failed_.empty()) << failed_;
    ASSERT_GT(a_.client, 0) << "scripts/cluster up named no client for machine a";
    // Prompt n of each board reads "[Pn]", as on the other end-to-end tests' boards.
    for (const Machine* m : {&a_, &b_}) {
      for (uint32_t n = 1; n <= shared::kMaxPrompts; ++n) {
        shared::PromptRecord p;
        p.SetText(Tag(static_cast<PromptId>(n)));
        p.SetColor(0x07);
        shared::WritePromptRecord(m->board + "KORVA/LANGUAGE.CFG", n, p);
      }
    }
  }

  void TearDown() override {
    // The doors end before the cluster goes down, so that nothing holds the mounts.
    doors_.clear();
  }

  // A caller logged in on `node` of the machine's board and taken into the conference; `extra`
  // are settings of the door's environment beside the board's.
  PtyProgram& Enter(const Machine& m, int node, const std::string& name,
                    const std::vector<std::string>& extra = {}) {
    const std::string parlyhost = PARLY_BIN_DIR "/parlyhost";
    CapturedRun login = RunCaptured({parlyhost, "login", "--board", m.board, "--node",
                                     std::to_string(node), "--name", name, "--port", "1"});
    EXPECT_EQ(login.exitCode, 0) << login.output;
    std::string drop = login.output;
    while (!drop.empty() && (drop.back() == '\n' || drop.back() == '\r')) drop.pop_back();
    drop = drop.substr(drop.find_last_of('\n') + 1);
    std::vector<std::string> env = ExportLines(RunCaptured({parlyhost, "env", m.board}).output);
    env.push_back("PARLY_CONSOLE=none");
    env.insert(env.end(), extra.begin(), extra.end());
    doors_.push_back(std::make_unique<PtyProgram>(
        std::vector<std::string>{PARLY_BIN_DIR "/parly", drop}, TerminalEnvironment(env)));
    PtyProgram& door = *doors_.back();
    door.KeepTranscript();
    EnterConference(door);
    return door;
  }

  // Frees the nodes again once their doors ended, as the board does.
  static void Logout(const std::vector<std::pair<const Machine*, const char*>>& nodes) {
    for (const auto& [m, node] : nodes) {
      CapturedRun out =
          RunCaptured({PARLY_BIN_DIR "/parlyhost", "logout", "--board", m->board, "--node", node});
      EXPECT_EQ(out.exitCode, 0) << out.output;
    }
  }

  // Reads until every one of `wanted` has appeared, in any order.
  static bool WaitForAll(PtyProgram& door, const std::vector<std::string>& wanted,
                         std::chrono::seconds timeout) {
    const auto until = std::chrono::steady_clock::now() + timeout;
    for (;;) {
      bool all = true;
      for (const std::string& w : wanted)
        all = all && door.transcript().find(w) != std::string::npos;
      if (all) return true;
      if (door.closed() || std::chrono::steady_clock::now() >= until) return false;
      door.Read(std::chrono::milliseconds(100));
    }
  }

  static inline std::string skipped_;
  static inline std::string failed_;
  static inline platform::UniqueFd turn_;
  static inline Machine a_, b_;
  std::vector<std::unique_ptr<PtyProgram>> doors_;
};

static std::string ReadWhole(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

static size_t Count(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

// The key `init --shared` made: the door that writes for a node of the other machine pokes that
// machine's looker, which passes the poke on to the door, and the next looker of a machine whose
// looker died does the same. Where a machine's pokes go astray, or there is no key, the lines
// still cross, found by looking, and without the key each door says once that pokes are off.
TEST_F(ClusterNodes, PokesCrossTheMountsAndWithoutThemLinesCrossByLooking) {
  const std::string key = a_.shared + "SEMA/CLUSTER.KEY";
  ASSERT_FALSE(ReadWhole(key).empty()) << "init --shared made no key at " << key;
  TempDir traces;
  const std::string trace = traces.Join("trace");
  {
    PtyProgram& ann = Enter(a_, 1, "Ann", {"PARLY_TRACE=" + trace});
    PtyProgram& cy = Enter(b_, 3, "Cy", {"PARLY_TRACE=" + trace});
    EXPECT_TRUE(ann.WaitFor("Cy " + Tag(PromptId::kJoined))) << ann.transcript();
    // Each door is its machine's looker, and publishes where it listens at its first poll.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (cluster::ReadMachineTable(a_.shared + "SEMA/").size() < 2 &&
           std::chrono::steady_clock::now() < until)
      cy.Read(std::chrono::milliseconds(100));
    ASSERT_EQ(cluster::ReadMachineTable(a_.shared + "SEMA/").size(), 2u);
    Say(ann, "poked across", Tag(PromptId::kMessageSent));
    EXPECT_TRUE(cy.WaitFor(Received("Ann", "poked across"))) << cy.transcript();
    Say(cy, "and back", Tag(PromptId::kMessageSent));
    EXPECT_TRUE(ann.WaitFor(Received("Cy", "and back"))) << ann.transcript();
    const std::string traced = ReadWhole(trace);
    for (const std::string event : {"node 1 poke sent to the other machines for node 3",
                                    "poke came from another machine for node 3",
                                    "node 3 poke sent to the other machines for node 1",
                                    "poke came from another machine for node 1"})
      EXPECT_NE(traced.find(event), std::string::npos) << event << "\n" << traced;

    // Machine b's looker is killed: the door that waited on it takes the role, listens on the
    // same port and holds the same record, so the other machine's pokes reach it unchanged.
    PtyProgram& dee = Enter(b_, 4, "Dee", {"PARLY_TRACE=" + trace});
    EXPECT_TRUE(ann.WaitFor("Dee " + Tag(PromptId::kJoined))) << ann.transcript();
    ASSERT_NE(ReadWhole(trace).find("node 3 looker role taken"), std::string::npos);
    const std::vector<cluster::SlotEntry> before = cluster::ReadMachineTable(a_.shared + "SEMA/");
    cy.Signal(SIGKILL);
    EXPECT_TRUE(WaitForAll(ann, {"Cy " + Tag(PromptId::kLeft)}, std::chrono::seconds(60)))
        << ann.transcript();
    Say(ann, "to the next looker", Tag(PromptId::kMessageSent));
    EXPECT_TRUE(dee.WaitFor(Received("Ann", "to the next looker"))) << dee.transcript();
    const std::string after = ReadWhole(trace);
    EXPECT_NE(after.find("node 4 looker role taken"), std::string::npos) << after;
    EXPECT_NE(after.find("node 4 poke came from another machine for node 4"), std::string::npos)
        << after;
    const std::vector<cluster::SlotEntry> table = cluster::ReadMachineTable(a_.shared + "SEMA/");
    ASSERT_EQ(table.size(), before.size());
    for (size_t i = 0; i < table.size(); ++i) EXPECT_EQ(table[i].entry, before[i].entry);
  }
  doors_.clear();
  Logout({{&a_, "1"}, {&b_, "3"}, {&b_, "4"}});

  // Machine b publishes an address nobody reaches it at: its doors find the lines by looking,
  // and its looker looks often once they found lines that no poke announced.
  {
    const std::string wrong = traces.Join("wrong");
    PtyProgram& ann = Enter(a_, 1, "Ann");
    PtyProgram& cy =
        Enter(b_, 3, "Cy", {"PARLY_CLUSTER_ADDRESS=192.0.2.1", "PARLY_TRACE=" + wrong});
    EXPECT_TRUE(ann.WaitFor("Cy " + Tag(PromptId::kJoined))) << ann.transcript();
    for (const std::string line : {"sent astray", "and again", "and once more"}) {
      Say(ann, line, Tag(PromptId::kMessageSent));
      EXPECT_TRUE(cy.WaitFor(Received("Ann", line))) << cy.transcript();
    }
    // Said once their grace for a late poke is over.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (ReadWhole(wrong).find("node 3 lines no poke announced") == std::string::npos &&
           std::chrono::steady_clock::now() < until)
      cy.Read(std::chrono::milliseconds(100));
    EXPECT_NE(ReadWhole(wrong).find("node 3 lines no poke announced"), std::string::npos)
        << ReadWhole(wrong);
    bool published = false;
    for (const cluster::SlotEntry& e : cluster::ReadMachineTable(a_.shared + "SEMA/"))
      published = published || e.entry.address == "192.0.2.1";
    EXPECT_TRUE(published);
  }
  doors_.clear();
  Logout({{&a_, "1"}, {&b_, "3"}});

  const std::string away = key + ".away";
  ASSERT_EQ(::rename(key.c_str(), away.c_str()), 0);
  const std::string logBefore = ReadWhole(a_.board + "KORVA/PARLY.LOG");
  {
    PtyProgram& ann = Enter(a_, 1, "Ann");
    PtyProgram& cy = Enter(b_, 3, "Cy");
    EXPECT_TRUE(ann.WaitFor("Cy " + Tag(PromptId::kJoined))) << ann.transcript();
    for (const std::string line : {"found by looking", "and again"}) {
      Say(ann, line, Tag(PromptId::kMessageSent));
      EXPECT_TRUE(cy.WaitFor(Received("Ann", line))) << cy.transcript();
    }
  }
  doors_.clear();
  ASSERT_EQ(::rename(away.c_str(), key.c_str()), 0);
  const std::string log = ReadWhole(a_.board + "KORVA/PARLY.LOG").substr(logBefore.size());
  EXPECT_EQ(Count(log, "pokes between machines are off ("), 1u) << log;
  EXPECT_NE(log.find("CLUSTER.KEY is missing"), std::string::npos) << log;
}

TEST_F(ClusterNodes, LinesCrossTheMountsAndAKilledClientsDoorsAreFreedByTheOtherMachine) {
  PtyProgram& ann = Enter(a_, 1, "Ann");
  PtyProgram& bob = Enter(a_, 2, "Bob");
  PtyProgram& cy = Enter(b_, 3, "Cy");
  PtyProgram& dee = Enter(b_, 4, "Dee");
  EXPECT_TRUE(ann.WaitFor("Dee " + Tag(PromptId::kJoined))) << ann.transcript();

  Say(ann, "hello from a", Tag(PromptId::kMessageSent));
  for (PtyProgram* d : {&bob, &cy, &dee})
    EXPECT_TRUE(d->WaitFor(Received("Ann", "hello from a"))) << d->transcript();
  Say(dee, "hello from b", Tag(PromptId::kMessageSent));
  for (PtyProgram* d : {&ann, &bob, &cy})
    EXPECT_TRUE(d->WaitFor(Received("Dee", "hello from b"))) << d->transcript();

  Say(bob, ".cy across", Tag(PromptId::kDirectedDelivered));
  EXPECT_TRUE(cy.WaitFor(Received("Bob, " + Tag(PromptId::kSpeakingTo) + " you", "across")))
      << cy.transcript();
  for (PtyProgram* d : {&ann, &dee}) {
    EXPECT_TRUE(d->WaitFor(Received("Bob, " + Tag(PromptId::kSpeakingTo) + " Cy", "across")))
        << d->transcript();
  }
  Say(cy, "/ann only you", Tag(PromptId::kPrivateDelivered));
  EXPECT_TRUE(ann.WaitFor(Received("Cy " + Tag(PromptId::kPrivateHeader), "only you")))
      << ann.transcript();
  Say(dee, "after the private line", Tag(PromptId::kMessageSent));
  for (PtyProgram* d : {&ann, &bob, &cy})
    EXPECT_TRUE(d->WaitFor(Received("Dee", "after the private line"))) << d->transcript();
  for (PtyProgram* d : {&bob, &dee})
    EXPECT_EQ(d->transcript().find("only you"), std::string::npos) << d->transcript();

  // Machine a's client goes: the brick lets its locks go, so its doors look dead to machine b,
  // and every file operation on mount a fails from now on.
  ASSERT_EQ(::kill(a_.client, SIGKILL), 0);
  for (PtyProgram* d : {&cy, &dee}) {
    EXPECT_TRUE(WaitForAll(*d, {"Ann " + Tag(PromptId::kLeft), "Bob " + Tag(PromptId::kLeft)},
                           std::chrono::seconds(30)))
        << d->transcript();
  }
  for (PtyProgram* d : {&ann, &bob}) {
    EXPECT_TRUE(d->WaitFor("The conference cannot go on: ", std::chrono::seconds(30)))
        << d->transcript();
    EXPECT_EQ(d->WaitForExit(std::chrono::seconds(30)), 0) << d->transcript();
  }
  PresenceFile presence(b_.shared + "SEMA/");
  EXPECT_FALSE(presence.Read(1).present());
  EXPECT_FALSE(presence.Read(2).present());
  EXPECT_TRUE(presence.Read(3).present());
  Say(cy, "still here", Tag(PromptId::kMessageSent));
  EXPECT_TRUE(dee.WaitFor(Received("Cy", "still here"))) << dee.transcript();
}

// What the clusters change on the machine, as far as a test can see it: the host names, the
// GlusterFS mounts, whether glusterd runs, and its volumes.
struct MachineState {
  std::string hosts;
  std::vector<std::string> mounts;
  bool glusterd = false;
  std::string volumes;
  bool operator==(const MachineState&) const = default;
};

MachineState MachineNow() {
  MachineState state;
  std::ifstream hosts("/etc/hosts");
  state.hosts.assign(std::istreambuf_iterator<char>(hosts), std::istreambuf_iterator<char>());
  std::ifstream mounts("/proc/self/mounts");
  for (std::string line; std::getline(mounts, line);) {
    if (line.find(" fuse.glusterfs ") != std::string::npos) state.mounts.push_back(line);
  }
  const CapturedRun list =
      RunCaptured({"/usr/bin/timeout", "10", "gluster", "--mode=script", "volume", "list"});
  state.glusterd = list.exitCode == 0;
  if (state.glusterd) state.volumes = list.output;
  return state;
}

// Two trees' clusters up at once, the first to go down being the one whose `up` started glusterd
// and named the brick host: the last one down stops glusterd and takes the name out, and the
// machine is as it was.
TEST(ClusterScript, TwoClustersLeaveTheMachineAsTheyFoundIt) {
  if (const std::string cannot = CannotHostCluster(); !cannot.empty()) GTEST_SKIP() << cannot;
  const platform::UniqueFd turn = TakeClusterTurn();
  const MachineState before = MachineNow();
  const CapturedRun first = Cluster("up", "-x");
  if (first.exitCode == 3) GTEST_SKIP() << "scripts/cluster up cannot run here:\n" << first.output;
  ASSERT_EQ(first.exitCode, 0) << first.output;
  const CapturedRun second = Cluster("up", "-y");
  EXPECT_EQ(second.exitCode, 0) << second.output;
  const CapturedRun firstDown = Cluster("down", "-x");
  EXPECT_EQ(firstDown.exitCode, 0) << firstDown.output;
  const CapturedRun secondDown = Cluster("down", "-y");
  EXPECT_EQ(secondDown.exitCode, 0) << secondDown.output;
  const MachineState after = MachineNow();
  EXPECT_EQ(after.hosts, before.hosts);
  EXPECT_EQ(after.mounts, before.mounts);
  EXPECT_EQ(after.glusterd, before.glusterd) << firstDown.output << secondDown.output;
  EXPECT_EQ(after.volumes, before.volumes);
}

}  // namespace
}  // namespace parly::testing
