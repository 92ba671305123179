// Definition-block settings: each command's setting, its refusals, and the settings that
// every pass (start-up and definereset) puts back.
#include <functional>
#include <sstream>

#include <gtest/gtest.h>

#include "support/game_run.h"

namespace korv::test {
namespace {

// Runs the game in the folder and hands the engine to inspect before it goes.
int RunAndInspect(const GameFolder& folder, const std::function<void(const Engine&)>& inspect,
                  std::string* transcript = nullptr) {
  // The transcript is gathered locally and copied out after the run, so callers that need only the
  // engine can pass no string.
  std::ostringstream out;
  HeadlessOptions options;
  options.gameDir = folder.path();
  options.transcript = &out;
  // Bounds the run, so a script that never reaches its end statement cannot hold up the tests.
  options.maxTimeMs = 60000;
  HeadlessBackend backend(options);
  const int status = RunGame(backend.platform(), inspect);
  if (transcript) *transcript = out.str();
  return status;
}

std::string Define(const std::string& settings) {
  // The settings stand between *define and game, so they run in the definition block, and *start
  // ends the run at once. An empty string leaves a blank line there, which lets a case look at the
  // start values.
  return "*define\n" + settings + "\ngame\n*start\nend\n";
}

// One row of the table: the lines to run and a test of the engine they leave behind. The name also
// becomes part of the test's name, so it must be unique and made of letters, digits or
// underscores.
struct SettingCase {
  const char* name;
  std::string settings;  // definition-block lines
  std::function<bool(const Engine&)> holds;
};
// GoogleTest finds this by argument type and prints the case's name in its messages; without it a
// failure would show the raw bytes of the struct.
void PrintTo(const SettingCase& c, std::ostream* os) { *os << c.name; }

class SettingTest : public testing::TestWithParam<SettingCase> {};

TEST_P(SettingTest, StoresTheSetting) {
  const SettingCase& c = GetParam();
  GameFolder folder;
  folder.WriteText("0.txt", Define(c.settings));
  // Starts as false so that the test fails if the inspection is never reached. The check runs
  // inside the callback because the engine no longer exists once RunAndInspect returns.
  bool holds = false;
  std::string transcript;
  EXPECT_EQ(RunAndInspect(
                folder, [&](const Engine& e) { holds = c.holds(e); }, &transcript),
            0)
      << transcript;
  EXPECT_TRUE(holds);
}

// The engine keeps these strings as code page 936 bytes while this source is UTF-8, so expected
// values are converted before comparing. "。", for one, is A1 A3 in the engine but three bytes
// here.
std::string Cp936(const char* utf8) { return Utf8ToCp936(utf8); }

// Rows with empty settings check start values. Volumes are stored as attenuation, 100 minus the
// argument: defvoicevol 30 must give 70 and defsevol 0 gives 100. defbgmvol and defmp3vol both set
// musicAttenuation. The Dsound row has nothing to look at, so it only shows that the command is
// accepted and the run ends with status 0.
const SettingCase kSettingCases[] = {
    {"Clickstr", "clickstr \"。」\",2",
     [](const Engine& e) {
       return e.text.settings.clickChars == Cp936("。」") && e.text.clickstrLines == 2;
     }},
    {"Clickskippage", "clickskippage",
     [](const Engine& e) { return e.text.settings.clickSkipPage; }},
    {"Setkinsoku", "setkinsoku \"。\",\"（\"",
     [](const Engine& e) {
       // setkinsoku replaces both lists, so nothing of the start values may remain.
       return e.text.settings.kinsokuStart == Cp936("。") &&
              e.text.settings.kinsokuEnd == Cp936("（");
     }},
    {"Addkinsoku", "addkinsoku \"～\",\"〔\"",
     [](const Engine& e) {
       // addkinsoku appends: these are the start lists with "～" and "〔" put at their ends. A
       // change to the start lists must be made here and in the definereset test as well.
       return e.text.settings.kinsokuStart == Cp936("、。，．．？！゛゜ヽヾゝゞ々ー）］｝」』～") &&
              e.text.settings.kinsokuEnd == Cp936("（［｛「『〔");
     }},
    {"DefaultFontStart", "",
     [](const Engine& e) {
       return e.text.settings.defaultFont == "\x82\x6c\x82\x72\x20\x83\x53\x83\x56\x83\x62\x83\x4e";
     }},
    {"Defaultfont", "defaultfont \"黑体\"",
     [](const Engine& e) { return e.text.settings.defaultFont == Cp936("黑体"); }},
    {"Defaultspeed", "defaultspeed 50,20,5",
     [](const Engine& e) {
       return e.text.settings.speeds == std::array<int, 3>{50, 20, 5};
     }},
    {"Windowchip", "windowchip 5\nwindowchip 7",
     [](const Engine& e) {
       // Each windowchip adds an entry instead of replacing the last one, and the order of the
       // commands is kept.
       return e.text.settings.windowChips == std::vector<int>{5, 7};
     }},
    {"Maxkaisoupage", "maxkaisoupage 40",
     [](const Engine& e) { return e.text.settings.lookbackPages == 40; }},
    {"Lookbacksp", "lookbacksp 10,11",
     [](const Engine& e) {
       const TextSettings& t = e.text.settings;
       // The command both switches the sprites on and stores their numbers, so all three fields
       // are checked.
       return t.lookbackSprites && t.lookbackUpSprite == 10 && t.lookbackDownSprite == 11;
     }},
    {"Clickvoice", "clickvoice \"c.wav\",\"p.wav\"",
     [](const Engine& e) {
       return e.text.settings.clickVoice == "c.wav" && e.text.settings.pageVoice == "p.wav";
     }},
    {"Ctrlalt", "ctrlalt", [](const Engine& e) { return e.text.settings.ctrlAltSkip; }},
    {"ModeExt", "mode_ext", [](const Engine& e) { return e.text.settings.keepAutoModeMenu; }},
    {"Windowback", "windowback", [](const Engine& e) { return e.stage.settings.windowBack; }},
    {"Humanz999", "humanz 999", [](const Engine& e) { return e.stage.settings.humanz == 999; }},
    {"HumanposStart", "",
     [](const Engine& e) {
       return e.stage.settings.humanPos == std::array<int, 3>{160, 320, 480};
     }},
    {"Humanpos", "humanpos 1,2,3",
     [](const Engine& e) {
       return e.stage.settings.humanPos == std::array<int, 3>{1, 2, 3};
     }},
    {"UnderlineStart", "", [](const Engine& e) { return e.stage.settings.underline == 480; }},
    {"Underline", "underline 400",
     [](const Engine& e) { return e.stage.settings.underline == 400; }},
    {"Bgalia", "bgalia 1,2,3,4",
     [](const Engine& e) {
       const BackgroundArea& a = e.stage.settings.backgroundArea;
       // Giving the area also switches it on.
       return a.on && a.x == 1 && a.y == 2 && a.width == 3 && a.height == 4;
     }},
    {"Noteraseman", "noteraseman", [](const Engine& e) { return e.stage.settings.notEraseMan; }},
    {"Effectblank", "effectblank 20",
     [](const Engine& e) { return e.stage.settings.effectBlank == 20; }},
    {"Effectcut", "effectcut", [](const Engine& e) { return e.stage.settings.effectCut; }},
    {"Selectcolor", "selectcolor #123456 , #abcdef",
     [](const Engine& e) {
       // The spaces around the comma and the lower-case hex digits are part of the case. The
       // digits are taken in written order, so #123456 becomes 0x123456.
       return e.selection.settings.colours == std::array<std::int32_t, 2>{0x123456, 0xABCDEF};
     }},
    {"Selectvoice", "selectvoice \"a\",\"b\",\"c\"",
     [](const Engine& e) { return e.selection.settings.voices[2] == "c"; }},
    {"Usewheel", "usewheel", [](const Engine& e) { return e.stage.settings.useWheel; }},
    {"Useescspc", "useescspc", [](const Engine& e) { return e.stage.settings.useEscSpc; }},
    {"Btnnowindowerase", "btnnowindowerase",
     [](const Engine& e) { return e.stage.settings.btnNoWindowErase; }},
    {"ModeVelin", "mode_velin", [](const Engine& e) { return e.stage.settings.modeVelin; }},
    {"ModeOrla", "mode_orla", [](const Engine& e) { return e.stage.settings.modeOrla; }},
    {"Defvoicevol", "defvoicevol 30",
     [](const Engine& e) { return e.sound.settings.voiceAttenuation == 70; }},
    {"Defsevol", "defsevol 0",
     [](const Engine& e) { return e.sound.settings.effectAttenuation == 100; }},
    {"Defbgmvol", "defbgmvol 50",
     [](const Engine& e) { return e.sound.settings.musicAttenuation == 50; }},
    {"Defmp3vol", "defmp3vol 100",
     [](const Engine& e) { return e.sound.settings.musicAttenuation == 0; }},
    {"Delbgmvol", "delbgmvol", [](const Engine& e) { return e.host.settings.noMusicVolume; }},
    {"Dsound", "dsound", [](const Engine&) { return true; }},
    {"Nodv", "nodv", [](const Engine& e) { return e.sound.settings.noMissingEffectError; }},
    {"ModeWaveDemo", "mode_wave_demo", [](const Engine& e) { return e.sound.settings.waveDemo; }},
    {"Soundpressplgin", "soundpressplgin \"Conv.DLL|WAV\"",
     [](const Engine& e) {
       // The whole argument is stored in lower case as one entry, with the part after the bar
       // still attached.
       return e.sound.settings.soundPressPlugins == std::vector<std::string>{"conv.dll|wav"};
     }},
    {"Savedir", "savedir \"save\\\"",
     [](const Engine& e) {
       // The script says "save\". The stored directory loses the trailing backslash, but the log
       // names are built from the text as given plus a separator, so they hold two backslashes in
       // a row.
       return e.persist.settings.saveDir == "save" &&
              e.vars.fileLog.fileName == "save\\\\Korvflog.dat" &&
              e.vars.labelLog.fileName == "save\\\\Korvllog.dat";
     }},
    {"SavedirPlain", "savedir \"data\"",
     [](const Engine& e) {
       // Without a trailing backslash in the argument the log name holds just one.
       return e.persist.settings.saveDir == "data" &&
              e.vars.fileLog.fileName == "data\\Korvflog.dat";
     }},
    {"SavenameStart", "",
     [](const Engine& e) {
       return e.persist.settings.saveMenuTitle == Cp936("＜存档＞") &&
              e.persist.settings.loadMenuTitle == Cp936("＜读取＞") &&
              e.persist.settings.slotWord == Cp936("进度");
     }},
    {"Savename", "savename \"s\",\"l\",\"w\"",
     [](const Engine& e) { return e.persist.settings.slotWord == "w"; }},
    {"Savenumber", "savenumber 20",
     [](const Engine& e) { return e.persist.settings.saveNumber == 20; }},
    {"Errorsave", "errorsave", [](const Engine& e) { return e.persist.settings.errorSave; }},
    {"Globalon", "globalon", [](const Engine& e) { return e.persist.settings.globalOn; }},
    {"Labellog", "labellog", [](const Engine& e) { return e.persist.settings.labelLogOn; }},
    {"Kidokuskip", "kidokuskip",
     [](const Engine& e) {
       // One flag byte covers eight bytes of script, rounded down. This script is 35 bytes plus
       // the hundred added line ends, so 135 / 8 gives 16 flag bytes.
       return e.persist.settings.kidokuSkip &&
              e.persist.readFlags.size() == static_cast<std::size_t>(e.script.buffer.length / 8);
     }},
    {"Versionstr", "versionstr \"v1\",\"v2\"",
     [](const Engine& e) { return e.host.settings.versionTexts[1] == "v2"; }},
    {"Settextspeed", "settextspeed 5,80",
     [](const Engine& e) {
       return e.host.settings.textSpeedMin == 5 && e.host.settings.textSpeedMax == 80;
     }},
    {"Menuselectcolor", "menuselectcolor #010203,#040506,#070809",
     [](const Engine& e) {
       return e.host.settings.menuSelectColours ==
              std::array<std::int32_t, 3>{0x010203, 0x040506, 0x070809};
     }},
    {"Menuselectvoice", "menuselectvoice \"1\",\"2\",\"3\",\"4\",\"5\",\"6\",\"7\"",
     [](const Engine& e) { return e.host.settings.menuSelectVoices[6] == "7"; }},
    {"Setlayer", "setlayer 31,100,\"layer.dll/a/b\"",
     [](const Engine& e) {
       const LayerDefinition& l = e.plugins.layers[31];
       // The text is split at the first slash only: "layer.dll" is the library and "a/b" stays
       // whole as the argument. Layer 31 is the highest accepted; 32 is refused in the error
       // cases.
       return l.defined && l.intervalMs == 100 && l.library == "layer.dll" && l.argument == "a/b";
     }},
    {"SetlayerWithoutArgument", "setlayer 0,0,\"layer.dll\"",
     [](const Engine& e) {
       return e.plugins.layers[0].library == "layer.dll" && e.plugins.layers[0].argument.empty();
     }},
};
// Tests get names such as Commands/SettingTest.StoresTheSetting/Clickstr. The plain TEST cases
// below are listed under SettingTest without the prefix, so a filter for one group does not pick
// up the other.
INSTANTIATE_TEST_SUITE_P(Commands, SettingTest, testing::ValuesIn(kSettingCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(SettingTest, KidokuskipReadsTheStoredFlags) {
  GameFolder folder;
  // The row of semicolons is a comment line that makes the script longer, and with it the flag
  // array, without running anything.
  folder.WriteText("0.txt", Define("kidokuskip") + std::string(200, ';') + "\n");
  folder.WriteBytes("kidoku.dat", "\x81\x02");
  std::vector<std::uint8_t> flags;
  // The flags are copied out because the engine is gone after the call.
  RunAndInspect(folder, [&](const Engine& e) { flags = e.persist.readFlags; });
  // ASSERT stops the test here if the array is too short, so the indexing below stays in range.
  ASSERT_GE(flags.size(), 2u);
  // Only the bits stored in kidoku.dat are compared, so further bits set during the run do not
  // matter.
  EXPECT_EQ(flags[0] & 0x81, 0x81);
  EXPECT_EQ(flags[1] & 0x02, 0x02);
}

struct ErrorCase {
  const char* name;
  // A std::string, not a pointer, because Repeat builds the text of one row at start-up.
  std::string settings;
  const char* record;
};
void PrintTo(const ErrorCase& c, std::ostream* os) { *os << c.name; }

class SettingErrorTest : public testing::TestWithParam<ErrorCase> {};

TEST_P(SettingErrorTest, StopsWithCaptionAndMessage) {
  const ErrorCase& c = GetParam();
  const GameResult result = RunScript(Define(c.settings));
  EXPECT_EQ(result.status, 1);
  // The line end closes the searched text, so the message must stop exactly there and not merely
  // begin the same way.
  EXPECT_NE(result.transcript.find(std::string("error: ") + c.record + "\n"), std::string::npos)
      << result.transcript;
}

std::string Repeat(const std::string& line, int times) {
  std::string out;
  // Each copy carries its own line end, so the commands stay on separate lines. Define adds one
  // more, which is just a blank line.
  for (int i = 0; i < times; ++i) out += line + "\n";
  return out;
}

// The values lie close to or beyond the limits that the settings table shows as accepted: humanz
// 999 passes and 1000 fails, volumes run from 0 to 100 and layers from 0 to 31. A colour without #
// is reported as a wrong argument of the command, while a bad digit behind the # is a syntax error
// with its own caption.
const ErrorCase kErrorCases[] = {
    {"Humanz1000", "humanz 1000", "错误: humanz的指定超出范围。"},
    {"HumanzNegative", "humanz -1", "错误: humanz的指定超出范围。"},
    {"SelectcolorWithoutHash", "selectcolor #ffffff,aaaaaa", "错误: selectcolor的参数不符。"},
    {"SelectcolorBadDigit", "selectcolor #fffffg,#aaaaaa",
     "语法错误: 色彩指定错误。请使用跟网页相同的格式（例：#75fe1b）指定色彩。"},
    {"MenuselectcolorWithoutHash", "menuselectcolor \"#ffffff\",#aaaaaa,#555599",
     "错误: menuselectcolor的参数不符。"},
    {"Defbgmvol150", "defbgmvol 150", "错误: 音量大小为０～１００。"},
    {"DefvoicevolNegative", "defvoicevol -1", "错误: 音量大小为０～１００。"},
    {"Defsevol101", "defsevol 101", "错误: 音量大小为０～１００。"},
    {"Defmp3vol200", "defmp3vol 200", "错误: 音量大小为０～１００。"},
    {"Soundpressplgin51", Repeat("soundpressplgin \"a.dll\"", 51),
     "错误: Sound press plug-in设定太多。"},
    {"SetlayerNumber", "setlayer 32,0,\"a.dll\"", "错误: 图层编号不正确。"},
    {"SetlayerNegative", "setlayer -1,0,\"a.dll\"", "错误: 图层编号不正确。"},
};
INSTANTIATE_TEST_SUITE_P(Commands, SettingErrorTest, testing::ValuesIn(kErrorCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(SettingTest, FiftySoundPressPluginsAreAccepted) {
  // The counterpart of the 51 in the error table: 50 is the last count that passes. The same name
  // is repeated, so duplicates count as separate entries.
  const GameResult result = RunScript(Define(Repeat("soundpressplgin \"a.dll\"", 50)));
  EXPECT_EQ(result.status, 0) << result.transcript;
}

// The first pass sets everything, then the game asks for definereset; the second pass's
// definition block sets nothing. Listed settings are back at their start values; the others
// keep what the first pass gave them; rmode comes back at every reset.
TEST(SettingTest, DefineresetRestoresTheListedSettings) {
  // The file "second" carries the state between passes. In the first it is missing, so all
  // settings run, then *start creates it and calls definereset. In the second the jump to *plain
  // skips the settings. At *again, %300 is set and reset is called; on the next way through, %300
  // is 1 and the run ends. %300 must therefore survive the reset. A setting added to this test
  // belongs before *plain.
  GameFolder folder;
  bool checked = false;
  std::string transcript;
  // The second game block ends at the reset's second pass through *start: "second" exists
  // and rmode 0 was undone by that reset.
  folder.WriteText("0.txt",
                   std::string() +
                       "*define\nfileexist %1,\"second\"\nif %1 = 1 goto *plain\n"
                       "clickstr \"。\",2\ndefaultspeed 1,2,3\nselectcolor #010101,#020202\n"
                       "menuselectcolor #010101,#020202,#030303\nselectvoice \"a\",\"b\",\"c\"\n"
                       "clickvoice \"c\",\"p\"\nsavename \"a\",\"b\",\"c\"\nsavenumber 3\n"
                       "humanpos 1,2,3\nunderline 7\nwindowchip 4\nsoundpressplgin \"x.dll\"\n"
                       "setkinsoku \"a\",\"b\"\nrmode 0\n"
                       "humanz 100\neffectblank 5\nclickskippage\nmaxkaisoupage 3\ndefvoicevol 10\n"
                       "savedir \"sv\"\nsettextspeed 1,2\nsetlayer 2,5,\"l.dll/x\"\nzenkakko\n"
                       "*plain\ngame\n*start\nfileexist %1,\"second\"\nif %1 = 1 goto *again\n"
                       "filecreate \"second\"\ndefinereset\n"
                       "*again\nif %300 = 1 end\nmov %300,1\nrmode 0\nreset\n");
  const int status = RunAndInspect(
      folder,
      [&](const Engine& e) {
        // Proves that the callback ran; without this flag the checks below could be skipped
        // unnoticed.
        checked = true;
        const TextSettings& text = e.text.settings;
        EXPECT_TRUE(text.clickChars.empty());
        // The line count lies outside the text settings struct but must go back together with the
        // characters.
        EXPECT_EQ(e.text.clickstrLines, 0);
        // The extra parentheses keep the commas of the array type and its values from being taken
        // as separate macro arguments.
        EXPECT_EQ(text.speeds, (std::array<int, 3>{40, 10, 0}));
        EXPECT_EQ(e.selection.settings.colours, (std::array<std::int32_t, 2>{0xFFFFFF, 0xAAAAAA}));
        EXPECT_EQ(e.host.settings.menuSelectColours,
                  (std::array<std::int32_t, 3>{0xFFFFFF, 0xAAAAAA, 0x555599}));
        EXPECT_TRUE(e.selection.settings.voices[0].empty());
        EXPECT_TRUE(text.clickVoice.empty());
        EXPECT_EQ(e.persist.settings.saveMenuTitle, Cp936("＜存档＞"));
        // Nine is the start value; the first pass had set 3.
        EXPECT_EQ(e.persist.settings.saveNumber, 9);
        EXPECT_EQ(e.stage.settings.humanPos, (std::array<int, 3>{160, 320, 480}));
        EXPECT_EQ(e.stage.settings.underline, 480);
        // The lists that grow with each command must be emptied, or every definition pass would
        // add its entries again.
        EXPECT_TRUE(text.windowChips.empty());
        EXPECT_TRUE(e.sound.settings.soundPressPlugins.empty());
        EXPECT_EQ(text.kinsokuStart, Cp936("、。，．．？！゛゜ヽヾゝゞ々ー）］｝」』"));
        EXPECT_EQ(text.kinsokuEnd, Cp936("（［｛「『"));
        // The first pass's rmode 0 and the later one at *again must both be undone.
        EXPECT_TRUE(e.host.settings.rightClickOn);
        // Kept for the life of the process.
        EXPECT_EQ(e.stage.settings.humanz, 100);
        EXPECT_EQ(e.stage.settings.effectBlank, 5);
        EXPECT_TRUE(text.clickSkipPage);
        EXPECT_EQ(text.lookbackPages, 3);
        // The first pass's defvoicevol 10, stored as 100 - 10.
        EXPECT_EQ(e.sound.settings.voiceAttenuation, 90);
        EXPECT_EQ(e.persist.settings.saveDir, "sv");
        EXPECT_EQ(e.host.settings.textSpeedMax, 2);
        // From "l.dll/x" in the first pass: layer definitions are not cleared by definereset.
        EXPECT_EQ(e.plugins.layers[2].library, "l.dll");
        EXPECT_TRUE(e.settings.zenkakko);
      },
      &transcript);
  EXPECT_EQ(status, 0) << transcript;
  // Fails if RunGame returned without ever calling the inspection, for instance because the engine
  // never got that far.
  EXPECT_TRUE(checked);
}

}  // namespace
}  // namespace korv::test
