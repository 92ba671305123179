// RunEffect: the dirty rectangle carried from the WorkFrame to the DisplayFrame and the
// window, at once or through a timed transition; EffectTail reads a command's effect
// argument and runs it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/platform.h"

namespace korv {

struct Engine;

// Runs effect kind `kind` over the rectangle (none = the whole screen) and returns when it
// has finished. Writes "effect: KIND DURATION" (after speed and skip) unless `quiet`.
void RunEffect(Engine& engine, std::int32_t kind, std::int32_t duration,
               const std::optional<std::string>& image, std::optional<Rect> rect,
               bool quiet = false);

// After a command's own arguments and comma: a defined effect number, or a kind, a duration
// and an optional image (the direct form). Composes the dirty rectangle and runs it.
void EffectTail(Engine& engine);

}  // namespace korv
