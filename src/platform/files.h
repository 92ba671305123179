// The game folder as scripts name it: "\" separators and any letter case, as made on Windows.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace korv {

class GameFiles {
 public:
  explicit GameFiles(std::filesystem::path root);
  ~GameFiles();
  GameFiles(const GameFiles&) = delete;
  GameFiles& operator=(const GameFiles&) = delete;

  const std::filesystem::path& Root() const { return root_; }

  // Finds a file the script names: "\" becomes "/", letter case is ignored (one cached index
  // of the folder tree), the name's raw bytes are tried first, then their UTF-8 form read as
  // code page 936. Names that climb out of the game folder are not found.
  std::optional<std::filesystem::path> Find(std::string_view scriptName);
  bool Exists(std::string_view scriptName) { return Find(scriptName).has_value(); }
  std::optional<std::uintmax_t> Size(std::string_view scriptName);

  std::optional<std::string> ReadBinary(std::string_view scriptName);
  // Text mode: each CR LF pair is read as LF; the byte 1A ends the file.
  std::optional<std::string> ReadText(std::string_view scriptName);

  // Where a file of that name is written: the existing file, else a new name in the folder.
  std::filesystem::path PathForWrite(std::string_view scriptName);
  // Writes through WriteFileAtomically.
  bool WriteAtomically(std::string_view scriptName, std::string_view bytes);
  // Forgets the cached index (after files were created or removed).
  void Refresh();

  // The private temporary folder (mode 0700 under $TMPDIR or /tmp), created on first use and
  // removed with everything in it by the destructor.
  const std::filesystem::path& TempFolder();

 private:
  void BuildIndex();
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
