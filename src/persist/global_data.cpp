#include "persist/global_data.h"

#include <algorithm>
#include <cstring>

#include "core/engine.h"
#include "persist/environment.h"
#include "platform/files.h"
#include "script/variables.h"

namespace korv {
namespace {

// The names of both logs are scrambled with this key. A scrambled byte equal to '"' would end
// its entry early, and only the byte 01 (never in a file or label name) scrambles to it.
constexpr std::uint8_t kLogKey = 0x23;
constexpr std::size_t kLogNameCapacity = 511;  // bytes of a name read back

void AppendInt32(std::string& out, std::int32_t value) {
  const auto bits = static_cast<std::uint32_t>(value);
  for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<char>(bits >> shift));
}

std::string SerialiseGlobals(const Engine& engine) {
  std::string out;
  for (int i = std::max(0, engine.startup.globalBorder); i < kVariableCount; ++i) {
    AppendInt32(out, engine.vars.num[i]);
    out += engine.vars.str[i];
    out.push_back('\0');
  }
  return out;
}

void WriteFile(Engine& engine, const std::string& name, std::string_view bytes) {
  engine.platform.files.WriteAtomically(name, bytes);
}

}  // namespace

std::string InSaveFolder(const Engine& engine, std::string_view name) {
  const std::string& folder = engine.persist.settings.saveDir;
  return folder.empty() ? std::string(name) : folder + "\\" + std::string(name);
}

std::string SerialiseLog(const NameLog& log) {
  std::string out = std::to_string(log.names.size()) + "\n";
  for (const std::string& name : log.names) {
    out.push_back('"');
    for (char c : name) out.push_back(static_cast<char>(static_cast<std::uint8_t>(c) ^ kLogKey));
    out.push_back('"');
  }
  return out;
}

// A name that does not start with '"' stays empty (its byte is read again as the next
// entry's start); a name runs to the next '"' or the end of the file.
void ParseLog(NameLog& log, std::string_view bytes) {
  std::size_t at = 0;
  long count = 0;
  while (at < bytes.size() && bytes[at] >= '0' && bytes[at] <= '9' && count < 1'000'000)
    count = count * 10 + (bytes[at++] - '0');
  if (at < bytes.size() && bytes[at] == '\n') ++at;
  for (long entry = 0; entry < count && at < bytes.size(); ++entry) {
    if (bytes[at] != '"') continue;
    const std::size_t start = ++at;
    while (at < bytes.size() && bytes[at] != '"') ++at;
    std::string name(bytes.substr(start, std::min(at - start, kLogNameCapacity)));
    for (char& c : name) c = static_cast<char>(static_cast<std::uint8_t>(c) ^ kLogKey);
    if (at < bytes.size()) ++at;
    if (!name.empty()) LogAdd(log, name);
  }
}

void SavePersistentData(Engine& engine) {
  Persist& persist = engine.persist;
  if (persist.settings.kidokuSkip) {
    const auto& flags = persist.readFlags;
    WriteFile(engine, InSaveFolder(engine, "kidoku.dat"),
              {reinterpret_cast<const char*>(flags.data()), flags.size()});
  }
  if (persist.settings.globalOn)
    WriteFile(engine, InSaveFolder(engine, "gloval.sav"), SerialiseGlobals(engine));
  WriteFile(engine, "envdata", SerialiseEnvironment(CaptureEnvironment(engine)));
  if (engine.images.settings.fileLog)
    WriteFile(engine, engine.vars.fileLog.fileName, SerialiseLog(engine.vars.fileLog));
  if (persist.settings.labelLogOn)
    WriteFile(engine, engine.vars.labelLog.fileName, SerialiseLog(engine.vars.labelLog));
}

void ParseGlobalVariables(Variables& vars, int border, std::string_view bytes) {
  border = std::clamp(border, 0, kVariableCount);
  for (int i = border; i < kVariableCount; ++i) {
    vars.num[i] = 0;
    vars.str[i].clear();
  }
  std::size_t at = 0;
  for (int i = border; i < kVariableCount && at + 4 <= bytes.size(); ++i) {
    std::uint32_t bits = 0;
    for (int k = 0; k < 4; ++k)
      bits |= std::uint32_t{static_cast<std::uint8_t>(bytes[at + k])} << (8 * k);
    at += 4;
    vars.num[i] = static_cast<std::int32_t>(bits);
    const std::size_t end = std::min(bytes.find('\0', at), bytes.size());
    vars.str[i].assign(bytes.substr(at, end - at));
    at = end + 1;
  }
}

void LoadGlobalVariables(Engine& engine) {
  const auto stored = engine.platform.files.ReadBinary(InSaveFolder(engine, "gloval.sav"));
  ParseGlobalVariables(engine.vars, engine.startup.globalBorder, stored ? *stored : "");
}

void LoadReadFlags(Engine& engine) {
  std::vector<std::uint8_t>& flags = engine.persist.readFlags;
  flags.assign(static_cast<std::size_t>(std::max(engine.script.buffer.length, 0)) / 8, 0);
  if (auto stored = engine.platform.files.ReadBinary(InSaveFolder(engine, "kidoku.dat")))
    std::memcpy(flags.data(), stored->data(), std::min(stored->size(), flags.size()));
  engine.persist.settings.kidokuSkip = true;
}

void LoadLogs(Engine& engine) {
  const auto load = [&engine](NameLog& log) {
    if (auto stored = engine.platform.files.ReadBinary(log.fileName)) ParseLog(log, *stored);
  };
  if (engine.images.settings.fileLog) load(engine.vars.fileLog);
  if (engine.persist.settings.labelLogOn) load(engine.vars.labelLog);
}

}  // namespace korv
