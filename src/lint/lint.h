// The author's lint: reads a game's whole script without running any of it and reports
// missing labels, unknown commands, wrong arguments and the like, one finding a line.
#pragma once

#include <string>
#include <vector>

namespace korv {

struct Engine;

struct LintFinding {
  std::string file;  // "0.txt", "korvtext.zat"
  int line = 0;
  bool error = true;    // else a warning
  std::string message;  // UTF-8
};

// Loads the script of the engine's game folder (the engine's platform gives the files) and
// checks it; the findings in script order. Never runs a statement, never writes a file.
std::vector<LintFinding> LintGame(Engine& engine);

// "FILE:LINE: error: MESSAGE" (or warning), as compilers write, so editors jump to it.
std::string FormatFinding(const LintFinding& finding);

}  // namespace korv
