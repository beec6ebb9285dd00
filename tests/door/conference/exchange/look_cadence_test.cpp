// SPDX-License-Identifier: BSD-2-Clause
// How often the looker looks: seldom while every writer pokes, often for a while once lines came
// that no poke announced, and what counts as such lines.
#include <gtest/gtest.h>

#include <chrono>

#include "door/conference/exchange/exchange.h"
#include "platform/dos_file.h"
#include "support/fake_clock.h"
#include "support/temp_dir.h"

namespace parly::door::conference {
namespace {

using std::chrono::milliseconds;

struct Doors {
  testing::TempDir dir;
  platform::FakeClock clock;
  const ExchangeSettings settings{.wakeups = true,
                                  .listingLife = milliseconds(100),
                                  .servedListingLife = std::chrono::hours(1),
                                  .quietListingLife = milliseconds(1000),
                                  .unannouncedMemory = std::chrono::minutes(10),
                                  .announcementGrace = milliseconds(500)};
  Exchange looker{dir.path(), "1", clock, settings};
  Exchange served{dir.path(), "2", clock, settings};

  Doors() {
    looker.LookForOwnFiles();
    served.LookForOwnFiles();
  }
  std::vector<std::string> Take(Exchange& door, const std::string& name) {
    door.LookForOwnFiles();
    std::optional<TakenLines> taken = door.takeOver.Take(name);
    return taken ? taken->lines : std::vector<std::string>{};
  }
  void Append(const std::string& name, const std::string& line) {
    platform::AppendLines(dir.Join(name), {line}, platform::ShareMode::kExclusive);
  }
  // Time passes; both doors poll as their waits end.
  void Pass(milliseconds time) {
    clock.Advance(time);
    looker.LookForOwnFiles();
    served.LookForOwnFiles();
  }
};

TEST(LookCadence, TheLookerLooksOnceASecondUntilLinesComeThatNoPokeAnnounced) {
  Doors d;
  ASSERT_TRUE(d.looker.wakeups.IsLooker());
  EXPECT_GT(d.looker.NextLookIn(), milliseconds(900));
  EXPECT_LE(d.looker.NextLookIn(), milliseconds(1000));

  // A door's lines with their poke change nothing.
  d.Append("TEXT.2", "Ann");
  d.looker.wakeups.Poke(2, "TEXT.2");
  EXPECT_EQ(d.Take(d.served, "TEXT.2"), std::vector<std::string>{"Ann"});
  d.Pass(milliseconds(1000));
  d.Pass(milliseconds(1000));
  EXPECT_GT(d.looker.NextLookIn(), milliseconds(900));

  // The host board's page pokes nobody: the looker's look finds it, its door tells the looker
  // once the grace is over, and the looker looks every poll interval from its next look on.
  d.Append("NODE2.RA", "a page");
  d.Pass(milliseconds(1000));
  EXPECT_EQ(d.Take(d.served, "NODE2.RA"), std::vector<std::string>{"a page"});
  EXPECT_LE(d.served.NextLookIn(), milliseconds(500)) << "it polls when the grace ends";
  d.Pass(milliseconds(500));
  d.Pass(milliseconds(1000));
  EXPECT_LE(d.looker.NextLookIn(), milliseconds(100));

  // Ten minutes without such lines: once a second again.
  for (int i = 0; i < 10 * 60; ++i) d.Pass(milliseconds(1000));
  EXPECT_GT(d.looker.NextLookIn(), milliseconds(900));
}

TEST(LookCadence, LinesReadBeforeTheirPokeCameAreAnnouncedAndTheLookersOwnCount) {
  Doors d;
  d.Append("TEXT.2", "Ann");
  d.looker.wakeups.Poke(2, "TEXT.2");
  ASSERT_EQ(d.Take(d.served, "TEXT.2"), std::vector<std::string>{"Ann"});
  // The file is kept while lines come; the next is read before its writer's poke arrives.
  d.Append("TEXT.2", "Bob");
  ASSERT_EQ(d.Take(d.served, "TEXT.2"), std::vector<std::string>{"Bob"});
  d.looker.wakeups.Poke(2, "TEXT.2");
  d.Pass(milliseconds(600));
  d.Pass(milliseconds(1000));
  EXPECT_GT(d.looker.NextLookIn(), milliseconds(900)) << "the poke came within the grace";

  // What the looker itself finds unannounced makes it look often at once.
  d.Append("NODE1.RA", "a page");
  d.Pass(milliseconds(1000));
  ASSERT_EQ(d.Take(d.looker, "NODE1.RA"), std::vector<std::string>{"a page"});
  d.Pass(milliseconds(500));
  EXPECT_LE(d.looker.NextLookIn(), milliseconds(100));
}

TEST(LookCadence, ANewLookerLearnsFromTheDoorsWhatTheLastOneWasTold) {
  Doors d;
  d.Append("NODE2.RA", "a page");
  d.Pass(milliseconds(1000));
  ASSERT_EQ(d.Take(d.served, "NODE2.RA"), std::vector<std::string>{"a page"});
  d.Pass(milliseconds(500));
  // The looker goes to a prompt before it served its watchers; the served door takes the role and
  // knows what it found itself.
  d.looker.wakeups.StopLooking();
  d.served.LookForOwnFiles();
  ASSERT_TRUE(d.served.wakeups.IsLooker());
  EXPECT_LE(d.served.NextLookIn(), milliseconds(100));
  // And the old looker, now watching, tells the new one of its own finds.
  d.served.wakeups.StopLooking();
  d.looker.LookForOwnFiles();
  ASSERT_TRUE(d.looker.wakeups.IsLooker());
  EXPECT_GT(d.looker.NextLookIn(), milliseconds(100)) << "it found nothing unannounced itself";
  d.served.LookForOwnFiles();  // watches the looker again and tells it
  d.Pass(milliseconds(1000));
  EXPECT_LE(d.looker.NextLookIn(), milliseconds(100));
}

}  // namespace
}  // namespace parly::door::conference
