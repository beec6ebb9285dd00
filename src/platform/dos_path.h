// DOS-style path texts on Linux: "\" as a separator, drive letters, case-blind lookup.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace parly::platform {

// A directory as the system holds it: with a trailing backslash added when it lacks one
// ("/" or "\" both count). An empty value becomes a lone backslash, as on DOS.
std::string WithTrailingBackslash(std::string_view dir);

// The Linux directory a drive letter (upper case) stands for; nullopt when it stands for none.
using DriveMapping = std::function<std::optional<std::string>(char letter)>;

// PARLY_DRIVE_<letter>. Any path text may name any drive, so the mapping is looked up in the
// process's environment as paths are resolved, not read ahead.
std::optional<std::string> DriveFromEnvironment(char letter);

// The Linux path for a DOS-style path text. "\" separates like "/"; a leading "X:" is replaced
// by the drive's mapping (throws FileError 76 when there is none); every component that does not
// exist as written is looked up case-blind in its directory. Components that exist in no case are
// kept as written (so a file about to be created gets the name the system gave it). A lone
// backslash is the root directory, "/".
std::string ResolvePath(std::string_view dosPath,
                        const DriveMapping& drives = DriveFromEnvironment);

// A file the system works on: its path as given (shown in messages) and how it is found. A path
// text is resolved as ResolvePath says when it is used; an exact path names what Linux calls the
// file already (a directory resolved once and a name known as it is written) and costs no look-up
// at all, which matters where every look-up is a round trip to another machine.
class FilePath {
 public:
  FilePath(std::string_view dosPath) : shown_(dosPath) {}
  FilePath(const std::string& dosPath) : shown_(dosPath) {}
  FilePath(const char* dosPath) : shown_(dosPath) {}
  static FilePath Exact(std::string shown, std::string linuxPath) {
    FilePath path(shown);
    path.exact_ = std::move(linuxPath);
    return path;
  }

  const std::string& shown() const { return shown_; }
  // The Linux path: the exact one, or the path text resolved now.
  std::string Resolve() const { return exact_ ? *exact_ : ResolvePath(shown_); }

 private:
  std::string shown_;
  std::optional<std::string> exact_;
};

// True when the directory part of the resolved path exists (used to tell 53 from 76).
bool ParentExists(const std::string& linuxPath);

// The directory part of a DOS-style path, with its trailing separator ("C:\BBS\DOOR.SYS" ->
// "C:\BBS\"); empty when the path has no directory part.
std::string DirectoryPart(std::string_view dosPath);

// DOS wildcard match of a single name against a pattern with * and ?, case-blind.
bool WildcardMatch(std::string_view pattern, std::string_view name);

}  // namespace parly::platform
