// End-to-end runs: every folder under tests/games/ is a small game run through
// `korv --headless`. Next to the game's own files it holds:
//   input.txt          the player's input (optional)
//   expect.transcript  the transcript the run must write
//   expect.vars        the --dump-vars output (optional; checked when present)
//   expect.status      the exit status (optional; default 0)
//   args.txt           extra command-line options, one a line (optional)
//   launch.txt         a file of the game to name instead of its folder (optional)
#include <filesystem>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include "support/read_file.h"
#include "support/run_command.h"

namespace fs = std::filesystem;

namespace {

using korv::test::ReadFile;

std::string Quote(const std::string& text) {
  std::string quoted = "'";
  for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

struct GameRun {
  int status = -1;
  std::string transcript;
  std::string vars;
};

GameRun RunGameFolder(const fs::path& folder) {
  const fs::path work = fs::temp_directory_path() / ("korv-game-" + folder.filename().string() +
                                                     "-" + std::to_string(::getpid()));
  fs::remove_all(work);
  fs::create_directories(work);
  // The game runs in a copy: it writes its kept files (envdata, gloval.sav, …) into its folder.
  const fs::path game = work / "game";
  fs::copy(folder, game, fs::copy_options::recursive);
  const fs::path transcript = work / "transcript.txt";
  std::string command = std::string(KORV_BINARY) + " --headless --dump-vars --transcript " +
                        Quote(transcript.string());
  if (fs::exists(folder / "input.txt"))
    command += " --input " + Quote((folder / "input.txt").string());
  if (fs::exists(folder / "args.txt")) {
    std::istringstream args(ReadFile(folder / "args.txt"));
    for (std::string arg; std::getline(args, arg);)
      if (!arg.empty()) command += " " + Quote(arg);
  }
  fs::path named = game;
  if (fs::exists(folder / "launch.txt")) {
    std::istringstream launch(ReadFile(folder / "launch.txt"));
    std::string file;
    std::getline(launch, file);
    named /= file;
  }
  command += " " + Quote(named.string()) + " 2>/dev/null";
  GameRun run;
  std::tie(run.status, run.vars) = korv::test::RunCommand(command);
  run.transcript = ReadFile(transcript);
  fs::remove_all(work);
  return run;
}

std::vector<std::string> GameFolders() {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(KORV_TEST_GAMES))
    if (entry.is_directory() && fs::exists(entry.path() / "expect.transcript")) {
      names.push_back(entry.path().filename().string());
    }
  std::sort(names.begin(), names.end());
  return names;
}

class GameTest : public testing::TestWithParam<std::string> {};

TEST_P(GameTest, TranscriptVariablesAndStatusMatch) {
  const fs::path folder = fs::path(KORV_TEST_GAMES) / GetParam();
  const GameRun run = RunGameFolder(folder);
  int expectedStatus = 0;
  if (fs::exists(folder / "expect.status"))
    expectedStatus = std::stoi(ReadFile(folder / "expect.status"));
  EXPECT_EQ(run.status, expectedStatus);
  EXPECT_EQ(run.transcript, ReadFile(folder / "expect.transcript"));
  if (fs::exists(folder / "expect.vars")) {
    EXPECT_EQ(run.vars, ReadFile(folder / "expect.vars"));
  }
}

INSTANTIATE_TEST_SUITE_P(Games, GameTest, testing::ValuesIn(GameFolders()),
                         [](const testing::TestParamInfo<std::string>& info) {
                           std::string name = info.param;
                           for (char& c : name)
                             if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                           return name;
                         });

}  // namespace
