// The common fatal path for script faults.
#pragma once

#include <string>
#include <string_view>

#include "platform/platform.h"
#include "script/messages.h"

namespace korv {

struct Engine;
struct ScriptBuffer;
class GameFiles;

// Thrown by ReportScriptError; the top of the run shows it and shuts down in order.
struct ScriptError {
  ScriptErrorReport report;
};

// Stops the script: composes the message with the file, line and excerpt at the cursor and
// throws ScriptError. Never returns.
[[noreturn]] void ReportScriptError(Engine& engine, Msg caption, std::string_view message);
// A caption that is not one of the engine's texts (testfunc's numbers).
[[noreturn]] void ReportScriptError(Engine& engine, std::string_view caption,
                                    std::string_view message);
[[noreturn]] inline void ReportScriptError(Engine& engine, Msg caption, Msg message) {
  ReportScriptError(engine, caption, Text(message));
}

// The location ("2.txt line:5" or "02.txt line:5") and excerpt of a fault at the cursor.
ScriptErrorReport LocateScriptError(const ScriptBuffer& buffer, std::int32_t cursor,
                                    GameFiles& files);

}  // namespace korv
