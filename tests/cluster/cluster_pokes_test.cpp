// SPDX-License-Identifier: BSD-2-Clause
// Two machines' pokes over the loopback: each ClusterPokes stands for one machine's door.
#include "cluster/cluster_pokes.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <condition_variable>
#include <mutex>

#include "support/temp_dir.h"

namespace parly::cluster {
namespace {

using testing::TempDir;

const ClusterSettings kLoopback{.port = 0, .address = "127.0.0.1", .problem = ""};

// What a looker's relay handed on, from its thread.
class Inbox {
 public:
  PokeRelay::Deliver Deliver() {
    return [this](const PokeNotice& n) {
      std::lock_guard<std::mutex> hold(mutex_);
      got_.push_back(n);
      came_.notify_all();
    };
  }
  // What came once `count` came, waiting with a wide bound.
  std::vector<PokeNotice> Once(size_t count) {
    std::unique_lock<std::mutex> hold(mutex_);
    came_.wait_for(hold, std::chrono::seconds(30), [&] { return got_.size() >= count; });
    return got_;
  }

 private:
  std::mutex mutex_;
  std::condition_variable came_;
  std::vector<PokeNotice> got_;
};

class ClusterPokesTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(MakeKeyFile(dir_.Join(std::string(kKeyFileName)))); }
  TempDir dir_;
};

TEST_F(ClusterPokesTest, APokeReachesTheOtherMachinesLookerAndNotItsOwn) {
  Inbox toA, toB;
  ClusterPokes a(dir_.path(), std::string(16, 'a'), kLoopback);
  ClusterPokes b(dir_.path(), std::string(16, 'b'), kLoopback);
  ASSERT_TRUE(a.on()) << a.problem();
  ASSERT_TRUE(a.Listen(toA.Deliver())) << a.problem();
  ASSERT_TRUE(b.Listen(toB.Deliver())) << b.problem();
  const std::vector<SlotEntry> table = ReadMachineTable(dir_.path());
  ASSERT_EQ(table.size(), 2u);
  EXPECT_EQ(table[0].entry.address, "127.0.0.1");

  b.Send(3, "TEXT.3", std::chrono::steady_clock::now());
  std::vector<PokeNotice> got = toA.Once(1);
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].node, 3);
  EXPECT_EQ(got[0].fileName, "TEXT.3");
  a.Send(4, "TEXT.4", std::chrono::steady_clock::now());
  got = toB.Once(1);
  ASSERT_EQ(got.size(), 1u) << "a machine does not poke itself";
  EXPECT_EQ(got[0].node, 4);

  // A looker that follows on the same machine listens where the last one did.
  const uint16_t port = table[0].entry.port;
  a.StopListening();
  ClusterPokes a2(dir_.path(), std::string(16, 'a'), kLoopback);
  Inbox toA2;
  ASSERT_TRUE(a2.Listen(toA2.Deliver())) << a2.problem();
  EXPECT_EQ(ReadMachineTable(dir_.path())[0].entry.port, port);
}

TEST_F(ClusterPokesTest, DatagramsNotSealedWithTheKeyAreDropped) {
  Inbox inbox;
  ClusterPokes a(dir_.path(), std::string(16, 'a'), kLoopback);
  ASSERT_TRUE(a.Listen(inbox.Deliver())) << a.problem();
  const uint16_t port = ReadMachineTable(dir_.path())[0].entry.port;
  PokeSocket stranger = PokeSocket::ToSend();
  const std::optional<SocketAddress> to = NumericAddress("127.0.0.1", port);
  ClusterKey wrong{};
  stranger.Send(*to, SealPoke(wrong, {3, "TEXT.3"}));
  stranger.Send(*to, "PKE13 TEXT.3");
  stranger.Send(*to, std::string(600, 'P'));
  // Sent last, a sealed one shows the others were read and dropped.
  const ClusterKey key = *LoadKey(dir_.Join(std::string(kKeyFileName))).key;
  stranger.Send(*to, SealPoke(key, {5, "TEXT.5"}));
  const std::vector<PokeNotice> got = inbox.Once(1);
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].node, 5);
}

TEST_F(ClusterPokesTest, WithoutAUsableKeyOrWithBadSettingsNothingCrosses) {
  const std::string key = dir_.Join(std::string(kKeyFileName));
  ASSERT_EQ(::chmod(key.c_str(), 0644), 0);
  ClusterPokes shown(dir_.path(), std::string(16, 'a'), kLoopback);
  EXPECT_FALSE(shown.on());
  EXPECT_NE(shown.problem().find("may be read by others"), std::string::npos);
  Inbox inbox;
  EXPECT_FALSE(shown.Listen(inbox.Deliver()));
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
