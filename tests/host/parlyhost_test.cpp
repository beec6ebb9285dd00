// SPDX-License-Identifier: BSD-2-Clause
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <optional>
#include <sstream>

#include "about/help.h"
#include "cluster/cluster_key.h"
#include "cluster/machine_table.h"
#include "drop/drop_file.h"
#include "host/board.h"
#include "host/command.h"
#include "host/level_map.h"
#include "host/program_paths.h"
#include "host_result.h"
#include "shared/config_ra.h"
#include "shared/door_config.h"
#include "shared/exitinfo_bbs.h"
#include "shared/useron_bbs.h"
#include "shared/useron_ply.h"
#include "shared/users_bbs.h"
#include "shared/vitae_dat.h"
#include "support/log_listener.h"
#include "support/temp_dir.h"

namespace parly::host {
namespace {

using parly::testing::TempDir;

// A board in a temporary directory, made from stand-in distributed files.
class HostBoard : public ::testing::Test {
 protected:
  void SetUp() override {
    share_.WriteFile("LANGUAGE.CFG", std::string(2 * 243, '\0'));
    share_.WriteFile("SECURITY.CFG", std::string(7, '\0'));
    share_.WriteFile("ACTIONS.CFG", std::string(139, '\0'));
    share_.WriteFile("open.ans", "\x1b[2J");
    ::setenv("PARLY_SHARE", share_.path().c_str(), 1);
    board_ = dir_.Join("board");
    Result init = Host({"init", board_, "--nodes", "2"});
    ASSERT_EQ(init.status, 0) << init.err;
  }

  std::string File(const std::string& name) const { return board_ + "/" + name; }
  off_t Size(const std::string& name) const {
    struct stat st {};
    return ::stat(File(name).c_str(), &st) == 0 ? st.st_size : -1;
  }
  void Login(uint32_t node, const std::string& name, std::vector<std::string> more = {}) {
    std::vector<std::string> args = {"login",  "--board", board_, "--node", std::to_string(node),
                                     "--name", name};
    args.insert(args.end(), more.begin(), more.end());
    Result r = Host(args);
    ASSERT_EQ(r.status, 0) << r.err;
  }

  TempDir share_;
  TempDir dir_;
  std::string board_;
};

TEST_F(HostBoard, InitAndTwoLoginsWriteTheBoardsFilesInTheirRecordSizes) {
  Login(1, "Ann Archer");
  Login(2, "Bob Baker",
        {"--sex", "female", "--drop", "door32.sys", "--port", "0", "--activity", "2"});
  EXPECT_EQ(Size("RA/CONFIG.RA"), 6331);
  EXPECT_EQ(Size("RA/USERON.BBS"), 2 * 214);
  EXPECT_EQ(Size("MSGBASE/USERS.BBS"), 2 * 1016);
  EXPECT_EQ(Size("NODE1/EXITINFO.BBS"), 2363);
  EXPECT_EQ(Size("NODE2/EXITINFO.BBS"), 2363);
  EXPECT_EQ(Size("KORVA/PARLY.CFG"), 552);
  EXPECT_EQ(Size("KORVA/LANGUAGE.CFG"), 2 * 243);
  EXPECT_EQ(Size("PARLY/OPEN.ANS"), 4);

  shared::ConfigRa config = shared::LoadConfigRa(File("RA/CONFIG.RA"));
  EXPECT_EQ(config.semaphoreDir, File("SEMA/"));
  EXPECT_EQ(config.messageBaseDir, File("MSGBASE/"));
  EXPECT_EQ(config.pagingStart[3], "00:00");
  EXPECT_EQ(config.pagingEnd[6], "23:59");
  EXPECT_GT(config.maxPages, 0);
  EXPECT_FALSE(config.logFile.empty());
  // PARLY.CFG is the new configuration made from CONFIG.RA.
  EXPECT_EQ(shared::LoadDoorConfig(File("KORVA/PARLY.CFG")), shared::NewDoorConfig(config));

  std::vector<shared::UseronRecord> online = shared::LoadUseron(File("RA/USERON.BBS"));
  EXPECT_EQ(online[0].name, "Ann Archer");
  EXPECT_EQ(online[1].name, "Bob Baker");
  EXPECT_EQ(online[1].speed, 0);     // local
  EXPECT_EQ(online[0].activity, 3);  // in a door, unless told otherwise
  EXPECT_EQ(online[1].activity, 2);
  EXPECT_TRUE(shared::IsMale(shared::LoadExitInfo(File("NODE1/EXITINFO.BBS"))));
  EXPECT_FALSE(shared::IsMale(shared::LoadExitInfo(File("NODE2/EXITINFO.BBS"))));
  EXPECT_EQ(shared::LoadUsers(File("MSGBASE/USERS.BBS"))[1].name, "Bob Baker");

  Result who = Host({"who", "--board", board_});
  EXPECT_NE(who.out.find("Ann Archer"), std::string::npos) << who.out;
  EXPECT_NE(who.out.find("Bob Baker"), std::string::npos) << who.out;
}

// The door sets the hidden bit of its caller's USERON.BBS record on entry: who tells a caller in
// the conference (present in USERON.PLY) from one who hides, in the conference or on the board.
TEST_F(HostBoard, WhoTellsACallerInTheConferenceFromAHiddenOne) {
  using shared::PresenceRecord;
  struct Case {
    const char* name;
    uint8_t attribute;                     // USERON.BBS
    std::optional<uint8_t> presenceFlags;  // USERON.PLY present with these flags, or not there
    const char* shown;
  } cases[] = {
      {"Ann Archer", 1, 0, "in a door in the conference"},
      {"Bob Baker", 1, shared::presence_flag::kHidden, "in a door in the conference hidden"},
      {"Cy Cole", 9, shared::presence_flag::kBusy, "in a door in the conference busy"},
      {"Dee Dale", 1, std::nullopt, "in a door hidden"},
      {"Eve Eden", 0, std::nullopt, "in a door"},
  };
  Result init = Host({"init", dir_.Join("five"), "--nodes", "5"});
  ASSERT_EQ(init.status, 0) << init.err;
  board_ = dir_.Join("five");
  shared::PresenceRecordFile presence(File("SEMA/USERON.PLY"));
  uint32_t node = 0;
  for (const Case& c : cases) {
    Login(++node, c.name);
    shared::UseronRecord online = shared::ReadUseronRecord(File("RA/USERON.BBS"), node);
    online.attribute = c.attribute;
    shared::WriteUseronRecord(File("RA/USERON.BBS"), node, online);
    presence.Write(node, c.presenceFlags ? PresenceRecord::Present(c.name, *c.presenceFlags, 0)
                                         : PresenceRecord::Free());
  }
  const std::string who = Host({"who", "--board", board_}).out;
  for (const Case& c : cases) {
    const size_t line = who.find(c.name);
    ASSERT_NE(line, std::string::npos) << who;
    const std::string shown = who.substr(line, who.find('\n', line) - line);
    EXPECT_TRUE(shown.ends_with(std::string("  ") + c.shown)) << c.name << ": " << shown;
  }
}

TEST_F(HostBoard, TheDropFilesWrittenAtLoginReadBackAsTheCaller) {
  Login(1, "Ann Archer", {"--security", "100", "--minutes", "45", "--graphics", "1"});
  Login(2, "Bob Baker", {"--drop", "DOOR32.SYS", "--graphics", "2", "--port", "0"});
  drop::DropFileResult one = drop::ReadDropFile(File("NODE1/DOOR.SYS"), "");
  ASSERT_TRUE(one.caller) << one.message;
  EXPECT_EQ(one.caller->userName, "Ann Archer");
  EXPECT_EQ(one.caller->nodeNumber, "1");
  EXPECT_EQ(one.caller->port, "1");
  EXPECT_EQ(one.caller->speedText, "38400 Baud");
  EXPECT_EQ(one.caller->securityLevel, "100");
  EXPECT_EQ(one.caller->minutesLeft, "45");
  EXPECT_EQ(one.caller->graphics, "1");
  drop::DropFileResult two = drop::ReadDropFile(File("NODE2/DOOR32.SYS"), "");
  ASSERT_TRUE(two.caller) << two.message;
  EXPECT_EQ(two.caller->nodeNumber, "2");
  EXPECT_EQ(two.caller->port, "0");
  EXPECT_EQ(two.caller->graphics, "2");
}

TEST_F(HostBoard, CheckPrintsTheCallerAndTheDoorsEnvironment) {
  Login(2, "Ann Archer", {"--minutes", "30"});
  ::setenv("RA", File("RA").c_str(), 1);
  ::setenv("KORVA", File("KORVA").c_str(), 1);
  ::unsetenv("PARLY");
  Result check = Host({"check", File("NODE2/DOOR.SYS")});
  EXPECT_EQ(check.status, 0) << check.out;
  for (const std::string& line : std::vector<std::string>{
           "kind: DOOR.SYS\n", "name: Ann Archer\n", "node: 2\n", "speed: 38400 Baud\n",
           "port: 1\n", "graphics: 1\n", "security: 10\n", "minutes: 30\n",
           "dropdir: " + File("NODE2/") + "\n", "online: node 2 is Ann Archer\n",
           "semaphores: " + File("SEMA/") + "\n", "(on this machine only)\n",
           "result: the door would start\n"}) {
    EXPECT_NE(check.out.find(line), std::string::npos) << line << " in\n" << check.out;
  }
  ::unsetenv("KORVA");
  Result noKorva = Host({"check", File("NODE2/DOOR.SYS")});
  EXPECT_EQ(noKorva.status, 1);
  EXPECT_NE(noKorva.out.find("KORVA: PROBLEM: not set"), std::string::npos) << noKorva.out;
  Result missing = Host({"check", File("NODE1/DOOR.SYS")});
  EXPECT_EQ(missing.status, 1);
  EXPECT_NE(missing.out.find("not found or BBS type not recognized"), std::string::npos);
}

TEST_F(HostBoard, CheckSaysWhereTheSystemsLogLinesGoAndWhetherALogListens) {
  Login(2, "Ann Archer");
  ::setenv("RA", File("RA").c_str(), 1);
  ::setenv("KORVA", File("KORVA").c_str(), 1);
  const testing::LogListener log(File("log"));
  const struct {
    std::string setting;
    int status;
    std::string line;  // empty: no line of PARLY_SYSLOG
  } kCases[] = {
      {"", 0, ""},
      {"0", 0, "PARLY_SYSLOG: 0 (off)\n"},
      {log.path(), 0, "PARLY_SYSLOG: " + log.path() + " (a log listens there)\n"},
      {File("none"), 0,
       "PARLY_SYSLOG: " + File("none") + " (nobody listens there: the lines are lost)\n"},
      {"yes", 1,
       "PARLY_SYSLOG: PROBLEM: yes is neither 0, 1 nor the absolute path of a socket (the door "
       "refuses to start)\n"},
  };
  for (const auto& c : kCases) {
    ::setenv("PARLY_SYSLOG", c.setting.c_str(), 1);
    const Result check = Host({"check", File("NODE2/DOOR.SYS")});
    EXPECT_EQ(check.status, c.status) << c.setting << "\n" << check.out;
    if (c.line.empty()) {
      EXPECT_EQ(check.out.find("PARLY_SYSLOG"), std::string::npos) << check.out;
    } else {
      EXPECT_NE(check.out.find(c.line), std::string::npos) << c.line << " in\n" << check.out;
    }
  }
  ::unsetenv("PARLY_SYSLOG");
  ::unsetenv("RA");
  ::unsetenv("KORVA");
}

TEST_F(HostBoard, LogoutFreesTheRecordAndRemovesTheNodesSemaphoresAndForce) {
  Login(1, "Ann Archer");
  Login(2, "Bob Baker");
  dir_.WriteFile("board/SEMA/RAXIT1.10", "Zapping User\r\n");
  dir_.WriteFile("board/SEMA/RAXIT1.99", "");
  dir_.WriteFile("board/SEMA/RAXIT12.10", "");
  dir_.WriteFile("board/SEMA/RAXIT2.10", "");
  // A force the caller's call never came to the door for ends with the call.
  dir_.WriteFile("board/SEMA/FORCE.1", "User Force File\r\nFor Ann Archer\r\n");
  dir_.WriteFile("board/SEMA/FORCE.12", "User Force File\r\n");
  Result logout = Host({"logout", "--board", board_, "--node", "1"});
  ASSERT_EQ(logout.status, 0) << logout.err;
  EXPECT_FALSE(dir_.Exists("board/SEMA/RAXIT1.10"));
  EXPECT_FALSE(dir_.Exists("board/SEMA/RAXIT1.99"));
  EXPECT_FALSE(dir_.Exists("board/SEMA/FORCE.1"));
  EXPECT_NE(logout.out.find("removed FORCE.1"), std::string::npos) << logout.out;
  EXPECT_TRUE(dir_.Exists("board/SEMA/RAXIT12.10"));
  EXPECT_TRUE(dir_.Exists("board/SEMA/RAXIT2.10"));
  EXPECT_TRUE(dir_.Exists("board/SEMA/FORCE.12"));
  std::vector<shared::UseronRecord> online = shared::LoadUseron(File("RA/USERON.BBS"));
  ASSERT_EQ(online.size(), 2u);
  EXPECT_FALSE(online[0].inUse);
  EXPECT_EQ(online[1].name, "Bob Baker");
  // The node is free for the next caller, and a returning name keeps its USERS.BBS entry.
  Login(1, "ann archer");
  EXPECT_EQ(Size("MSGBASE/USERS.BBS"), 2 * 1016);
}

TEST_F(HostBoard, BoardsInitialisedOnOneSharedDirectoryMeetThroughItsSemaphoresAndUseronBbs) {
  const std::string net = dir_.Join("net");
  const std::string one = dir_.Join("one");
  const std::string two = dir_.Join("two");
  Result first = Host({"init", one, "--shared", net});
  ASSERT_EQ(first.status, 0) << first.err;
  EXPECT_NE(first.out.find("(made: "), std::string::npos) << first.out;
  ASSERT_EQ(Host({"login", "--board", one, "--node", "1", "--name", "Ann Archer"}).status, 0);

  // The second machine's board joins: the first one's caller stays on the shared USERON.BBS.
  Result second = Host({"init", two, "--shared", net + "/", "--nodes", "4"});
  ASSERT_EQ(second.status, 0) << second.err;
  EXPECT_NE(second.out.find("(joined: "), std::string::npos) << second.out;
  ASSERT_EQ(Host({"login", "--board", two, "--node", "3", "--name", "Bob Baker"}).status, 0);
  Result taken = Host({"login", "--board", two, "--node", "1", "--name", "Cy"});
  EXPECT_EQ(taken.status, 1);
  EXPECT_NE(taken.err.find("already has a caller (Ann Archer)"), std::string::npos) << taken.err;

  for (const std::string& board : {one, two}) {
    EXPECT_EQ(shared::LoadConfigRa(board + "/RA/CONFIG.RA").semaphoreDir, net + "/SEMA/");
    EXPECT_EQ(shared::LoadDoorConfig(board + "/KORVA/PARLY.CFG").semaphoreDir, net + "/SEMA/");
    std::vector<shared::UseronRecord> online = shared::LoadUseron(board + "/RA/USERON.BBS");
    ASSERT_EQ(online.size(), 3u) << board;
    EXPECT_EQ(online[0].name, "Ann Archer");
    EXPECT_EQ(online[2].name, "Bob Baker");
  }
  EXPECT_FALSE(dir_.Exists("one/SEMA"));

  // Leaving cleans the node's semaphores in the shared directory, and frees its record there.
  dir_.WriteFile("net/SEMA/RAXIT3.10", "");
  ASSERT_EQ(Host({"logout", "--board", two, "--node", "3"}).status, 0);
  EXPECT_FALSE(dir_.Exists("net/SEMA/RAXIT3.10"));
  EXPECT_FALSE(shared::ReadUseronRecord(net + "/USERON.BBS", 3).inUse);
  EXPECT_TRUE(shared::ReadUseronRecord(net + "/USERON.BBS", 1).inUse);
}

// Every machine of a cluster seals its pokes with the key of the shared directory: the first
// init makes it, and no later one may replace it.
TEST_F(HostBoard, InitSharedMakesTheClustersKeyOnceAndEveryJoiningBoardKeepsIt) {
  const std::string net = dir_.Join("net");
  const std::string key = net + "/SEMA/CLUSTER.KEY";
  Result first = Host({"init", dir_.Join("one"), "--shared", net});
  ASSERT_EQ(first.status, 0) << first.err;
  EXPECT_NE(first.out.find("key:     " + key + " (made: "), std::string::npos) << first.out;
  struct stat st {};
  ASSERT_EQ(::stat(key.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  const std::string made = dir_.ReadFile("net/SEMA/CLUSTER.KEY");
  EXPECT_TRUE(cluster::ParseKeyText(made).has_value()) << made;
  EXPECT_TRUE(cluster::LoadKey(key).key.has_value()) << cluster::LoadKey(key).problem;
  EXPECT_EQ(first.out.find(made.substr(0, 64)), std::string::npos) << "the key was shown";

  Result second = Host({"init", dir_.Join("two"), "--shared", net});
  ASSERT_EQ(second.status, 0) << second.err;
  EXPECT_NE(second.out.find("key:     " + key + " (kept: "), std::string::npos) << second.out;
  EXPECT_EQ(dir_.ReadFile("net/SEMA/CLUSTER.KEY"), made);

  // A shared directory laid out before it had a key gets one when the next board joins it.
  ASSERT_EQ(::unlink(key.c_str()), 0);
  Result third = Host({"init", dir_.Join("three"), "--shared", net});
  ASSERT_EQ(third.status, 0) << third.err;
  EXPECT_NE(third.out.find("(joined: "), std::string::npos) << third.out;
  EXPECT_NE(third.out.find("key:     " + key + " (made: "), std::string::npos) << third.out;
  EXPECT_TRUE(cluster::LoadKey(key).key.has_value());
  EXPECT_NE(dir_.ReadFile("net/SEMA/CLUSTER.KEY"), made);

  // A board of its own has no key: its doors never poke another machine.
  EXPECT_FALSE(dir_.Exists("board/SEMA/CLUSTER.KEY"));
  EXPECT_EQ(Host({"init", dir_.Join("alone")}).out.find("key:"), std::string::npos);
}

TEST_F(HostBoard, CheckSaysWhetherPokesCrossMachinesAndWhichMachinesTheTableLists) {
  const std::string net = dir_.Join("net");
  const std::string one = dir_.Join("one");
  ASSERT_EQ(Host({"init", one, "--shared", net}).status, 0);
  ASSERT_EQ(Host({"login", "--board", one, "--node", "1", "--name", "Ann Archer"}).status, 0);
  const std::string key = net + "/SEMA/CLUSTER.KEY";
  const std::string keyText = dir_.ReadFile("net/SEMA/CLUSTER.KEY");
  dir_.WriteFile("net/SEMA/CLUSTER.DAT",
                 cluster::MachineRecord({"0123456789abcdef", "alpha", "10.0.0.1", 4000}) +
                     std::string(cluster::kMachineRecordSize - 1, ' ') + '\n' +
                     cluster::MachineRecord({"fedcba9876543210", "beta", "fd00::2", 4001}));
  ::setenv("RA", (one + "/RA").c_str(), 1);
  ::setenv("KORVA", (one + "/KORVA").c_str(), 1);
  const std::string portNotSet =
      "PARLY_CLUSTER_PORT: not set (the port this machine's last looker had, else one the "
      "system chooses)\n";
  const std::string on = "pokes: on between machines\n";
  const std::string off =
      "pokes: off between machines (the doors find the other machines' "
      "lines by looking)\n";
  const struct {
    const char* what;
    mode_t keyMode;  // 0: no key
    const char* port;
    const char* address;
    std::vector<std::string> lines;
  } kCases[] = {
      {"the key init made",
       0600,
       nullptr,
       "10.0.0.7",
       {"CLUSTER.KEY: " + key + " (it seals the pokes between machines)\n", portNotSet,
        "PARLY_CLUSTER_ADDRESS: 10.0.0.7\n", on, "machine: alpha at 10.0.0.1, port 4000\n",
        "machine: beta at fd00::2, port 4001\n"}},
      {"a fixed port", 0600, "4100", nullptr, {"PARLY_CLUSTER_PORT: 4100\n", on}},
      {"a key others may read",
       0640,
       nullptr,
       nullptr,
       {"CLUSTER.KEY: PROBLEM: " + key + " may be read by others than its owner (chmod 600 it)\n",
        off}},
      {"no key", 0, nullptr, nullptr, {"CLUSTER.KEY: PROBLEM: " + key + " is missing\n", off}},
      {"a port out of range",
       0600,
       "70000",
       nullptr,
       {"PARLY_CLUSTER_PORT: PROBLEM: PARLY_CLUSTER_PORT=70000 is not a port from 1 to 65535\n",
        off}},
      {"both settings unreadable",
       0600,
       "x",
       "alpha.example",
       {"PARLY_CLUSTER_PORT: PROBLEM: PARLY_CLUSTER_PORT=x is not a port from 1 to 65535\n",
        "PARLY_CLUSTER_ADDRESS: PROBLEM: PARLY_CLUSTER_ADDRESS=alpha.example is no numeric IPv4 "
        "or IPv6 address\n",
        off}},
  };
  for (const auto& c : kCases) {
    ::unlink(key.c_str());
    if (c.keyMode != 0) {
      dir_.WriteFile("net/SEMA/CLUSTER.KEY", keyText);
      ASSERT_EQ(::chmod(key.c_str(), c.keyMode), 0);
    }
    for (const auto& [name, value] :
         {std::pair{"PARLY_CLUSTER_PORT", c.port}, std::pair{"PARLY_CLUSTER_ADDRESS", c.address}}) {
      if (value) {
        ::setenv(name, value, 1);
      } else {
        ::unsetenv(name);
      }
    }
    const Result check = Host({"check", one + "/NODE1/DOOR.SYS"});
    // Pokes between machines off, the door still starts: it finds its files by looking.
    EXPECT_EQ(check.status, 0) << c.what << "\n" << check.out;
    EXPECT_NE(check.out.find("result: the door would start\n"), std::string::npos) << c.what;
    for (const std::string& line : c.lines) {
      EXPECT_NE(check.out.find(line), std::string::npos) << c.what << ": " << line << " in\n"
                                                         << check.out;
    }
    EXPECT_EQ(check.out.find(keyText.substr(0, 64)), std::string::npos) << "the key was shown";
  }
  ::unsetenv("PARLY_CLUSTER_PORT");
  ::unsetenv("PARLY_CLUSTER_ADDRESS");

  // A board on this machine alone, with neither file, gets no lines of the cluster.
  Login(2, "Bob Baker");
  ::setenv("RA", File("RA").c_str(), 1);
  ::setenv("KORVA", File("KORVA").c_str(), 1);
  const Result alone = Host({"check", File("NODE2/DOOR.SYS")});
  EXPECT_EQ(alone.out.find("pokes:"), std::string::npos) << alone.out;
  EXPECT_EQ(alone.out.find("CLUSTER"), std::string::npos) << alone.out;
  ::unsetenv("RA");
  ::unsetenv("KORVA");
}

TEST_F(HostBoard, RefusalsSayWhatIsWrong) {
  Login(1, "Ann Archer");
  struct Case {
    std::vector<std::string> args;
    int status;
    const char* says;
  };
  const Case cases[] = {
      {{"login", "--board", board_, "--node", "1", "--name", "Bob"}, 1, "already has a caller"},
      {{"login", "--board", board_, "--node", "0", "--name", "Bob"}, 2, "--node must be"},
      {{"login", "--board", board_, "--node", "x", "--name", "Bob"}, 2, "--node must be"},
      {{"login", "--board", board_, "--name", "Bob"}, 2, "--node is required"},
      {{"login", "--board", board_, "--node", "2", "--name", "Bob", "--sex", "x"}, 2, "--sex"},
      {{"login", "--board", board_, "--node", "2", "--name", "Bob", "--graphics", "2"},
       1,
       "DOOR32.SYS"},
      {{"login", "--board", board_, "--node", "2", "--name", "Bob", "--drop", "X"}, 2, "--drop"},
      {{"login", "--board", board_, "--node", "2", "--name", std::string(36, 'a')}, 1, "35"},
      {{"login", "--board", board_, "--node", "2", "--name", "A\rB"}, 1, "control"},
      {{"login", "--board", board_, "--node", "2", "--name", "Bob", "--bogus", "1"},
       2,
       "unknown option --bogus"},
      {{"init", board_}, 1, "already holds a board"},
      {{"init", dir_.Join("other"), "--shared", ""}, 2, "--shared needs a directory"},
      {{"who", "--board", dir_.Join("none")}, 1, "holds no board"},
      {{"frobnicate"}, 2, "unknown command"},
      {{}, 2, "usage"},
  };
  for (const Case& c : cases) {
    Result r = Host(c.args);
    EXPECT_EQ(r.status, c.status) << c.says;
    EXPECT_NE(r.err.find(c.says), std::string::npos) << c.says << " in " << r.err;
  }
  // A board whose directories do not fit CONFIG.RA's fields is not made at all.
  std::string deep = dir_.Join(std::string(60, 'd'));
  Result tooLong = Host({"init", deep});
  EXPECT_EQ(tooLong.status, 1);
  EXPECT_NE(tooLong.err.find("use a shorter board directory"), std::string::npos) << tooLong.err;
  EXPECT_FALSE(dir_.Exists(std::string(60, 'd')));
  TempDir emptyShare;
  ::setenv("PARLY_SHARE", emptyShare.path().c_str(), 1);
  Result noShare = Host({"init", dir_.Join("other")});
  EXPECT_EQ(noShare.status, 1);
  EXPECT_NE(noShare.err.find("LANGUAGE.CFG is not in"), std::string::npos) << noShare.err;
}

// Every command's help and usage are its entry of parlyhost(1); the overview lists each one.
TEST(HostHelp, EachCommandsHelpAndUsageAreItsEntryOfThePage) {
  const Result overview = Host({"--help"});
  EXPECT_EQ(overview.status, 0);
  for (const std::string command :
       {"init", "env", "login", "logout", "who", "bio", "check", "run", "bridge", "spy", "show"}) {
    const std::string key = "parlyhost " + command;
    const Result help = Host({"help", command});
    EXPECT_EQ(help.status, 0) << command;
    EXPECT_EQ(help.out, about::Help(key)) << command;
    EXPECT_TRUE(help.out.starts_with("usage: " + key + " ")) << help.out;
    EXPECT_EQ(help.err, "") << command;
    EXPECT_EQ(Host({command, "--help"}).out, help.out) << command;
    const Result wrong = Host({command, "--bogus", "1"});
    EXPECT_EQ(wrong.status, 2) << command;
    EXPECT_EQ(wrong.err, key + ": unknown option --bogus\n" + about::Usage(key)) << command;
    const std::string_view synopsis = about::Synopsis(key);
    const std::string firstForm(synopsis.substr(0, synopsis.find('\n') + 1));
    EXPECT_NE(overview.out.find("\n  " + firstForm), std::string::npos) << command;
  }
  size_t at = 0;
  for (size_t end; (end = overview.out.find('\n', at)) != std::string::npos; at = end + 1) {
    EXPECT_LE(end - at, 79u) << overview.out.substr(at, end - at);
  }
}

TEST_F(HostBoard, ShowDrawsTheBoardsScreensAndRefusesAMissingOne) {
  Result shown = Host({"show", File("PARLY/OPEN.ANS"), "--rows", "5"});
  EXPECT_EQ(shown.status, 0) << shown.err;
  EXPECT_EQ(Host({"show", File("PARLY/NONE.ANS")}).status, 1);
}

TEST_F(HostBoard, EnvPrintsExportLinesForTheBoard) {
  Result env = Host({"env", board_});
  ASSERT_EQ(env.status, 0) << env.err;
  EXPECT_EQ(env.out, "export RA='" + File("RA/") + "'\nexport KORVA='" + File("KORVA/") +
                         "'\nexport PARLY='" + File("PARLY/") + "'\nexport VITAE='" +
                         File("VITAE/") + "'\n");
}

TEST_F(HostBoard, BioWritesTheRecordAndRewritesTheCallersOwn) {
  Login(1, "Ann Archer");
  dir_.WriteFile("ann.txt", "2=Draws ANSI art\n\n5=12 May\n18=old motto\n");
  Result r = Host({"bio", "--board", board_, "--name", "Ann Archer", "--file", dir_.Join("ann.txt"),
                   "--field", "3=42", "--field=4=female", "--field", "16=yes", "--field",
                   "18=Keep drawing"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, File("VITAE/VITAE.DAT") + " record 1: ANN ARCHER\n");
  shared::VitaeRecord bio;
  bio.fields[0].text = "ANN ARCHER";
  bio.fields[1].text = "Draws ANSI art";
  bio.fields[2].byte = 42;
  bio.fields[3].byte = 2;
  bio.fields[4].text = "12 May";
  bio.fields[15].byte = 1;
  bio.fields[17].text = "Keep drawing";
  const std::string bytes = dir_.ReadFile("board/VITAE/VITAE.DAT");
  const shared::PaddedRecord<shared::kVitaeSize> expected = shared::EncodeVitae(bio);
  EXPECT_EQ(bytes, std::string(expected.begin(), expected.end()));

  // A caller the user base does not know gets a record of his own and a note; Ann's is rewritten.
  r = Host({"bio", "--board", board_, "--name", "Zed", "--field", "4=1"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("record 2: ZED\nnote: ZED is not in USERS.BBS"), std::string::npos) << r.out;
  r = Host({"bio", "--board", board_, "--name", "ann archer", "--field", "16=no"});
  EXPECT_EQ(r.out, File("VITAE/VITAE.DAT") + " record 1: ANN ARCHER (replaced)\n");
  const std::vector<shared::VitaeRecord> bios = shared::LoadVitae(File("VITAE/VITAE.DAT"));
  ASSERT_EQ(bios.size(), 2u);
  EXPECT_EQ(bios[1].fields[3].byte, 1);
  EXPECT_EQ(bios[0].fields[15].byte, 0);
  EXPECT_EQ(bios[0].fields[1].text, "");
}

TEST_F(HostBoard, BioRefusesWhatTheRecordCannotHold) {
  const struct {
    std::vector<std::string> more;
    std::string message;
  } cases[] = {
      {{"--field", "1=X"}, "N from 2 to 18"},
      {{"--field", "19=X"}, "N from 2 to 18"},
      {{"--field", "about"}, "N=TEXT"},
      {{"--field", "3=256"}, "field 3 must be a number from 0 to 255"},
      {{"--field", "4=maybe"}, "field 4 must be male, female or a number"},
      {{"--field", "16=perhaps"}, "field 16 must be yes, no or a number"},
      {{"--field", "5=" + std::string(11, 'x')}, "field 5 holds 10 characters"},
      {{"--field", "2=bell\a"}, "without control characters"},
      {{"--file", dir_.Join("missing.txt")}, "missing.txt"},
  };
  for (const auto& c : cases) {
    std::vector<std::string> args = {"bio", "--board", board_, "--name", "Ann"};
    args.insert(args.end(), c.more.begin(), c.more.end());
    Result r = Host(args);
    EXPECT_NE(r.status, 0) << c.message;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
  }
  Result longName = Host({"bio", "--board", board_, "--name", std::string(31, 'x')});
  EXPECT_NE(longName.err.find("--name must be 1 to 30 characters"), std::string::npos);
  EXPECT_FALSE(dir_.Exists("board/VITAE/VITAE.DAT"));
}

TEST_F(HostBoard, RunStartsTheDoorWithTheDropFileAndTheBoardsEnvironmentThenLogsOut) {
  // A stand-in door that records what it was given and what the board looked like meanwhile.
  std::string door = dir_.Join("door.sh");
  dir_.WriteFile("door.sh", "#!/bin/sh\necho \"$1|$RA|$KORVA|$PARLY\" > \"" + dir_.Join("seen") +
                                "\"\ncp \"$RA/USERON.BBS\" \"" + dir_.Join("useron") +
                                "\"\nexit 3\n");
  ::chmod(door.c_str(), 0755);
  ::setenv("PARLY_BIN", door.c_str(), 1);
  Result run =
      Host({"run", "--board", board_, "--node", "2", "--name", "Ann Archer", "--port", "0"});
  EXPECT_EQ(run.status, 3) << run.err;
  EXPECT_EQ(dir_.ReadFile("seen"), File("NODE2/DOOR.SYS") + "|" + File("RA/") + "|" +
                                       File("KORVA/") + "|" + File("PARLY/") + "\n");
  // While the door ran, the caller was on the board.
  std::string useron = dir_.ReadFile("useron");
  ASSERT_EQ(useron.size(), 2 * shared::kUseronSize);
  const std::vector<uint8_t> second(useron.begin() + 214, useron.end());
  EXPECT_EQ(shared::DecodeUseron(shared::PaddedRecord<shared::kUseronSize>(second)).name,
            "Ann Archer");
  EXPECT_FALSE(shared::ReadUseronRecord(File("RA/USERON.BBS"), 2).inUse);
  ::setenv("PARLY_BIN", dir_.Join("missing").c_str(), 1);
  Result missing = Host({"run", "--board", board_, "--node", "2", "--name", "Ann Archer"});
  EXPECT_EQ(missing.status, 1);
  EXPECT_NE(missing.err.find("cannot start the door"), std::string::npos) << missing.err;
  EXPECT_FALSE(shared::ReadUseronRecord(File("RA/USERON.BBS"), 2).inUse);
  ::unsetenv("PARLY_BIN");
}

// The host boards' drop files as they wrote them; what the door was given for each.
TEST_F(HostBoard, RunFromAHostsDropFileLogsTheCallerInWithNameLevelAndLineThenOut) {
  const std::string fixtures = std::string(PARLY_FIXTURES_DIR) + "/drop-files/enigma/";
  // A socket the host hands over by its descriptor, as DOOR32.SYS comm type 2 says.
  dir_.WriteFile("socket/DOOR32.SYS",
                 "2\r\n7\r\n38400\r\nBBS\r\n4\r\nCy Cole\r\ncy\r\n50\r\n"
                 "20\r\n0\r\n2\r\n");
  struct Case {
    std::string drop;
    std::vector<std::string> more;
    uint32_t node;
    std::string seen;  // DOOR32.SYS lines 1, 2, 6, 8, 9, 10 and 11 as the door got them
  } cases[] = {
      {fixtures + "door32.sys", {"--name", "handle"}, 1, "2|0|ann|100|546|1|1"},
      {fixtures + "door32.sys", {"--levels", "30=10"}, 1, "2|0|Ann Archer|10|546|1|1"},
      {fixtures + "DOOR.SYS", {}, 1, "2|0|Sam Sysop|255|256|1|1"},
      {fixtures + "DOOR.SYS", {"--name", "handle", "--levels", "same"}, 1, "2|0|sammy|100|256|1|1"},
      {fixtures + "DORINFO1.DEF", {"--name", "handle"}, 1, "2|0|ann|100|546|2|1"},
      {dir_.Join("socket/DOOR32.SYS"), {"--charset", "UTF-8"}, 2, "2|7|Cy Cole|100|20|0|2"},
  };
  std::string door = dir_.Join("door.sh");
  dir_.WriteFile("door.sh",
                 "#!/bin/sh\nsed -n '1p;2p;6p;8p;9p;10p;11p' \"$1\" | tr -d '\\r' | "
                 "paste -sd'|' > \"" +
                     dir_.Join("seen") +
                     "\"\n"
                     "echo \"$PARLY_CHARSET\" > \"" +
                     dir_.Join("charset") +
                     "\"\n"
                     "cp \"$RA/USERON.BBS\" \"" +
                     dir_.Join("useron") + "\"\n");
  ::chmod(door.c_str(), 0755);
  ::setenv("PARLY_BIN", door.c_str(), 1);
  for (const Case& c : cases) {
    std::vector<std::string> args = {"run", "--from", c.drop, "--board", board_};
    args.insert(args.end(), c.more.begin(), c.more.end());
    Result run = Host(args);
    EXPECT_EQ(run.status, 0) << c.drop << "\n" << run.err;
    EXPECT_EQ(dir_.ReadFile("seen"), c.seen + "\n") << c.drop;
    const std::string useron = dir_.ReadFile("useron");
    const size_t at = (c.node - 1) * shared::kUseronSize;
    ASSERT_GE(useron.size(), at + shared::kUseronSize) << c.drop;
    const std::vector<uint8_t> record(useron.begin() + static_cast<long>(at),
                                      useron.begin() + static_cast<long>(at + shared::kUseronSize));
    EXPECT_TRUE(shared::DecodeUseron(shared::PaddedRecord<shared::kUseronSize>(record)).inUse)
        << c.drop;
    EXPECT_FALSE(shared::ReadUseronRecord(File("RA/USERON.BBS"), c.node).inUse) << c.drop;
  }
  EXPECT_EQ(dir_.ReadFile("charset"), "utf-8\n");
  ::unsetenv("PARLY_BIN");
}

TEST_F(HostBoard, RunTellsTheHostWhyTheDoorCouldNotStartAndLogsTheCallerOut) {
  const std::string told =
      "PARLY could not start: Cannot Find LANGUAGE.CFG In '/k/'. Returning to "
      "the board.";
  std::string door = dir_.Join("door.sh");
  dir_.WriteFile("door.sh", "#!/bin/sh\necho \"" + told + "\" >&$PARLY_STATUS_FD\n");
  ::chmod(door.c_str(), 0755);
  ::setenv("PARLY_BIN", door.c_str(), 1);
  Result run =
      Host({"run", "--from", std::string(PARLY_FIXTURES_DIR) + "/drop-files/enigma/door32.sys",
            "--board", board_});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "parlyhost run: " + told + "\n");
  EXPECT_FALSE(shared::ReadUseronRecord(File("RA/USERON.BBS"), 1).inUse);
  struct Refusal {
    std::vector<std::string> args;
    const char* says;
  } refusals[] = {
      {{"--from", dir_.Join("nowhere/DOOR.SYS")}, "not found or BBS type not recognized"},
      {{"--from", std::string(PARLY_FIXTURES_DIR) + "/drop-files/enigma/door32.sys", "--name",
        "alias"},
       "--name must be handle or real"},
      {{"--from", std::string(PARLY_FIXTURES_DIR) + "/drop-files/enigma/door32.sys", "--levels",
        "30"},
       "--levels: \"30\" has no \"=LEVEL\""},
  };
  for (const Refusal& r : refusals) {
    std::vector<std::string> args = {"run", "--board", board_};
    args.insert(args.end(), r.args.begin(), r.args.end());
    Result refused = Host(args);
    EXPECT_NE(refused.status, 0) << r.says;
    EXPECT_NE(refused.err.find(r.says), std::string::npos) << refused.err;
  }
  ::unsetenv("PARLY_BIN");
}

TEST(LevelMap, RangesMapLevelsAndLevelsOutsideThemStay) {
  const LevelMap map = ParseLevelMap("0-19=10,20-89=100,90-255=255,300=20");
  const std::pair<int32_t, int32_t> cases[] = {{0, 10},    {19, 10},   {20, 100},
                                               {30, 100},  {89, 100},  {90, 255},
                                               {255, 255}, {256, 256}, {300, 20}};
  for (auto [level, mapped] : cases) EXPECT_EQ(MapLevel(map, level), mapped) << level;
  for (int32_t level : {0, 30, 99, 100, 255, 65535}) {
    const int32_t mapped = MapLevel(ParseLevelMap(kDefaultLevelMap), level);
    EXPECT_TRUE(mapped == 10 || mapped == 100 || mapped == 255) << level;
  }
  EXPECT_TRUE(ParseLevelMap("same").empty());
  for (const char* bad : {"", "10", "a-b=1", "20-10=5", "1-2=", "0-70000=1", "1=2,"}) {
    EXPECT_THROW(ParseLevelMap(bad), HostError) << bad;
  }
}

TEST_F(HostBoard, CheckWarnsOfALevelWithoutASecurityRecord) {
  Login(2, "Ann Archer", {"--security", "30"});
  ::setenv("RA", File("RA").c_str(), 1);
  ::setenv("KORVA", File("KORVA").c_str(), 1);
  const std::string warning =
      "warning: level 30 has no record in SECURITY.CFG: the caller will have no rights\n";
  EXPECT_NE(Host({"check", File("NODE2/DOOR.SYS")}).out.find(warning), std::string::npos);
  // The stand-in SECURITY.CFG holds one record, of level 0.
  Result mapped = Host({"check", File("NODE2/DOOR.SYS"), "--levels", "0-50=0"});
  EXPECT_NE(mapped.out.find("security: 30 (0 by the level map)\n"), std::string::npos)
      << mapped.out;
  EXPECT_EQ(mapped.out.find("warning:"), std::string::npos) << mapped.out;
  ::unsetenv("RA");
  ::unsetenv("KORVA");
}

// An installed parlyhost looks beside itself and then in the install prefix, never in a build tree;
// the build tree is found the same way, its programs being in bin and its data in share/parly.
TEST(ProgramPaths, SettingFirstThenBesideTheProgramThenTheInstallPrefix) {
  TempDir tree;
  tree.WriteFile("share/parly/LANGUAGE.CFG", "");
  TempDir bare;
  EXPECT_EQ(FindShareDirectory("/srv/parly", tree.Join("bin")), "/srv/parly");
  EXPECT_EQ(FindShareDirectory(std::nullopt, tree.Join("bin")), tree.Join("share/parly"));
  EXPECT_EQ(FindShareDirectory(std::nullopt, bare.Join("bin")), PARLY_SHARE_INSTALL_DIR);
  EXPECT_EQ(FindShareDirectory(std::nullopt, ""), PARLY_SHARE_INSTALL_DIR);

  EXPECT_EQ(FindDoorProgram("/opt/door/parly", tree.Join("bin")), "/opt/door/parly");
  EXPECT_EQ(FindDoorProgram(std::nullopt, tree.Join("bin")), tree.Join("bin/parly"));
  EXPECT_EQ(FindDoorProgram(std::nullopt, ""), "parly");
}

}  // namespace
}  // namespace parly::host
