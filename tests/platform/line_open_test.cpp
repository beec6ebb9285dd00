#include "platform/line_open.h"

#include <gtest/gtest.h>

#include <string>

#include "support/case_name.h"

namespace parly::platform {
namespace {

using Source = LinePlan::Source;

struct PlanCase {
  const char* name;
  LineRequest request;
  LineEnvironment environment;
  LinePlan expected;
};

LineEnvironment NoSettings() {
  return {};
}

LineEnvironment WithCom(int port, const std::string& device) {
  LineEnvironment env;
  env.comPorts[port - 1] = device;
  return env;
}

LineEnvironment WithLine(const std::string& line) {
  LineEnvironment env;
  env.line = line;
  return env;
}

LinePlan Plan(Source source, int fd = -1, const std::string& devicePath = "") {
  LinePlan plan;
  plan.source = source;
  plan.fd = fd;
  plan.devicePath = devicePath;
  return plan;
}

LineRequest Port(const std::string& port) {
  return {port, -1, -1};
}
LineRequest Door32(int commType, int commHandle) {
  return {"1", commType, commHandle};
}

const PlanCase kPlans[] = {
    {"PortZeroIsLocal", Port("0"), WithCom(1, "/dev/ttyS0"), Plan(Source::kLocal)},
    {"CommTypeZeroIsLocal", Door32(0, 5), NoSettings(), Plan(Source::kLocal)},
    {"NonZeroPortDefaultsToStdio", Port("1"), NoSettings(), Plan(Source::kStdio)},
    {"ComPortSettingNamesTheDevice", Port("2"), WithCom(2, "/dev/ttyUSB1"),
     Plan(Source::kSerialPath, -1, "/dev/ttyUSB1")},
    {"PortWithComPrefixFindsItsDevice", Port("COM3:"), WithCom(3, "/dev/ttyS2"),
     Plan(Source::kSerialPath, -1, "/dev/ttyS2")},
    {"ADeviceForAnotherPortIsNotUsed", Port("1"), WithCom(2, "/dev/ttyS1"), Plan(Source::kStdio)},
    {"PortBeyondFourIsStdio", Port("7"), WithCom(1, "/dev/ttyS0"), Plan(Source::kStdio)},
    {"TelnetHandleIsTheSocket", Door32(2, 7), NoSettings(), Plan(Source::kDescriptor, 7)},
    {"TelnetHandleZeroMeansStdio", Door32(2, 0), NoSettings(), Plan(Source::kStdio)},
    {"LineSettingWinsOverTheTelnetHandle", Door32(2, 7), WithLine("fd:9"),
     Plan(Source::kDescriptor, 9)},
    {"LineSettingWinsOverHandleZero", Door32(2, 0), WithLine("fd:9"), Plan(Source::kDescriptor, 9)},
    {"LineSettingWinsOverNoHandle", Door32(2, -1), WithLine("fd:9"), Plan(Source::kDescriptor, 9)},
    {"LineSettingWinsOverTheSerialHandle", Door32(1, 4), WithLine("fd:9"),
     Plan(Source::kDescriptor, 9)},
    {"LocalCallStaysLocalWithALineSetting", Door32(0, 0), WithLine("fd:9"), Plan(Source::kLocal)},
    {"TelnetHandleNegativeMeansStdio", Door32(2, -3), NoSettings(), Plan(Source::kStdio)},
    {"SerialHandleIsTheOpenPort", Door32(1, 4), WithCom(1, "/dev/ttyS0"),
     Plan(Source::kSerialFd, 4)},
    {"SerialWithoutHandleUsesTheDevice", Door32(1, 0), WithCom(1, "/dev/ttyS0"),
     Plan(Source::kSerialPath, -1, "/dev/ttyS0")},
    {"LineSettingGivesTheDescriptor", Port("1"), WithLine("fd:5"), Plan(Source::kDescriptor, 5)},
};

class LinePlanTable : public ::testing::TestWithParam<PlanCase> {};

TEST_P(LinePlanTable, ChoosesTheLineOfTheCall) {
  const PlanCase& c = GetParam();
  EXPECT_EQ(PlanCallerLine(c.request, c.environment), c.expected);
}

INSTANTIATE_TEST_SUITE_P(LinePlan, LinePlanTable, ::testing::ValuesIn(kPlans),
                         parly::testing::CaseName());

TEST(LinePlan, ABadLineSettingIsReportedAndTheNextChoiceTaken) {
  LinePlan plan = PlanCallerLine(Port("1"), WithLine("socket5"));
  EXPECT_EQ(plan.source, Source::kStdio);
  EXPECT_NE(plan.problem.find("PARLY_LINE=socket5"), std::string::npos);
}

TEST(LinePlan, TelnetIsOnUnlessTheSettingIsZero) {
  for (const auto& [setting, allowed] :
       {std::pair<const char*, bool>{"0", false}, {"1", true}, {"yes", true}}) {
    LineEnvironment env;
    env.telnet = setting;
    EXPECT_EQ(PlanCallerLine(Door32(2, 6), env).telnetAllowed, allowed) << setting;
  }
}

TEST(LocalLine, OpensNothingAndReportsNothing) {
  auto line = OpenCallerLine({"0"}, {});
  EXPECT_EQ(line->kind(), LineKind::kLocal);
  line->Send("hello");
  EXPECT_FALSE(line->CharsWaiting());
  EXPECT_EQ(line->ReadChar(), 0);
  EXPECT_FALSE(line->CarrierLost());
  EXPECT_EQ(line->PollFd(), -1);
  EXPECT_EQ(line->StatusSuffix(), "");
  line->SetDtr(false);
  line->Close();
}

}  // namespace
}  // namespace parly::platform
