// SPDX-License-Identifier: BSD-2-Clause
#include "cluster/cluster_key.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "support/temp_dir.h"

namespace parly::cluster {
namespace {

using testing::TempDir;

TEST(ClusterKey, TheTextIsSixtyFourHexDigitsAndReadsBack) {
  const ClusterKey key = NewKey();
  const std::string text = KeyText(key);
  ASSERT_EQ(text.size(), 65u);
  EXPECT_EQ(text.find_first_not_of("0123456789abcdef\n"), std::string::npos);
  EXPECT_EQ(ParseKeyText(text), key);
  EXPECT_EQ(ParseKeyText(text.substr(0, 64) + "\r\n"), key);
  EXPECT_NE(NewKey(), key);
  for (const std::string& bad : {std::string(), text.substr(0, 63), text.substr(0, 64) + "0",
                                 "g" + text.substr(1), text.substr(0, 64) + "\n\n"})
    EXPECT_FALSE(ParseKeyText(bad)) << bad;
}

TEST(ClusterKey, TheFileIsMadeForItsOwnerAloneAndAKeyThereIsKept) {
  TempDir dir;
  const std::string path = dir.Join("CLUSTER.KEY");
  ::umask(0);  // the mode must not depend on the umask
  ASSERT_TRUE(MakeKeyFile(path));
  ::umask(022);
  struct stat st;
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  const std::string made = dir.ReadFile("CLUSTER.KEY");
  EXPECT_FALSE(MakeKeyFile(path));
  EXPECT_EQ(dir.ReadFile("CLUSTER.KEY"), made);
  const KeyLoad load = LoadKey(path);
  EXPECT_EQ(load.problem, "");
  EXPECT_EQ(load.key, ParseKeyText(made));
  EXPECT_THROW(MakeKeyFile(dir.Join("no/such/CLUSTER.KEY")), std::runtime_error);
}

TEST(ClusterKey, AKeyThatIsMissingShownOrGarbledIsNotUsed) {
  TempDir dir;
  struct Case {
    const char* name;
    const char* text;  // nullptr: no file
    mode_t mode;
    const char* problem;
  };
  const Case cases[] = {
      {"missing", nullptr, 0600, "is missing"},
      {"group may read", "00", 0640, "may be read by others than its owner"},
      {"all may read", "00", 0644, "may be read by others than its owner"},
      {"garbage", "not a key\n", 0600, "holds no key"},
      {"empty", "", 0600, "holds no key"},
  };
  for (const Case& c : cases) {
    const std::string path = dir.Join(c.name);
    if (c.text != nullptr) {
      dir.WriteFile(c.name, c.text);
      ASSERT_EQ(::chmod(path.c_str(), c.mode), 0);
    }
    const KeyLoad load = LoadKey(path);
    EXPECT_FALSE(load.key) << c.name;
    EXPECT_NE(load.problem.find(c.problem), std::string::npos) << c.name << ": " << load.problem;
    EXPECT_NE(load.problem.find(path), std::string::npos) << c.name;
  }
}

}  // namespace
}  // namespace parly::cluster
