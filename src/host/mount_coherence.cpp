// SPDX-License-Identifier: BSD-2-Clause
#include "host/mount_coherence.h"

#include <sys/statfs.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>

#include "platform/line_event_wait.h"
#include "shared/number_text.h"

namespace parly::host {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kGlusterType = "fuse.glusterfs";

// A client setting the door needs, as the client's command line gives it. A setting that takes
// its value optionally ([=BOOL]) takes it only after "="; one that requires a value also takes the
// next word.
enum class Wanted { kOn, kOff, kZero };
struct ClientSetting {
  const char* option;
  Wanted wanted;
  bool valueRequired;
  bool missingIsFine;  // the client's default is already what the door needs
  const char* whyNeeded;
};

const ClientSetting kClientSettings[] = {
    {"direct-io-mode", Wanted::kOn, false, false,
     "reads come from the page cache, not from the volume"},
    {"fopen-keep-cache", Wanted::kOff, false, false, "a file opened again shows cached contents"},
    {"attribute-timeout", Wanted::kZero, true, false, "sizes and times are cached"},
    {"entry-timeout", Wanted::kZero, true, false, "names are cached"},
    {"negative-timeout", Wanted::kZero, true, true, "a missing file stays missing for a while"},
};

// Volume translators that cache or delay, and the volume option that takes each out.
struct CachingTranslator {
  const char* type;
  const char* volumeOption;
  const char* whyHarmful;
};

const CachingTranslator kCachingTranslators[] = {
    {"performance/write-behind", "performance.write-behind", "writes reach the others late"},
    {"performance/open-behind", "performance.open-behind",
     "opens are put off, so handles go stale"},
    {"performance/quick-read", "performance.quick-read", "small files are read from a cache"},
    {"performance/md-cache", "performance.stat-prefetch", "sizes and names are cached"},
    {"performance/io-cache", "performance.io-cache", "contents are cached"},
    {"performance/read-ahead", "performance.read-ahead", "contents are read ahead and kept"},
    {"performance/readdir-ahead", "performance.readdir-ahead", "listings are read ahead and kept"},
    {"performance/nl-cache", "performance.nl-cache", "missing names are cached"},
};

std::string DecodeMountField(std::string_view field) {
  std::string out;
  for (size_t i = 0; i < field.size(); ++i) {
    auto octal = [&](size_t at) {
      return at < field.size() && field[at] >= '0' && field[at] <= '7';
    };
    if (field[i] == '\\' && octal(i + 1) && octal(i + 2) && octal(i + 3)) {
      out += static_cast<char>((field[i + 1] - '0') * 64 + (field[i + 2] - '0') * 8 +
                               (field[i + 3] - '0'));
      i += 3;
    } else {
      out += field[i];
    }
  }
  return out;
}

// The value given for --option: "" when given without one, nothing when not given; the last
// one given counts, as it does for the client.
std::optional<std::string> ArgumentValue(const std::vector<std::string>& args,
                                         const ClientSetting& setting) {
  const std::string flag = std::string("--") + setting.option;
  std::optional<std::string> value;
  for (size_t i = 0; i < args.size(); ++i) {
    if (args[i].starts_with(flag + "=")) {
      value = args[i].substr(flag.size() + 1);
    } else if (args[i] == flag) {
      bool next = setting.valueRequired && i + 1 < args.size();
      value = next ? args[++i] : std::string();
    }
  }
  return value;
}

bool IsOn(const std::string& value) {
  for (const char* on : {"", "1", "on", "yes", "true", "enable"}) {
    if (value == on) return true;
  }
  return false;
}

bool IsOff(const std::string& value) {
  for (const char* off : {"0", "off", "no", "false", "disable"}) {
    if (value == off) return true;
  }
  return false;
}

bool Satisfies(const ClientSetting& setting, const std::optional<std::string>& value) {
  if (!value) return setting.missingIsFine;
  switch (setting.wanted) {
    case Wanted::kOn: return IsOn(*value);
    case Wanted::kOff: return IsOff(*value);
    case Wanted::kZero:
      return !value->empty() && std::isdigit(static_cast<unsigned char>(value->front())) &&
             shared::NumericValue(*value) == 0;
  }
  return false;
}

std::string GoodArgument(const ClientSetting& setting) {
  const char* value = setting.wanted == Wanted::kOn    ? "enable"
                      : setting.wanted == Wanted::kOff ? "false"
                                                       : "0";
  return std::string("--") + setting.option + "=" + value;
}

// The volume's name, from --volfile-id=/NAME.
std::string VolumeName(const std::vector<std::string>& args) {
  for (const std::string& arg : args) {
    if (!arg.starts_with("--volfile-id=")) continue;
    std::string name = arg.substr(13);
    while (name.starts_with("/")) name.erase(0, 1);
    if (!name.empty()) return name;
  }
  return "VOLUME";
}

// The whole of a file; .meta files say they are empty and must be read to their end.
std::string ReadWhole(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in.is_open()) return {};
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The client's command line and translators; nothing when .meta cannot be read.
std::optional<GlusterClient> ReadGlusterClient(const std::string& mountPoint) {
  const fs::path meta = fs::path(mountPoint) / ".meta";
  GlusterClient client;
  client.arguments = ParseClientCommandLine(ReadWhole(meta / "cmdline"));
  if (client.arguments.empty()) return std::nullopt;
  std::error_code ec;
  for (const fs::directory_entry& entry : fs::directory_iterator(meta / "graphs" / "active", ec)) {
    std::string type = shared::TrimBlanks(ReadWhole(entry.path() / "type"));
    while (!type.empty() && (type.back() == '\n' || type.back() == '\r')) type.pop_back();
    if (type.empty()) continue;
    client.translatorTypes.push_back(type);
    if (type == "protocol/client") {
      std::string seconds = ReadWhole(entry.path() / "options" / "ping-timeout");
      if (!seconds.empty()) client.pingTimeout = static_cast<int>(shared::NumericValue(seconds));
    }
  }
  return client;
}

// statfs's word on the directory's file system; nullopt when it cannot be looked at.
std::optional<bool> NetworkFileSystem(const std::string& canonicalPath) {
  struct statfs info {};
  if (::statfs(canonicalPath.c_str(), &info) != 0) return std::nullopt;
  return platform::IsNetworkFileSystem(static_cast<int64_t>(info.f_type));
}

}  // namespace

std::vector<MountEntry> ParseMounts(std::string_view text) {
  std::vector<MountEntry> mounts;
  std::istringstream lines{std::string(text)};
  std::string line;
  while (std::getline(lines, line)) {
    std::istringstream fields(line);
    std::string source, mountPoint, type, options;
    if (!(fields >> source >> mountPoint >> type >> options)) continue;
    mounts.push_back({DecodeMountField(source), DecodeMountField(mountPoint),
                      DecodeMountField(type), DecodeMountField(options)});
  }
  return mounts;
}

std::optional<MountEntry> MountHolding(const std::vector<MountEntry>& mounts,
                                       std::string_view path) {
  std::optional<MountEntry> best;
  for (const MountEntry& mount : mounts) {
    std::string_view point = mount.mountPoint;
    while (point.size() > 1 && point.back() == '/') point.remove_suffix(1);
    bool holds = point == "/" || (path.starts_with(point) &&
                                  (path.size() == point.size() || path[point.size()] == '/'));
    if (holds && (!best || point.size() >= best->mountPoint.size())) {
      best = mount;
      best->mountPoint = std::string(point);
    }
  }
  return best;
}

std::vector<std::string> ParseClientCommandLine(std::string_view metaCmdline) {
  size_t key = metaCmdline.find("\"Cmdlinestr\"");
  if (key == std::string_view::npos) return {};
  size_t open = metaCmdline.find('"', metaCmdline.find(':', key));
  if (open == std::string_view::npos) return {};
  std::string line;
  for (size_t i = open + 1; i < metaCmdline.size() && metaCmdline[i] != '"'; ++i) {
    if (metaCmdline[i] == '\\' && i + 1 < metaCmdline.size()) ++i;
    line += metaCmdline[i];
  }
  std::vector<std::string> args;
  std::istringstream words(line);
  for (std::string word; words >> word;) args.push_back(word);
  return args;
}

std::vector<std::string> MountCoherenceLines(const MountEntry& mount, bool network,
                                             const std::optional<GlusterClient>& client) {
  std::vector<std::string> lines = {
      "filesystem: " + mount.type + " at " + mount.mountPoint +
      (network ? " (a network file system: doors look for other machines' files every poll)"
               : " (on this machine only)")};
  if (!network) return lines;
  if (mount.type != kGlusterType) {
    lines.push_back("coherence: not checked on " + mount.type +
                    " (only a GlusterFS client's settings can be read)");
    return lines;
  }
  if (!client) {
    lines.push_back("coherence: not checked: the GlusterFS client's settings cannot be read in " +
                    mount.mountPoint + "/.meta");
    return lines;
  }
  size_t warnings = 0;
  for (const ClientSetting& setting : kClientSettings) {
    if (Satisfies(setting, ArgumentValue(client->arguments, setting))) continue;
    lines.push_back("coherence: WARNING: the client runs without " + GoodArgument(setting) + " (" +
                    setting.whyNeeded + ")");
    ++warnings;
  }
  const std::string volume = VolumeName(client->arguments);
  for (const CachingTranslator& translator : kCachingTranslators) {
    const std::vector<std::string>& types = client->translatorTypes;
    if (std::find(types.begin(), types.end(), translator.type) == types.end()) continue;
    lines.push_back(std::string("coherence: WARNING: the volume has ") + translator.volumeOption +
                    " on (" + translator.whyHarmful + "): gluster volume set " + volume + " " +
                    translator.volumeOption + " off");
    ++warnings;
  }
  if (warnings == 0) {
    lines.push_back("coherence: the client caches nothing and the volume delays nothing");
  }
  if (client->pingTimeout) {
    // The brick frees a cut-off client's locks on its own time-out (server.tcp-user-timeout),
    // which the client cannot see.
    lines.push_back("coherence: network.ping-timeout is " + std::to_string(*client->pingTimeout) +
                    " s: doors here hang that long (up to twice) when the volume stops answering");
  }
  return lines;
}

bool OnNetworkFileSystem(const std::string& linuxDir) {
  std::error_code ec;
  const std::string path = fs::canonical(linuxDir, ec).string();
  return !ec && NetworkFileSystem(path).value_or(false);
}

std::vector<std::string> DescribeDirectoryMount(const std::string& linuxDir) {
  std::error_code ec;
  std::string path = fs::canonical(linuxDir, ec).string();
  const std::optional<bool> onNetwork = ec ? std::nullopt : NetworkFileSystem(path);
  if (!onNetwork) {
    return {"filesystem: cannot tell (" + linuxDir + " cannot be looked at)"};
  }
  bool network = *onNetwork;
  std::optional<MountEntry> mount = MountHolding(ParseMounts(ReadWhole("/proc/self/mounts")), path);
  if (!mount) {
    return {std::string("filesystem: ") +
            (network ? "a network file system" : "on this machine only") +
            " (its mount is not in /proc/self/mounts)"};
  }
  std::optional<GlusterClient> client;
  if (network && mount->type == kGlusterType) client = ReadGlusterClient(mount->mountPoint);
  return MountCoherenceLines(*mount, network, client);
}

}  // namespace parly::host
