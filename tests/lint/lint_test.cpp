// The lint: fixtures with their expected lines, the demo and every test game clean, and the
// command signatures read from docs/reference/ covering every command of the dispatcher.
#include "lint/lint.h"

#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "archive/archive_commands.h"
#include "audio/audio_commands.h"
#include "buttons/button_commands.h"
#include "core/dispatch.h"
#include "graphics/graphics_commands.h"
#include "host/host.h"
#include "lint/signatures.h"
#include "persist/persist_commands.h"
#include "plugin/plugin_commands.h"
#include "plugin_api/plugin_api_commands.h"
#include "support/game_run.h"
#include "support/read_file.h"
#include "text/text_commands.h"

namespace korv::test {
namespace {

namespace fs = std::filesystem;

// Checks the lint by comparing its findings, joined one to a line, with expected text; a game
// without findings gives the empty string. Lint opens a game folder with a headless backend and a
// new engine for each call, so no engine state passes between games. The tests feed it fixture
// folders, the project's own games and small scripts written on the spot. The last test leaves
// Lint aside and looks up the dispatcher's command tables in the signatures.
std::string Lint(const fs::path& folder) {
  HeadlessOptions options;
  options.gameDir = folder;
  // Declared before the engine so that it is destroyed after it: the engine uses its platform.
  HeadlessBackend backend(options);
  auto engine = std::make_unique<Engine>(backend.platform());
  std::string out;
  for (const LintFinding& finding : LintGame(*engine)) out += FormatFinding(finding) + "\n";
  return out;
}

using korv::test::ReadFile;

TEST(Lint, FixturesGiveTheirExpectedLines) {
  const fs::path root = fs::path(KORV_SOURCE) / "tests" / "lint";
  int fixtures = 0;
  for (const auto& entry : fs::directory_iterator(root)) {
    // Each subfolder is a fixture with its own expect.txt, so a new one needs no change here;
    // plain files beside them are passed over.
    if (!entry.is_directory()) continue;
    ++fixtures;
    EXPECT_EQ(Lint(entry.path()), ReadFile(entry.path() / "expect.txt")) << entry.path();
  }
  // Without this, a folder holding no fixtures would pass with nothing compared.
  EXPECT_GE(fixtures, 1);
}

TEST(Lint, DemoAndEveryTestGameAreClean) {
  std::vector<fs::path> games = {fs::path(KORV_SOURCE) / "demo"};
  for (const auto& entry : fs::directory_iterator(KORV_TEST_GAMES))
    if (entry.is_directory()) games.push_back(entry.path());
  for (const fs::path& game : games) EXPECT_EQ(Lint(game), "") << game;
}

TEST(Lint, Utf8FileFaultNamesItsLine) {
  GameFolder folder;
  folder.WriteBytes("0.txt", "\xEF\xBB\xBF*define\ngame\n*start\n;a\xF0\x9F\x98\x80\nend\n");
  EXPECT_EQ(Lint(folder.path()),
            "0.txt:4: error: column 3: a character that code page 936 cannot hold\n");
  GameFolder good;
  good.WriteBytes("0.txt", "\xEF\xBB\xBF*define\ngame\n*start\n\xE9\x97\xA8\\\nend\n");
  EXPECT_EQ(Lint(good.path()), "");
}

TEST(Lint, DamagedScriptsGiveFindingsNotCrashes) {
  const char* scripts[] = {"*",
                           "goto",
                           "select ,,,,",
                           "\"\"\"",
                           "if",
                           "*define\n\x81",
                           "bg \"unclosed,",
                           "mov %1,(((",
                           "\xFE\xFE\xFE",
                           "jumpf ~"};
  // The result is not compared: a script passes when the call returns. Among them, \x81 is the
  // first byte of a two-byte character whose second byte never comes.
  for (const char* script : scripts) {
    GameFolder folder;
    folder.WriteBytes("0.txt", script);
    Lint(folder.path());
  }
}

// Every command the dispatcher knows has a signature read from the reference; the few whose
// syntax is not a list of arguments are the unchecked ones, and no other.
TEST(Lint, EveryDispatcherCommandHasASignature) {
  // A command table is covered only if it is listed here, so a new one must be added.
  const std::span<const CommandEntry> tables[] = {
      kCoreCommands, kHostCommands,    kArchiveCommands, kGraphicsCommands,  kAudioCommands,
      kTextCommands, kPersistCommands, kPluginCommands,  kPluginApiCommands, kButtonCommands};
  std::set<std::string> unchecked;
  for (std::span<const CommandEntry> table : tables) {
    for (const CommandEntry& entry : table) {
      const CommandSignature* signature = FindSignature(entry.name);
      // Stops the test at a missing signature, because the next line reads through the pointer.
      ASSERT_NE(signature, nullptr) << entry.name;
      if (!signature->checked) unchecked.insert(signature->name);
    }
  }
  EXPECT_EQ(unchecked, (std::set<std::string>{"break", "for", "if", "next", "notif"}));
}

}  // namespace
}  // namespace korv::test
