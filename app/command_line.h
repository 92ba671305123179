// korv [OPTIONS] [GAME_DIR]
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace korv {

struct CommandLine {
  std::filesystem::path gameDir = ".";
  bool gameDirGiven = false;
  bool headless = false;
  std::optional<std::filesystem::path> inputFile;
  std::optional<std::string> transcript;  // a file name, or "-" for stdout
  std::optional<std::filesystem::path> framesDir;
  std::optional<std::uint32_t> maxTimeMs;
  std::optional<std::string> menuFonts;  // headless: the font menu's faces, comma-separated
  bool dumpVars = false;
  bool lint = false;  // check the script, run nothing
  bool help = false;
  bool version = false;
};

// A command line that cannot be run (exit status 2).
struct CommandLineError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Reads the arguments after the program name; both "--input FILE" and "--input=FILE".
CommandLine ParseCommandLine(const std::vector<std::string>& arguments);

std::string UsageText();

}  // namespace korv
