#include <gtest/gtest.h>

#include "door/conference/poll/poll.h"

namespace parly::door::conference {
namespace {

TEST(PollTable, StagesRunInTheirFixedOrder) {
  std::vector<int> stages;
  for (const PollRow& row : PollTable()) stages.push_back(row.stage);
  EXPECT_EQ(stages, (std::vector<int>{core::stage::kMessages, core::stage::kNodeMessages,
                                      core::stage::kActions, core::stage::kExitSemaphore}));
}

}  // namespace
}  // namespace parly::door::conference
