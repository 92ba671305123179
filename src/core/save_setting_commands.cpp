// Definition-block settings of the saves, the logs, the menus and the layer plug-ins.
#include <algorithm>
#include <cstring>
#include <string>

#include "core/engine.h"
#include "core/error.h"
#include "core/readers.h"
#include "core/setting_args.h"
#include "core/setting_commands.h"
#include "persist/global_data.h"
#include "platform/files.h"

namespace korv {
namespace {

// Commands that read their arguments at the script cursor and store them in the settings of the
// part concerned. Arguments are evaluated in the order written, because reading one moves the
// cursor to the next. Two commands do more than store: savedir also empties and renames both name
// logs, and kidokuskip loads the read flags at once.
void EmptyLog(NameLog& log, std::string fileName) {
  log.names.clear();
  log.present.clear();
  log.fileName = std::move(fileName);
}

}  // namespace

// The logs are named from the folder as written; the folder keeps no trailing "\". An
// empty folder means the working folder.
void cmd_savedir(Engine& engine) {
  std::string folder = FixedText(EvalString(engine));
  const std::string prefix = folder.empty() ? "" : folder + "\\";
  EmptyLog(engine.vars.fileLog, prefix + "Korvflog.dat");
  EmptyLog(engine.vars.labelLog, prefix + "Korvllog.dat");
  // Cuts a single backslash, and only after the log names were built: "save\" is stored as "save".
  if (!folder.empty() && folder.back() == '\\') folder.pop_back();
  engine.persist.settings.saveDir = std::move(folder);
}

void cmd_savename(Engine& engine) {
  // The order is fixed: save menu title, load menu title, slot word. RestorePassSettings supplies
  // the texts used without this command.
  std::array<std::string, 3> names;
  ReadTexts(engine, names);
  PersistSettings& persist = engine.persist.settings;
  persist.saveMenuTitle = std::move(names[0]);
  persist.loadMenuTitle = std::move(names[1]);
  persist.slotWord = std::move(names[2]);
}

void cmd_savenumber(Engine& engine) { engine.persist.settings.saveNumber = EvalNumber(engine); }

void cmd_errorsave(Engine& engine) { engine.settings.errorSave = true; }

void cmd_globalon(Engine& engine) { engine.persist.settings.globalOn = true; }

void cmd_labellog(Engine& engine) { engine.persist.settings.labelLogOn = true; }

void cmd_kidokuskip(Engine& engine) { LoadReadFlags(engine); }

void cmd_versionstr(Engine& engine) { ReadTexts(engine, engine.host.settings.versionTexts); }

void cmd_settextspeed(Engine& engine) {
  HostSettings& host = engine.host.settings;
  host.textSpeedMin = EvalNumber(engine);
  ExpectComma(engine);
  host.textSpeedMax = EvalNumber(engine);
}

void cmd_menuselectcolor(Engine& engine) {
  ReadColours(engine, engine.host.settings.menuSelectColours, Msg::kBadMenuselectcolor);
}

void cmd_menuselectvoice(Engine& engine) {
  ReadTexts(engine, engine.host.settings.menuSelectVoices);
}

void cmd_rmode(Engine& engine) { engine.host.settings.rightClickOn = EvalNumber(engine) != 0; }

void cmd_setlayer(Engine& engine) {
  const std::int32_t layer = EvalNumber(engine);
  ExpectComma(engine);
  const std::int32_t interval = EvalNumber(engine);
  ExpectComma(engine);
  const std::string spec = EvalString(engine);
  // Checked before the number is used as an index, so a bad layer changes no definition.
  if (layer < 0 || layer >= kLayerCount)
    ReportScriptError(engine, Msg::kCaptionError, Msg::kBadLayerNumber);
  const std::size_t slash = spec.find('/');
  LayerDefinition& definition = engine.settings.layers[static_cast<std::size_t>(layer)];
  definition.defined = true;
  definition.intervalMs = interval;
  // Split at the first slash: "a.dll/b/c" gives library "a.dll" and argument "b/c". Without a
  // slash, find returns npos and substr takes the whole text as the library.
  definition.library = spec.substr(0, slash);
  definition.argument = slash == std::string::npos ? std::string() : spec.substr(slash + 1);
}

}  // namespace korv
