// korv --watch: a script file changed while the game waits is read in before the next
// statement, and the run goes on at the same place.
#include <filesystem>
#include <functional>
#include <sstream>
#include <string>

#include <gtest/gtest.h>
#include <unistd.h>

#include "core/startup.h"
#include "platform/file_watch.h"
#include "platform/headless/headless_backend.h"
#include "support/game_run.h"

namespace korv::test {
namespace {

// The records that tell what was shown and what the watch did, one a line.
std::string Shown(const std::string& transcript) {
  std::istringstream lines(transcript);
  std::string kept;
  for (std::string line; std::getline(lines, line);)
    for (const char* kind : {"text: ", "reload: ", "warning: ", "error: ", "end"})
      if (line.rfind(kind, 0) == 0) kept += line + "\n";
  return kept;
}

// Runs 0.txt with --watch; edit changes the folder just before the input line editLine, while
// that page waits (after the wait has looked at the files).
std::string RunWatched(const std::string& script,
                       const std::function<void(const GameFolder&)>& edit, int editLine = 1) {
  GameFolder folder;
  folder.WriteText("0.txt", script);
  std::ostringstream transcript;
  HeadlessOptions options;
  options.gameDir = folder.path();
  options.inputText = "click\nclick\nclick\nclick\nclick\n";
  options.transcript = &transcript;
  options.maxTimeMs = 60000;
  options.beforeInputLine = [&](int line) {
    if (line == editLine) edit(folder);
  };
  HeadlessBackend backend(options);
  FileWatch watch;
  backend.platform().watch = &watch;
  RunGame(backend.platform(), {});
  return Shown(transcript.str());
}

const std::string kThreePages =
    "*define\ngame\n*start\n第一页\\\n*scene\n第二页\\\n第三页\\\nend\n";

struct WatchCase {
  const char* name;
  std::function<void(const GameFolder&)> edit;
  std::string shown;
  int editLine = 1;
};
void PrintTo(const WatchCase& c, std::ostream* os) { *os << c.name; }

class ScriptWatch : public ::testing::TestWithParam<WatchCase> {};

// An edit while page one waits is noticed when page two starts waiting and read in after its
// click, where the cursor stands behind "第二页\" (an edit while page two waits: behind
// "第三页\").
TEST_P(ScriptWatch, GoesOnAtTheSamePlace) {
  EXPECT_EQ(RunWatched(kThreePages, GetParam().edit, GetParam().editLine), GetParam().shown);
}

INSTANTIATE_TEST_SUITE_P(
    Edits, ScriptWatch,
    ::testing::Values(
        WatchCase{"EditedLineShows",
                  [](const GameFolder& folder) {
                    folder.WriteText("0.txt",
                                     "*define\ngame\n*start\n第一页\\\n*scene\n第二页\\\n"
                                     "第三页改了\\\nend\n");
                  },
                  "text: 第一页\\\ntext: 第二页\\\nreload: 0.txt\n"
                  "text: 第三页改了\\\nend\n"},
        WatchCase{"ChangedCurrentLineShowsAgain",
                  [](const GameFolder& folder) {
                    folder.WriteText("0.txt",
                                     "*define\ngame\n*start\n第一页\\\n*scene\n第二页改了\\\n"
                                     "第三页\\\nend\n");
                  },
                  "text: 第一页\\\ntext: 第二页\\\nreload: 0.txt\n"
                  "text: 第二页改了\\\ntext: 第三页\\\nend\n"},
        WatchCase{"PlaceGoneGoesOnFromTheLabel",
                  [](const GameFolder& folder) {
                    folder.WriteText("0.txt",
                                     "*define\ngame\n*start\n第一页\\\n*scene\n第二页\\\n"
                                     "*more\n第三页\\\nend\n");
                  },
                  "text: 第一页\\\ntext: 第二页\\\ntext: 第三页\\\nreload: 0.txt\n"
                  "text: 第二页\\\ntext: 第三页\\\nend\n",
                  2},
        WatchCase{"LabelRemovedGoesOnFromTheLabelBefore",
                  [](const GameFolder& folder) {
                    folder.WriteText("0.txt",
                                     "*define\ngame\n*start\n第一页\\\n第二页\\\n"
                                     "第三页\\\nend\n");
                  },
                  "text: 第一页\\\ntext: 第二页\\\nreload: 0.txt\n"
                  "text: 第一页\\\ntext: 第二页\\\ntext: 第三页\\\nend\n"},
        WatchCase{"ErrorInNewTextKeepsTheOld",
                  [](const GameFolder& folder) {
                    folder.WriteText("0.txt",
                                     "*define\ngame\n*start\n第一页\\\n*scene\n*scene\n"
                                     "第三页改了\\\nend\n");
                  },
                  "text: 第一页\\\ntext: 第二页\\\nerror: 错误: 标签*scene多重定义。\n"
                  "text: 第三页\\\nend\n"},
        WatchCase{
            "FileDeletedKeepsTheOld",
            [](const GameFolder& folder) { std::filesystem::remove(folder.path() / "0.txt"); },
            "text: 第一页\\\ntext: 第二页\\\n"
            "warning: 0.txt was deleted; the script runs on as it was\n"
            "text: 第三页\\\nend\n"},
        WatchCase{"FileReplacedByAFolderKeepsTheOld",
                  [](const GameFolder& folder) {
                    std::filesystem::remove(folder.path() / "0.txt");
                    std::filesystem::create_directory(folder.path() / "0.txt");
                  },
                  "text: 第一页\\\ntext: 第二页\\\n"
                  "warning: 0.txt is not a file any more; the script runs on as it was\n"
                  "text: 第三页\\\nend\n"}),
    [](const auto& info) { return std::string(info.param.name); });

// The places gosub returns to move with the text: new lines above the routine's caller do
// not send the return elsewhere.
TEST(ScriptWatchCalls, ReturnsToTheSamePlaceInTheNewText) {
  const std::string script =
      "*define\ngame\n*start\ngosub *scene\n第三页\\\nend\n*scene\n第一页\\\n第二页\\\nreturn\n";
  EXPECT_EQ(RunWatched(script,
                       [](const GameFolder& folder) {
                         folder.WriteText("0.txt",
                                          "*define\n; 新的注释\n; 又一行\ngame\n*start\n"
                                          "gosub *scene\n第三页改了\\\nend\n*scene\n第一页\\\n"
                                          "第二页\\\nreturn\n");
                       }),
            "text: 第一页\\\ntext: 第二页\\\nreload: 0.txt\ntext: 第三页改了\\\nend\n");
}

// A script file made unreadable leaves the old text running (root reads everything, so the
// case is only seen as another user).
TEST(ScriptWatchUnreadable, KeepsTheOld) {
  if (::geteuid() == 0) GTEST_SKIP() << "root reads files without read permission";
  EXPECT_EQ(RunWatched(kThreePages,
                       [](const GameFolder& folder) {
                         std::filesystem::permissions(folder.path() / "0.txt",
                                                      std::filesystem::perms::none);
                       }),
            "text: 第一页\\\ntext: 第二页\\\n"
            "warning: 0.txt cannot be read; the script runs on as it was\n"
            "text: 第三页\\\nend\n");
}

// Without a change the watch reads nothing again.
TEST(ScriptWatchQuiet, NoChangeNoReload) {
  EXPECT_EQ(RunWatched(kThreePages, [](const GameFolder&) {}),
            "text: 第一页\\\ntext: 第二页\\\ntext: 第三页\\\nend\n");
}

}  // namespace
}  // namespace korv::test
