// parlyhost check: what the door will read from a drop file, and whether its environment lets
// it start.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace parly::host {

struct DoorEnvironment {
  std::optional<std::string> ra;
  std::optional<std::string> korva;
  std::optional<std::string> parly;
  std::optional<std::string> parlyNode;
};

DoorEnvironment DoorEnvironmentFromProcess();

struct CheckReport {
  std::vector<std::string> lines;  // "key: value", one finding a line
  bool wouldStart = true;
};

CheckReport CheckDropFile(const std::string& dropPath, const DoorEnvironment& environment);

}  // namespace parly::host
