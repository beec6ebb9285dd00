// SPDX-License-Identifier: BSD-2-Clause
#include "cluster/machine_table.h"

#include <gtest/gtest.h>

#include "cluster/machine_id.h"
#include "support/temp_dir.h"

namespace parly::cluster {
namespace {

using testing::TempDir;

MachineEntry Machine(char id, uint16_t port) {
  return {std::string(16, id), std::string("host-") + id, "192.0.2." + std::to_string(port % 200),
          port};
}

TEST(MachineTable, ARecordReadsBackAndGarbageIsNoMachine) {
  const MachineEntry e{"0123456789abcdef", "board one", "fe80::1", 40123};
  const std::string record = MachineRecord(e);
  ASSERT_EQ(record.size(), kMachineRecordSize);
  EXPECT_EQ(record.back(), '\n');
  const std::optional<MachineEntry> back = ParseMachineRecord(record);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->host, "board_one") << "a blank would end the field";
  EXPECT_EQ(back->address, e.address);
  EXPECT_EQ(back->port, e.port);
  EXPECT_EQ(back->id, e.id);
  for (const std::string& bad :
       {std::string(kMachineRecordSize - 1, ' ') + "\n", std::string("0123456789abcdef h 1.2.3.4"),
        std::string("0123456789abcdef h 1.2.3.4 0"),
        std::string("0123456789abcdef h 1.2.3.4 65536"), std::string("0123 h 1.2.3.4 5"),
        std::string("0123456789abcdef h 1.2.3.4 5 6"),
        std::string("0123456789abcdef h\x01 1.2.3.4 5"), std::string(kMachineRecordSize, '\0'),
        std::string("0123456789abcdef h board.example 5"),
        "0123456789abcdef " + std::string(33, 'h') + " 1.2.3.4 5"})
    EXPECT_FALSE(ParseMachineRecord(bad)) << bad;
}

TEST(MachineTable, EachLookerHoldsASlotAndTheNextPublisherBlanksTheGonesRecords) {
  TempDir dir;
  EXPECT_TRUE(ReadMachineTable(dir.path()).empty()) << "no table yet";
  // Each publication is a looker of its own: the locks of different opens stand apart as
  // those of different processes do.
  MachinePublication a(dir.path()), b(dir.path()), c(dir.path());
  ASSERT_TRUE(a.Publish(Machine('a', 1001)));
  ASSERT_TRUE(b.Publish(Machine('b', 1002)));
  EXPECT_EQ(a.slot(), 1u);
  EXPECT_EQ(b.slot(), 2u);
  std::vector<SlotEntry> table = ReadMachineTable(dir.path());
  ASSERT_EQ(table.size(), 2u);
  EXPECT_EQ(table[1].entry, Machine('b', 1002));

  b.Withdraw();  // b's looker went: its record stays until someone publishes
  EXPECT_EQ(ReadMachineTable(dir.path()).size(), 2u);
  ASSERT_TRUE(c.Publish(Machine('c', 1003)));
  table = ReadMachineTable(dir.path());
  ASSERT_EQ(table.size(), 2u);
  EXPECT_EQ(table[0].entry, Machine('a', 1001)) << "a holds its slot: its record stands";
  EXPECT_EQ(table[1].entry, Machine('c', 1003)) << "b's slot was free and is c's now";

  // The next looker of machine a takes a's place once a's looker is gone.
  a.Withdraw();
  MachinePublication a2(dir.path());
  ASSERT_TRUE(a2.Publish(Machine('a', 1004)));
  EXPECT_EQ(a2.slot(), 1u);
  table = ReadMachineTable(dir.path());
  ASSERT_EQ(table.size(), 2u);
  EXPECT_EQ(table[0].entry.port, 1004);
}

TEST(MachineTable, AFullTableTakesNoMore) {
  TempDir dir;
  std::vector<std::unique_ptr<MachinePublication>> lookers;
  for (uint32_t i = 0; i < kMostMachines; ++i) {
    lookers.push_back(std::make_unique<MachinePublication>(dir.path()));
    MachineEntry e = Machine('a', static_cast<uint16_t>(2000 + i));
    e.id = MachineId("m", i, 1);
    ASSERT_TRUE(lookers.back()->Publish(e)) << i;
  }
  MachinePublication late(dir.path());
  EXPECT_FALSE(late.Publish(Machine('z', 3000)));
  EXPECT_EQ(ReadMachineTable(dir.path()).size(), kMostMachines);
}

TEST(MachineId, EachMountOfEachMachineHasItsOwn) {
  const std::string id = MachineId("machine", 1, 2);
  EXPECT_EQ(id.size(), 16u);
  EXPECT_EQ(id, MachineId("machine", 1, 2));
  EXPECT_NE(id, MachineId("machine", 3, 2));
  EXPECT_NE(id, MachineId("machine", 1, 3));
  EXPECT_NE(id, MachineId("other", 1, 2));
}

}  // namespace
}  // namespace parly::cluster
