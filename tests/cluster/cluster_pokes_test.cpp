// SPDX-License-Identifier: BSD-2-Clause
// Two machines' pokes over the loopback: each ClusterPokes stands for one machine's door.
#include "cluster/cluster_pokes.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <sys/stat.h>

#include "support/temp_dir.h"

namespace parly::cluster {
namespace {

using testing::TempDir;

const ClusterSettings kLoopback{.port = 0, .address = "127.0.0.1", .problem = ""};

// Waits for what `from` sent to reach `looker`, with a wide bound.
std::vector<PokeNotice> ReceivedWithin(ClusterPokes& looker, std::chrono::seconds bound) {
  pollfd p{looker.fd(), POLLIN, 0};
  if (::poll(&p, 1, static_cast<int>(bound.count() * 1000)) <= 0) return {};
  return looker.Received(std::chrono::steady_clock::now());
}

class ClusterPokesTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(MakeKeyFile(dir_.Join(std::string(kKeyFileName)))); }
  TempDir dir_;
};

TEST_F(ClusterPokesTest, APokeReachesTheOtherMachinesLookerAndNotItsOwn) {
  ClusterPokes a(dir_.path(), std::string(16, 'a'), kLoopback);
  ClusterPokes b(dir_.path(), std::string(16, 'b'), kLoopback);
  ASSERT_TRUE(a.on()) << a.problem();
  ASSERT_TRUE(a.Listen()) << a.problem();
  ASSERT_TRUE(b.Listen()) << b.problem();
  const std::vector<SlotEntry> table = ReadMachineTable(dir_.path());
  ASSERT_EQ(table.size(), 2u);
  EXPECT_EQ(table[0].entry.address, "127.0.0.1");

  b.Send(3, "TEXT.3", std::chrono::steady_clock::now());
  const std::vector<PokeNotice> got = ReceivedWithin(a, std::chrono::seconds(30));
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].node, 3);
  EXPECT_EQ(got[0].fileName, "TEXT.3");
  pollfd p{b.fd(), POLLIN, 0};
  EXPECT_EQ(::poll(&p, 1, 0), 0) << "a machine does not poke itself";

  // A looker that follows on the same machine listens where the last one did.
  const uint16_t port = table[0].entry.port;
  a.StopListening();
  ClusterPokes a2(dir_.path(), std::string(16, 'a'), kLoopback);
  ASSERT_TRUE(a2.Listen()) << a2.problem();
  EXPECT_EQ(ReadMachineTable(dir_.path())[0].entry.port, port);
}

TEST_F(ClusterPokesTest, DatagramsNotSealedWithTheKeyAreDroppedAndAFloodIsBounded) {
  ClusterPokes a(dir_.path(), std::string(16, 'a'), kLoopback);
  ASSERT_TRUE(a.Listen()) << a.problem();
  const uint16_t port = ReadMachineTable(dir_.path())[0].entry.port;
  PokeSocket stranger = PokeSocket::ToSend();
  const std::optional<SocketAddress> to = NumericAddress("127.0.0.1", port);
  ClusterKey wrong{};
  stranger.Send(*to, SealPoke(wrong, {3, "TEXT.3"}));
  stranger.Send(*to, "PKE13 TEXT.3");
  EXPECT_TRUE(ReceivedWithin(a, std::chrono::seconds(30)).empty());

  // A flood of sealed pokes: the looker takes its burst and drops the rest unread.
  const ClusterKey key = *LoadKey(dir_.Join(std::string(kKeyFileName))).key;
  const std::string poke = SealPoke(key, {3, "TEXT.3"});
  size_t taken = 0;
  const platform::MonotonicTime now = std::chrono::steady_clock::now();
  for (int round = 0; round < 60; ++round) {
    for (int i = 0; i < 200; ++i) stranger.Send(*to, poke);
    pollfd p{a.fd(), POLLIN, 0};
    while (::poll(&p, 1, 0) > 0) taken += a.Received(now).size();
  }
  EXPECT_GT(taken, 0u);
  EXPECT_LE(taken, static_cast<size_t>(kPokeBurst)) << "no time passed: the burst at most";
}

TEST_F(ClusterPokesTest, WithoutAUsableKeyOrWithBadSettingsNothingCrosses) {
  const std::string key = dir_.Join(std::string(kKeyFileName));
  ASSERT_EQ(::chmod(key.c_str(), 0644), 0);
  ClusterPokes shown(dir_.path(), std::string(16, 'a'), kLoopback);
  EXPECT_FALSE(shown.on());
  EXPECT_NE(shown.problem().find("may be read by others"), std::string::npos);
  EXPECT_FALSE(shown.Listen());
  shown.Send(3, "TEXT.3", std::chrono::steady_clock::now());  // harmless
  EXPECT_TRUE(ReadMachineTable(dir_.path()).empty());

  struct Case {
    std::optional<std::string> port, address;
    const char* problem;  // "" when the settings can be read
  };
  const Case cases[] = {
      {std::nullopt, std::nullopt, ""},
      {"4000", "10.0.0.7", ""},
      {"4000", "::1", ""},
      {"0", std::nullopt, "PARLY_CLUSTER_PORT=0 is not a port"},
      {"65536", std::nullopt, "PARLY_CLUSTER_PORT=65536 is not a port"},
      {"x", std::nullopt, "PARLY_CLUSTER_PORT=x is not a port"},
      {std::nullopt, "board.example", "PARLY_CLUSTER_ADDRESS=board.example is no numeric"},
  };
  for (const Case& c : cases) {
    const ClusterSettings s = ClusterSettingsOf(c.port, c.address);
    EXPECT_EQ(s.problem.substr(0, std::string_view(c.problem).size()), c.problem)
        << c.port.value_or("-") << " " << c.address.value_or("-") << ": " << s.problem;
    if (*c.problem == '\0') {
      EXPECT_EQ(s.problem, "");
    }
  }
  ASSERT_EQ(::chmod(key.c_str(), 0600), 0);
  ClusterPokes badPort(dir_.path(), std::string(16, 'a'), ClusterSettingsOf("0", std::nullopt));
  EXPECT_FALSE(badPort.on());
  EXPECT_NE(badPort.problem().find("PARLY_CLUSTER_PORT"), std::string::npos);
}

}  // namespace
}  // namespace parly::cluster
