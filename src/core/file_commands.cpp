// Plain files: filecreate, fileremove, fileexist, readfile.
#include <cstring>
#include <fstream>
#include <string>
#include <system_error>

#include "archive/archive.h"
#include "core/engine.h"
#include "core/general_commands.h"
#include "platform/files.h"
#include "script/error.h"
#include "script/messages.h"
#include "script/readers.h"
#include "script/targets.h"

namespace korv {
namespace {

// A string variable holds what readfile reads; beyond this a file is refused rather than
// kept whole in memory.
constexpr std::uintmax_t kMaxReadfileBytes = 16u << 20;

}  // namespace

void cmd_filecreate(Engine& engine) {
  const std::string name = EvalString(engine);
  if (name.empty()) return;
  GameFiles& files = engine.platform.files;
  std::ofstream(files.PathForWrite(name), std::ios::trunc);  // nothing happens when it fails
  files.Refresh();
}

void cmd_fileremove(Engine& engine) {
  const std::string name = EvalString(engine);
  GameFiles& files = engine.platform.files;
  if (auto path = files.Find(name)) {
    std::error_code ec;
    std::filesystem::remove(*path, ec);
    files.Refresh();
  }
}

void cmd_fileexist(Engine& engine) {
  const int n = ReadNumVarTarget(engine, Msg::kCaptionError, Msg::kBadFileexistTarget);
  ExpectComma(engine);
  const std::string name = EvalString(engine);
  const bool found = engine.platform.files.Exists(name) ||
                     (engine.archives.settings.enabled && FindInArchive(engine, name));
  engine.vars.num[n] = found ? 1 : 0;
}

// The content up to its first zero byte. A file that cannot be read, like one that is
// nowhere, leaves the variable as it was.
void cmd_readfile(Engine& engine) {
  const int n = ReadStrVarTarget(engine, Msg::kCaptionSyntaxError, Msg::kBadReadfileTarget);
  ExpectComma(engine);
  const std::string name = EvalString(engine);
  GameFiles& files = engine.platform.files;
  std::optional<std::filesystem::path> path = files.Find(name);
  if (!path) path = ExtractResource(engine, name);
  if (!path) return;
  FileRead read = ReadRegularFile(*path, kMaxReadfileBytes);
  if (read.status == ReadStatus::kTooLarge) {
    ReportScriptError(engine, Msg::kCaptionError,
                      Format(Msg::kFileTooLarge, static_cast<long long>(kMaxReadfileBytes), name));
  }
  if (!read.ok()) return;
  std::string bytes = std::move(read.bytes);
  if (const void* zero = std::memchr(bytes.data(), '\0', bytes.size()))
    bytes.resize(static_cast<const char*>(zero) - bytes.data());
  engine.vars.str[n] = std::move(bytes);
}

}  // namespace korv
