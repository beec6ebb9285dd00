// SPDX-License-Identifier: BSD-2-Clause
#include "cluster/poke_datagram.h"

#include <gtest/gtest.h>

#include "cluster/rate_bound.h"

namespace parly::cluster {
namespace {

const ClusterKey kKey = [] {
  ClusterKey k{};
  for (size_t i = 0; i < k.size(); ++i) k[i] = static_cast<uint8_t>(i * 7 + 1);
  return k;
}();

TEST(PokeDatagram, WhatIsSealedOpensWithTheKeyAlone) {
  for (const PokeNotice& n : {PokeNotice{1, "NODE1.RA"}, PokeNotice{250, "TEXT.250"},
                              PokeNotice{65535, "A"}, PokeNotice{7, "MSG12345.678"}}) {
    const std::string datagram = SealPoke(kKey, n);
    ASSERT_FALSE(datagram.empty()) << n.fileName;
    EXPECT_LE(datagram.size(), kLongestPokeDatagram);
    const std::optional<PokeNotice> opened = OpenPoke(kKey, datagram);
    ASSERT_TRUE(opened) << n.fileName;
    EXPECT_EQ(opened->node, n.node);
    EXPECT_EQ(opened->fileName, n.fileName);
  }
  ClusterKey other = kKey;
  other[31] ^= 1;
  EXPECT_FALSE(OpenPoke(other, SealPoke(kKey, {2, "TEXT.2"})));
}

TEST(PokeDatagram, AnythingElseIsNoPoke) {
  const std::string good = SealPoke(kKey, {2, "TEXT.2"});
  std::string flipped = good;
  flipped[5] ^= 0x01;  // the node's digit: the tag no longer fits
  std::string tagFlipped = good;
  tagFlipped.back() = static_cast<char>(tagFlipped.back() ^ 0x40);
  const std::pair<const char*, std::string> cases[] = {
      {"empty", ""},
      {"the form alone", "PKE1"},
      {"cut short", good.substr(0, good.size() - 1)},
      {"a byte more", good + "x"},
      {"a body changed", flipped},
      {"a tag changed", tagFlipped},
      {"another form", "PKE2" + good.substr(4)},
      {"far too long", std::string(600, 'P')},
  };
  for (const auto& [name, datagram] : cases) EXPECT_FALSE(OpenPoke(kKey, datagram)) << name;
  // What no door could read is not even sealed.
  for (const PokeNotice& n :
       {PokeNotice{0, "TEXT.0"}, PokeNotice{65536, "TEXT.1"}, PokeNotice{2, ""},
        PokeNotice{2, "../TEXT.2"}, PokeNotice{2, "TEXT 2"}, PokeNotice{2, "LONGER.THAN12"},
        PokeNotice{2, "TEXT.*"}, PokeNotice{2, "A\nB"}})
    EXPECT_EQ(SealPoke(kKey, n), "") << n.node << " " << n.fileName;
}

TEST(RateBound, TakesItsBurstThenSoManyASecond) {
  const platform::MonotonicTime t0{};
  RateBound bound(10, 3);
  EXPECT_TRUE(bound.Take(t0));
  EXPECT_TRUE(bound.Take(t0));
  EXPECT_TRUE(bound.Take(t0));
  EXPECT_FALSE(bound.Take(t0)) << "the burst is spent";
  EXPECT_FALSE(bound.Take(t0 + std::chrono::milliseconds(50)));
  EXPECT_TRUE(bound.Take(t0 + std::chrono::milliseconds(160))) << "one more a tenth of a second";
  EXPECT_FALSE(bound.Take(t0 + std::chrono::milliseconds(170)));
  int taken = 0;
  for (int i = 0; i < 10; ++i) taken += bound.Take(t0 + std::chrono::hours(1)) ? 1 : 0;
  EXPECT_EQ(taken, 3) << "a long quiet gives back the burst, no more";
}

}  // namespace
}  // namespace parly::cluster
