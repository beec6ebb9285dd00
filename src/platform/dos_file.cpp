#include "platform/dos_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/dos_path.h"

namespace parly::platform {

namespace {

constexpr char kCtrlZ = 26;

[[noreturn]] void ThrowErrno(const std::string& dosPath, const std::string& linuxPath, int err) {
  bool parentMissing = (err == ENOENT || err == ENOTDIR) && !ParentExists(linuxPath);
  throw FileError(DosErrorFromErrno(err, parentMissing), dosPath, std::strerror(err), err);
}

bool TryLock(int fd, short type) {
  struct flock fl;
  std::memset(&fl, 0, sizeof fl);
  fl.l_type = type;
  fl.l_whence = SEEK_SET;
  fl.l_start = 0;
  fl.l_len = 0;  // the whole file, however it grows
  return ::fcntl(fd, F_OFD_SETLK, &fl) == 0;
}

}  // namespace

DosFile DosFile::Open(std::string_view dosPath, OpenFor mode, ShareMode share) {
  DosFile file;
  file.dosPath_ = std::string(dosPath);
  if (dosPath.empty()) throw FileError(DosError::kBadFileName, file.dosPath_, "empty file name");
  file.linuxPath_ = ResolvePath(dosPath);
  if (file.linuxPath_.empty() || file.linuxPath_.back() == '/') {
    throw FileError(DosError::kBadFileName, file.dosPath_, "not a file name");
  }

  int flags = O_CLOEXEC;
  bool writes = false;
  switch (mode) {
    case OpenFor::kInput:
      // An exclusive reader needs a writable descriptor for its write lock; fall back below.
      flags |= share == ShareMode::kExclusive ? O_RDWR : O_RDONLY;
      break;
    case OpenFor::kOutput:
      flags |= O_WRONLY | O_CREAT;
      writes = true;
      break;
    case OpenFor::kAppend:
      flags |= O_WRONLY | O_CREAT | O_APPEND;
      writes = true;
      break;
    case OpenFor::kRandom:
      flags |= O_RDWR | O_CREAT;
      writes = true;
      break;
  }
  int fd = ::open(file.linuxPath_.c_str(), flags, 0666);
  if (fd < 0 && mode == OpenFor::kInput && share == ShareMode::kExclusive && errno == EACCES) {
    fd = ::open(file.linuxPath_.c_str(), O_RDONLY | O_CLOEXEC);
  }
  if (fd < 0) ThrowErrno(file.dosPath_, file.linuxPath_, errno);
  file.fd_ = fd;

  struct stat st;
  if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
    throw FileError(DosError::kPathFileAccess, file.dosPath_, "is a directory");
  }

  if (share != ShareMode::kDenyNone) {
    int accmode = ::fcntl(fd, F_GETFL) & O_ACCMODE;
    short type = F_RDLCK;
    if (share == ShareMode::kExclusive || writes) type = F_WRLCK;
    if (type == F_WRLCK && accmode == O_RDONLY) type = F_RDLCK;
    if (type == F_RDLCK && accmode == O_WRONLY) type = F_WRLCK;
    if (!TryLock(fd, type)) {
      int err = errno;
      if (err == EAGAIN || err == EACCES) {
        throw FileError(DosError::kPermissionDenied, file.dosPath_, "held by another process");
      }
      ThrowErrno(file.dosPath_, file.linuxPath_, err);
    }
  }
  // Opening for output empties the file only once we hold it, so a refused open changes nothing.
  if (mode == OpenFor::kOutput && ::ftruncate(fd, 0) != 0) {
    ThrowErrno(file.dosPath_, file.linuxPath_, errno);
  }
  return file;
}

DosFile::DosFile(DosFile&& other) noexcept
    : fd_(other.fd_), dosPath_(std::move(other.dosPath_)), linuxPath_(std::move(other.linuxPath_)) {
  other.fd_ = -1;
}

DosFile& DosFile::operator=(DosFile&& other) noexcept {
  if (this != &other) {
    Close();
    fd_ = other.fd_;
    dosPath_ = std::move(other.dosPath_);
    linuxPath_ = std::move(other.linuxPath_);
    other.fd_ = -1;
  }
  return *this;
}

DosFile::~DosFile() {
  Close();
}

void DosFile::Close() {
  if (fd_ >= 0) {
    ::close(fd_);  // closing the description releases its lock
    fd_ = -1;
  }
}

size_t DosFile::ReadAt(uint64_t offset, std::span<uint8_t> out) {
  size_t done = 0;
  while (done < out.size()) {
    ssize_t n =
        ::pread(fd_, out.data() + done, out.size() - done, static_cast<off_t>(offset + done));
    if (n < 0) {
      if (errno == EINTR) continue;
      ThrowErrno(dosPath_, linuxPath_, errno);
    }
    if (n == 0) break;
    done += static_cast<size_t>(n);
  }
  return done;
}

void DosFile::WriteAt(uint64_t offset, std::span<const uint8_t> bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n =
        ::pwrite(fd_, bytes.data() + done, bytes.size() - done, static_cast<off_t>(offset + done));
    if (n < 0) {
      if (errno == EINTR) continue;
      ThrowErrno(dosPath_, linuxPath_, errno);
    }
    done += static_cast<size_t>(n);
  }
}

void DosFile::Append(std::string_view bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = ::write(fd_, bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      ThrowErrno(dosPath_, linuxPath_, errno);
    }
    done += static_cast<size_t>(n);
  }
}

uint64_t DosFile::Size() const {
  struct stat st;
  if (::fstat(fd_, &st) != 0) return 0;
  return static_cast<uint64_t>(st.st_size);
}

void DosFile::Truncate(uint64_t size) {
  if (::ftruncate(fd_, static_cast<off_t>(size)) != 0) ThrowErrno(dosPath_, linuxPath_, errno);
}

bool DosFile::StillAtPath() const {
  struct stat mine, there;
  if (::fstat(fd_, &mine) != 0 || ::stat(linuxPath_.c_str(), &there) != 0) return false;
  return mine.st_dev == there.st_dev && mine.st_ino == there.st_ino;
}

RecordFile::RecordFile(std::string_view dosPath, size_t recordSize, ShareMode share)
    : file_(DosFile::Open(dosPath, OpenFor::kRandom, share)), recordSize_(recordSize) {}

bool RecordFile::Read(uint32_t n, std::span<uint8_t> out) {
  if (n == 0) throw FileError(DosError::kBadRecordNumber, file_.path(), "record 0");
  size_t want = std::min(out.size(), recordSize_);
  size_t got = file_.ReadAt(static_cast<uint64_t>(n - 1) * recordSize_, out.first(want));
  std::memset(out.data() + got, 0, out.size() - got);
  return got == recordSize_;
}

std::vector<uint8_t> RecordFile::Read(uint32_t n, bool* whole) {
  std::vector<uint8_t> bytes(recordSize_);
  bool ok = Read(n, bytes);
  if (whole != nullptr) *whole = ok;
  return bytes;
}

void RecordFile::Write(uint32_t n, std::span<const uint8_t> bytes) {
  if (n == 0) throw FileError(DosError::kBadRecordNumber, file_.path(), "record 0");
  std::vector<uint8_t> record(recordSize_, 0);
  std::memcpy(record.data(), bytes.data(), std::min(bytes.size(), recordSize_));
  file_.WriteAt(static_cast<uint64_t>(n - 1) * recordSize_, record);
}

void RecordFile::Truncate(uint32_t count) {
  file_.Truncate(uint64_t{count} * recordSize_);
}

uint32_t RecordFile::WholeRecords() const {
  return static_cast<uint32_t>(file_.Size() / recordSize_);
}

std::vector<std::vector<uint8_t>> ReadAllRecords(std::string_view dosPath, size_t recordSize,
                                                 size_t limit, ShareMode share, bool* overflow) {
  RecordFile file(dosPath, recordSize, share);
  std::vector<std::vector<uint8_t>> records;
  if (overflow != nullptr) *overflow = false;
  for (uint32_t n = 1;; ++n) {
    bool whole = false;
    std::vector<uint8_t> record = file.Read(n, &whole);
    if (!whole) break;
    if (records.size() == limit) {
      if (overflow != nullptr) *overflow = true;
      break;
    }
    records.push_back(std::move(record));
  }
  return records;
}

TextReader::TextReader(std::string_view dosPath, ShareMode share)
    : file_(DosFile::Open(dosPath, OpenFor::kInput, share)) {}

bool TextReader::Fill() {
  if (ended_) return false;
  uint8_t chunk[4096];
  size_t got = file_.ReadAt(offset_, chunk);
  if (got == 0) {
    ended_ = true;
    return false;
  }
  offset_ += got;
  buffer_.erase(0, pos_);
  pos_ = 0;
  const char* bytes = reinterpret_cast<const char*>(chunk);
  const void* z = std::memchr(bytes, kCtrlZ, got);
  if (z != nullptr) {
    got = static_cast<size_t>(static_cast<const char*>(z) - bytes);
    ended_ = true;
  }
  buffer_.append(bytes, got);
  return true;
}

std::optional<std::string> TextReader::ReadLine() {
  for (;;) {
    size_t lf = buffer_.find('\n', pos_);
    if (lf != std::string::npos) {
      std::string line = buffer_.substr(pos_, lf - pos_);
      pos_ = lf + 1;
      if (!line.empty() && line.back() == '\r') line.pop_back();
      return line;
    }
    if (!Fill()) break;
  }
  if (pos_ >= buffer_.size()) return std::nullopt;
  std::string line = buffer_.substr(pos_);
  pos_ = buffer_.size();
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return line;
}

std::string TextReader::ReadLineOrThrow() {
  std::optional<std::string> line = ReadLine();
  if (!line) throw FileError(DosError::kInputPastEnd, file_.path());
  return *line;
}

std::vector<std::string> ReadAllLines(std::string_view dosPath, ShareMode share) {
  TextReader reader(dosPath, share);
  std::vector<std::string> lines;
  while (std::optional<std::string> line = reader.ReadLine()) lines.push_back(std::move(*line));
  return lines;
}

std::vector<uint8_t> ReadBytes(std::string_view dosPath, size_t count, ShareMode share) {
  DosFile file = DosFile::Open(dosPath, OpenFor::kInput, share);
  std::vector<uint8_t> bytes(count);
  bytes.resize(file.ReadAt(0, bytes));
  return bytes;
}

void AppendLines(std::string_view dosPath, const std::vector<std::string>& lines, ShareMode share) {
  std::string text;
  for (const std::string& line : lines) {
    text += line;
    text += "\r\n";
  }
  // A reader takes its file over by renaming it; an append that opened the old file just before
  // is made again to the new one. A file that is taken away round after round counts as held by
  // another process: appending to a file already taken would lose the lines.
  for (int attempt = 0; attempt < 16; ++attempt) {
    DosFile file = DosFile::Open(dosPath, OpenFor::kAppend, share);
    if (file.StillAtPath()) {
      file.Append(text);
      return;
    }
  }
  throw FileError(DosError::kPermissionDenied, std::string(dosPath), "taken over while appending");
}

void WriteLines(std::string_view dosPath, const std::vector<std::string>& lines, ShareMode share) {
  std::string text;
  for (const std::string& line : lines) {
    text += line;
    text += "\r\n";
  }
  DosFile file = DosFile::Open(dosPath, OpenFor::kOutput, share);
  file.Append(text);
}

void DeleteFile(std::string_view dosPath) {
  std::string path = ResolvePath(dosPath);
  if (::unlink(path.c_str()) != 0) ThrowErrno(std::string(dosPath), path, errno);
}

void RenameFile(std::string_view from, std::string_view to) {
  std::string src = ResolvePath(from);
  std::string dst = ResolvePath(to);
  if (::rename(src.c_str(), dst.c_str()) != 0) ThrowErrno(std::string(from), src, errno);
}

std::optional<std::vector<std::string>> ListDirectory(std::string_view dosDir) {
  std::string dir;
  try {
    dir = dosDir.empty() ? std::string(".") : ResolvePath(dosDir);
  } catch (const FileError&) {
    return std::nullopt;
  }
  DIR* d = ::opendir(dir.c_str());
  if (d == nullptr) return std::nullopt;
  std::vector<std::string> names;
  while (dirent* e = ::readdir(d)) {
    if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0)
      names.emplace_back(e->d_name);
  }
  ::closedir(d);
  return names;
}

bool FileExists(std::string_view dosPathPattern) {
  try {
    std::string dir = DirectoryPart(dosPathPattern);
    std::string pattern(dosPathPattern.substr(dir.size()));
    if (pattern.empty()) return false;
    if (pattern.find_first_of("*?") == std::string::npos) {
      std::string path = ResolvePath(dosPathPattern);
      struct stat st;
      return ::stat(path.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
    }
    std::string linuxDir = dir.empty() ? "." : ResolvePath(dir);
    DIR* d = ::opendir(linuxDir.c_str());
    if (d == nullptr) return false;
    bool found = false;
    while (dirent* e = ::readdir(d)) {
      if (e->d_name[0] == '.' && (e->d_name[1] == '\0' || std::strcmp(e->d_name, "..") == 0))
        continue;
      if (WildcardMatch(pattern, e->d_name)) {
        std::string full = linuxDir + (linuxDir.back() == '/' ? "" : "/") + e->d_name;
        struct stat st;
        if (::stat(full.c_str(), &st) == 0 && !S_ISDIR(st.st_mode)) {
          found = true;
          break;
        }
      }
    }
    ::closedir(d);
    return found;
  } catch (const FileError&) {
    return false;
  }
}

}  // namespace parly::platform
