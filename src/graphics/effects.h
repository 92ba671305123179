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

// The transition entry a plug-in library exports as "Effect": the two frames (24-bit,
// bottom-up, same size and stride), the rectangle (inclusive), the argument and the
// duration. It returns when its transition has finished.
using PluginEffectEntry = int (*)(std::uint8_t* displayPixels, std::uint8_t* workPixels, int width,
                                  int height, int stride, int left, int top, int right, int bottom,
                                  const char* argument, int duration);

}  // namespace korv
