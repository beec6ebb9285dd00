// SPDX-License-Identifier: BSD-2-Clause
#include "host/board.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <stdexcept>
#include <system_error>

#include "cluster/cluster_key.h"
#include "host/drop_writer.h"
#include "platform/ascii_case.h"
#include "platform/dos_file.h"
#include "platform/dos_path.h"
#include "shared/config_ra.h"
#include "shared/door_config.h"
#include "shared/exit_semaphore.h"
#include "shared/exitinfo_bbs.h"
#include "shared/force_file.h"
#include "shared/useron_bbs.h"
#include "shared/useron_ply.h"
#include "shared/users_bbs.h"

namespace parly::host {

namespace fs = std::filesystem;

namespace {

// Files copied from the distributed set: the configuration files into KORVA, the screens into
// PARLY.
const char* const kConfigFiles[] = {"LANGUAGE.CFG", "SECURITY.CFG", "ACTIONS.CFG"};
constexpr size_t kDirectoryField = 60;  // CONFIG.RA's directory and log file fields

const std::vector<std::string> kPageTune = {
    "; The SysOp page tune: TONE frequency ticks, WAIT ticks (18.2 ticks a second)",
    "TONE 523 4",
    "TONE 659 4",
    "TONE 784 4",
    "TONE 1047 8",
    "WAIT 9",
    "TONE 784 4",
    "TONE 1047 12",
    "WAIT 18"};

void MakeDirectory(const std::string& dir) {
  std::error_code ec;
  fs::create_directories(dir, ec);
  if (ec) throw HostError("cannot make the directory " + dir + ": " + ec.message());
}

void CheckFits(const std::string& value, const char* what) {
  if (value.size() > kDirectoryField) {
    throw HostError(std::string(what) + " " + value + " is " + std::to_string(value.size()) +
                    " characters; CONFIG.RA holds " + std::to_string(kDirectoryField) +
                    ": use a shorter board directory");
  }
}

void CheckNode(uint32_t node) {
  if (node < 1 || node > kMaxBoardNode) {
    throw HostError("node " + std::to_string(node) + " is not 1 to " +
                    std::to_string(kMaxBoardNode));
  }
}

// `dir` made absolute, with a trailing "/".
std::string AbsoluteDirectory(const std::string& dir) {
  std::error_code ec;
  std::string absolute = fs::absolute(dir, ec).lexically_normal().string();
  if (ec || absolute.empty()) throw HostError("cannot use the directory " + dir);
  if (absolute.back() != '/') absolute += '/';
  return absolute;
}

}  // namespace

void RequireBoard(const Board& board) {
  if (!platform::FileExists(board.ra + "CONFIG.RA")) {
    throw HostError(board.root + " holds no board (no RA/CONFIG.RA); make one with parlyhost init");
  }
}

std::string Board::Node(uint32_t node) const {
  return root + "NODE" + std::to_string(node) + "/";
}

Board BoardAt(const std::string& dir) {
  std::string root = AbsoluteDirectory(dir);
  return {root,           root + "RA/",   root + "MSGBASE/", root + "KORVA/", root + "PARLY/",
          root + "SEMA/", root + "VITAE/"};
}

std::vector<std::string> InitBoard(const InitRequest& request) {
  Board board = BoardAt(request.dir);
  if (request.nodes < 1 || request.nodes > kMaxBoardNode) {
    throw HostError("--nodes must be 1 to " + std::to_string(kMaxBoardNode));
  }
  if (platform::FileExists(board.ra + "CONFIG.RA")) {
    throw HostError(board.root + " already holds a board (RA/CONFIG.RA); remove it first");
  }
  std::string share = request.shareDir;
  if (!share.empty() && share.back() != '/') share += '/';
  for (const char* name : kConfigFiles) {
    if (!platform::FileExists(share + name)) {
      throw HostError("the distributed file " + std::string(name) + " is not in " + share +
                      " (build the project, or set PARLY_SHARE)");
    }
  }

  const std::string sharedDir =
      request.sharedDir.empty() ? std::string() : AbsoluteDirectory(request.sharedDir);
  const std::string semaphores = sharedDir.empty() ? board.semaphores : sharedDir + "SEMA/";

  shared::ConfigRa config;
  config.pagingStart.fill("00:00");
  config.pagingEnd.fill("23:59");
  config.messageBaseDir = board.messages;
  config.bbsName = request.bbsName;
  config.sysOpName = request.sysOpName;
  config.logFile = board.korva + "PARLY.LOG";
  config.semaphoreDir = semaphores;
  config.maxPages = 3;
  config.pageLength = 30;
  CheckFits(config.messageBaseDir, "the message-base directory");
  CheckFits(config.logFile, "the log file");
  CheckFits(config.semaphoreDir, "the semaphore directory");

  for (const std::string& dir :
       {board.ra, board.messages, board.korva, board.screens, board.vitae, semaphores}) {
    MakeDirectory(dir);
  }
  for (uint32_t n = 1; n <= request.nodes; ++n) MakeDirectory(board.Node(n));

  // Every machine seals its pokes with the one key of the shared directory: one there is kept.
  bool keyMade = false;
  if (!sharedDir.empty()) {
    try {
      keyMade = cluster::MakeKeyFile(semaphores + std::string(cluster::kKeyFileName));
    } catch (const std::runtime_error& e) {
      throw HostError(std::string("cannot make the cluster's key: ") + e.what());
    }
  }

  shared::SaveConfigRa(board.ra + "CONFIG.RA", config);
  // A shared USERON.BBS that exists holds the other machines' callers: it is joined, never
  // opened here, so that a door holding it locked cannot fail the join.
  bool joined = !sharedDir.empty() && platform::FileExists(sharedDir + "USERON.BBS");
  std::string useron = sharedDir.empty() ? board.ra + "USERON.BBS"
                       : joined          ? platform::ResolvePath(sharedDir + "USERON.BBS")
                                         : sharedDir + "USERON.BBS";
  if (!joined) platform::RecordFile(useron, shared::kUseronSize).Close();
  if (!sharedDir.empty()) fs::create_symlink(useron, board.ra + "USERON.BBS");
  platform::WriteLines(board.ra + "PAGE.RA", kPageTune);
  platform::RecordFile(board.messages + "USERS.BBS", shared::kUsersSize).Close();
  shared::SaveDoorConfig(board.korva + "PARLY.CFG", shared::NewDoorConfig(config));

  std::vector<std::string> made = {
      "RA:      " + board.ra + " (CONFIG.RA, " +
          (sharedDir.empty() ? "USERON.BBS" : "USERON.BBS -> " + useron) + ", PAGE.RA)",
      "MSGBASE: " + board.messages + " (USERS.BBS)",
      "KORVA:   " + board.korva + " (PARLY.CFG, LANGUAGE.CFG, SECURITY.CFG, ACTIONS.CFG)",
  };
  for (const char* name : kConfigFiles) {
    fs::copy_file(platform::ResolvePath(share + name), board.korva + name,
                  fs::copy_options::overwrite_existing);
  }
  std::vector<std::string> copied;
  std::error_code ec;
  for (const fs::directory_entry& entry : fs::directory_iterator(share, ec)) {
    std::string name = platform::AsciiUpper(entry.path().filename().string());
    if (!entry.is_regular_file() || !name.ends_with(".ANS")) continue;
    fs::copy_file(entry.path(), board.screens + name, fs::copy_options::overwrite_existing);
    copied.push_back(name);
  }
  std::sort(copied.begin(), copied.end());
  std::string screens;
  for (const std::string& name : copied) screens += (screens.empty() ? "" : ", ") + name;
  made.push_back("PARLY:   " + board.screens + " (" + (screens.empty() ? "no screens" : screens) +
                 ")");
  made.push_back("VITAE:   " + board.vitae + " (VITAE.DAT, the bios: parlyhost bio)");
  made.push_back("SEMA:    " + semaphores);
  made.push_back("nodes:   " + board.Node(1) + " .. " + board.Node(request.nodes));
  if (!sharedDir.empty()) {
    made.push_back("shared:  " + sharedDir + (joined ? " (joined: " : " (made: ") +
                   "SEMA/ and USERON.BBS; each machine's nodes need numbers of their own)");
    made.push_back("key:     " + semaphores + std::string(cluster::kKeyFileName) +
                   (keyMade ? " (made" : " (kept") +
                   ": it seals the pokes between machines; every machine reads this one)");
  }
  return made;
}

std::string LoginCaller(const LoginRequest& r) {
  Board board = BoardAt(r.boardDir);
  RequireBoard(board);
  CheckNode(r.node);
  if (r.name.empty() || r.name.size() > shared::kUseronNameWidth) {
    throw HostError("--name must be 1 to 35 characters");
  }
  if (std::any_of(r.name.begin(), r.name.end(),
                  [](unsigned char c) { return c < 32 || c == 127; })) {
    throw HostError("--name must not hold control characters");
  }
  if (r.drop == DropKind::kDoorSys && r.graphics == 2) {
    throw HostError("DOOR.SYS cannot say AVATAR: use --drop DOOR32.SYS for --graphics 2");
  }
  const std::string useron = board.ra + "USERON.BBS";
  shared::UseronRecord current = shared::ReadUseronRecord(useron, r.node);
  if (current.inUse) {
    throw HostError("node " + std::to_string(r.node) + " already has a caller (" + current.name +
                    "); log it out first");
  }
  shared::ConfigRa config = shared::LoadConfigRa(board.ra + "CONFIG.RA");
  int speed = r.speed >= 0 ? r.speed : (r.port == 0 ? 0 : 38400);

  // The user base keeps one entry per name; a returning caller keeps his record number.
  const std::string users = board.messages + "USERS.BBS";
  std::vector<shared::UsersRecord> known = shared::LoadUsers(users);
  uint32_t userRecord = 0;
  for (size_t i = 0; i < known.size(); ++i) {
    if (platform::AsciiEqualNoCase(known[i].name, r.name))
      userRecord = static_cast<uint32_t>(i + 1);
  }
  if (userRecord == 0) {
    userRecord = static_cast<uint32_t>(known.size() + 1);
    shared::WriteUsersRecord(users, userRecord, {r.name});
  }

  shared::UseronRecord online;
  online.name = r.name;
  online.speed = static_cast<uint16_t>(std::min(speed, 65535));
  online.city = r.city;
  online.activity = static_cast<uint8_t>(r.activity);
  shared::WriteUseronRecord(useron, r.node, online);

  std::string nodeDir = board.Node(r.node);
  MakeDirectory(nodeDir);
  shared::SaveExitInfo(nodeDir + "EXITINFO.BBS", {static_cast<uint8_t>(r.male ? 1 : 2), 0});
  DropCaller caller{
      r.node,     r.name,     r.city,         r.security,       r.minutes,  speed,       r.port,
      r.graphics, userRecord, config.bbsName, config.sysOpName, r.commType, r.commHandle};
  bool door32 = r.drop == DropKind::kDoor32Sys;
  std::string dropPath = nodeDir + (door32 ? "DOOR32.SYS" : "DOOR.SYS");
  // A node has one drop file: the other kind's file from an earlier call would mislead.
  std::string other = nodeDir + (door32 ? "DOOR.SYS" : "DOOR32.SYS");
  if (platform::FileExists(other)) platform::DeleteFile(other);
  platform::WriteLines(dropPath, door32 ? Door32SysLines(caller) : DoorSysLines(caller));
  return dropPath;
}

std::vector<std::string> LogoutCaller(const std::string& boardDir, uint32_t node) {
  Board board = BoardAt(boardDir);
  RequireBoard(board);
  CheckNode(node);
  shared::WriteUseronRecord(board.ra + "USERON.BBS", node, shared::UseronRecord{});

  // The door watches its semaphore in the semaphore directory of PARLY.CFG; the board's own is
  // in CONFIG.RA. Both are cleaned.
  std::vector<std::string> dirs = {shared::LoadConfigRa(board.ra + "CONFIG.RA").semaphoreDir};
  if (platform::FileExists(board.korva + "PARLY.CFG")) {
    dirs.push_back(shared::LoadDoorConfig(board.korva + "PARLY.CFG").semaphoreDir);
  }
  std::string pattern = shared::ExitSemaphorePattern(std::to_string(node));
  // A force for the caller that never came into the door ends with the call.
  const std::string force = shared::ForceFileName(std::to_string(node));
  std::vector<std::string> removed;
  for (const std::string& field : dirs) {
    if (field.empty()) continue;
    std::string dir = platform::WithTrailingBackslash(field);
    std::error_code ec;
    for (const fs::directory_entry& entry :
         fs::directory_iterator(platform::ResolvePath(dir), ec)) {
      std::string name = entry.path().filename().string();
      if (!entry.is_regular_file() ||
          !(platform::WildcardMatch(pattern, name) || platform::AsciiEqualNoCase(name, force)))
        continue;
      platform::DeleteFile(dir + name);
      removed.push_back(name);
    }
  }
  return removed;
}

namespace {

// The door's presence records (USERON.PLY in PARLY.CFG's semaphore directory); none when the board
// has no door configuration or no caller entered yet.
std::vector<shared::PresenceRecord> ConferencePresence(const Board& board) {
  try {
    if (!platform::FileExists(board.korva + "PARLY.CFG")) return {};
    const std::string field = shared::LoadDoorConfig(board.korva + "PARLY.CFG").semaphoreDir;
    if (field.find_first_not_of(' ') == std::string::npos) return {};
    // A missing file holds no records.
    return shared::PresenceRecordFile::LoadReadOnly(
               platform::WithTrailingBackslash(field) + std::string(shared::kPresenceFileName),
               shared::kHighestNode)
        .records;
  } catch (const platform::FileError&) {
    return {};
  }
}

}  // namespace

std::vector<std::string> WhoLines(const std::string& boardDir) {
  Board board = BoardAt(boardDir);
  RequireBoard(board);
  static const char* const kActivities[] = {"browsing",   "file transfer", "message base",
                                            "in a door",  "SysOp chat",    "questionnaire",
                                            "conference", "new user"};
  std::vector<std::string> lines;
  std::vector<shared::UseronRecord> records = shared::LoadUseron(board.ra + "USERON.BBS");
  const std::vector<shared::PresenceRecord> presence = ConferencePresence(board);
  for (size_t i = 0; i < records.size(); ++i) {
    const shared::UseronRecord& r = records[i];
    if (!r.inUse) continue;
    std::string activity = r.activity == shared::kUseronActivityDescribed ? r.description
                           : r.activity < 8                               ? kActivities[r.activity]
                                            : "activity " + std::to_string(r.activity);
    // The door marks its caller hidden in USERON.BBS on entry, whether or not the caller hides
    // in the conference: for a caller in the conference the door's own record says.
    std::string flags;
    if (i < presence.size() && presence[i].present()) {
      flags += " in the conference";
      if ((presence[i].flags & shared::presence_flag::kBusy) != 0) flags += " busy";
      if (presence[i].hidden()) flags += " hidden";
    } else {
      if (shared::IsBusy(r.attribute)) flags += " busy";
      if (shared::IsHidden(r.attribute)) flags += " hidden";
    }
    char line[160];
    std::snprintf(line, sizeof line, "%4zu  %-35s  %-20s  %6s  %s%s", i + 1, r.name.c_str(),
                  r.city.c_str(), r.speed == 0 ? "local" : std::to_string(r.speed).c_str(),
                  activity.c_str(), flags.c_str());
    lines.push_back(line);
  }
  if (lines.empty()) return {"No callers on the board."};
  char heading[160];
  std::snprintf(heading, sizeof heading, "%4s  %-35s  %-20s  %6s  %s", "Node", "Name", "City",
                "Speed", "Activity");
  lines.insert(lines.begin(), heading);
  return lines;
}

}  // namespace parly::host
