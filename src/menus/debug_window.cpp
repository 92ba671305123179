#include "menus/debug_window.h"

#include <filesystem>
#include <string>
#include <system_error>

#include "core/engine.h"
#include "graphics/stage.h"
#include "platform/files.h"
#include "script/error.h"
#include "script/lead_byte.h"
#include "script/messages.h"
#include "script/readers.h"

namespace korv {
namespace {

constexpr std::string_view kLogName = "debuglog.txt";
constexpr std::string_view kLineEnd = "\r\n";
// The window sits this far below the bottom of the game's screen.
constexpr int kGapBelowScreen = 40;
// What the window shows stays small, so a loop that reads thousands of variables in one
// statement does not rebuild a huge text on each read: the statement's lines, then as many
// of the latest value lines as fit, each cut to a readable length.
constexpr std::size_t kViewBytes = 1000;
constexpr std::size_t kLineBytes = 200;

// The line cut after whole characters, marked when cut.
std::string CutLine(std::string_view line) {
  if (line.size() <= kLineBytes) return std::string(line);
  constexpr std::string_view kMark = "...";
  std::size_t end = 0;
  while (end < line.size()) {
    const std::size_t width =
        IsLeadByte(static_cast<unsigned char>(line[end])) && end + 1 < line.size() ? 2 : 1;
    if (end + width > kLineBytes - kMark.size()) break;
    end += width;
  }
  return std::string(line.substr(0, end)) + std::string(kMark);
}

void Forget(Engine& engine) {
  DebugWindowState& debug = engine.menus.debug;
  debug.open = false;
  debug.statement.clear();
  debug.values.clear();
  debug.valueBytes = 0;
  engine.script.trace.on = false;
}

// The player may have closed it since the last look.
DebugWindow* OpenWindow(Engine& engine) {
  DebugWindow* window = engine.platform.debugWindow;
  if (engine.menus.debug.open && window != nullptr && window->DebugWindowOpen()) return window;
  Forget(engine);
  return nullptr;
}

void Show(const DebugWindowState& debug, DebugWindow& window) {
  std::string text = debug.statement;
  for (const std::string& value : debug.values) (text += kLineEnd) += value;
  window.SetDebugText(text);
}

// Appends the line and a line end to debuglog.txt while debuglog is set. A file that cannot
// be opened is skipped, and so is one that is no plain file of the game folder.
void WriteLog(Engine& engine, std::string_view line) {
  DebugWindowState& debug = engine.menus.debug;
  if (debug.logLevel == 0 || debug.logUnusable) return;
  if (!debug.log) {
    GameFiles& files = engine.platform.files;
    const std::filesystem::path path = files.PathForWrite(kLogName);
    std::error_code ec;
    const bool exists = std::filesystem::exists(path, ec);
    const bool usable = exists ? std::filesystem::is_regular_file(path, ec) && files.Inside(path)
                               : files.FolderInside(kLogName);
    std::FILE* file = usable ? std::fopen(path.c_str(), "ab") : nullptr;
    if (file == nullptr) {
      debug.logUnusable = true;
      return;
    }
    debug.log.reset(file);
    if (!exists) files.Refresh();
  }
  std::FILE* file = debug.log.get();
  std::fwrite(line.data(), 1, line.size(), file);
  std::fwrite(kLineEnd.data(), 1, kLineEnd.size(), file);
  std::fflush(file);
}

}  // namespace

void OpenDebugWindow(Engine& engine) {
  DebugWindow* window = engine.platform.debugWindow;
  if (window == nullptr || OpenWindow(engine) != nullptr) return;
  window->OpenDebugWindow(Text(Msg::kCaptionDebugWindow), Text(Msg::kCaptionStepping),
                          ScreenHeight(engine) + kGapBelowScreen);
  if (!window->DebugWindowOpen()) return;
  engine.menus.debug.open = true;
  engine.script.trace.on = true;
}

void TraceStatement(Engine& engine, std::int32_t commandStart, std::string_view name) {
  DebugWindow* window = OpenWindow(engine);
  if (window == nullptr) return;
  const ScriptBuffer& buffer = engine.script.buffer;
  const std::string heading =
      Format(Msg::kTraceStatement,
             LocateScriptError(buffer, commandStart, engine.platform.files).location, name);
  std::int32_t end = commandStart;
  while (buffer.At(end) != 0 && buffer.At(end) != '\n') ++end;
  const std::string line = "> " + buffer.text.substr(commandStart, end - commandStart);

  DebugWindowState& debug = engine.menus.debug;
  debug.statement = CutLine(heading) + std::string(kLineEnd) + CutLine(line);
  debug.values.clear();
  debug.valueBytes = 0;
  Show(debug, *window);
  engine.platform.transcript.Record("debug", heading);
  engine.platform.transcript.Record("debug", line);
  WriteLog(engine, heading + std::string(kLineEnd) + line);
}

void TraceValue(Engine& engine, const std::string& text) {
  DebugWindow* window = OpenWindow(engine);
  if (window == nullptr) return;
  DebugWindowState& debug = engine.menus.debug;
  debug.values.push_back(CutLine(text));
  debug.valueBytes += debug.values.back().size() + kLineEnd.size();
  while (debug.statement.size() + debug.valueBytes > kViewBytes && debug.values.size() > 1) {
    debug.valueBytes -= debug.values.front().size() + kLineEnd.size();
    debug.values.pop_front();
  }
  Show(debug, *window);
  engine.platform.transcript.Record("debug", text);
  WriteLog(engine, text);
}

void StepAfterCommand(Engine& engine) {
  DebugWindow* window = OpenWindow(engine);
  if (window == nullptr || !window->DebugStepTicked() || engine.startup.quitRequested) return;
  window->WaitForStep(Text(Msg::kCaptionStepping), Text(Msg::kStepping));
}

void cmd_createdebugwindow(Engine& engine) { OpenDebugWindow(engine); }

void cmd_debuglog(Engine& engine) { engine.menus.debug.logLevel = EvalNumber(engine); }

}  // namespace korv
