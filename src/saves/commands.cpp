// The save-slot commands: saving, loading, the save-point switch and the queries of slot
// files; the screenshot commands are in screenshot.cpp.
#include <string>

#include "platform/files.h"
#include "platform/local_time.h"
#include "saves/saves.h"
#include "saves/saves_commands.h"
#include "saves/slot_record.h"
#include "script/error.h"
#include "script/readers.h"
#include "script/targets.h"

namespace korv {
namespace {

// Each handler reads its operands from the script in the order they are written, so the Eval and
// Expect calls must keep that order, and then hands the slot number to the save code or looks at
// the slot's file. The file queries share SlotPath, which gives the same empty answer for a
// negative number and for a file that is not found.
void cmd_savegame(Engine& engine) { WriteSaveSlot(engine, EvalNumber(engine)); }

void cmd_savegame2(Engine& engine) {
  const std::int32_t n = EvalNumber(engine);
  ExpectComma(engine);
  const std::string comment = EvalString(engine);
  WriteSaveSlot(engine, n, comment);
}

void cmd_loadgame(Engine& engine) { LoadSaveSlot(engine, EvalNumber(engine)); }

void cmd_saveon(Engine& engine) { engine.persist.savePointOn = true; }

void cmd_saveoff(Engine& engine) { engine.persist.savePointOn = false; }

std::optional<std::filesystem::path> SlotPath(Engine& engine, std::int32_t n) {
  if (n < 0) return std::nullopt;
  return engine.platform.files.Find(SlotFileName(engine, n, "dat"));
}

void cmd_savefileexist(Engine& engine) {
  const int v = ReadNumVarTarget(engine, Msg::kCaptionError, Msg::kBadSavefileexistTarget);
  ExpectComma(engine);
  // A negative slot gives 0, just as a missing file does; the contents are not checked here.
  engine.vars.num[v] = SlotPath(engine, EvalNumber(engine)) ? 1 : 0;
}

void cmd_getsavestr(Engine& engine) {
  const int v = ReadStrVarTarget(engine, Msg::kCaptionSyntaxError, Msg::kBadDateFirst);
  ExpectComma(engine);
  const std::int32_t n = EvalNumber(engine);
  std::string& out = engine.vars.str[v];
  // Emptied before the file is looked for, so a failed read leaves an empty string and result 1,
  // not the old text.
  out.clear();
  const auto path = SlotPath(engine, n);
  const FileRead read = path ? ReadRegularFile(*path, kSlotFileCap) : FileRead{};
  if (!read.ok()) {
    engine.results.number = 1;
    return;
  }
  out = SlotComment(read.bytes);
}

// savetime and savetime2: the slot number, then four or five numeric variables.
void ReadSaveTime(Engine& engine, bool withYear) {
  const std::int32_t n = EvalNumber(engine);
  const Msg message = withYear ? Msg::kBadSavetime2Target : Msg::kBadSavetimeTarget;
  const int count = withYear ? 5 : 4;
  int targets[5] = {};
  for (int k = 0; k < count; ++k) {
    ExpectComma(engine);
    // The ordinals text holds two bytes per word: the third target (k = 2) takes bytes 4 and 5 for
    // its error message.
    const std::string ordinal = Text(Msg::kOrdinals).substr(2 * k, 2);
    targets[k] = ReadNumVarTarget(engine, Msg::kCaptionSyntaxError, Format(message, ordinal));
  }
  // Skips the year's target when there is one, so month[0] to month[3] are month, day, hour and
  // minute in both forms.
  const int* month = targets + (withYear ? 1 : 0);
  const auto path = SlotPath(engine, n);
  const auto time = path ? FileModifiedLocalTime(*path) : std::nullopt;
  std::array<std::int32_t, kVariableCount>& num = engine.vars.num;
  // Without a file time only the month is written, as 0, which no real month has; the other
  // variables keep their values.
  if (!time) {
    num[month[0]] = 0;
    return;
  }
  // The year counts from 1900: 2024 is stored as 124.
  if (withYear) num[targets[0]] = time->year - 1900;
  num[month[0]] = time->month;
  num[month[1]] = time->day;
  num[month[2]] = time->hour;
  num[month[3]] = time->minute;
}

void cmd_savetime(Engine& engine) { ReadSaveTime(engine, false); }

void cmd_savetime2(Engine& engine) { ReadSaveTime(engine, true); }

constexpr CommandEntry kTable[] = {
    {"deletescreenshot", cmd_deletescreenshot},
    {"getsavestr", cmd_getsavestr},
    {"getscreenshot", cmd_getscreenshot},
    {"loadgame", cmd_loadgame},
    {"savefileexist", cmd_savefileexist},
    {"savegame", cmd_savegame},
    {"savegame2", cmd_savegame2},
    {"saveoff", cmd_saveoff},
    {"saveon", cmd_saveon},
    {"savescreenshot", cmd_savescreenshot},
    {"savescreenshot2", cmd_savescreenshot2},
    {"savetime", cmd_savetime},
    {"savetime2", cmd_savetime2},
};

}  // namespace

const std::span<const CommandEntry> kSavesCommands{kTable};

}  // namespace korv
