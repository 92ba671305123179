#include "persist/global_data.h"

#include <algorithm>
#include <cstring>

#include "core/engine.h"
#include "persist/environment.h"
#include "persist/kept_files.h"
#include "platform/files.h"
#include "script/variables.h"

namespace korv {
namespace {

// The names of both logs are scrambled with this key. A scrambled byte equal to '"' would end
// its entry early, and only the byte 01 (never in a file or label name) scrambles to it.
constexpr std::uint8_t kLogKey = 0x23;
constexpr std::size_t kLogNameCapacity = 511;  // bytes of a name read back
constexpr char kFileLogName[] = "Korvflog.dat";
constexpr char kLabelLogName[] = "Korvllog.dat";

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

// The log's own name, or its last part in the game folder when its folder is refused.
std::string LogFileName(Engine& engine, const NameLog& log, std::string_view leaf) {
  return KeptFileName(engine, log.fileName, leaf);
}

}  // namespace

std::string InSaveFolder(Engine& engine, std::string_view name) {
  const std::string& folder = engine.persist.settings.saveDir;
  return KeptFileName(engine,
                      folder.empty() ? std::string(name) : folder + "\\" + std::string(name), name);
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
LogParse ParseLog(NameLog& log, std::string_view bytes) {
  std::size_t at = 0;
  long count = 0;
  while (at < bytes.size() && bytes[at] >= '0' && bytes[at] <= '9' && count < 1'000'000)
    count = count * 10 + (bytes[at++] - '0');
  if (at == 0) return bytes.empty() ? LogParse::kCutShort : LogParse::kUnparsable;
  bool whole = at < bytes.size() && bytes[at] == '\n';
  if (whole) ++at;
  long entry = 0;
  for (; entry < count && at < bytes.size(); ++entry) {
    if (bytes[at] != '"') {
      whole = false;
      continue;
    }
    const std::size_t start = ++at;
    while (at < bytes.size() && bytes[at] != '"') ++at;
    std::string name(bytes.substr(start, std::min(at - start, kLogNameCapacity)));
    for (char& c : name) c = static_cast<char>(static_cast<std::uint8_t>(c) ^ kLogKey);
    if (at < bytes.size())
      ++at;
    else
      whole = false;
    if (!name.empty()) LogAdd(log, name);
  }
  return whole && entry == count ? LogParse::kWhole : LogParse::kCutShort;
}

void SavePersistentData(Engine& engine) {
  Persist& persist = engine.persist;
  if (persist.settings.kidokuSkip) {
    const auto& flags = persist.readFlags;
    WriteKeptFile(engine, InSaveFolder(engine, "kidoku.dat"),
                  {reinterpret_cast<const char*>(flags.data()), flags.size()});
  }
  if (persist.settings.globalOn)
    WriteKeptFile(engine, InSaveFolder(engine, "gloval.sav"), SerialiseGlobals(engine));
  EnvironmentRecord environment = CaptureEnvironment(engine);
  // A refused folder is not handed on to the next run.
  if (!SaveFolderAccepted(engine, environment.saveFolder)) environment.saveFolder.clear();
  WriteKeptFile(engine, kEnvironmentFile, SerialiseEnvironment(environment));
  if (engine.images.settings.fileLog)
    WriteKeptFile(engine, LogFileName(engine, engine.vars.fileLog, kFileLogName),
                  SerialiseLog(engine.vars.fileLog));
  if (persist.settings.labelLogOn)
    WriteKeptFile(engine, LogFileName(engine, engine.vars.labelLog, kLabelLogName),
                  SerialiseLog(engine.vars.labelLog));
}

bool ParseGlobalVariables(Variables& vars, int border, std::string_view bytes) {
  border = std::clamp(border, 0, kVariableCount);
  for (int i = border; i < kVariableCount; ++i) {
    vars.num[i] = 0;
    vars.str[i].clear();
  }
  std::size_t at = 0;
  int i = border;
  for (; i < kVariableCount && at + 4 <= bytes.size(); ++i) {
    std::uint32_t bits = 0;
    for (int k = 0; k < 4; ++k)
      bits |= std::uint32_t{static_cast<std::uint8_t>(bytes[at + k])} << (8 * k);
    at += 4;
    vars.num[i] = static_cast<std::int32_t>(bits);
    const std::size_t end = std::min(bytes.find('\0', at), bytes.size());
    vars.str[i].assign(bytes.substr(at, end - at));
    if (end == bytes.size()) return false;
    at = end + 1;
  }
  // Ending on a record's end is a file of fewer globals; ending inside one is a cut.
  return i == kVariableCount || at == bytes.size();
}

void LoadGlobalVariables(Engine& engine) {
  const std::string name = InSaveFolder(engine, "gloval.sav");
  const auto stored = ReadKeptFile(engine, name);
  if (!ParseGlobalVariables(engine.vars, engine.startup.globalBorder, stored ? *stored : "") &&
      stored)
    MarkKeptFile(engine, name, KeptFileCondition::kMoveAside, "is cut short");
}

void LoadReadFlags(Engine& engine) {
  std::vector<std::uint8_t>& flags = engine.persist.readFlags;
  flags.assign(static_cast<std::size_t>(std::max(engine.script.buffer.length, 0)) / 8, 0);
  if (auto stored = ReadKeptFile(engine, InSaveFolder(engine, "kidoku.dat")))
    std::memcpy(flags.data(), stored->data(), std::min(stored->size(), flags.size()));
  engine.persist.settings.kidokuSkip = true;
}

void LoadLogs(Engine& engine) {
  const auto load = [&engine](NameLog& log, std::string_view leaf) {
    const std::string name = LogFileName(engine, log, leaf);
    const auto stored = ReadKeptFile(engine, name);
    if (!stored) return;
    switch (ParseLog(log, *stored)) {
      case LogParse::kWhole: break;
      case LogParse::kCutShort:
        MarkKeptFile(engine, name, KeptFileCondition::kMoveAside, "is cut short");
        break;
      case LogParse::kUnparsable:
        MarkKeptFile(engine, name, KeptFileCondition::kUntouched, "cannot be parsed");
        break;
    }
  };
  if (engine.images.settings.fileLog) load(engine.vars.fileLog, kFileLogName);
  if (engine.persist.settings.labelLogOn) load(engine.vars.labelLog, kLabelLogName);
}

}  // namespace korv
