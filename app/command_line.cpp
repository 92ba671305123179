/*
 * Turns the argument strings into a filled CommandLine in one left-to-right pass, and holds the
 * help text. An argument is taken as the game folder, as the "--" marker or as an option. An
 * option with a value finds it after its first "=" or in the next argument, which the pass then
 * skips. The first argument that does not fit throws CommandLineError, so the caller gets no
 * half-filled result. Whether the named files exist is not looked at here.
 */
#include "command_line.h"

#include <charconv>
#include <limits>
#include <string_view>

namespace korv {
namespace {

// Parses into 64 bits so that 4294967296, one above the 32-bit limit, is caught by the range check
// instead of wrapping to 0. from_chars accepts no leading space or plus sign, and the end check
// refuses trailing text such as "10s".
std::uint32_t ParseMilliseconds(const std::string& text) {
  std::uint64_t value = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || error != std::errc() || end != text.data() + text.size() ||
      value > std::numeric_limits<std::uint32_t>::max())
    throw CommandLineError("--max-time needs a number of milliseconds, not \"" + text + "\"");
  return static_cast<std::uint32_t>(value);
}

}  // namespace

std::string UsageText() {
  return "usage: korv [OPTIONS] [GAME_DIR]\n"
         "Runs the game in GAME_DIR (default: the current folder; a file names its folder).\n"
         "\n"
         "  --headless          no window and no sound device\n"
         "  --input FILE        headless: the player's input, one event a line\n"
         "  --transcript FILE   write what the game shows, one record a line; \"-\" is stdout\n"
         "  --frames DIR        headless: write the display frame as DIR/0001.png, ... each\n"
         "                      time the game starts waiting for the player\n"
         "  --max-time MS       headless: end after MS of virtual time (default 600000)\n"
         "  --menu-fonts LIST   headless: the font menu offers these faces (comma-separated)\n"
         "                      instead of none\n"
         "  --dump-vars         at the end, print the non-zero numeric variables as \"%N=V\"\n"
         "                      and the non-empty string variables as \"$N=TEXT\"\n"
         "  --lint              check the whole script without running it; print\n"
         "                      FILE:LINE: error|warning: MESSAGE lines, exit 1 on an error\n"
         "  --help              show this help\n"
         "  --version           show the version\n";
}

CommandLine ParseCommandLine(const std::vector<std::string>& arguments) {
  CommandLine line;
  bool optionsEnded = false;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    // An empty string or a lone "-" is too short for an option and counts as the folder. After
    // "--" so does a name such as "-old".
    if (optionsEnded || argument.size() < 2 || argument[0] != '-') {
      if (line.gameDirGiven)
        throw CommandLineError("only one game folder, please: \"" + argument + "\"");
      line.gameDir = argument;
      line.gameDirGiven = true;
      continue;
    }
    if (argument == "--") {
      optionsEnded = true;
      continue;
    }
    std::string name = argument;
    std::optional<std::string> attached;
    // Only the first "=" splits, so "--input=a=b" gives the value "a=b".
    if (std::size_t equals = argument.find('='); equals != std::string::npos) {
      name = argument.substr(0, equals);
      attached = argument.substr(equals + 1);
    }
    // Moves i past the argument it takes, so the loop does not read it again. That argument may
    // itself start with "-", which "--transcript -" relies on.
    auto value = [&]() -> std::string {
      if (!attached && i + 1 < arguments.size()) attached = arguments[++i];
      if (!attached || attached->empty()) throw CommandLineError(name + " needs a value");
      return *attached;
    };
    // "--lint=" is refused too: attached then holds an empty string, which differs from holding
    // nothing.
    auto flag = [&](bool& target) {
      if (attached) throw CommandLineError(name + " takes no value");
      target = true;
    };
    // A repeated value option overwrites the earlier one, so the last one counts.
    if (name == "--headless") {
      flag(line.headless);
    } else if (name == "--lint") {
      flag(line.lint);
    } else if (name == "--dump-vars") {
      flag(line.dumpVars);
    } else if (name == "--help" || name == "-h") {
      flag(line.help);
    } else if (name == "--version") {
      flag(line.version);
    } else if (name == "--input") {
      line.inputFile = value();
    } else if (name == "--transcript") {
      line.transcript = value();
    } else if (name == "--frames") {
      line.framesDir = value();
    } else if (name == "--max-time") {
      line.maxTimeMs = ParseMilliseconds(value());
    } else if (name == "--menu-fonts") {
      line.menuFonts = value();
    } else {
      throw CommandLineError("unknown option \"" + argument + "\"");
    }
  }
  return line;
}

}  // namespace korv
