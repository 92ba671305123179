// The menu bar through whole headless runs: the script's own bar (resetmenu, insertmenu,
// killmenu, deletemenu), the AUTO items, the font menu and the refusals. The transcript's
// "menubar" records show the bar each time it changed before a wait.
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "platform/codepage.h"
#include "platform/headless/headless_backend.h"
#include "support/game_run.h"

namespace korv {
namespace {

using test::GameFolder;
using test::GameResult;
using test::RunGameWith;

// Runs a script from a temporary game folder on the headless backend with a chosen list of font
// faces, so the font menu does not depend on the machine. The tests put menu commands in the
// definition or game block, let the script reach its page waits, and reduce the transcript to its
// bar records with MenuBarRecords. Comparing that whole list also catches records that should not
// be there.
GameResult RunWithFonts(const std::string& utf8Script, const std::string& input,
                        const std::vector<std::string>& utf8Faces) {
  GameFolder folder;
  folder.WriteText("0.txt", utf8Script);
  HeadlessOptions options;
  options.inputText = input;
  options.maxTimeMs = 60000;
  for (const std::string& face : utf8Faces) options.menuFaces.push_back(Utf8ToCp936(face));
  return RunGameWith(folder, std::move(options));
}

// The "menubar" records of a transcript, one a line.
std::string MenuBarRecords(const std::string& transcript) {
  std::istringstream lines(transcript);
  std::string records;
  // The prefix stays in the result, so a bar without items gives "menubar: " and a newline, while
  // a run without bar records gives an empty string.
  for (std::string line; std::getline(lines, line);)
    if (line.rfind("menubar: ", 0) == 0) records += line + "\n";
  return records;
}

struct BarCase {
  const char* name;
  std::string define;  // the definition block before `game`
  std::string input;
  std::string records;
};
void PrintTo(const BarCase& c, std::ostream* os) { *os << c.name; }

class MenuBarBar : public testing::TestWithParam<BarCase> {};

// The script has two page waits. The case's own input comes before the two closing clicks, so a
// case starting with "click" makes its menu pick at the second page; a click left over at the end
// does no harm.
TEST_P(MenuBarBar, ShowTheBar) {
  const BarCase& c = GetParam();
  const GameResult run = RunWithFonts("*define\n" + c.define + "game\n*start\n一\\\n二\\\nend\n",
                                      c.input + "click\nclick\n", {"Mono A", "Mono B"});
  EXPECT_EQ(run.status, 0) << run.transcript;
  EXPECT_EQ(MenuBarRecords(run.transcript), c.records) << run.transcript;
}

// An asterisk marks the chosen font. Each insertion goes to the front: A then B shows "B | A". A
// trailing 1 puts an item in the popup of the front item, so "b" lands under S. In the killmenu
// case the bar starts as C | B | A; killmenu 1 takes B out, then 2 and -1 point outside the two
// items left and change nothing. After deletemenu the built-in bar is recorded as "none", but a
// script's own bar as an empty one.
INSTANTIATE_TEST_SUITE_P(
    Cases, MenuBarBar,
    testing::Values(
        BarCase{"BuiltInIsNotRecordedUntilItChanges", "", "", ""},
        BarCase{"BuiltInFontPick", "", "click\nmenu 1\n",
                "menubar: 结束 | 字型 [Mono A | Mono B* | 预设字型] | 版本情报\n"},
        BarCase{"BuiltInDefaultFontAgain", "", "menu 0\nclick\nmenu 40004\n",
                "menubar: 结束 | 字型 [Mono A* | Mono B | 预设字型] | 版本情报\n"
                "menubar: 结束 | 字型 [Mono A | Mono B | 预设字型*] | 版本情报\n"},
        BarCase{"InsertionsComeFirst", "resetmenu\ninsertmenu \"A\",END\ninsertmenu \"B\",RESET\n",
                "", "menubar: B | A\n"},
        BarCase{"KeywordsIgnoreCase",
                "resetmenu\ninsertmenu \"A\",eNd\ninsertmenu \"B\",\"Skip\"\n", "",
                "menubar: B | A\n"},
        BarCase{"EmptyCustomBar", "resetmenu\n", "", "menubar: \n"},
        BarCase{
            "AutoItemsGoWithoutAutomode",
            "resetmenu\ninsertmenu \"S\",sub\ninsertmenu \"a\",auto,1\ninsertmenu \"b\",skip,1\n"
            "insertmenu \"A\",auto\n",
            "", "menubar: S [b]\n"},
        BarCase{"AutomodeKeepsThem",
                "automode\nresetmenu\ninsertmenu \"S\",sub\ninsertmenu \"a\",auto,1\n"
                "insertmenu \"A\",auto\n",
                "", "menubar: A | S [a]\n"},
        BarCase{"ModeExtKeepsThem", "mode_ext\nresetmenu\ninsertmenu \"A\",auto\n", "",
                "menubar: A\n"},
        BarCase{"KillmenuCountsFromZero",
                "resetmenu\ninsertmenu \"A\",end\ninsertmenu \"B\",reset\ninsertmenu \"C\",skip\n"
                "killmenu 1\nkillmenu 2\nkillmenu -1\n",
                "", "menubar: C | A\n"},
        BarCase{"KillmenuOnTheBuiltInBar", "killmenu 1\n", "click\nmenu 0\n",
                "menubar: 结束 | 版本情报\n"},
        BarCase{"FontPopupOfTheScript", "resetmenu\ninsertmenu \"F\",font\n", "menu 1\n",
                "menubar: F [Mono A | Mono B | 预设*]\n"
                "menubar: F [Mono A | Mono B* | 预设]\n"},
        BarCase{"DeletemenuTakesTheBarAway", "deletemenu\n", "", "menubar: none\n"},
        BarCase{"DeletemenuWinsOverTheScriptsBar", "resetmenu\ninsertmenu \"A\",end\ndeletemenu\n",
                "", "menubar: \n"}),
    [](const testing::TestParamInfo<BarCase>& info) { return std::string(info.param.name); });

struct ErrorCase {
  const char* name;
  std::string define;
  const char* record;
};
void PrintTo(const ErrorCase& c, std::ostream* os) { *os << c.name; }

class MenuBarErrors : public testing::TestWithParam<ErrorCase> {};

// The fault lies in the definition block, so the run stops before *start and needs no input or
// fonts.
TEST_P(MenuBarErrors, StopTheScript) {
  const ErrorCase& c = GetParam();
  const GameResult run = RunWithFonts("*define\n" + c.define + "game\n*start\nend\n", "", {});
  EXPECT_NE(run.status, 0);
  EXPECT_NE(run.transcript.find(std::string("error: ") + c.record + "\n"), std::string::npos)
      << run.transcript;
}

// These are the three refusals: a second resetmenu in one pass, an insertmenu with no resetmenu
// before it, and a keyword that is not known.
INSTANTIATE_TEST_SUITE_P(
    Cases, MenuBarErrors,
    testing::Values(ErrorCase{"ResetmenuTwice", "resetmenu\nresetmenu\n",
                              "错误: resetmenu只能使用一次。"},
                    ErrorCase{"InsertmenuWithoutResetmenu", "insertmenu \"A\",end\n",
                              "错误: 没有使用resetmenu就不能使用自订选单。"},
                    ErrorCase{"UnknownKeyword", "resetmenu\ninsertmenu \"A\",nosuch\n",
                              "错误: 选单自定指定有错误。"}),
    [](const testing::TestParamInfo<ErrorCase>& info) { return std::string(info.param.name); });

// Every initialisation pass builds the bar again: the fonts are listed once, and resetmenu may
// be used once in each pass.
TEST(MenuBar, DefineresetBuildsTheBarAgain) {
  // The first time through, %300 becomes 1 and definereset runs the definitions again; the second
  // time it becomes 2 and the script goes on to 二. That makes three page waits, 一 twice and 二
  // once, hence three clicks.
  const GameResult run = RunWithFonts(
      "*define\nresetmenu\ninsertmenu \"F\",font\ninsertmenu \"A\",end\ngame\n*start\n"
      "一\\\nmov %300,%300+1\nif %300<2 definereset\n二\\\nend\n",
      "click\nclick\nclick\n", {"Mono A"});
  EXPECT_EQ(run.status, 0) << run.transcript;
  // A single record is expected because the rebuilt bar equals the old one. A font listed twice
  // would change the bar and add a second record.
  EXPECT_EQ(MenuBarRecords(run.transcript), "menubar: A | F [Mono A | 预设*]\n") << run.transcript;
  EXPECT_EQ(run.transcript.find("error"), std::string::npos) << run.transcript;
}

// A bar the game block builds shows as it is built.
TEST(MenuBar, ResetmenuInTheGameBlockShowsAtOnce) {
  // The built-in bar at 一 leaves no record. The two insertions are seen together at 二 as "B | A",
  // and killmenu 0 then removes the front item, B, before 三.
  const GameResult run = RunWithFonts(
      "*define\ngame\n*start\n一\\\nresetmenu\ninsertmenu \"A\",end\ninsertmenu \"B\",skip\n"
      "二\\\nkillmenu 0\n三\\\nend\n",
      "click\nclick\nclick\n", {});
  EXPECT_EQ(run.status, 0) << run.transcript;
  EXPECT_EQ(MenuBarRecords(run.transcript), "menubar: B | A\nmenubar: A\n") << run.transcript;
}

// CLICKPAGE is refused while automatic clicking is on: its mark stays off.
TEST(MenuBar, ClickPageRefusedWhileAutoClicking) {
  // The first menu_click_page comes while autoclick is 100, so the bar at 二 is unchanged and adds
  // no record. The second comes after autoclick 0 and moves the mark from D to P, which shows at
  // 三.
  const GameResult run = RunWithFonts(
      "*define\nresetmenu\ninsertmenu \"P\",clickpage\ninsertmenu \"D\",clickdef\ngame\n"
      "*start\n一\\\nautoclick 100\nmenu_click_page\nautoclick 0\n二\\\nmenu_click_page\n"
      "三\\\nend\n",
      "click\nclick\nclick\n", {});
  EXPECT_EQ(run.status, 0) << run.transcript;
  EXPECT_EQ(MenuBarRecords(run.transcript), "menubar: D* | P\nmenubar: D | P*\n") << run.transcript;
  // Automatic clicking is off again by the time 二 is reached, so this is a plain page wait that
  // the second click answers.
  EXPECT_NE(run.transcript.find("text: 二\\\nwait: page\n"), std::string::npos) << run.transcript;
}

}  // namespace
}  // namespace korv
