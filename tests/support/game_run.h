// Runs a whole game in this process over the headless backend: the script text (UTF-8 here,
// written to the game folder as code page 936) and any other files go into a fresh folder.
#pragma once

#include <array>
#include <filesystem>
#include <fstream>
#include <map>
#include <ostream>
#include <sstream>
#include <string>
#include <utility>

#include <unistd.h>

#include "core/engine.h"
#include "core/startup.h"
#include "platform/codepage.h"
#include "platform/headless/headless_backend.h"

namespace korv::test {

struct GameResult {
  int status = -1;
  std::string transcript;  // UTF-8
  std::array<std::int32_t, kVariableCount> num{};
  std::array<std::string, kVariableCount> str;  // UTF-8
};

class GameFolder {
 public:
  GameFolder() {
    static int counter = 0;
    path_ = std::filesystem::temp_directory_path() /
            ("korv-test-" + std::to_string(::getpid()) + "-" + std::to_string(++counter));
    std::filesystem::create_directories(path_);
  }
  ~GameFolder() { std::filesystem::remove_all(path_); }
  GameFolder(const GameFolder&) = delete;
  GameFolder& operator=(const GameFolder&) = delete;

  const std::filesystem::path& path() const { return path_; }
  // Writes bytes as they are.
  void WriteBytes(const std::string& name, const std::string& bytes) const {
    std::ofstream(path_ / name, std::ios::binary) << bytes;
  }
  // Writes UTF-8 text as code page 936.
  void WriteText(const std::string& name, const std::string& utf8) const {
    WriteBytes(name, Utf8ToCp936(utf8));
  }

 private:
  std::filesystem::path path_;
};

// Runs the game in `folder` with the options given (the folder and the transcript are set
// here).
inline GameResult RunGameWith(const GameFolder& folder, HeadlessOptions options) {
  std::ostringstream transcript;
  options.gameDir = folder.path();
  options.transcript = &transcript;
  HeadlessBackend backend(options);
  GameResult result;
  result.status = RunGame(backend.platform(), [&](const Engine& engine) {
    result.num = engine.vars.num;
    for (int i = 0; i < kVariableCount; ++i) result.str[i] = Cp936ToUtf8(engine.vars.str[i]);
  });
  result.transcript = transcript.str();
  return result;
}

// With a frames folder, the frames of the player waits are written there.
inline GameResult RunGameIn(const GameFolder& folder, const std::string& input = "",
                            std::uint32_t maxTimeMs = 60000,
                            const std::filesystem::path& framesDir = {}) {
  HeadlessOptions options;
  options.inputText = input;
  options.maxTimeMs = maxTimeMs;
  if (!framesDir.empty()) options.framesDir = framesDir;
  return RunGameWith(folder, std::move(options));
}

// A game of one file 0.txt holding the script.
inline GameResult RunScript(const std::string& utf8Script, const std::string& input = "",
                            std::uint32_t maxTimeMs = 60000) {
  GameFolder folder;
  folder.WriteText("0.txt", utf8Script);
  return RunGameIn(folder, input, maxTimeMs);
}

// A game with an empty definition block whose start block is body, then `end`.
inline std::string GameWithStart(const std::string& body) {
  return "*define\ngame\n*start\n" + body + "\nend\n";
}

// A table row: a start block and the transcript's error record it must end with
// ("CAPTION: MESSAGE").
struct ScriptErrorCase {
  const char* name;
  std::string script;
  const char* record;
};
inline void PrintTo(const ScriptErrorCase& c, std::ostream* os) { *os << c.name; }

}  // namespace korv::test
