// The game folder as scripts name it: "\" separators and any letter case, as made on Windows.
#pragma once

#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace korv {

// What reading one file gave.
enum class ReadStatus {
  kOk,
  kMissing,     // no such file
  kNotRegular,  // a folder, FIFO, device or socket
  kUnreadable,  // it exists but opening or reading failed (permissions, a link loop, EIO)
  kTooLarge,    // longer than the reader's cap
  kOutside,     // a link that leaves the game folder, where that is refused
};

struct FileRead {
  ReadStatus status = ReadStatus::kMissing;
  std::string bytes;
  std::string reason;  // what the system said, for a message
  bool ok() const { return status == ReadStatus::kOk; }
};

// The most any reader takes without its own cap (pictures have the same).
constexpr std::uintmax_t kDefaultReadCap = std::uintmax_t{256} << 20;

// Opens without blocking, so that a FIFO or a device never holds the engine, refuses anything
// but a regular file, and reads it whole when it holds at most cap bytes.
FileRead ReadRegularFile(const std::filesystem::path& path, std::uintmax_t cap);
// The same test without reading: for readers that stream the file themselves.
bool OpensAsRegularFile(const std::filesystem::path& path);

// Makes a write over a file-size limit fail with an error instead of ending the process.
void IgnoreFileSizeSignal();
// Removes private temporary folders (see GameFiles::TempFolder) left by processes of ours that
// no longer run.
void RemoveStaleTempFolders();

class GameFiles {
 public:
  explicit GameFiles(std::filesystem::path root);
  ~GameFiles();
  GameFiles(const GameFiles&) = delete;
  GameFiles& operator=(const GameFiles&) = delete;

  const std::filesystem::path& Root() const { return root_; }

  // Finds a file the script names: "\" becomes "/", letter case is ignored (one cached index
  // of the folder tree), the name's raw bytes are tried first, then their UTF-8 form read as
  // code page 936. Names that climb out of the game folder are not found, nor anything but a
  // regular file (a folder, FIFO, device, or a link to one).
  std::optional<std::filesystem::path> Find(std::string_view scriptName);
  bool Exists(std::string_view scriptName) { return Find(scriptName).has_value(); }
  std::optional<std::uintmax_t> Size(std::string_view scriptName);

  std::optional<std::string> ReadBinary(std::string_view scriptName,
                                        std::uintmax_t cap = kDefaultReadCap);
  // As ReadBinary, telling why a file could not be had. A folder of that name is kNotRegular;
  // with confined, a file reached through a link that leaves the game folder is kOutside.
  FileRead Read(std::string_view scriptName, std::uintmax_t cap = kDefaultReadCap,
                bool confined = false);
  // Whether the path, with its links followed, stays inside the game folder.
  bool Inside(const std::filesystem::path& path) const;
  // Whether the folder of a file of that name is inside the game folder, links followed (the
  // folder need not exist yet).
  bool FolderInside(std::string_view scriptName);
  // Makes the missing folders on the way to a file of that name, inside the game folder only.
  bool MakeFolderFor(std::string_view scriptName);
  // Text mode: each CR LF pair is read as LF; the byte 1A ends the file.
  std::optional<std::string> ReadText(std::string_view scriptName);

  // Where a file of that name is written: the existing file, else a new name in the folder.
  std::filesystem::path PathForWrite(std::string_view scriptName);
  // Writes through WriteFileAtomically, to a temporary name (".NAME.PID.XXXXXX"), flushes and
  // renames over the old file. A link is written through when its target stays inside the game
  // folder and refused when it leaves. On failure the old file stays as it was and errno tells why.
  bool WriteAtomically(std::string_view scriptName, std::string_view bytes);
  // Removes temporary names WriteAtomically left in the folder for one of the given file
  // names, when the process that made them no longer runs.
  static void RemoveStaleTemporaries(const std::filesystem::path& folder,
                                     std::initializer_list<std::string_view> names);
  // Forgets the cached index (after files were created or removed).
  void Refresh();

  // The private temporary folder ("korv-PID-XXXXXX", mode 0700 under $TMPDIR or /tmp),
  // created on first use and removed with everything in it by the destructor.
  const std::filesystem::path& TempFolder();

 private:
  void BuildIndex();
  // Find without the test for a regular file.
  std::optional<std::filesystem::path> FindEntry(std::string_view scriptName);
  std::optional<std::filesystem::path> Lookup(const std::string& relative);

  std::filesystem::path root_;
  bool indexed_ = false;
  std::unordered_map<std::string, std::filesystem::path> index_;  // lower-case relative → path
  std::filesystem::path tempFolder_;
};

// Writes the bytes to a temporary name in the target's folder, flushes and renames it over
// the target. On failure the old file stays whole and the temporary one is removed.
bool WriteFileAtomically(const std::filesystem::path& target, std::string_view bytes);

// Creates the folder the script names inside the game folder (an existing one is fine).
bool CreateGameFolder(GameFiles& files, std::string_view scriptName);

// Text mode conversion of file bytes (used for script and config files).
std::string ToTextMode(std::string_view bytes);
void AppendTextMode(std::string& out, std::string_view bytes);

}  // namespace korv
