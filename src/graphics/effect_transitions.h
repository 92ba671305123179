// The timed transitions of RunEffect, one function per family, and their pacing.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/platform.h"

namespace korv {

struct Engine;

// Whether the kind is one RunEffect knows (1 … 18, 90, 99).
bool IsEffectKind(std::int32_t kind);

// Runs the transition of a known kind other than 1 and 99 over the clipped rectangle; the
// ending copy is RunEffect's.
void RunTransition(Engine& engine, std::int32_t kind, std::int32_t duration,
                   const std::optional<std::string>& image, const Rect& rect);

// Pumps window events for `ms` milliseconds (the post-effect pause, the shakes' waits).
void PumpFor(Engine& engine, std::int64_t ms);

// One paced step: started at `start`, it pumps one event and sleeps the rest of `budget`.
void FinishStep(Engine& engine, std::uint32_t start, std::int64_t budget);

}  // namespace korv
