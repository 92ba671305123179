/*
 * Runs a whole game from start-up to exit status. RunGame builds the engine and calls Initialise,
 * which repeats RunPass without end. A pass reads the script, restores the settings, runs the
 * definition block and then plays games in a loop, each begun by EngineReset. A restart request
 * makes RunPass return, so the next pass begins; the other ends travel as exceptions up to
 * RunGame, which turns them into the status and shuts down.
 */
#include "core/startup.h"

#include <cstdio>
#include <exception>
#include <memory>
#include <sstream>

#include "archive/archive.h"
#include "audio/audio_commands.h"
#include "audio/channels.h"
#include "buttons/buttons.h"
#include "core/csv_file.h"
#include "core/engine.h"
#include "core/interpreter.h"
#include "core/script_watch.h"
#include "graphics/graphics_commands.h"
#include "graphics/image_loader.h"
#include "graphics/present.h"
#include "graphics/stage.h"
#include "host/host.h"
#include "menus/menu_bar.h"
#include "menus/menus.h"
#include "persist/environment.h"
#include "persist/global_data.h"
#include "persist/persist_commands.h"
#include "platform/files.h"
#include "saves/saves.h"
#include "script/error.h"
#include "script/labels.h"
#include "script/script_loader.h"
#include "text/message_window.h"
#include "text/page_log.h"
#include "text/text_commands.h"
#include "text/waits.h"

namespace korv {
namespace {

// The file whose presence turns on the author's debug features.
constexpr const char* kDebugMarkerFile = "korvdebug.txt";

// A missing file leaves the defaults. Only the first nine bytes of a line are compared, so text
// after the word does no harm, and a shorter line simply does not match.
void ReadConfig(Engine& engine) {
  const auto text = engine.platform.files.ReadText("config.txt");
  if (!text) return;
  std::istringstream lines(*text);
  for (std::string line; std::getline(lines, line);)
    if (line.compare(0, 9, "cdfadeoff") == 0) engine.startup.cdFadeOff = true;
}

// Clamped so that the border can serve as a loop end over the variable arrays. With 200, variables
// 0 to 199 are local and the rest global.
int GlobalBorder(const Engine& engine) {
  return std::clamp(engine.startup.globalBorder, 0, kVariableCount);
}

// Stops at the border, so a new game keeps the global variables.
void ClearLocalVariables(Engine& engine) {
  for (int i = 0; i < GlobalBorder(engine); ++i) {
    engine.vars.num[i] = 0;
    engine.vars.str[i].clear();
  }
}

}  // namespace

// RunPass calls this before the definition block runs, so the block's commands write over the
// start values and not the other way round.
void RestorePassSettings(Engine& engine) {
  ResetTextSettings(engine);
  ResetStageSettings(engine);
  ResetHostSettings(engine);
  ResetMenuSettings(engine);
  ResetSoundSettings(engine);
  ResetPersistSettings(engine);
}

namespace {

// Everything from the restart point on: the script is read anew and the definition block
// runs again.
void RunPass(Engine& engine) {
  StartupState& startup = engine.startup;
  Script& script = engine.script;
  // The definition block registers its commands again with defsub; without clearing, each restart
  // would add them a second time.
  script.userCommands.clear();
  script.userCommandSet.clear();
  LoadEnvironmentFolder(engine);
  engine.vars.ClearLimits();
  engine.vars.arrays.clear();
  engine.vars.arrayOrder.clear();
  engine.waits.readOnlySkip = true;
  engine.waits.leftClick = engine.waits.rightClick = false;
  engine.waits.resetPending = engine.waits.resetAfterWait = false;
  engine.traps = Traps{};
  engine.hooks = Hooks{};
  ResetArchiveSettings(engine);
  ResetImageSettings(engine);
  script.labels = LabelTable{};
  engine.random.seed(engine.platform.clock.NowMs());
  StopAllSound(engine, true);

  // Loading comes before the settings and the surfaces, because both depend on the screen size the
  // script asks for.
  LoadScript(engine);
  WatchScriptFiles(engine);
  RestorePassSettings(engine);
  CreateScreenSurfaces(engine);
  ClearLocalVariables(engine);
  LoadGlobalVariables(engine);
  engine.vars.numAliases = {};
  engine.vars.strAliases = {};
  // Must be off before the game loop below; left on, the check after the first game would start
  // another pass at once.
  startup.restartRequested = false;

  // The table was emptied above, and the jumps made while the script runs need it filled.
  BuildLabelTable(engine);
  RunInterpreter(engine, true);
  // Taken only now, because defaultfont in the definition block may have changed the name.
  engine.text.fontSetting = engine.text.settings.defaultFont;
  LoadLogs(engine);
  LoadLookbackButtons(engine);
  LoadEnvironment(engine);
  MarkCurrentFontItem(engine);

  Window& window = engine.platform.window;
  window.Show();
  RepaintWindow(engine);
  engine.platform.clock.SleepMs(500);
  window.StartTimer(kHousekeepingTimer, kHousekeepingIntervalMs);
  startup.firstPass = false;

  // One turn is one game. When the interpreter returns without a restart or quit request, the next
  // turn resets the engine and begins again at "start".
  for (;;) {
    EngineReset(engine);
    engine.platform.clock.SleepMs(5);
    RunInterpreter(engine, false);
    if (startup.restartRequested) return;
    if (startup.quitRequested) throw RunStop{RunStop::Reason::kWindowClosed};
  }
}

// Never returns normally: the loop ends only when a pass throws ScriptError, RunStop or another
// exception.
void Initialise(Engine& engine) {
  engine.random.seed(engine.platform.clock.NowMs());
  ReadConfig(engine);
  engine.startup.debugMarker = engine.platform.files.Exists(kDebugMarkerFile);
  engine.startup.restartRequested = false;
  for (;;) RunPass(engine);
}

// What every end of a run does, in order: sound stops, the window goes.
void ShutDown(Engine& engine) { ShutDownInOrder(engine); }

}  // namespace

void EngineReset(Engine& engine) {
  engine.saves.snapshot.stageCurrent = false;
  // Clearing and repainting every screen Surface costs as much as thousands of statements.
  CountBusyWork(engine, 4096);
  CloseCsvFile(engine);
  // The fade times are set to zero around StopAllSound so that the reset does not wait for a
  // fade-out, then put back because the script's choice outlives the reset.
  const int fadeOut = engine.sound.fadeOutMs, cdFadeOut = engine.sound.cdFadeOutMs;
  engine.sound.fadeOutMs = engine.sound.cdFadeOutMs = 0;
  StopAllSound(engine, true);
  engine.startup.audioThreadStarted = true;
  engine.sound.fadeOutMs = fadeOut;
  engine.sound.cdFadeOutMs = cdFadeOut;

  ResetMessageWindow(engine);
  ResetStage(engine);
  ResetWaits(engine);
  ResetButtons(engine);
  ResetPageLog(engine);
  engine.waits.resetAfterWait = engine.waits.loadDone = engine.waits.waitInterrupted = false;
  engine.persist.savePointOn = true;
  engine.saves.hookHoldsSavePoint = false;
  engine.host.settings.rightClickOn = true;

  engine.traps.clickLabel.clear();
  engine.traps.timerLabel.clear();
  engine.traps.clickValueArmed = false;
  ClearLocalVariables(engine);
  if (engine.archives.settings.enabled) BuildArchiveIndex(engine);
  JumpToLabel(engine, "start");
  // Empties the call stack, so no return can lead back into the game before.
  engine.calls.Pop(engine.calls.Count());
}

int RunGame(Platform& platform, const std::function<void(const Engine&)>& atEnd) {
  // A write over a file-size limit then fails like any other, and the old file stays.
  IgnoreFileSizeSignal();
  RemoveStaleTempFolders();
  auto engine = std::make_unique<Engine>(platform);
  // The handler holds a reference to the local engine pointer, so it has to be removed before this
  // function ends; that happens after the shut-down.
  platform.window.SetEventHandler([&engine](const WindowEvent& event) {
    const PresentHolding notWhileHandling(*engine, false);
    HandleWindowEvent(*engine, event);
  });
  int status = 0;
  try {
    Initialise(*engine);
  } catch (const ScriptError& error) {
    // Held pictures go out first, so the window is up to date when the error dialog opens.
    FlushHeldPresents(*engine);
    SaveAfterError(*engine);
    platform.dialogs.ShowScriptError(error.report);
    status = 1;
  } catch (const RunStop& stop) {
    // The status stays 0 except for a timeout. A closed window also leaves no record in the
    // transcript.
    switch (stop.reason) {
      case RunStop::Reason::kEnd: platform.transcript.Record("end"); break;
      case RunStop::Reason::kInputExhausted: platform.transcript.Record("input exhausted"); break;
      case RunStop::Reason::kTimeout:
        platform.transcript.Record("timeout");
        status = 3;
        break;
      case RunStop::Reason::kWindowClosed: break;
    }
  }
  FlushHeldPresents(*engine);
  // A failure while shutting down is caught here, so the status already found is still returned
  // and atEnd still runs.
  try {
    ShutDown(*engine);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "korv: shutting down: %s\n", error.what());
  } catch (...) {
    // Nothing more is shown once the run is over.
  }
  platform.window.SetEventHandler({});
  FlushHeldPresents(*engine);
  if (atEnd) atEnd(*engine);
  return status;
}

}  // namespace korv
