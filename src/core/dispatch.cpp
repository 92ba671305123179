#include "core/dispatch.h"

#include <algorithm>
#include <string>
#include <vector>

#include "archive/archive_commands.h"
#include "audio/audio_commands.h"
#include "audio/channels.h"
#include "buttons/button_commands.h"
#include "core/core_commands.h"
#include "core/startup.h"
#include "graphics/graphics_commands.h"
#include "host/host.h"
#include "menus/debug_window.h"
#include "menus/menus.h"
#include "movie/movie.h"
#include "persist/persist_commands.h"
#include "plugin/plugin_commands.h"
#include "plugin_api/plugin_api_commands.h"
#include "saves/saves_commands.h"
#include "script/error.h"
#include "script/labels.h"
#include "script/messages.h"
#include "script/readers.h"
#include "text/text_commands.h"

namespace korv {
namespace {

// Every statement looks its command up here, so the table is an open-addressed array with
// a cheap hash of the short names, filled once from every subsystem's table.
class CommandMap {
 public:
  CommandMap() {
    const std::span<const CommandEntry> kCommandTables[] = {
        kCoreCommands,  kHostCommands,    kArchiveCommands, kGraphicsCommands,  kAudioCommands,
        kTextCommands,  kPersistCommands, kPluginCommands,  kPluginApiCommands, kButtonCommands,
        kSavesCommands, kMovieCommands,   kMenusCommands};
    std::size_t count = 0;
    for (std::span<const CommandEntry> table : kCommandTables) count += table.size();
    std::size_t capacity = 64;
    while (capacity < count * 4) capacity *= 2;
    slots_.resize(capacity);
    mask_ = capacity - 1;
    for (std::span<const CommandEntry> table : kCommandTables)
      for (const CommandEntry& entry : table) Insert(entry);
  }

  Command Find(std::string_view name) const {
    for (std::size_t i = Hash(name) & mask_;; i = (i + 1) & mask_) {
      const CommandEntry& slot = slots_[i];
      if (slot.run == nullptr) return nullptr;
      if (slot.name == name) return slot.run;
    }
  }

 private:
  static std::size_t Hash(std::string_view name) {
    std::uint32_t hash = 2166136261u;  // FNV-1a
    for (char c : name) hash = (hash ^ static_cast<unsigned char>(c)) * 16777619u;
    return hash;
  }

  void Insert(const CommandEntry& entry) {
    std::size_t i = Hash(entry.name) & mask_;
    while (slots_[i].run != nullptr && slots_[i].name != entry.name) i = (i + 1) & mask_;
    slots_[i] = entry;
  }

  std::vector<CommandEntry> slots_;
  std::size_t mask_ = 0;
};

// Commands that change nothing but variables, the call stack and the script position: the
// save point's copy of the text window and the stage stays valid across them, and its
// strings and arrays too unless the statement writes one.
SnapshotKeep SnapshotKeepOf(Command command, unsigned char target) {
  static const std::vector<Command> kept = [] {
    std::vector<Command> found;
    for (std::string_view name :
         {"mov",  "add",   "sub", "inc",  "dec",   "mul",   "div",   "mod",   "cmp",
          "itoa", "atoi",  "len", "mid",  "rnd",   "rnd2",  "goto",  "gosub", "return",
          "if",   "notif", "for", "next", "break", "jumpf", "jumpb", "skip"})
      if (const Command command = FindCommand(name)) found.push_back(command);
    return found;
  }();
  static const Command mov = FindCommand("mov"), add = FindCommand("add"),
                       itoa = FindCommand("itoa"), mid = FindCommand("mid");
  if (std::find(kept.begin(), kept.end(), command) == kept.end()) return SnapshotKeep::kNothing;
  // mov and add write a number only when the target is a "%" variable.
  if (command == itoa || command == mid || ((command == mov || command == add) && target != '%'))
    return SnapshotKeep::kStage;
  return SnapshotKeep::kStageAndStrings;
}

void CompileStatement(Engine& engine, CachedCommand& slot) {
  if (slot.run == cmd_if)
    CompileIf(engine, slot);
  else if (slot.run == cmd_goto || slot.run == cmd_gosub)
    CompileJump(engine, slot);
}

inline void RunCachedCommand(Engine& engine, CachedCommand& slot) {
  if (slot.keeps != SnapshotKeep::kStageAndStrings) [[unlikely]] {
    if (slot.keeps == SnapshotKeep::kNothing) {
      engine.saves.snapshot.stageCurrent = false;
      slot.run(engine);
      engine.saves.snapshot.stageCurrent = false;  // also what it changed after a snapshot
      return;
    }
    engine.saves.snapshot.stringsCurrent = false;
  }
  switch (slot.form) {
    case StatementForm::kRead: break;
    case StatementForm::kGoto:
    case StatementForm::kGosub: RunCompiledJump(engine, slot); return;
    case StatementForm::kIf:
      if (RunCompiledIf(engine, slot)) return;
      break;
  }
  slot.run(engine);
}

// Kept apart from the cached path, which then needs no stack frame of its own.
[[gnu::noinline]] void DispatchByName(Engine& engine, CachedCommand& slot) {
  Script& script = engine.script;
  const std::int32_t at = script.cursor;
  const std::uint64_t key = script.KeyOf(at);
  const std::string name = ReadName(engine);
  if (engine.waits.resetAfterWait) {
    engine.waits.resetAfterWait = false;
    EngineReset(engine);
    return;
  }
  if (script.trace.on) TraceStatement(engine, at, name);
  // "_name" is always the built-in command, even where a user command has the name.
  std::string_view command = name;
  if (!command.empty() && command[0] == '_') {
    command.remove_prefix(1);
  } else if (script.userCommandSet.contains(name)) {
    PushReturn(engine, script.cursor, Msg::kDefsubOverflow);
    JumpToLabel(engine, name);
    return;
  }
  if (const Command builtin = FindCommand(command)) {
    slot.key = key;
    slot.next = script.cursor;
    slot.run = builtin;
    slot.form = StatementForm::kRead;
    const SnapshotKeep keeps = SnapshotKeepOf(builtin, script.buffer.At(script.cursor));
    slot.keeps = keeps;
    const bool keepsStage = keeps != SnapshotKeep::kNothing;
    if (!keepsStage) engine.saves.snapshot.stageCurrent = false;
    if (keeps == SnapshotKeep::kStage) engine.saves.snapshot.stringsCurrent = false;
    builtin(engine);
    if (!keepsStage) engine.saves.snapshot.stageCurrent = false;
    // The command may have run a script of its own, or made the entry stale.
    if (slot.key == key && key == script.KeyOf(at)) CompileStatement(engine, slot);
    return;
  }
  engine.saves.snapshot.stageCurrent = false;
  if (command.size() >= 1 && command[0] == 'v') {
    PlayVoiceShorthand(engine, VoiceShorthand::kWave, command.substr(1));
    return;
  }
  if (command.size() >= 2 && command[1] == 'v' && (command[0] == 'd' || command[0] == 'm')) {
    PlayVoiceShorthand(engine,
                       command[0] == 'd' ? VoiceShorthand::kWaveOnChannel : VoiceShorthand::kMp3,
                       command.substr(2));
    return;
  }
  ReportScriptError(engine, Msg::kCaptionSyntaxError, Format(Msg::kUnknownCommand, command));
}

}  // namespace

Command FindCommand(std::string_view name) {
  static const CommandMap commands;  // immutable once merged
  return commands.Find(name);
}

bool RunCachedAtCursor(Engine& engine) {
  Script& script = engine.script;
  const std::int32_t at = script.cursor;
  CachedCommand& slot = script.commandCache[static_cast<std::uint32_t>(at) % kCommandCacheSize];
  if (slot.key != script.KeyOf(at) || engine.waits.resetAfterWait || script.trace.on) return false;
  script.cursor = slot.next;
  RunCachedCommand(engine, slot);
  return true;
}

void RunKeptCommand(Engine& engine, CachedCommand& slot) {
  engine.script.cursor = slot.next;
  RunCachedCommand(engine, slot);
}

void DispatchAtCursor(Engine& engine) {
  if (RunCachedAtCursor(engine)) return;
  Script& script = engine.script;
  DispatchByName(
      engine, script.commandCache[static_cast<std::uint32_t>(script.cursor) % kCommandCacheSize]);
}

}  // namespace korv
