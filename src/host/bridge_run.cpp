// SPDX-License-Identifier: BSD-2-Clause
#include "host/bridge_run.h"

#include <filesystem>
#include <iostream>

#include "bridge/bridge.h"
#include "cluster/cluster_pokes.h"
#include "host/board.h"
#include "platform/dos_error.h"
#include "platform/dos_path.h"
#include "platform/line_event_wait.h"
#include "platform/process_environment.h"
#include "platform/process_signals.h"
#include "platform/trace_file.h"
#include "shared/door_config.h"

namespace parly::host {

namespace {

// Where the doors of the board meet: PARLY.CFG's semaphore directory.
std::string SemaphoreDirOf(const Board& board) {
  const std::string config = board.korva + "PARLY.CFG";
  std::optional<shared::DoorConfig> loaded;
  try {
    loaded = shared::LoadWholeDoorConfig(config);
  } catch (const platform::FileError& e) {
    throw HostError("cannot read " + config + ": " + e.what());
  }
  if (!loaded || loaded->semaphoreDir.find_first_not_of(' ') == std::string::npos)
    throw HostError(config + " names no semaphore directory");
  return platform::WithTrailingBackslash(loaded->semaphoreDir);
}

std::vector<int> BoardNodesOf(const Board& board) {
  std::vector<int> nodes;
  for (uint32_t node = 1; node <= kMaxBoardNode; ++node) {
    std::error_code error;
    if (std::filesystem::is_directory(board.Node(node), error)) nodes.push_back(int(node));
  }
  return nodes;
}

bridge::BridgeSettings SettingsOf(const BridgeRequest& request, const Board& board) {
  bridge::BridgeSettings settings;
  settings.semaphoreDir = SemaphoreDirOf(board);
  settings.languageFile = board.korva + "LANGUAGE.CFG";
  settings.boardNodes = BoardNodesOf(board);
  if (request.maps.empty()) throw HostError("--map is required: N=#channel, one for each link");
  for (const std::string& map : request.maps) {
    std::optional<bridge::ChannelLink> link = bridge::ParseChannelLink(map);
    if (!link)
      throw HostError("--map must be a channel 0..255, '=' and an IRC channel (#name), not \"" +
                      map + "\"");
    for (const bridge::ChannelLink& other : settings.links) {
      if (other.channel == link->channel)
        throw HostError("channel " + std::to_string(link->channel) + " is mapped twice");
    }
    settings.links.push_back(*link);
  }
  const int highest = static_cast<int>(kMaxBoardNode);
  std::optional<bridge::NodeRange> range =
      request.nodes ? bridge::ParseNodeRange(*request.nodes, highest)
                    : bridge::NodeRange{highest - kDefaultBridgeNodes + 1, highest};
  if (!range)
    throw HostError("--nodes must be FIRST-LAST within 1-" + std::to_string(highest) + ", not \"" +
                    request.nodes.value_or("") + "\"");
  settings.nodes = *range;
  settings.pollInterval =
      platform::PollIntervalSetting(platform::EnvironmentValue("PARLY_POLL_MS"));
  settings.cluster =
      cluster::ClusterSettingsOf(platform::EnvironmentValue("PARLY_CLUSTER_PORT"),
                                 platform::EnvironmentValue("PARLY_CLUSTER_ADDRESS"));

  irc::ClientSettings& client = settings.irc;
  std::optional<irc::ServerAddress> server = irc::ParseServerUrl(request.server);
  if (!server)
    throw HostError("--server must be irc://HOST[:PORT] or ircs://HOST[:PORT], not \"" +
                    request.server + "\"");
  client.server = *server;
  client.nick = request.nick;
  if (client.nick.empty() || client.nick.find_first_of(" ,*?!@:\r\n") != std::string::npos)
    throw HostError("--nick must be an IRC nick, not \"" + request.nick + "\"");
  client.password = platform::EnvironmentValue("PARLY_IRC_PASSWORD");
  if (request.caFile) {
    if (!server->tls) throw HostError("--ca is for ircs:// servers");
    client.caFile = *request.caFile;
  }
  if (request.rate) {
    std::optional<irc::SendRate> rate = irc::ParseSendRate(*request.rate);
    if (!rate)
      throw HostError("--rate must be LINES or LINES,BYTES a second (0: no limit), not \"" +
                      *request.rate + "\"");
    client.rate = *rate;
  }
  for (const bridge::ChannelLink& link : settings.links) client.channels.push_back(link.ircChannel);
  return settings;
}

}  // namespace

int RunBridge(const BridgeRequest& request, std::ostream& log) {
  const Board board = BoardAt(request.boardDir);
  RequireBoard(board);
  bridge::BridgeSettings settings = SettingsOf(request, board);
  const platform::TraceFile trace =
      platform::TraceFile::Open(platform::EnvironmentValue("PARLY_TRACE"), log);
  settings.trace = &trace;
  platform::InstallSignals(platform::EndSignals::kEndService);
  platform::SystemClock clock;
  try {
    bridge::Bridge bridge(std::move(settings), clock, [&log](std::string_view line) {
      log << "parlyhost bridge: " << line << std::endl;
    });
    log << "parlyhost bridge: linking " << board.root << " to " << request.server << " as "
        << request.nick << std::endl;
    bridge.Run();
  } catch (const bridge::BridgeError& e) {
    throw HostError(e.what());
  }
  log << "parlyhost bridge: stopped" << std::endl;
  return 0;
}

}  // namespace parly::host
