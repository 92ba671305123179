// The persist commands: the definition-block settings of the saves, global data and logs.
#include <algorithm>
#include <cstring>
#include <string>

#include "core/engine.h"
#include "persist/global_data.h"
#include "persist/persist_commands.h"
#include "platform/files.h"
#include "script/error.h"
#include "script/readers.h"
#include "script/setting_args.h"

namespace korv {
namespace {

// Names and file name change together, so entries gathered under the old name are not written to
// the new file.
void EmptyLog(NameLog& log, std::string fileName) {
  log.names.clear();
  log.present.clear();
  log.fileName = std::move(fileName);
}

// The logs are named from the folder as written; the folder keeps no trailing "\". An
// empty folder means the working folder.
void cmd_savedir(Engine& engine) {
  std::string folder = FixedText(EvalString(engine));
  // Built before the trailing backslash is taken off: "sav" and "sav\" both keep the folder "sav",
  // but the second puts two backslashes into the log names.
  const std::string prefix = folder.empty() ? "" : folder + "\\";
  EmptyLog(engine.vars.fileLog, prefix + "Korvflog.dat");
  EmptyLog(engine.vars.labelLog, prefix + "Korvllog.dat");
  if (!folder.empty() && folder.back() == '\\') folder.pop_back();
  engine.persist.settings.saveDir = std::move(folder);
}

void cmd_savename(Engine& engine) {
  std::array<std::string, 3> names;
  // The texts are taken in script order: save title, load title, slot word.
  ReadTexts(engine, names);
  PersistSettings& persist = engine.persist.settings;
  persist.saveMenuTitle = std::move(names[0]);
  persist.loadMenuTitle = std::move(names[1]);
  persist.slotWord = std::move(names[2]);
}

void cmd_savenumber(Engine& engine) { engine.persist.settings.saveNumber = EvalNumber(engine); }

void cmd_errorsave(Engine& engine) { engine.persist.settings.errorSave = true; }

// Just a switch: SavePersistentData writes the global variables when it is set.
void cmd_globalon(Engine& engine) { engine.persist.settings.globalOn = true; }

void cmd_labellog(Engine& engine) { engine.persist.settings.labelLogOn = true; }

// Unlike the switches around it, this reads its file at once, from the save folder set so far; a
// later savedir does not change what was read. LoadReadFlags turns the setting on itself, even
// when there is no file.
void cmd_kidokuskip(Engine& engine) { LoadReadFlags(engine); }

constexpr CommandEntry kTable[] = {
    {"errorsave", cmd_errorsave},   {"globalon", cmd_globalon}, {"kidokuskip", cmd_kidokuskip},
    {"labellog", cmd_labellog},     {"savedir", cmd_savedir},   {"savename", cmd_savename},
    {"savenumber", cmd_savenumber},
};

}  // namespace

const std::span<const CommandEntry> kPersistCommands{kTable};

// Only the titles, the slot word and the save number go back; the folder and the switches stay as
// they are.
void ResetPersistSettings(Engine& engine) {
  PersistSettings& persist = engine.persist.settings;
  persist.saveMenuTitle = Text(Msg::kSaveMenuTitle);
  persist.loadMenuTitle = Text(Msg::kLoadMenuTitle);
  persist.slotWord = Text(Msg::kSlotWord);
  // Taken from a fresh record, so the default number is written in one place.
  persist.saveNumber = PersistSettings{}.saveNumber;
}

}  // namespace korv
