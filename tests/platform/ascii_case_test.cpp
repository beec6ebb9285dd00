#include "platform/ascii_case.h"

#include <gtest/gtest.h>

namespace parly::platform {
namespace {

TEST(AsciiCase, OnlyTheAsciiLettersHaveACase) {
  // The PC's accented letters (here CP437's a with diaeresis and its capital) keep their bytes.
  EXPECT_EQ(AsciiUpper("door.sys \x84\x8E az{@"), "DOOR.SYS \x84\x8E AZ{@");
  EXPECT_TRUE(AsciiEqualNoCase("Node3\\Door.Sys", "NODE3\\DOOR.SYS"));
  EXPECT_FALSE(AsciiEqualNoCase("\x84", "\x8E"));
  EXPECT_FALSE(AsciiEqualNoCase("DOOR", "DOORS"));
}

}  // namespace
}  // namespace parly::platform
