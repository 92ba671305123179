/*
 * Moves animated pictures on to their next cell when their wait is over and redraws what changed.
 * AnimationTick reads the clock once, offers that time to the visible sprites and the standing
 * characters, and marks the area of each one that moved. If none moved it stops there; otherwise
 * one compose and one effect cover all the changes.
 */
#include "graphics/animation.h"

#include <algorithm>

#include "core/engine.h"
#include "graphics/compose.h"
#include "graphics/effects.h"
#include "graphics/stage.h"

namespace korv {

bool AdvanceCell(Surface& s, unsigned now) {
  if (s.cellCount <= 1) return false;
  std::int64_t wait = s.interval;
  if (s.interval == -1) {
    // A cell outside the list (set by `cell`) waits as its nearest listed neighbour.
    if (s.cellIntervals.empty()) return false;
    const std::size_t at =
        std::min<std::size_t>(s.cell < 0 ? 0 : std::size_t(s.cell), s.cellIntervals.size() - 1);
    wait = s.cellIntervals[at];
  }
  // The unsigned difference survives a clock wrap: from 4294967290 to 10 is 16 ms. The wait must
  // be exceeded, not just reached.
  if (!(wait < static_cast<std::int64_t>(static_cast<std::uint32_t>(now - s.animStart))))
    return false;
  const std::int32_t old = s.animStep;
  std::int64_t cell = std::int64_t{s.cell} + old;
  if (cell < 0 || cell >= s.cellCount) {
    switch (s.animMode) {
      case AnimationMode::kLoop: cell = 0; break;
      // animStart stays put and no redraw is asked for.
      case AnimationMode::kOnce: s.cell = s.cellCount - 1; return false;
      case AnimationMode::kBounce:
        s.animStep = -old;
        // cell already includes the step, so taking it off twice turns back: with 4 cells, 3 + 1 =
        // 4 becomes 2.
        cell -= 2 * std::int64_t{old};
        break;
      default: break;
    }
  }
  s.cell = static_cast<std::int32_t>(std::clamp<std::int64_t>(cell, INT32_MIN, INT32_MAX));
  s.animStart = now;
  return true;
}

void AnimationTick(Engine& engine) {
  Stage& stage = engine.stage;
  const std::uint32_t now = engine.platform.clock.NowMs();
  bool dirtied = false;
  for (int n = 0; n < kSpriteCount; ++n) {
    SpriteSlot& slot = stage.sprites[n];
    if (slot.tag.empty() || !slot.visible) continue;
    // Layers advance themselves through TickLayer, and a change dirties the whole screen.
    if (const auto layer = LayerOfTag(slot.tag)) {
      if (TickLayer(engine, *layer, now)) {
        AddDirtyScreen(engine);
        dirtied = true;
      }
      continue;
    }
    if (AdvanceCell(slot.surface, now)) {
      AddSpriteDirty(engine, n);
      dirtied = true;
    }
  }
  for (int p = 0; p < 3; ++p) {
    StandingCharacter& character = stage.characters[p];
    if (character.tag.empty()) continue;
    if (AdvanceCell(character.surface, now)) {
      AddCharacterDirty(engine, p);
      dirtied = true;
    }
  }
  if (!dirtied) return;
  const Rect dirty = DirtyArea(engine);
  ComposeFrame(engine, dirty);
  RunEffect(engine, 1, 0, std::nullopt, dirty, true);
}

}  // namespace korv
