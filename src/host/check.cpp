// SPDX-License-Identifier: BSD-2-Clause
#include "host/check.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "cluster/cluster_key.h"
#include "cluster/cluster_pokes.h"
#include "cluster/machine_table.h"
#include "cluster/poke_socket.h"
#include "drop/drop_file.h"
#include "host/mount_coherence.h"
#include "platform/dos_file.h"
#include "platform/dos_path.h"
#include "platform/parse_decimal.h"
#include "platform/process_environment.h"
#include "platform/system_log.h"
#include "shared/actions_cfg.h"
#include "shared/config_ra.h"
#include "shared/door_config.h"
#include "shared/exitinfo_bbs.h"
#include "shared/language_cfg.h"
#include "shared/security_cfg.h"
#include "shared/text_ops.h"
#include "shared/useron_bbs.h"

namespace parly::host {

namespace {

// A directory from the environment as the door takes it: unset or empty is missing.
std::optional<std::string> Directory(const std::optional<std::string>& value) {
  if (!value || value->empty()) return std::nullopt;
  return platform::WithTrailingBackslash(*value);
}

struct Checker {
  CheckReport report;

  void Line(const std::string& key, const std::string& value) {
    report.lines.push_back(key + ": " + value);
  }
  void Problem(const std::string& key, const std::string& value) {
    NonFatalProblem(key, value);
    report.wouldStart = false;
  }
  // A problem the door starts with, doing without what it spoils.
  void NonFatalProblem(const std::string& key, const std::string& value) {
    Line(key, "PROBLEM: " + value);
  }

  // Pokes between machines, wherever a cluster was made or the directory is on the network.
  void ClusterFindings(const std::string& linuxDir, const DoorEnvironment& env) {
    const std::string keyPath = linuxDir + std::string(cluster::kKeyFileName);
    const std::string tablePath = linuxDir + std::string(cluster::kTableFileName);
    std::error_code ec;
    if (!std::filesystem::exists(std::filesystem::symlink_status(keyPath, ec)) &&
        !std::filesystem::exists(std::filesystem::symlink_status(tablePath, ec)) &&
        !OnNetworkFileSystem(linuxDir)) {
      return;
    }
    // Only the key's path is shown: the key is the cluster's secret.
    const cluster::KeyLoad key = cluster::LoadKey(keyPath);
    if (key.key) {
      Line("CLUSTER.KEY", keyPath + " (it seals the pokes between machines)");
    } else {
      NonFatalProblem("CLUSTER.KEY", key.problem);
    }
    // Each setting on its own, so that both problems show at once.
    const cluster::ClusterSettings port = cluster::ClusterSettingsOf(env.clusterPort, {});
    const cluster::ClusterSettings address = cluster::ClusterSettingsOf({}, env.clusterAddress);
    if (!port.problem.empty()) {
      NonFatalProblem("PARLY_CLUSTER_PORT", port.problem);
    } else {
      Line("PARLY_CLUSTER_PORT",
           port.port != 0
               ? std::to_string(port.port)
               : "not set (the port this machine's last looker had, else one the system chooses)");
    }
    if (!address.problem.empty()) {
      NonFatalProblem("PARLY_CLUSTER_ADDRESS", address.problem);
    } else {
      Line("PARLY_CLUSTER_ADDRESS",
           !address.address.empty() ? address.address
                                    : "not set (" + cluster::OutwardAddress() +
                                          ": the source address of this machine's route outward)");
    }
    Line("pokes", key.key && port.problem.empty() && address.problem.empty()
                      ? "on between machines"
                      : "off between machines (the doors find the other machines' lines by "
                        "looking)");
    try {
      const std::vector<cluster::SlotEntry> table = cluster::ReadMachineTable(linuxDir);
      if (table.empty()) Line("machines", "none in " + tablePath);
      for (const cluster::SlotEntry& e : table) {
        Line("machine",
             e.entry.host + " at " + e.entry.address + ", port " + std::to_string(e.entry.port));
      }
    } catch (const platform::FileError& e) {
      Line("machines", "cannot read " + tablePath + " (" + e.what() + ")");
    }
  }

  // The size of a record file: present, and whole records (a note, not a refusal, otherwise).
  bool RecordFileFinding(const std::string& key, const std::string& path, size_t recordSize,
                         bool required) {
    uint64_t size = 0;
    try {
      platform::DosFile file =
          platform::DosFile::Open(path, platform::OpenFor::kInput, platform::ShareMode::kDenyNone);
      size = file.Size();
    } catch (const platform::FileError&) {
      if (required) {
        Problem(key, "missing (" + path + ")");
      } else {
        Line(key, "missing (" + path + ")");
      }
      return false;
    }
    std::string records = std::to_string(size / recordSize) + " record" +
                          (size / recordSize == 1 ? "" : "s") + " of " + std::to_string(recordSize);
    if (size % recordSize != 0) {
      Line(key, path + ": " + std::to_string(size) + " bytes, " + records + " and " +
                    std::to_string(size % recordSize) + " bytes over: not whole records");
    } else {
      Line(key, path + ": " + std::to_string(size) + " bytes, " + records);
    }
    return true;
  }
};

}  // namespace

DoorEnvironment DoorEnvironmentFromProcess() {
  using platform::EnvironmentValue;
  return {EnvironmentValue("RA"),
          EnvironmentValue("KORVA"),
          EnvironmentValue("PARLY"),
          EnvironmentValue("PARLY_NODE"),
          EnvironmentValue("PARLY_SYSLOG"),
          EnvironmentValue("PARLY_CLUSTER_PORT"),
          EnvironmentValue("PARLY_CLUSTER_ADDRESS")};
}

CheckReport CheckDropFile(const std::string& dropPath, const DoorEnvironment& env,
                          const std::optional<LevelMap>& levels) {
  Checker c;
  drop::DropFileResult drop = drop::ReadDropFile(dropPath, env.parlyNode.value_or(""));
  c.Line("kind", std::string(drop::DropFileKindName(drop.kind)));
  if (!drop.caller) {
    c.Problem("dropfile", drop.message + (drop.detail.empty() ? "" : " (" + drop.detail + ")"));
    return c.report;
  }
  const drop::CallerInfo& caller = *drop.caller;
  std::string dropDir = drop::DropDirectory(dropPath);
  c.Line("name", caller.userName);
  c.Line("node", caller.nodeNumber);
  c.Line("speed", caller.speedText);
  c.Line("port", caller.port + (caller.port == "0" ? " (local)" : ""));
  c.Line("graphics", caller.graphics);
  int32_t level = shared::LeadingNumber(caller.securityLevel);
  if (levels) {
    const int32_t mapped = MapLevel(*levels, level);
    c.Line("security", caller.securityLevel + " (" + std::to_string(mapped) + " by the level map)");
    level = mapped;
  } else {
    c.Line("security", caller.securityLevel);
  }
  c.Line("minutes", caller.minutesLeft);
  c.Line("dropdir", dropDir);
  if (caller.commType >= 0) {
    c.Line("comm", "type " + std::to_string(caller.commType) + ", handle " +
                       std::to_string(caller.commHandle));
  }
  for (const std::string& note : drop.notes) c.Line("note", note);
  if (caller.nodeNumber.empty()) {
    c.Problem("node", "no node number: the door would fail on USERON.BBS record 0");
  }

  std::optional<std::string> ra = Directory(env.ra);
  if (!ra) {
    c.Problem("RA", "not set (the door ends with \"Cannot Find RA Environment Variable.\")");
  } else {
    c.Line("RA", *ra);
    c.RecordFileFinding("CONFIG.RA", *ra + "CONFIG.RA", shared::kConfigRaSize, false);
    if (c.RecordFileFinding("USERON.BBS", *ra + "USERON.BBS", shared::kUseronSize, false) &&
        !caller.nodeNumber.empty()) {
      shared::UseronRecord record = shared::ReadUseronRecord(
          *ra + "USERON.BBS", platform::ParseDecimal<uint32_t>(caller.nodeNumber).value_or(0));
      c.Line("online", record.inUse ? "node " + caller.nodeNumber + " is " + record.name
                                    : "node " + caller.nodeNumber + " has no USERON.BBS caller");
    }
  }

  std::optional<std::string> korva = Directory(env.korva);
  if (!korva) {
    c.Problem("KORVA", "not set (the door ends with \"Cannot Find KORVA Environment Variable.\")");
  } else {
    c.Line("KORVA", *korva);
    if (c.RecordFileFinding("PARLY.CFG", *korva + "PARLY.CFG", shared::kDoorConfigSize, true)) {
      std::string sema = platform::WithTrailingBackslash(
          shared::LoadDoorConfig(*korva + "PARLY.CFG").semaphoreDir);
      std::error_code ec;
      bool isDirectory = false;
      try {
        isDirectory = std::filesystem::is_directory(platform::ResolvePath(sema), ec);
      } catch (const platform::FileError&) {
        // A drive letter without its PARLY_DRIVE_ mapping: not reachable.
      }
      if (isDirectory) {
        c.Line("semaphores", sema);
        std::string linuxDir = platform::ResolvePath(sema);
        for (const std::string& line : DescribeDirectoryMount(linuxDir)) {
          c.report.lines.push_back(line);
        }
        if (!linuxDir.ends_with('/')) linuxDir += '/';
        c.ClusterFindings(linuxDir, env);
      } else {
        c.Problem("semaphores", sema + " is not a directory (PARLY.CFG's semaphore directory)");
      }
    }
    if (c.RecordFileFinding("SECURITY.CFG", *korva + "SECURITY.CFG", shared::kSecurityRecordSize,
                            true)) {
      // The door grants the rights of the records of exactly the caller's level.
      const std::vector<shared::SecurityRecord> records =
          shared::LoadSecurityTable(*korva + "SECURITY.CFG").records;
      if (std::none_of(records.begin(), records.end(),
                       [level](const shared::SecurityRecord& r) { return r.level == level; })) {
        c.Line("warning", "level " + std::to_string(level) +
                              " has no record in SECURITY.CFG: the caller will have no rights");
      }
    }
    c.RecordFileFinding("LANGUAGE.CFG", *korva + "LANGUAGE.CFG", shared::kPromptRecordSize, true);
    c.RecordFileFinding("ACTIONS.CFG", *korva + "ACTIONS.CFG", shared::kActionRecordSize, false);
  }

  std::optional<std::string> screens = Directory(env.parly);
  c.Line("PARLY", screens ? *screens : "not set (screens from the current directory)");
  c.RecordFileFinding("EXITINFO.BBS", dropDir + "EXITINFO.BBS", shared::kExitInfoSize, true);
  if (env.parlySyslog && !env.parlySyslog->empty()) {
    const std::optional<std::string> socket = platform::SystemLogSocketOf(*env.parlySyslog);
    if (!socket) {
      c.Problem("PARLY_SYSLOG", *env.parlySyslog +
                                    " is neither 0, 1 nor the absolute path of a socket (the door "
                                    "refuses to start)");
    } else if (socket->empty()) {
      c.Line("PARLY_SYSLOG", "0 (off)");
    } else {
      c.Line("PARLY_SYSLOG", *socket + (platform::SystemLogListening(*socket)
                                            ? " (a log listens there)"
                                            : " (nobody listens there: the lines are lost)"));
    }
  }
  c.Line("result", c.report.wouldStart ? "the door would start" : "the door would not start");
  return c.report;
}

}  // namespace parly::host
