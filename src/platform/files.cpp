#include "platform/files.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <iterator>
#include <system_error>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include "platform/codepage.h"

namespace fs = std::filesystem;

namespace korv {
namespace {

// Windows folds letter case; we fold ASCII only, which also leaves the bytes of UTF-8 names
// alone. Trail bytes of double-byte names fold the same way on both sides of a lookup.
std::string FoldCase(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

bool HasHighBytes(std::string_view s) {
  for (char c : s)
    if (static_cast<unsigned char>(c) >= 0x80) return true;
  return false;
}

// "\" becomes "/", except as the second byte of a double-byte character (the second byte of
// a code page 936 character can be 5C).
std::string MapSeparators(std::string_view cp936Name) {
  std::string out(cp936Name);
  for (std::size_t i = 0; i < out.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(out[i]);
    if (c >= 0x81 && c <= 0xFE) {
      ++i;
      continue;
    }
    if (c == '\\') out[i] = '/';
  }
  return out;
}

// The name ("/" separators) relative to the game folder with "." and ".." resolved; nothing
// when it is empty, absolute, or climbs out of the folder.
std::optional<std::string> NormaliseName(std::string_view name) {
  if (name.empty() || name.find('\0') != std::string_view::npos) return std::nullopt;
  if (name.front() == '/') return std::nullopt;
  if (name.size() >= 2 && name[1] == ':') return std::nullopt;  // "C:..."
  std::vector<std::string_view> parts;
  std::string_view rest(name);
  while (!rest.empty()) {
    std::size_t slash = rest.find('/');
    std::string_view part = rest.substr(0, slash);
    rest = slash == std::string_view::npos ? std::string_view() : rest.substr(slash + 1);
    if (part.empty() || part == ".") continue;
    if (part == "..") {
      if (parts.empty()) return std::nullopt;
      parts.pop_back();
      continue;
    }
    parts.push_back(part);
  }
  if (parts.empty()) return std::nullopt;
  std::string out;
  for (std::string_view part : parts) {
    if (!out.empty()) out += '/';
    out += part;
  }
  return out;
}

// The script's spellings of a name to try, raw bytes first.
std::vector<std::string> Candidates(std::string_view scriptName) {
  std::vector<std::string> out;
  std::string mapped = MapSeparators(scriptName);
  if (auto raw = NormaliseName(mapped)) out.push_back(*raw);
  if (HasHighBytes(mapped)) {
    if (auto utf8 = NormaliseName(Cp936ToUtf8(mapped)); utf8 && (out.empty() || *utf8 != out[0]))
      out.push_back(*utf8);
  }
  return out;
}

bool IsRegularFile(const fs::path& path) {
  std::error_code ec;
  return fs::is_regular_file(path, ec);
}

bool WriteAll(int fd, std::string_view bytes) {
  const char* p = bytes.data();
  std::size_t left = bytes.size();
  while (left > 0) {
    ssize_t n = ::write(fd, p, left);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    p += n;
    left -= static_cast<std::size_t>(n);
  }
  return true;
}

// The last part of a name, usable as a file name in the game folder.
std::string LastPart(std::string_view scriptName) {
  std::string mapped = MapSeparators(scriptName);
  std::size_t cut = mapped.find_last_of("/:");
  std::string_view last(mapped);
  if (cut != std::string::npos) last.remove_prefix(cut + 1);
  if (last.empty() || last == "." || last == ".." || last.find('\0') != std::string_view::npos)
    return "_";
  return Cp936ToUtf8(last);
}

bool ProcessRuns(long pid) {
  if (pid <= 0 || pid > 0x3FFFFFFF) return false;
  return ::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM;
}

bool AllDigits(std::string_view s) {
  if (s.empty() || s.size() > 10) return false;
  for (char c : s)
    if (c < '0' || c > '9') return false;
  return true;
}

// The six letters mkstemp and mkdtemp put in place of "XXXXXX".
bool TemporarySuffix(std::string_view s) {
  if (s.size() != 6) return false;
  for (char c : s)
    if (!std::isalnum(static_cast<unsigned char>(c))) return false;
  return true;
}

// Only what we made: a plain file or folder (never a link) of our own user.
bool OwnEntry(const fs::path& path, bool folder, struct stat& st) {
  if (::lstat(path.c_str(), &st) != 0 || st.st_uid != ::geteuid()) return false;
  return folder ? S_ISDIR(st.st_mode) : S_ISREG(st.st_mode);
}

std::vector<std::string> TempBases() {
  std::vector<std::string> bases;
  if (const char* env = std::getenv("TMPDIR"); env && *env) bases.emplace_back(env);
  bases.emplace_back("/tmp");
  return bases;
}

}  // namespace

FileRead ReadRegularFile(const fs::path& path, std::uintmax_t cap) {
  FileRead result;
  const auto fail = [&result](ReadStatus status, int error) {
    result.status = status;
    result.reason = std::strerror(error);
    result.bytes.clear();
    return result;
  };
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) {
    const int error = errno;
    return fail(
        error == ENOENT || error == ENOTDIR ? ReadStatus::kMissing : ReadStatus::kUnreadable,
        error);
  }
  struct FdCloser {
    int fd;
    ~FdCloser() { ::close(fd); }
  } closer{fd};
  struct stat st {};
  if (::fstat(fd, &st) != 0) return fail(ReadStatus::kUnreadable, errno);
  if (!S_ISREG(st.st_mode)) {
    fail(ReadStatus::kNotRegular, 0);
    result.reason = S_ISDIR(st.st_mode) ? "a folder" : "not a regular file";
    return result;
  }
  if (static_cast<std::uintmax_t>(st.st_size) > cap) return fail(ReadStatus::kTooLarge, EFBIG);
  // A regular file never blocks; reads go on plainly.
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  result.bytes.resize(static_cast<std::size_t>(st.st_size));
  std::size_t have = 0;
  for (;;) {
    // A file that grew meanwhile is read on, up to the cap.
    if (have == result.bytes.size()) {
      if (have > cap) return fail(ReadStatus::kTooLarge, EFBIG);
      result.bytes.resize(std::min<std::uintmax_t>(have + 65536, cap + 1));
      if (have == result.bytes.size()) return fail(ReadStatus::kTooLarge, EFBIG);
    }
    const ssize_t n = ::read(fd, result.bytes.data() + have, result.bytes.size() - have);
    if (n < 0) {
      if (errno == EINTR) continue;
      return fail(ReadStatus::kUnreadable, errno);
    }
    if (n == 0) break;
    have += static_cast<std::size_t>(n);
  }
  if (have > cap) return fail(ReadStatus::kTooLarge, EFBIG);
  result.bytes.resize(have);
  result.status = ReadStatus::kOk;
  return result;
}

bool OpensAsRegularFile(const fs::path& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st {};
  const bool regular = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
  ::close(fd);
  return regular;
}

void IgnoreFileSizeSignal() { std::signal(SIGXFSZ, SIG_IGN); }

void RemoveStaleTempFolders() {
  for (const std::string& base : TempBases()) {
    std::error_code ec;
    for (fs::directory_iterator it(base, ec), end; !ec && it != end; it.increment(ec)) {
      const std::string name = it->path().filename().native();
      if (name.compare(0, 5, "korv-") != 0) continue;
      const std::size_t dash = name.find('-', 5);
      if (dash == std::string::npos) continue;
      const std::string pid = name.substr(5, dash - 5);
      struct stat st {};
      if (!AllDigits(pid) || !TemporarySuffix(std::string_view(name).substr(dash + 1)) ||
          !OwnEntry(it->path(), true, st) || ProcessRuns(std::stol(pid)))
        continue;
      std::error_code ignored;
      fs::remove_all(it->path(), ignored);
    }
  }
}

void AppendTextMode(std::string& out, std::string_view bytes) {
  if (const void* end = std::memchr(bytes.data(), '\x1A', bytes.size()))
    bytes = bytes.substr(0, static_cast<const char*>(end) - bytes.data());
  // Copy the runs between carriage returns whole: scripts are large and mostly plain.
  while (!bytes.empty()) {
    const void* found = std::memchr(bytes.data(), '\r', bytes.size());
    if (found == nullptr) {
      out.append(bytes);
      return;
    }
    const std::size_t run = static_cast<const char*>(found) - bytes.data();
    out.append(bytes.data(), run);
    const bool pair = run + 1 < bytes.size() && bytes[run + 1] == '\n';
    if (!pair) out += '\r';
    bytes.remove_prefix(run + 1);
  }
}

std::string ToTextMode(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  AppendTextMode(out, bytes);
  return out;
}

GameFiles::GameFiles(fs::path root) : root_(std::move(root)) {
  if (root_.empty()) root_ = ".";
}

GameFiles::~GameFiles() {
  if (!tempFolder_.empty()) {
    std::error_code ec;
    fs::remove_all(tempFolder_, ec);
  }
}

// Files are keyed by their folded relative name; folders by the same with a trailing "/",
// so that a file lookup never finds a folder.
void GameFiles::BuildIndex() {
  index_.clear();
  indexed_ = true;
  std::string prefix = root_.native();
  if (prefix.back() != '/') prefix += '/';
  std::error_code ec;
  fs::recursive_directory_iterator it(root_, fs::directory_options::skip_permission_denied, ec);
  for (; !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
    const fs::path& path = it->path();
    const std::string& native = path.native();
    if (native.size() <= prefix.size() || native.compare(0, prefix.size(), prefix) != 0) continue;
    std::string relative = native.substr(prefix.size());
    std::error_code typeError;
    bool isFolder = it->is_directory(typeError);
    std::string key = FoldCase(relative) + (isFolder ? "/" : "");
    auto [slot, inserted] = index_.emplace(key, path);
    // Two names differing only in case: keep the one that sorts first, whatever the
    // directory order.
    if (!inserted && path.native() < slot->second.native()) slot->second = path;
  }
}

void GameFiles::Refresh() {
  index_.clear();
  indexed_ = false;
}

std::optional<fs::path> GameFiles::Lookup(const std::string& relative) {
  if (!indexed_) BuildIndex();
  auto it = index_.find(FoldCase(relative));
  if (it != index_.end()) return it->second;
  // Made since the index was built by someone who did not tell us: the exact spelling.
  fs::path exact = root_ / relative;
  if (IsRegularFile(exact)) {
    index_.emplace(FoldCase(relative), exact);
    return exact;
  }
  return std::nullopt;
}

std::optional<fs::path> GameFiles::FindEntry(std::string_view scriptName) {
  for (const std::string& candidate : Candidates(scriptName))
    if (auto found = Lookup(candidate)) return found;
  return std::nullopt;
}

// Only regular files are found: a FIFO or a device would hold or flood whoever opens it.
std::optional<fs::path> GameFiles::Find(std::string_view scriptName) {
  auto found = FindEntry(scriptName);
  struct stat st {};
  if (!found || ::stat(found->c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
  return found;
}

std::optional<std::uintmax_t> GameFiles::Size(std::string_view scriptName) {
  auto path = Find(scriptName);
  if (!path) return std::nullopt;
  std::error_code ec;
  std::uintmax_t size = fs::file_size(*path, ec);
  if (ec) return std::nullopt;
  return size;
}

bool GameFiles::Inside(const fs::path& path) const {
  std::error_code ec;
  const fs::path root = fs::weakly_canonical(fs::absolute(root_, ec), ec);
  if (ec) return false;
  const fs::path full = fs::weakly_canonical(fs::absolute(path, ec), ec);
  if (ec) return false;
  const fs::path relative = full.lexically_relative(root);
  return !relative.empty() && *relative.begin() != "..";
}

bool GameFiles::FolderInside(std::string_view scriptName) {
  if (Candidates(scriptName).empty()) return false;
  return Inside(PathForWrite(scriptName).parent_path());
}

bool GameFiles::MakeFolderFor(std::string_view scriptName) {
  if (!FolderInside(scriptName)) return false;
  const fs::path folder = PathForWrite(scriptName).parent_path();
  std::error_code ec;
  if (fs::is_directory(folder, ec)) return true;
  fs::create_directories(folder, ec);
  Refresh();
  return !ec;
}

FileRead GameFiles::Read(std::string_view scriptName, std::uintmax_t cap, bool confined) {
  const auto path = FindEntry(scriptName);
  if (!path) {
    FileRead missing;
    for (const std::string& candidate : Candidates(scriptName)) {
      std::error_code ec;
      if (index_.count(FoldCase(candidate) + "/") != 0 || fs::is_directory(root_ / candidate, ec)) {
        missing.status = ReadStatus::kNotRegular;
        missing.reason = "a folder";
      }
    }
    return missing;
  }
  FileRead result = ReadRegularFile(*path, cap);
  if (result.ok() && confined && !Inside(*path)) {
    result.status = ReadStatus::kOutside;
    result.bytes.clear();
    result.reason = "a link out of the game folder";
  }
  return result;
}

std::optional<std::string> GameFiles::ReadBinary(std::string_view scriptName, std::uintmax_t cap) {
  FileRead result = Read(scriptName, cap);
  if (!result.ok()) return std::nullopt;
  return std::move(result.bytes);
}

std::optional<std::string> GameFiles::ReadText(std::string_view scriptName) {
  auto bytes = ReadBinary(scriptName);
  if (!bytes) return std::nullopt;
  return ToTextMode(*bytes);
}

fs::path GameFiles::PathForWrite(std::string_view scriptName) {
  if (auto existing = FindEntry(scriptName)) return *existing;
  std::vector<std::string> candidates = Candidates(scriptName);
  if (candidates.empty()) {
    // A name that would land outside the folder keeps only its last part.
    return root_ / LastPart(scriptName);
  }
  // New files get the UTF-8 spelling (the last candidate), in an existing folder of any case.
  const std::string& spelling = candidates.back();
  std::size_t slash = spelling.find_last_of('/');
  if (slash == std::string::npos) return root_ / spelling;
  std::string leaf = spelling.substr(slash + 1);
  for (const std::string& candidate : candidates) {
    std::string folder = candidate.substr(0, candidate.find_last_of('/'));
    if (!indexed_) BuildIndex();
    auto it = index_.find(FoldCase(folder) + "/");
    if (it != index_.end()) return it->second / leaf;
  }
  return root_ / spelling;
}

bool GameFiles::WriteAtomically(std::string_view scriptName, std::string_view bytes) {
  fs::path target = PathForWrite(scriptName);
  // Written where a read finds it: through a link that stays in the folder, never out of it.
  if (!Inside(target)) {
    errno = EACCES;
    return false;
  }
  std::error_code ec;
  if (fs::is_symlink(target, ec)) {
    target = fs::weakly_canonical(fs::absolute(target, ec), ec);
    if (ec) {
      errno = ELOOP;
      return false;
    }
  }
  if (!WriteFileAtomically(target, bytes)) return false;
  if (indexed_) {
    std::string prefix = root_.native();
    if (prefix.back() != '/') prefix += '/';
    const std::string& native = target.native();
    if (native.compare(0, prefix.size(), prefix) == 0)
      index_.emplace(FoldCase(native.substr(prefix.size())), target);
  }
  return true;
}

bool WriteFileAtomically(const fs::path& target, std::string_view bytes) {
  fs::path folder = target.parent_path();
  std::string pattern =
      (folder / ("." + target.filename().native() + "." + std::to_string(::getpid()) + ".XXXXXX"))
          .native();
  std::vector<char> temp(pattern.begin(), pattern.end());
  temp.push_back('\0');
  int fd = ::mkstemp(temp.data());
  if (fd < 0) return false;
  struct stat old {};
  // The owner keeps reading and writing it, whatever mode the old file had.
  ::fchmod(fd, ::stat(target.c_str(), &old) == 0 ? ((old.st_mode & 07777) | 0600) : 0644);
  bool ok = WriteAll(fd, bytes) && ::fsync(fd) == 0;
  int error = errno;
  if (::close(fd) != 0 && ok) {
    ok = false;
    error = errno;
  }
  if (ok && ::rename(temp.data(), target.c_str()) != 0) {
    ok = false;
    error = errno;
  }
  if (!ok) {
    ::unlink(temp.data());
    errno = error;
    return false;
  }
  // The rename itself must reach the disk for the new version to survive a crash.
  int folderFd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY);
  if (folderFd >= 0) {
    ::fsync(folderFd);
    ::close(folderFd);
  }
  return true;
}

void GameFiles::RemoveStaleTemporaries(const fs::path& folder,
                                       std::initializer_list<std::string_view> names) {
  std::error_code ec;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string entry = it->path().filename().native();
    for (std::string_view name : names) {
      const std::string prefix = "." + std::string(name) + ".";
      if (entry.size() <= prefix.size() || entry.compare(0, prefix.size(), prefix) != 0) continue;
      const std::string_view rest = std::string_view(entry).substr(prefix.size());
      struct stat st {};
      if (!OwnEntry(it->path(), false, st)) continue;
      bool stale = false;
      if (TemporarySuffix(rest)) {
        // The older form names no process: no write takes an hour.
        stale = std::time(nullptr) - st.st_mtime > 3600;
      } else if (const std::size_t dot = rest.find('.'); dot != std::string_view::npos) {
        const std::string pid(rest.substr(0, dot));
        stale =
            AllDigits(pid) && TemporarySuffix(rest.substr(dot + 1)) && !ProcessRuns(std::stol(pid));
      }
      if (stale) ::unlink(it->path().c_str());
    }
  }
}

bool CreateGameFolder(GameFiles& files, std::string_view scriptName) {
  std::error_code error;
  const fs::path folder = files.PathForWrite(scriptName);
  fs::create_directory(folder, error);
  files.Refresh();
  return fs::is_directory(folder, error);
}

const fs::path& GameFiles::TempFolder() {
  if (!tempFolder_.empty()) return tempFolder_;
  for (const std::string& base : TempBases()) {
    std::string pattern =
        base + (base.back() == '/' ? "" : "/") + "korv-" + std::to_string(::getpid()) + "-XXXXXX";
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    if (::mkdtemp(name.data()) == nullptr) continue;
    ::chmod(name.data(), 0700);  // mkdtemp already does; say it where it matters
    tempFolder_ = name.data();
    break;
  }
  return tempFolder_;
}

}  // namespace korv
