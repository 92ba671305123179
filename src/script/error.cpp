#include "script/error.h"

#include <algorithm>
#include <array>
#include <string>

#include "core/engine.h"
#include "platform/files.h"

namespace korv {
namespace {

// The excerpt is cut to this many bytes (from its start) so a fault in a huge line stays
// readable.
constexpr std::size_t kMaxExcerpt = 1024;

}  // namespace

ScriptErrorReport LocateScriptError(const ScriptBuffer& buffer, std::int32_t cursor,
                                    GameFiles& files) {
  ScriptErrorReport report;
  cursor = std::clamp<std::int32_t>(cursor, 0, buffer.length);

  int fileIndex = 0;
  std::int64_t lineEnds = 0, lineEndsAtFileStart = 0;
  std::array<std::int32_t, 3> lastLineEnds{-1, -1, -1};  // most recent first
  for (std::int32_t offset = 0; offset < cursor; ++offset) {
    if (fileIndex < 99 && offset > buffer.fileEnd[fileIndex]) {
      ++fileIndex;
      lineEndsAtFileStart = lineEnds;
    }
    if (buffer.At(offset) == '\n') {
      ++lineEnds;
      lastLineEnds = {offset, lastLineEnds[0], lastLineEnds[1]};
    }
  }

  if (buffer.fromPlainFiles) {
    // Past the last script file (in the line ends that missing numbers contribute) the
    // fault is reported in the last file that exists, counting on from its start.
    auto nameOf = [&](int index) -> std::string {
      const std::string plain = std::to_string(index) + ".txt";
      if (files.Exists(plain)) return plain;
      if (index < 10 && files.Exists("0" + plain)) return "0" + plain;
      return {};
    };
    int shown = fileIndex;
    while (shown > 0 && nameOf(shown).empty()) --shown;
    std::string name = nameOf(shown);
    if (name.empty()) name = std::to_string(fileIndex) + ".txt";
    std::int64_t lineEndsBefore = lineEndsAtFileStart;
    if (shown != fileIndex) {
      lineEndsBefore = 0;
      for (std::int32_t offset = 0; shown > 0 && offset <= buffer.fileEnd[shown - 1]; ++offset)
        if (buffer.At(offset) == '\n') ++lineEndsBefore;
    }
    report.location = name + " line:" + std::to_string(lineEnds - lineEndsBefore + 1);
  } else {
    // One scrambled file has no file boundaries: count lines from its start.
    report.location = buffer.sourceName + " line:" + std::to_string(lineEnds + 1);
  }

  std::int32_t from = lastLineEnds[2] >= 0 ? lastLineEnds[2] : 0;
  if (static_cast<std::size_t>(cursor - from) > kMaxExcerpt) from = cursor - kMaxExcerpt;
  for (std::int32_t offset = from; offset < cursor; ++offset) {
    const char c = static_cast<char>(buffer.At(offset));
    report.excerpt += c;
    if (c == '\n') report.excerpt += offset == lastLineEnds[0] ? '>' : '|';
  }
  return report;
}

void ReportScriptError(Engine& engine, Msg caption, std::string_view message) {
  ReportScriptError(engine, std::string_view(Text(caption)), message);
}

void ReportScriptError(Engine& engine, std::string_view caption, std::string_view message) {
  ScriptError error{
      LocateScriptError(engine.script.buffer, engine.script.cursor, engine.platform.files)};
  error.report.caption = std::string(caption);
  error.report.message = std::string(message);
  throw error;
}

}  // namespace korv
