/*
 * Turns the path named at launch into a folder and tells whether a folder directly holds a script,
 * going by file names and kinds without opening a file.
 */
#include "game_folder.h"

#include <cctype>
#include <string>
#include <system_error>

namespace korv {
namespace {

bool IsScriptName(std::string name) {
  for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (name == "korvtext.zat" || name == "korvtext.dat") return true;
  // With ".txt" taking four characters, a length of 5 or 6 leaves one or two for the number:
  // "7.txt" and "42.txt" pass, "100.txt" does not.
  if (name.size() < 5 || name.size() > 6 || name.compare(name.size() - 4, 4, ".txt") != 0)
    return false;
  const std::string number = name.substr(0, name.size() - 4);
  for (char c : number)
    if (!std::isdigit(static_cast<unsigned char>(c))) return false;
  return true;
}

}  // namespace

std::filesystem::path GameFolderOf(const std::filesystem::path& named) {
  std::error_code ec;
  if (std::filesystem::is_regular_file(named, ec)) {
    const std::filesystem::path folder = named.parent_path();
    // A bare "0.txt" has an empty parent path, which means the current folder.
    return folder.empty() ? std::filesystem::path(".") : folder;
  }
  return named;
}

bool HoldsScript(const std::filesystem::path& folder) {
  std::error_code ec;
  // A folder that cannot be opened or read further ends the search with false instead of throwing.
  for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end;
       it.increment(ec)) {
    if (it->is_regular_file(ec) && IsScriptName(it->path().filename().string())) return true;
  }
  return false;
}

}  // namespace korv
