// SPDX-License-Identifier: BSD-2-Clause
// Whether the semaphore directory is on a network file system, and whether that mount shows every
// machine's writes at once. Doors on several machines meet only through this directory: a client
// that caches names, attributes or contents, or delays writes, makes lines arrive late or never
// and file handles go stale.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace parly::host {

// One line of /proc/mounts.
struct MountEntry {
  std::string source;
  std::string mountPoint;
  std::string type;
  std::string options;
};

// The lines of /proc/mounts, with the kernel's octal escapes (\040 for a blank) decoded; lines
// with fewer than four fields are left out.
std::vector<MountEntry> ParseMounts(std::string_view text);

// The mount that holds `path` (absolute, links resolved): the longest mount point that is a whole
// leading part of it; of equal ones the last, as a later mount hides an earlier one.
std::optional<MountEntry> MountHolding(const std::vector<MountEntry>& mounts,
                                       std::string_view path);

// What a GlusterFS client tells about itself in its mount's .meta directory.
struct GlusterClient {
  std::vector<std::string> arguments;        // its command line
  std::vector<std::string> translatorTypes;  // the active graph, such as "performance/md-cache"
  std::optional<int> pingTimeout;            // seconds, from its protocol/client translator
};

// The arguments of the command line in .meta/cmdline ({ "Cmdlinestr": "..." }); none when the
// text holds no command line.
std::vector<std::string> ParseClientCommandLine(std::string_view metaCmdline);

// "key: value" lines for parlyhost check: the file system, and a warning for each client setting
// or volume translator that keeps another machine's writes from being seen at once. `network` is
// what statfs says of the directory; `client` is what could be read of a GlusterFS client.
std::vector<std::string> MountCoherenceLines(const MountEntry& mount, bool network,
                                             const std::optional<GlusterClient>& client);

// Whether statfs says `linuxDir` is on a network file system; false when it cannot be looked at.
bool OnNetworkFileSystem(const std::string& linuxDir);

// MountCoherenceLines for a directory on this machine (a Linux path): statfs, /proc/self/mounts
// and, on a GlusterFS mount, the client's .meta directory.
std::vector<std::string> DescribeDirectoryMount(const std::string& linuxDir);

}  // namespace parly::host
