// SPDX-License-Identifier: BSD-2-Clause
// parlyhost check: what the door will read from a drop file, and whether its environment lets
// it start.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "host/level_map.h"

namespace parly::host {

struct DoorEnvironment {
  std::optional<std::string> ra;
  std::optional<std::string> korva;
  std::optional<std::string> parly;
  std::optional<std::string> parlyNode;
  std::optional<std::string> parlySyslog;
  std::optional<std::string> clusterPort;
  std::optional<std::string> clusterAddress;
};

DoorEnvironment DoorEnvironmentFromProcess();

struct CheckReport {
  std::vector<std::string> lines;  // "key: value", one finding a line
  bool wouldStart = true;
};

// With `levels`, the caller's level is the one `run --from` gives the door through the map.
CheckReport CheckDropFile(const std::string& dropPath, const DoorEnvironment& environment,
                          const std::optional<LevelMap>& levels = std::nullopt);

}  // namespace parly::host
