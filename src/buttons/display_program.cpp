// Display programs: the small sprite and sound scripts of extended buttons and spstr.
#include <algorithm>
#include <cstdint>
#include <string>

#include "audio/channels.h"
#include "buttons/buttons.h"
#include "core/engine.h"
#include "graphics/stage.h"
#include "script/error.h"
#include "script/messages.h"

namespace korv {
namespace {

constexpr int kEffectChannels = 50;  // the sound-effect channels an "S" item may name
constexpr std::size_t kMaxDigits = 19;

// A cursor over the program text that skips blanks before each token. It holds only a view, so the
// caller's string must outlive it.
class ProgramReader {
 public:
  ProgramReader(Engine& engine, std::string_view program) : engine_(engine), text_(program) {}

  bool AtEnd() {
    SkipBlanks();
    return at_ >= text_.size();
  }
  char Peek() {
    SkipBlanks();
    return at_ < text_.size() ? text_[at_] : '\0';
  }
  // Lower-case item letters count as upper case. The position advances even at the end of the
  // text, so AtEnd must be asked first.
  char Letter() {
    const char c = Peek();
    ++at_;
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
  }
  // Consumes the character only when it matches, so optional parts can be tried without losing
  // anything.
  bool Take(char wanted) {
    if (Peek() != wanted) return false;
    ++at_;
    return true;
  }
  void Expect(char wanted) {
    if (!Take(wanted)) Fail();
  }
  // A decimal number; values beyond 32 bits saturate (they name nothing anyway).
  std::int64_t Number(bool signedNumber = false) {
    // A minus is accepted only where the caller allows it. In "C3-7" the first call stops after 3
    // and leaves the minus to mark the range, while "C-3" fails for want of a digit.
    const bool negative = signedNumber && Take('-');
    SkipBlanks();
    const std::size_t start = at_;
    std::int64_t value = 0;
    while (at_ < text_.size() && text_[at_] >= '0' && text_[at_] <= '9') {
      // Leading zeros count too; the 20th digit stops the script.
      if (at_ - start >= kMaxDigits)
        ReportScriptError(engine_, Msg::kCaptionSyntaxError,
                          Format(Msg::kDisplayNumberTooLong, Digits(start)));
      // The cap leaves room for the next step: ten times it plus 9 is still only about half of
      // INT64_MAX.
      value = std::min<std::int64_t>(value * 10 + (text_[at_] - '0'), INT64_MAX / 20);
      ++at_;
    }
    if (at_ == start) Fail();
    return negative ? -value : value;
  }
  // The text up to ")", which is consumed.
  std::string UntilClose() {
    // The first ")" ends the text, so a file name cannot contain one; blanks inside are kept.
    const std::size_t close = text_.find(')', at_);
    if (close == std::string_view::npos) Fail();
    std::string inside(text_.substr(at_, close - at_));
    at_ = close + 1;
    return inside;
  }
  // Callers carry on without a return after this, so it must never come back.
  [[noreturn]] void Fail() {
    ReportScriptError(engine_, Msg::kCaptionError,
                      Format(Msg::kBadDisplayProgram, std::string(text_)));
  }

 private:
  void SkipBlanks() {
    while (at_ < text_.size() && (text_[at_] == ' ' || text_[at_] == '\t')) ++at_;
  }
  std::string Digits(std::size_t start) const {
    std::size_t end = start;
    while (end < text_.size() && text_[end] >= '0' && text_[end] <= '9') ++end;
    return std::string(text_.substr(start, end - start));
  }

  Engine& engine_;
  std::string_view text_;
  std::size_t at_ = 0;
};

// The 64-bit number is checked before it is narrowed, so a huge value cannot wrap round to a real
// slot.
SpriteSlot* SlotOf(Engine& engine, std::int64_t n) {
  if (n < 0 || n >= kSpriteCount) return nullptr;
  return &engine.stage.sprites[static_cast<std::size_t>(n)];
}

void Hide(Engine& engine, int n) {
  SpriteSlot& slot = engine.stage.sprites[n];
  if (!slot.visible) return;
  // Marked while the slot still describes what is on the screen. The picture stays loaded, so a
  // later P or M can show it again.
  AddSpriteDirty(engine, n);
  slot.visible = false;
}

int Coordinate(std::int64_t v) {
  return static_cast<int>(std::clamp<std::int64_t>(v, INT32_MIN, INT32_MAX));
}

}  // namespace

// Items take effect as they are read, so those before a bad one stay applied. "C3-5P2,1" hides
// sprites 3 to 5, then shows sprite 2 at cell 1. Sprite changes are only marked dirty here, not
// composed.
void RunDisplayProgram(Engine& engine, std::string_view program) {
  ProgramReader in(engine, program);
  while (!in.AtEnd()) {
    switch (in.Letter()) {
      case 'C': {
        const std::int64_t n = in.Number();
        if (in.Take('-')) {
          const std::int64_t m = in.Number();
          // The range is clipped to real slots before the loop, so a huge end costs no extra
          // steps; a reversed range does nothing.
          for (std::int64_t k = std::max<std::int64_t>(n, 0);
               k <= std::min<std::int64_t>(m, kSpriteCount - 1); ++k)
            Hide(engine, static_cast<int>(k));
        } else if (SpriteSlot* slot = SlotOf(engine, n); slot && !slot->tag.empty()) {
          Hide(engine, static_cast<int>(n));
        }
        break;
      }
      case 'M': {
        const std::int64_t n = in.Number();
        in.Expect(',');
        const int x = Coordinate(in.Number(true));
        in.Expect(',');
        const int y = Coordinate(in.Number(true));
        // The slot is checked only after the whole item is read, so a skipped item leaves the
        // reader at the next letter.
        SpriteSlot* slot = SlotOf(engine, n);
        if (slot == nullptr || slot->tag.empty()) break;
        // A visible sprite needs its old place marked before the move and its new place after it,
        // or its old image would remain. A hidden one has no old place and becomes visible here.
        if (slot->visible) AddSpriteDirty(engine, static_cast<int>(n));
        slot->visible = true;
        slot->x = x;
        slot->y = y;
        AddSpriteDirty(engine, static_cast<int>(n));
        break;
      }
      case 'P': {
        const std::int64_t n = in.Number();
        std::int64_t cell = 0;
        if (in.Take(',')) cell = in.Number();
        SpriteSlot* slot = SlotOf(engine, n);
        if (slot == nullptr || slot->tag.empty()) break;
        Surface& s = slot->surface;
        // With 3 cells, a request for cell 7 gives cell 2. The inner max keeps the upper bound at
        // 0 or more, as std::clamp requires.
        const int wanted =
            static_cast<int>(std::clamp<std::int64_t>(cell, 0, std::max(s.cellCount, 1) - 1));
        // Worked out before the fields are written, so a sprite already showing this cell causes
        // no redraw.
        const bool changed = !slot->visible || s.cell != wanted;
        s.cell = wanted;
        slot->visible = true;
        if (changed) AddSpriteDirty(engine, static_cast<int>(n));
        break;
      }
      case 'S': {
        const std::int64_t channel = in.Number();
        in.Expect(',');
        in.Expect('(');
        const std::string file = in.UntilClose();
        if (channel < 0 || channel >= kEffectChannels) break;
        // Empty brackets, as in "S1,()", stop the channel.
        if (file.empty())
          StopEffect(engine, static_cast<int>(channel));
        else
          PlayEffect(engine, static_cast<int>(channel), file, false);
        break;
      }
      // Separators between items also end here: a comma after a finished item is a bad program.
      default: in.Fail();
    }
  }
}

}  // namespace korv
