// Real doors on one board, each on its own pseudo-terminal as a caller on standard input and
// output: what one caller types reaches the others through the semaphore directory.
#include <gtest/gtest.h>

#include <memory>

#include "door/conference/useron_ply.h"
#include "door_process.h"
#include "shared/useron_bbs.h"
#include "support/test_board.h"

namespace parly::testing {
namespace {

using door::conference::PresenceFile;

class ConferenceNodes : public ::testing::Test {
 protected:
  // Starts a caller on `node` (the caller's line on standard input and output) and takes them
  // through the opening screen into the conference.
  DoorProcess& Enter(int node, const std::string& name) {
    std::vector<std::string> env = board.Env();
    env.push_back("PARLY_CONSOLE=none");
    doors.push_back(std::make_unique<DoorProcess>(board.Login(node, name, 1), env));
    DoorProcess& door = *doors.back();
    EXPECT_TRUE(door.WaitFor("[P1]")) << door.text();
    door.Type("\r");
    EXPECT_TRUE(door.WaitFor("[P16]")) << door.text();
    EXPECT_TRUE(door.WaitFor("[P10]")) << door.text();
    return door;
  }

  // Types a line and waits for the answer that says it was handled.
  static void Say(DoorProcess& door, const std::string& line, const std::string& answer) {
    door.Type(line + "\r");
    EXPECT_TRUE(door.WaitFor(answer)) << line << "\n" << door.text();
  }

  std::string Received(const std::string& header, const std::string& text) {
    return "[P13] " + header + "[P10] " + text;
  }

  TestBoard board;
  std::vector<std::unique_ptr<DoorProcess>> doors;
};

TEST_F(ConferenceNodes, PlainLineReachesOnlyTheSameChannel) {
  DoorProcess& ann = Enter(1, "ann lee");
  DoorProcess& bob = Enter(2, "BOB KING");
  DoorProcess& cy = Enter(3, "cy");
  EXPECT_TRUE(ann.WaitFor("Bob King [P47]"));
  Say(cy, "/c 2", "[P49] 2.");
  Say(ann, "hello all", "[P12]");
  EXPECT_TRUE(bob.WaitFor(Received("Ann Lee", "hello all"))) << bob.text();
  Say(bob, "/C 2", "[P49] 2.");
  Say(bob, "second", "[P12]");
  EXPECT_TRUE(cy.WaitFor(Received("Bob King", "second"))) << cy.text();
  EXPECT_EQ(cy.text().find("hello all"), std::string::npos);
  Say(ann, "anyone?", "[P11]");
}

TEST_F(ConferenceNodes, DirectedLineReachesEveryMemberWithYouForTheAddressee) {
  DoorProcess& ann = Enter(1, "Ann");
  DoorProcess& bob = Enter(2, "Bob");
  DoorProcess& cy = Enter(3, "Cy");
  Say(ann, ".bo how are you", "[P65]");
  EXPECT_TRUE(bob.WaitFor(Received("Ann, [P64] you", "how are you"))) << bob.text();
  EXPECT_TRUE(cy.WaitFor(Received("Ann, [P64] Bob", "how are you"))) << cy.text();
  EXPECT_TRUE(ann.WaitFor(Received("Ann, [P64] Bob", "how are you"))) << ann.text();
  Say(ann, ".zed hi", "'ZED' [P45]");
}

TEST_F(ConferenceNodes, PrivateLineReachesOnlyTheAddressee) {
  DoorProcess& ann = Enter(1, "Ann");
  DoorProcess& bob = Enter(2, "Bob");
  DoorProcess& cy = Enter(3, "Cy");
  Say(ann, "/bob just for you", "[P62]");
  EXPECT_TRUE(bob.WaitFor(Received("Ann [P61]", "just for you"))) << bob.text();
  Say(ann, "/cy and you", "[P62]");
  EXPECT_TRUE(cy.WaitFor(Received("Ann [P61]", "and you"))) << cy.text();
  EXPECT_EQ(cy.text().find("just for you"), std::string::npos);
  Say(ann, "/nobody hi", "'NOBODY' [P45]");
}

TEST_F(ConferenceNodes, HideAndBusyChangeBothFiles) {
  DoorProcess& ann = Enter(1, "Ann");
  PresenceFile presence(board.semaphores);
  std::string useron = board.ra + "USERON.BBS";
  EXPECT_EQ(shared::ReadUseronRecord(useron, 1).attribute, 1);  // hidden from the board's list
  Say(ann, "/H", "[P67]");
  EXPECT_EQ(presence.Read(1).flags & 1, 1);
  EXPECT_EQ(shared::ReadUseronRecord(useron, 1).attribute, 1);
  Say(ann, "/h", "[P68]");
  EXPECT_EQ(presence.Read(1).flags & 1, 0);
  EXPECT_EQ(shared::ReadUseronRecord(useron, 1).attribute, 0);
  Say(ann, "/B", "[P69]");
  EXPECT_EQ(presence.Read(1).flags & 4, 4);
  EXPECT_EQ(shared::ReadUseronRecord(useron, 1).attribute, 8);
  Say(ann, "/b", "[P70]");
  EXPECT_EQ(presence.Read(1).flags & 4, 0);
  EXPECT_EQ(shared::ReadUseronRecord(useron, 1).attribute, 0);
}

TEST_F(ConferenceNodes, ZapMakesTheTargetLeave) {
  DoorProcess& ann = Enter(1, "Ann");
  DoorProcess& bob = Enter(2, "Bob");
  Say(ann, "/Z bob", "[P60]");
  EXPECT_TRUE(board.dir.Exists("SEM/RAXIT2.10"));
  EXPECT_EQ(bob.WaitForExit(), 0) << bob.text();
  EXPECT_TRUE(ann.WaitFor("Bob [P51]")) << ann.text();
  EXPECT_FALSE(PresenceFile(board.semaphores).Read(2).present());
  Say(ann, "/z nobody", "[P52]");
}

TEST_F(ConferenceNodes, ExitThenYesFreesTheRecordTellsTheOthersAndLogs) {
  DoorProcess& ann = Enter(1, "Ann");
  DoorProcess& bob = Enter(2, "Bob");
  Say(bob, " x ", "[P14]");
  bob.Type("n");
  EXPECT_TRUE(bob.WaitFor("[P16]"));
  Say(bob, "X", "[P14]");
  bob.Type("Y");
  EXPECT_EQ(bob.WaitForExit(), 0) << bob.text();
  EXPECT_TRUE(ann.WaitFor("Bob [P51]")) << ann.text();
  door::conference::PresenceRecord freed = PresenceFile(board.semaphores).Read(2);
  EXPECT_EQ(freed.status, '0');
  EXPECT_EQ(freed.name(), "");
  std::string log = board.dir.ReadFile("KORVA/PARLY.LOG");
  EXPECT_NE(log.find(" 2 Bob enters PARLY.\r\n"), std::string::npos) << log;
  EXPECT_NE(log.find(" 2 Bob leaves PARLY.\r\n"), std::string::npos) << log;
}

// The sysop sees the start-up messages on the door's own terminal in local mode.
TEST(DoorStartUp, AMissingConfigurationFileGivesItsMessageAndExitCodeZero) {
  for (const char* file : {"PARLY.CFG", "LANGUAGE.CFG"}) {
    TestBoard board;
    std::string drop = board.Login(1, "Ann", 0);
    std::filesystem::remove(board.korva + file);
    DoorProcess door(drop, board.Env());
    EXPECT_TRUE(door.WaitFor(std::string("Cannot Find ") + file + " In '" + board.korva + "'."))
        << door.text();
    EXPECT_EQ(door.WaitForExit(), 0);
  }
}

}  // namespace
}  // namespace parly::testing
