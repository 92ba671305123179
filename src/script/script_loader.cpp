/*
 * Fills a script buffer either from one scrambled file or from the numbered text files, converting
 * UTF-8 sources on the way. ReadScriptFiles resets the buffer, chooses the source and sets the
 * final length, so it works on any buffer it is given. LoadScript runs it on the engine's own
 * buffer, after making the cached statements stale, and then takes the window size and border from
 * the first bytes of the text.
 */
#include "script/script_loader.h"

#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

#include "core/engine.h"
#include "platform/files.h"
#include "script/error.h"
#include "script/messages.h"
#include "script/script_keys.h"
#include "script/utf8_script.h"

namespace korv {
namespace {

// Preset in fileEnd[99] and left there for a scrambled script; reading plain files overwrites it
// with a real offset.
constexpr std::int32_t kNoFileEnd = 0xFFFFFF;
// Offsets are signed 32-bit: a script past that cannot be addressed.
constexpr std::uintmax_t kMaxScriptBytes = 0x7FFFFFF0u;

// `at` must not exceed text.size(), or compare throws std::out_of_range; a text that merely ends
// too early compares unequal.
bool StartsWith(const std::string& text, std::size_t at, const char* prefix) {
  return text.compare(at, std::strlen(prefix), prefix) == 0;
}

// The runtime's string-to-integer reading: blanks, optional sign, digits; 0 when none.
std::int32_t LeadingNumber(const std::string& text, std::size_t at) {
  if (at >= text.size()) return 0;
  return static_cast<std::int32_t>(std::strtol(text.c_str() + at, nullptr, 10));
}

// The bytes of a script file; nothing when there is none. One that is there but cannot be read
// (a folder, a FIFO, a link loop, no permission) stops the game with its name.
std::optional<std::string> ReadScriptFile(Engine& engine, const std::string& name) {
  FileRead read = engine.platform.files.Read(name, kMaxScriptBytes);
  if (read.status == ReadStatus::kMissing) return std::nullopt;
  if (!read.ok())
    ReportScriptError(engine, Msg::kCaptionStartupError, Format(Msg::kCannotReadScriptFile, name));
  return std::move(read.bytes);
}

// A file saved as UTF-8 becomes code page 936 here; one character it cannot hold stops the game
// at its place in the file.
void ConvertUtf8OrStop(Engine& engine, const std::string& name, std::string& bytes) {
  if (auto fault = ConvertUtf8Script(bytes))
    ReportScriptError(engine, Msg::kCaptionStartupError,
                      Format(Msg::kScriptCharacterNotInCodePage, name, fault->line, fault->column));
}

void ReadScrambled(Engine& engine, ScriptBuffer& buffer, const char* name, unsigned char key) {
  buffer.sourceName = name;
  if (auto bytes = ReadScriptFile(engine, name)) {
    // Must come before the UTF-8 conversion, which needs the real characters.
    for (char& c : *bytes) c = static_cast<char>(static_cast<unsigned char>(c) ^ key);
    ConvertUtf8OrStop(engine, name, *bytes);
    buffer.text.reserve(bytes->size() + 5);
    buffer.text += *bytes;
    buffer.text += '\n';
  }
}

void ReadPlainFiles(Engine& engine, ScriptBuffer& buffer) {
  GameFiles& files = engine.platform.files;
  std::uintmax_t total = 0;
  for (int i = 0; i < 100; ++i) {
    // Sizes only serve the reservation, so counting both 7.txt and 07.txt does no harm although at
    // most one is appended.
    total += files.Size(std::to_string(i) + ".txt").value_or(0);
    if (i < 10) total += files.Size("0" + std::to_string(i) + ".txt").value_or(0);
  }
  buffer.text.reserve(total + 110);
  buffer.fromPlainFiles = true;
  for (int i = 0; i < 100; ++i) {
    std::string name = std::to_string(i) + ".txt";
    auto bytes = ReadScriptFile(engine, name);
    // The assignment inside the call makes later error messages name the file really opened;
    // 07.txt is tried only when 7.txt is missing.
    if (!bytes && i < 10) bytes = ReadScriptFile(engine, name = "0" + name);
    if (bytes) {
      ConvertUtf8OrStop(engine, name, *bytes);
      AppendTextMode(buffer.text, *bytes);
    }
    // Taken before the line end is added, and for missing files too. If 0.txt appends 10 bytes,
    // 1.txt is missing and 2.txt appends 4, the ends are 10, 11 and 16.
    buffer.fileEnd[i] = static_cast<std::int32_t>(buffer.text.size());
    buffer.text += '\n';
  }
}

}  // namespace

void ReadScriptFiles(Engine& engine, ScriptBuffer& buffer) {
  GameFiles& files = engine.platform.files;
  buffer = ScriptBuffer{};
  buffer.fileEnd[99] = kNoFileEnd;

  // Either name of file 0 outranks both scrambled files, and with no script at all the plain
  // branch yields 100 line ends.
  if (!files.Exists("0.txt") && !files.Exists("00.txt") && files.Exists("korvtext.zat"))
    ReadScrambled(engine, buffer, "korvtext.zat", kZatScriptKey);
  else if (!files.Exists("0.txt") && !files.Exists("00.txt") && files.Exists("korvtext.dat"))
    ReadScrambled(engine, buffer, "korvtext.dat", kDatScriptKey);
  else
    ReadPlainFiles(engine, buffer);
  // Cutting before the length is taken keeps it equal to the text size and within 32 bits.
  if (buffer.text.size() >= kMaxScriptBytes) buffer.text.resize(kMaxScriptBytes);
  buffer.length = static_cast<std::int32_t>(buffer.text.size());
}

std::vector<std::string> ScriptFileNames() {
  std::vector<std::string> names;
  for (int i = 0; i < 100; ++i) names.push_back(std::to_string(i) + ".txt");
  for (int i = 0; i < 10; ++i) names.push_back("0" + std::to_string(i) + ".txt");
  names.push_back("korvtext.zat");
  names.push_back("korvtext.dat");
  return names;
}

void LoadScript(Engine& engine) {
  ScriptBuffer& buffer = engine.script.buffer;
  // Cache keys combine offset and generation, so without this an old command could run at the same
  // offset in the new text.
  engine.script.ForgetCompiledStatements();
  ReadScriptFiles(engine, buffer);

  const std::string& text = buffer.text;
  StartupState& startup = engine.startup;
  struct ModeHeader {
    const char* text;
    int width, height;
  };
  for (const ModeHeader& mode : {ModeHeader{";mode800", 800, 600}, ModeHeader{";mode400", 400, 300},
                                 ModeHeader{";mode320", 320, 240}}) {
    if (StartsWith(text, 0, mode.text)) {
      startup.screenWidth = mode.width;
      startup.screenHeight = mode.height;
      engine.platform.window.SetClientSize(mode.width, mode.height);
    }
  }
  // The border may stand alone or follow an 8-byte mode header, whose width marks it as present:
  // ";mode800,value24" gives 800 by 600 and, with digits from byte 14, border 24.
  if (StartsWith(text, 0, ";value"))
    startup.globalBorder = LeadingNumber(text, 6);
  else if (startup.screenWidth != 640 && StartsWith(text, 8, ",value"))
    startup.globalBorder = LeadingNumber(text, 14);
}

}  // namespace korv
