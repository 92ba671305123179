#include "core/script_watch.h"

#include <algorithm>
#include <iostream>
#include <string>
#include <utility>
#include <vector>

#include "core/engine.h"
#include "platform/file_watch.h"
#include "platform/files.h"
#include "platform/platform.h"
#include "saves/snapshot.h"
#include "script/error.h"
#include "script/labels.h"
#include "script/script_loader.h"

namespace korv {
namespace {

// Where an offset lies in words that survive an edit: the label before it, the lines from
// the label to it, and the bytes of its line in front of it.
struct Place {
  int labelIndex = -1;  // in the old label table; -1: before the first label
  std::int32_t lines = 0;
  std::string prefix;
};

Place PlaceOf(const ScriptBuffer& buffer, const LabelTable& labels, std::int32_t offset) {
  Place place;
  std::int32_t from = 0;
  // The entries are in script order, so their offsets ascend.
  const auto after =
      std::upper_bound(labels.entries.begin(), labels.entries.end(), offset,
                       [](std::int32_t value, const auto& entry) { return value < entry.second; });
  if (after != labels.entries.begin()) {
    place.labelIndex = static_cast<int>(after - labels.entries.begin()) - 1;
    from = std::prev(after)->second;
  }
  std::int32_t lineStart = from;
  for (std::int32_t p = from; p < offset && p < buffer.length; ++p)
    if (buffer.At(p) == '\n') {
      ++place.lines;
      lineStart = p + 1;
    }
  place.prefix = buffer.text.substr(lineStart, offset - lineStart);
  return place;
}

// Whether the line at p starts with a label (after blanks): the place has left its label.
bool LabelLineAt(const ScriptBuffer& buffer, std::int32_t p) {
  while (buffer.At(p) == ' ' || buffer.At(p) == '\t') ++p;
  return buffer.At(p) == '*';
}

// The offset of the place in the new text: the same line and, when the line still starts
// with the same bytes, the same column; the label itself when the line is gone; the nearest
// label before it that is still there when the label is gone. -1 when none is.
std::int32_t OffsetOf(const ScriptBuffer& buffer, const LabelTable& labels,
                      const LabelTable& oldLabels, const Place& place) {
  std::int32_t label = 0;
  if (place.labelIndex >= 0) {
    label = -1;
    int index = place.labelIndex;
    for (; index >= 0 && label < 0; --index) {
      const auto found = labels.offsets.find(oldLabels.entries[index].first);
      if (found != labels.offsets.end()) label = found->second;
    }
    if (label < 0) return -1;
    if (index + 1 != place.labelIndex) return label;
  }
  std::int32_t p = label;
  for (std::int32_t line = 0; line < place.lines; ++line) {
    while (p < buffer.length && buffer.At(p) != '\n') ++p;
    if (p >= buffer.length) return label;
    ++p;
    if (LabelLineAt(buffer, p)) return label;
  }
  if (buffer.text.compare(p, place.prefix.size(), place.prefix) == 0)
    return p + static_cast<std::int32_t>(place.prefix.size());
  return p;
}

std::string FileName(const std::filesystem::path& path) { return path.filename().string(); }

void Tell(Engine& engine, std::string_view kind, const std::string& text) {
  std::cerr << "korv: --watch: " << kind << ": " << text << "\n";
  engine.platform.transcript.Record(kind, text);
}

// A file the script was read from that is now gone, a folder or unreadable: the old text
// stays. True when one was.
bool ReportLostFiles(Engine& engine, const std::vector<FileWatch::Difference>& differences) {
  bool lost = false;
  for (const FileWatch::Difference& difference : differences) {
    if (difference.was.state != FileWatch::State::kFile) continue;
    const char* what = nullptr;
    switch (difference.now.state) {
      case FileWatch::State::kMissing: what = "was deleted"; break;
      case FileWatch::State::kNotFile: what = "is not a file any more"; break;
      case FileWatch::State::kUnreadable: what = "cannot be read"; break;
      case FileWatch::State::kFile: continue;
    }
    Tell(engine, "warning",
         FileName(difference.path) + " " + what + "; the script runs on as it was");
    lost = true;
  }
  return lost;
}

// Moves every offset the run holds into the new text. The call stack holds return frames
// (one offset) and loop frames (four slots, the negated body offset on top).
bool MoveOffsets(Engine& engine, const ScriptBuffer& old, const LabelTable& oldLabels) {
  const Script& script = engine.script;
  auto move = [&](std::int32_t offset) {
    return OffsetOf(script.buffer, script.labels, oldLabels, PlaceOf(old, oldLabels, offset));
  };
  const std::int32_t cursor = move(engine.script.cursor);
  if (cursor < 0) return false;
  std::vector<std::int32_t> moved(engine.calls.Slots(),
                                  engine.calls.Slots() + engine.calls.Count());
  for (auto i = moved.size(); i > 0;) {
    std::int32_t& top = moved[i - 1];
    const bool loop = top <= 0 && i >= 4;
    const std::int32_t offset = move(loop ? -top : top);
    if (offset < 0) return false;
    top = loop ? -offset : offset;
    i -= loop ? 4 : 1;
  }
  engine.script.cursor = cursor;
  engine.calls.Assign(moved.data(), static_cast<int>(moved.size()));
  return true;
}

}  // namespace

void WatchScriptFiles(Engine& engine) {
  FileWatch* watch = engine.platform.watch;
  if (!watch) return;
  GameFiles& files = engine.platform.files;
  files.Refresh();
  std::vector<std::filesystem::path> paths;
  for (const std::string& name : ScriptFileNames())
    paths.push_back(files.Find(name).value_or(files.Root() / name));
  watch->Watch(std::move(paths));
}

void ReloadChangedScript(Engine& engine) {
  FileWatch& watch = *engine.platform.watch;
  const std::vector<FileWatch::Difference> differences = watch.Differences();
  // From here on the files as they are now are the ones compared with.
  WatchScriptFiles(engine);
  if (ReportLostFiles(engine, differences)) return;
  Script& script = engine.script;
  ScriptBuffer fresh;
  try {
    ReadScriptFiles(engine, fresh);
  } catch (const ScriptError& error) {
    engine.platform.dialogs.ShowScriptError(error.report);
    return;
  }
  if (fresh.text == script.buffer.text) return;

  ScriptBuffer old = std::move(script.buffer);
  LabelTable oldLabels = std::move(script.labels);
  const std::int32_t cursor = script.cursor;
  auto keepOld = [&] {
    script.buffer = std::move(old);
    script.labels = std::move(oldLabels);
    script.cursor = cursor;
  };
  script.buffer = std::move(fresh);
  try {
    BuildLabelTable(engine);
  } catch (const ScriptError& error) {
    keepOld();
    engine.platform.dialogs.ShowScriptError(error.report);
    return;
  }
  script.cursor = cursor;
  if (!MoveOffsets(engine, old, oldLabels)) {
    keepOld();
    Tell(engine, "warning", "no label of the running part is left; the script runs on as it was");
    return;
  }
  // Whatever was kept by offset belongs to the old text.
  script.ForgetCompiledStatements();
  engine.text.lastTagHookOffset = -1;
  if (!engine.persist.readFlags.empty())
    engine.persist.readFlags.assign(static_cast<std::size_t>(script.buffer.length) / 8, 0);
  for (const FileWatch::Difference& difference : differences)
    if (difference.now.state == FileWatch::State::kFile)
      Tell(engine, "reload", FileName(difference.path));
  // A whole snapshot at the new place: nothing of the old one is kept.
  engine.saves.snapshot.stageCurrent = false;
  if (engine.persist.savePointOn) TakeSnapshot(engine);
}

}  // namespace korv
