// System services: getversion, caption, date, time, getreg, getini, mesbox, yesnobox,
// okcancelbox, winexec, shell, chkdbg, testfunc.
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <system_error>

#include "core/engine.h"
#include "core/general_commands.h"
#include "core/startup.h"
#include "platform/files.h"
#include "platform/ini_file.h"
#include "platform/local_time.h"
#include "platform/registry_file.h"
#include "script/error.h"
#include "script/readers.h"
#include "script/targets.h"
#include "script/variables.h"

namespace korv {
namespace {

constexpr std::int32_t kEngineVersion = 274;
// chkdbg looks for a file of this name in the game folder.
constexpr const char* kDebugCheckFile = "27400274";
constexpr std::size_t kRegistryValueBytes = 255;  // a 256-byte buffer with its terminator
constexpr std::size_t kIniValueBytes = 255;
constexpr int kProgramPollMs = 10;

std::size_t CharacterBoundary(std::string_view text, std::size_t maxBytes) {
  std::size_t cut = 0;
  while (cut < text.size()) {
    const unsigned char c = static_cast<unsigned char>(text[cut]);
    const std::size_t width = c >= 0x81 && c <= 0xFE ? 2 : 1;
    if (cut + width > maxBytes) break;
    cut += width;
  }
  return cut;
}

// The three destinations of date and time, each "%" and a numeric expression.
struct Triple {
  int first, second, third;
};

Triple ReadTriple(Engine& engine, Msg first, Msg second, Msg third) {
  const TargetNumber how = TargetNumber::kExpression;
  Triple t{};
  t.first = ReadNumVarTarget(engine, Msg::kCaptionSyntaxError, first, how);
  ExpectComma(engine);
  t.second = ReadNumVarTarget(engine, Msg::kCaptionSyntaxError, second, how);
  ExpectComma(engine);
  t.third = ReadNumVarTarget(engine, Msg::kCaptionSyntaxError, third, how);
  return t;
}

// A message box with the window's housekeeping timer stopped while it shows.
MessageBoxAnswer ShowBox(Engine& engine, std::string_view text, std::string_view title,
                         MessageBoxKind kind) {
  Window& window = engine.platform.window;
  window.StopTimer(kHousekeepingTimer);
  const MessageBoxAnswer answer = engine.platform.dialogs.MessageBox(title, text, kind);
  window.StartTimer(kHousekeepingTimer, kHousekeepingIntervalMs);
  return answer;
}

void QuestionBox(Engine& engine, Msg wrongTarget, MessageBoxKind kind) {
  const int n = ReadNumVarTarget(engine, Msg::kCaptionSyntaxError, wrongTarget);
  ExpectComma(engine);
  const std::string text = EvalString(engine);
  ExpectComma(engine);
  const std::string title = EvalString(engine);
  const MessageBoxAnswer answer = ShowBox(engine, text, title, kind);
  engine.vars.num[n] = answer == MessageBoxAnswer::kYes || answer == MessageBoxAnswer::kOk;
}

enum class ProgramAnswer { kNone, kContinue, kQuit };

// What a started program wrote into its answer file: "continue" lets the engine go on,
// "quit" ends it.
ProgramAnswer ReadAnswer(const std::filesystem::path& file) {
  if (!OpensAsRegularFile(file)) return ProgramAnswer::kNone;
  std::ifstream in(file);
  std::string word;
  if (!(in >> word)) return ProgramAnswer::kNone;
  if (word == "continue") return ProgramAnswer::kContinue;
  if (word == "quit") return ProgramAnswer::kQuit;
  return ProgramAnswer::kNone;
}

}  // namespace

void cmd_getversion(Engine& engine) {
  const int n = ReadNumVarTarget(engine, Msg::kCaptionSyntaxError, Msg::kBadGetversionTarget,
                                 TargetNumber::kExpression);
  engine.vars.num[n] = kEngineVersion;
  ApplyLimits(engine.vars);
}

void cmd_caption(Engine& engine) { engine.platform.window.SetCaption(EvalString(engine)); }

void cmd_date(Engine& engine) {
  const Triple t = ReadTriple(engine, Msg::kBadDateFirst, Msg::kBadDateSecond, Msg::kBadDateThird);
  const LocalTime now = CurrentLocalTime();
  engine.vars.num[t.first] = now.year % 100;
  engine.vars.num[t.second] = now.month;
  engine.vars.num[t.third] = now.day;
}

void cmd_time(Engine& engine) {
  const Triple t = ReadTriple(engine, Msg::kBadTimeFirst, Msg::kBadTimeSecond, Msg::kBadTimeThird);
  const LocalTime now = CurrentLocalTime();
  engine.vars.num[t.first] = now.hour;
  engine.vars.num[t.second] = now.minute;
  engine.vars.num[t.third] = now.second;
}

void cmd_getreg(Engine& engine) {
  const int n = ReadStrVarTarget(engine, Msg::kCaptionSyntaxError, Msg::kBadGetregTarget,
                                 TargetNumber::kExpression);
  ExpectComma(engine);
  const std::string keyPath = EvalString(engine);
  ExpectComma(engine);
  const std::string valueName = EvalString(engine);
  std::string value;
  if (auto file = engine.platform.files.ReadText(kRegistryFileName))
    if (auto found = FindRegistryValue(*file, keyPath, valueName))
      value = found->substr(0, CharacterBoundary(*found, kRegistryValueBytes));
  engine.vars.str[n] = std::move(value);
}

// A bare file name, which Windows looks for in its own folder, is looked for in the game
// folder like every other name.
void cmd_getini(Engine& engine) {
  const int n = ReadStrVarTarget(engine, Msg::kCaptionSyntaxError, Msg::kBadGetiniTarget,
                                 TargetNumber::kExpression);
  ExpectComma(engine);
  const std::string file = EvalString(engine);
  ExpectComma(engine);
  const std::string section = EvalString(engine);
  ExpectComma(engine);
  const std::string key = EvalString(engine);
  std::string value;
  if (auto path = engine.platform.files.Find(file))
    if (auto found = ReadIniValue(*path, section, key, kIniValueBytes)) value = std::move(*found);
  engine.vars.str[n] = std::move(value);
}

void cmd_mesbox(Engine& engine) {
  const std::string text = EvalString(engine);
  ExpectComma(engine);
  const std::string title = EvalString(engine);
  ShowBox(engine, text, title, MessageBoxKind::kOk);
}

void cmd_yesnobox(Engine& engine) {
  QuestionBox(engine, Msg::kBadYesnoboxTarget, MessageBoxKind::kYesNo);
}

void cmd_okcancelbox(Engine& engine) {
  QuestionBox(engine, Msg::kBadOkcancelboxTarget, MessageBoxKind::kOkCancel);
}

// The started program answers through the file named by KORV_ANSWER in its environment;
// a waiting engine also goes on when the program ends. A program that cannot be started is
// a warning, not a fault: the game goes on as if it had run.
void cmd_winexec(Engine& engine) {
  const std::string commandLine = EvalString(engine);
  ExpectComma(engine);
  const bool wait = EvalNumber(engine) != 0;
  // CD audio, MIDI and the wave channel stop here once the audio channels have them.
  Processes* processes = engine.platform.processes;
  const std::filesystem::path answerFile =
      engine.platform.files.TempFolder() /
      ("answer" + std::to_string(++engine.general.programsStarted));
  std::error_code ec;
  std::filesystem::remove(answerFile, ec);
  const int id = processes ? processes->Start(commandLine, answerFile.native()) : -1;
  if (id < 0) {
    std::cerr << "korv: winexec: cannot start the program\n";
    return;
  }
  if (!wait) return;
  Window& window = engine.platform.window;
  for (;;) {
    window.PumpOneMessage(PumpSleep::kNone);
    const ProgramAnswer answer = ReadAnswer(answerFile);
    if (answer == ProgramAnswer::kQuit) throw RunStop{RunStop::Reason::kWindowClosed};
    if (answer == ProgramAnswer::kContinue || engine.startup.quitRequested) break;
    if (processes->WaitForExit(id, kProgramPollMs)) {
      if (ReadAnswer(answerFile) == ProgramAnswer::kQuit)
        throw RunStop{RunStop::Reason::kWindowClosed};
      break;
    }
  }
  std::filesystem::remove(answerFile, ec);
}

void cmd_shell(Engine& engine) {
  const std::string target = EvalString(engine);
  if (engine.platform.processes) engine.platform.processes->Open(target);
}

void cmd_chkdbg(Engine& engine) {
  const int n = ReadNumVarTarget(engine, Msg::kCaptionSyntaxError, Msg::kBadChkdbgTarget);
  engine.vars.num[n] = engine.platform.files.Exists(kDebugCheckFile) ? 1 : 0;
}

// Two numbers of the sprite table: its size and the sprite number that splits it around the
// standing characters.
void cmd_testfunc(Engine& engine) {
  ReportScriptError(engine, std::to_string(1000), std::to_string(engine.stage.settings.humanz));
}

}  // namespace korv
