// Which folder a launch names: the desktop hands korv a folder, a ".korv" launcher file or one
// of a game's script files.
#pragma once

#include <filesystem>

namespace korv {

// A folder as it is; a file names the folder it lies in.
std::filesystem::path GameFolderOf(const std::filesystem::path& named);

// Whether the folder holds a script korv can run (0.txt … 99.txt, 00.txt … 09.txt,
// korvtext.zat or korvtext.dat, in any letter case).
bool HoldsScript(const std::filesystem::path& folder);

}  // namespace korv
