// TakeSnapshot: the state of the game at a save point written straight into the snapshot
// buffer in the slot file's field order (saves/slot_record.h lists the fields).
#include "saves/snapshot.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <string_view>

#include "core/engine.h"
#include "script/readers.h"
#include "text/wait_cursor.h"

namespace korv {
namespace {

// Writes at a raw cursor. Room for every integer of the snapshot is made once, before the
// fields; a string makes room for itself on top of that, so integers never check.
class SnapshotWriter {
 public:
  SnapshotWriter(SaveSnapshot& s, std::size_t from, std::size_t intBytes)
      : s_(s), reserve_(intBytes) {
    Grow(from, 0);
  }

  void Int(std::int32_t value) {
    if constexpr (std::endian::native == std::endian::little) {
      std::memcpy(p_, &value, 4);
    } else {
      const auto v = static_cast<std::uint32_t>(value);
      p_[0] = std::uint8_t(v), p_[1] = std::uint8_t(v >> 8), p_[2] = std::uint8_t(v >> 16),
      p_[3] = std::uint8_t(v >> 24);
    }
    p_ += 4;
  }
  void Flag(bool value) { Int(value ? 1 : 0); }
  void Str(std::string_view text) {
    if (static_cast<std::size_t>(end_ - p_) < text.size() + 1 + reserve_)
      Grow(static_cast<std::size_t>(p_ - s_.bytes.data()), text.size() + 1);
    if (!text.empty()) std::memcpy(p_, text.data(), text.size());
    p_[text.size()] = 0;
    p_ += text.size() + 1;
  }
  void Bytes(const std::uint8_t* bytes, std::size_t n) {  // counted in the integers' room
    std::memcpy(p_, bytes, n);
    p_ += n;
  }
  std::size_t Written() const { return static_cast<std::size_t>(p_ - s_.bytes.data()); }

 private:
  // The buffer grows (and keeps its size) when a snapshot needs more than it has.
  void Grow(std::size_t used, std::size_t n) {
    std::vector<std::uint8_t>& bytes = s_.bytes;
    if (used + n + reserve_ > bytes.size())
      bytes.resize(std::max({bytes.size() * 2, used + n + reserve_, kSnapshotStartCapacity}));
    p_ = bytes.data() + used;
    end_ = bytes.data() + bytes.size();
  }

  SaveSnapshot& s_;
  std::size_t reserve_;
  std::uint8_t* p_ = nullptr;
  std::uint8_t* end_ = nullptr;
};

// At most the bytes of the snapshot's integers (and of the fixed records written as bytes).
std::size_t IntegerBytes(const Engine& engine) {
  std::size_t ints = 200 + 5 * kSpriteCount + 7 * kOverlayCount + 6 * kOverlayCount +
                     static_cast<std::size_t>(engine.calls.Count()) + kVariableCount;
  for (const auto& [number, array] : engine.vars.arrays) ints += array.elements.size();
  return 4 * ints + kSpriteCount;
}

// An empty sprite slot's record, as ResetStage leaves it: no tag, 0, 0, hidden, cell 0, no
// alpha. Most of the thousand are this.
constexpr std::uint8_t kEmptySprite[21] = {0, 0, 0, 0, 0, 0, 0,    0,    0,    0,   0,
                                           0, 0, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF};

bool IsEmptySprite(const SpriteSlot& slot) {
  return slot.tag.empty() && slot.x == 0 && slot.y == 0 && !slot.visible &&
         slot.surface.cell == 0 && slot.surface.alpha == -1;
}

std::string_view CursorTag(const Surface& cursor, int which) {
  return cursor.tag == kDefaultCursorTags[which] ? std::string_view() : cursor.tag;
}

void WriteTextWindow(const Engine& engine, SnapshotWriter& out) {
  const MessageWindow& w = engine.text;
  out.Int(1);  // the format with the bar and number displays
  out.Flag(w.bold);
  out.Flag(w.shadow);
  out.Int(static_cast<std::int32_t>(engine.log.current.size()));
  out.Flag(engine.host.settings.rightClickOn);
  out.Int(w.textColour[0]);
  out.Int(w.textColour[2]);
  out.Int(w.textColour[1]);
  for (int i = 0; i < 2; ++i) out.Str(CursorTag(engine.waits.cursors[i], i));
  const EffectDefinition& effect = engine.stage.windowEffect;
  out.Int(effect.kind);
  out.Int(effect.duration);
  out.Str(effect.image ? std::string_view(*effect.image) : std::string_view());
  out.Int(w.textLeft);
  out.Int(w.textTop);
  out.Int(w.charsPerLine);
  out.Int(w.lines);
  out.Int(w.fontWidth);
  out.Int(w.fontHeight);
  out.Int(w.pitchX - w.fontWidth);
  out.Int(w.pitchY - w.fontHeight);
  out.Int(w.windowColour);
  out.Int(w.speed);
  out.Int(w.winX1);
  out.Int(w.winY1);
  out.Int(w.winX2);
  out.Int(w.winY2);
  out.Str(w.windowTag);
  for (int i = 0; i < 2; ++i) out.Flag(!w.cursorAbsolute[i]);
  for (int i = 0; i < 2; ++i) out.Int(w.cursorOffsetX[i]);
  for (int i = 0; i < 2; ++i) out.Int(w.cursorOffsetY[i]);
}

void WriteStage(const Engine& engine, SnapshotWriter& out) {
  const Stage& stage = engine.stage;
  out.Str(stage.backgroundName);
  for (const StandingCharacter& c : stage.characters) out.Str(c.tag);
  for (const StandingCharacter& c : stage.characters) out.Int(c.x);
  for (const StandingCharacter& c : stage.characters) out.Int(c.y);
  for (const StandingCharacter& c : stage.characters) out.Int(c.surface.cell);
  for (const StandingCharacter& c : stage.characters) out.Int(c.surface.alpha);
  for (const SpriteSlot& slot : stage.sprites) {
    if (IsEmptySprite(slot)) {
      out.Bytes(kEmptySprite, sizeof kEmptySprite);
      continue;
    }
    out.Str(slot.tag == kTextSpriteTag ? std::string_view() : std::string_view(slot.tag));
    out.Int(slot.x);
    out.Int(slot.y);
    out.Flag(slot.visible);
    out.Int(slot.surface.cell);
    out.Int(slot.surface.alpha);
  }
}

// Also where each number and the call stack went, for the next snapshot to write over.
void WriteScriptState(Engine& engine, SnapshotWriter& out, SaveSnapshot& snapshot) {
  Variables& vars = engine.vars;
  const int border = std::clamp(engine.startup.globalBorder, 0, kVariableCount);
  snapshot.numberAt.resize(static_cast<std::size_t>(border));
  for (int i = 0; i < border; ++i) {
    snapshot.numberAt[static_cast<std::size_t>(i)] = out.Written();
    out.Int(vars.num[i]);
    out.Str(vars.str[i]);
  }
  vars.numbersWritten.fill(0);
  vars.wordsWritten = 0;
  CallStack& calls = engine.calls;
  snapshot.callsAt = out.Written();
  const int depth = calls.Count();
  out.Int(depth);
  for (int i = 0; i < depth; ++i) out.Int(calls.Slot(i));
  std::copy(calls.Slots(), calls.Slots() + depth, snapshot.calls.begin());
  snapshot.callCount = static_cast<std::size_t>(depth);
  snapshot.callsPending = false;
  calls.TakeWrittenFrom();  // the copy is whole again
}

void PutInt(std::uint8_t* p, std::int32_t value) {
  if constexpr (std::endian::native == std::endian::little) {
    std::memcpy(p, &value, 4);
  } else {
    const auto v = static_cast<std::uint32_t>(value);
    p[0] = std::uint8_t(v), p[1] = std::uint8_t(v >> 8), p[2] = std::uint8_t(v >> 16),
    p[3] = std::uint8_t(v >> 24);
  }
}

// Only numbers and the call stack changed since the last snapshot: the numbers written since
// then are written over their old bytes; a changed call stack is copied from its lowest
// written slot up, and goes into the bytes (moving what follows it) only when they are read.
void UpdateNumbersAndCalls(Engine& engine, SaveSnapshot& snapshot) {
  const std::size_t border = snapshot.numberAt.size();
  Variables& vars = engine.vars;
  std::array<std::uint64_t, kVariableCount / 64>& written = vars.numbersWritten;
  for (std::uint64_t words = vars.wordsWritten; words != 0; words &= words - 1) {
    const auto w = static_cast<std::size_t>(std::countr_zero(words));
    for (std::uint64_t bits = written[w]; bits != 0; bits &= bits - 1) {
      const std::size_t n = w * 64 + static_cast<std::size_t>(std::countr_zero(bits));
      if (n < border) PutInt(snapshot.bytes.data() + snapshot.numberAt[n], vars.num[n]);
    }
    written[w] = 0;
  }
  vars.wordsWritten = 0;
  CallStack& calls = engine.calls;
  const int from = calls.TakeWrittenFrom();
  const int depth = calls.Count();
  if (from >= depth && static_cast<std::size_t>(depth) == snapshot.callCount) return;
  // Slots below `from` are as at the last snapshot, which held them: a stack that grew past
  // its old depth was written at or below it.
  // Mostly one slot: a loop, not a call to memmove.
  for (int k = from; k < depth; ++k) snapshot.calls[static_cast<std::size_t>(k)] = calls.Slot(k);
  snapshot.callCount = static_cast<std::size_t>(depth);
  snapshot.callsPending = true;
  snapshot.fieldsEnd = snapshot.callsAt + 4 + 4 * snapshot.callCount + snapshot.rest.size();
}

void WriteFiltersAndSound(const Engine& engine, SnapshotWriter& out) {
  const ColourFilters& filters = engine.stage.filters;
  out.Flag(filters.monochrome);
  for (std::uint8_t c : filters.tint) out.Int(c);
  out.Int(filters.negative);
  const Channels& sound = engine.sound;
  out.Str(sound.midiName);
  out.Str(sound.waveName);
  out.Int(sound.cdTrack);
  out.Flag(sound.midiLoop);
  out.Flag(sound.waveLoop);
  out.Flag(sound.cdLoop);
  out.Flag(sound.musicLoop);
  out.Flag(sound.musicSave);
  out.Str(sound.musicSave && !sound.musicIsVoice ? std::string_view(sound.musicName)
                                                 : std::string_view());
  out.Flag(engine.text.textHidden);
  out.Int(engine.text.textMode);
}

void WriteOverlaysAndRest(const Engine& engine, SnapshotWriter& out) {
  // An overlay not in use is x −1 and zeros, as the reset leaves it.
  constexpr std::uint8_t kUnusedBar[28] = {0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF};
  constexpr std::uint8_t kUnusedNumber[24] = {0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF};
  for (const BarOverlay& b : engine.stage.bars) {
    if (b.x == -1 && b.value == 0 && b.y == 0 && b.width == 0 && b.height == 0 && b.maximum == 0 &&
        b.colour == 0) {
      out.Bytes(kUnusedBar, sizeof kUnusedBar);
      continue;
    }
    out.Int(b.value);
    out.Int(b.x);
    out.Int(b.y);
    out.Int(b.width);
    out.Int(b.height);
    out.Int(b.maximum);
    out.Int(b.colour);
  }
  for (const NumberOverlay& n : engine.stage.numbers) {
    if (n.x == -1 && n.value == 0 && n.y == 0 && n.charWidth == 0 && n.charHeight == 0 &&
        n.colour == 0) {
      out.Bytes(kUnusedNumber, sizeof kUnusedNumber);
      continue;
    }
    out.Int(n.value);
    out.Int(n.x);
    out.Int(n.y);
    out.Int(n.charWidth);
    out.Int(n.charHeight);
    out.Int(n.colour);
  }
  out.Int(engine.text.settings.speedChoice);
  out.Flag(engine.stage.allSpriteHide);
  out.Flag(engine.log.logging);
  out.Str(engine.stage.buttonPictureTag);
  const Variables& vars = engine.vars;
  for (std::int32_t number : vars.arrayOrder) {
    const auto it = vars.arrays.find(number);
    if (it == vars.arrays.end()) continue;
    for (std::int32_t v : it->second.elements) out.Int(v);
  }
  out.Int(engine.stage.effectSpeed);
  out.Int(engine.text.settings.eraseMode);
  const Channels& sound = engine.sound;
  out.Str(sound.loopIntroName);
  out.Str(sound.loopPartName);
  const RubySettings& ruby = engine.text.ruby;
  out.Flag(ruby.on);
  out.Int(ruby.width);
  out.Int(ruby.height);
  out.Str(ruby.face);
}

// Every field written again, or every field behind the text window and the stage.
[[gnu::noinline]] void WriteSnapshotFields(Engine& engine, SaveSnapshot& snapshot) {
  // A loop at a page start takes a snapshot every statement: the thousand sprite records
  // and the screen copy are written again only when something may have changed them.
  const bool stageKept = snapshot.stageCurrent;
  SnapshotWriter out(snapshot, stageKept ? snapshot.stageEnd : 0, IntegerBytes(engine));
  if (!stageKept) {
    WriteTextWindow(engine, out);
    WriteStage(engine, out);
    snapshot.stageEnd = out.Written();
    snapshot.stageCurrent = true;
  }
  WriteScriptState(engine, out, snapshot);
  const std::size_t restAt = out.Written();
  WriteFiltersAndSound(engine, out);
  WriteOverlaysAndRest(engine, out);
  snapshot.length = snapshot.fieldsEnd = out.Written();
  snapshot.rest.assign(snapshot.bytes.begin() + static_cast<std::ptrdiff_t>(restAt),
                       snapshot.bytes.begin() + static_cast<std::ptrdiff_t>(snapshot.fieldsEnd));
  snapshot.stringsCurrent = true;
  // The copied screen is kept as it was at the save point: the ".ss" of a later save shows it.
  if (stageKept) return;
  snapshot.hasCopiedScreen = engine.stage.backgroundName == "*bgcpy";
  if (snapshot.hasCopiedScreen) snapshot.copiedScreen = engine.stage.background;
}

// The call stack as of the save point and the fields behind it, into the bytes.
void WritePendingCalls(SaveSnapshot& snapshot) {
  const std::size_t restAt = snapshot.callsAt + 4 + 4 * snapshot.callCount;
  const std::size_t end = restAt + snapshot.rest.size();
  if (end > snapshot.bytes.size()) snapshot.bytes.resize(std::max(snapshot.bytes.size() * 2, end));
  std::uint8_t* bytes = snapshot.bytes.data();
  PutInt(bytes + snapshot.callsAt, static_cast<std::int32_t>(snapshot.callCount));
  for (std::size_t k = 0; k < snapshot.callCount; ++k)
    PutInt(bytes + snapshot.callsAt + 4 + 4 * k, snapshot.calls[k]);
  std::copy(snapshot.rest.begin(), snapshot.rest.end(), bytes + restAt);
  snapshot.callsPending = false;
}

}  // namespace

void TakeSnapshot(Engine& engine) {
  SaveSnapshot& snapshot = engine.saves.snapshot;
  // Empty statements before the next one change nothing, and the interpreter may run them
  // in the same pass as that statement: the save point is that statement.
  std::int32_t position = engine.script.cursor;
  const ScriptBuffer& buffer = engine.script.buffer;
  // The zero byte at the buffer's end is not an empty statement: the loop stops there.
  if (position < buffer.length)
    while (IsEmptyStatement(buffer.At(position))) ++position;
  snapshot.position = position;
  snapshot.tailAppended = false;
  const int border = std::clamp(engine.startup.globalBorder, 0, kVariableCount);
  if (snapshot.stageCurrent && snapshot.stringsCurrent &&
      snapshot.numberAt.size() == static_cast<std::size_t>(border)) [[likely]] {
    UpdateNumbersAndCalls(engine, snapshot);
    snapshot.length = snapshot.fieldsEnd;
    return;
  }
  WriteSnapshotFields(engine, snapshot);
}

void AppendSnapshotTail(Engine& engine) {
  SaveSnapshot& snapshot = engine.saves.snapshot;
  if (snapshot.tailAppended) return;
  if (snapshot.callsPending) WritePendingCalls(snapshot);
  const PageLog& log = engine.log;
  const std::size_t pages = log.pages.size();
  SnapshotWriter out(snapshot, snapshot.length, 4 * 3);
  out.Int(static_cast<std::int32_t>(pages));
  // The newest page goes with the newest tag.
  const std::size_t tags = log.tags.size();
  for (std::size_t i = 0; i < pages; ++i) {
    out.Str(log.pages[i]);
    const std::size_t fromNewest = pages - i;
    out.Str(fromNewest <= tags ? std::string_view(log.tags[tags - fromNewest])
                               : std::string_view());
  }
  const ScriptPosition position = ScriptPositionOf(engine.script.buffer, snapshot.position);
  out.Int(position.line);
  out.Int(position.colons);
  snapshot.length = out.Written();
  snapshot.tailAppended = true;
}

}  // namespace korv
