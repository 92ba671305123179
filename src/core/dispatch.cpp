#include "core/dispatch.h"

#include <string>
#include <unordered_map>

#include "audio/channels.h"
#include "core/error.h"
#include "core/labels.h"
#include "core/startup.h"

namespace korv {
namespace {

using CommandMap = std::unordered_map<std::string_view, Command>;

CommandMap MergeCommandTables() {
  CommandMap map;
  for (std::span<const CommandEntry> table : {kCoreCommands})
    for (const CommandEntry& entry : table) map.emplace(entry.name, entry.run);
  return map;
}

}  // namespace

Command FindCommand(std::string_view name) {
  static const CommandMap commands = MergeCommandTables();  // immutable once merged
  const auto found = commands.find(name);
  return found == commands.end() ? nullptr : found->second;
}

void DispatchCommand(Engine& engine, std::string_view name, bool /*definitionBlock*/) {
  if (engine.waits.resetAfterWait) {
    engine.waits.resetAfterWait = false;
    EngineReset(engine);
    return;
  }
  if (!name.empty() && name[0] == '_') {
    name.remove_prefix(1);
  } else if (!engine.script.userCommandSet.empty() &&
             engine.script.userCommandSet.contains(std::string(name))) {
    PushReturn(engine, engine.script.cursor, Msg::kDefsubOverflow);
    JumpToLabel(engine, name);
    return;
  }
  if (Command command = FindCommand(name)) {
    command(engine);
    return;
  }
  if (name.size() >= 1 && name[0] == 'v') {
    PlayVoiceShorthand(engine, VoiceShorthand::kWave, name.substr(1));
    return;
  }
  if (name.size() >= 2 && name[1] == 'v' && (name[0] == 'd' || name[0] == 'm')) {
    PlayVoiceShorthand(engine, name[0] == 'd' ? VoiceShorthand::kWaveOnChannel
                                              : VoiceShorthand::kMp3,
                       name.substr(2));
    return;
  }
  ReportScriptError(engine, Msg::kCaptionSyntaxError, Format(Msg::kUnknownCommand, name));
}

}  // namespace korv
