// The stage: the screen-sized frames, the background, the three standing characters, the
// sprite table, the colour filters, the effect table and the accumulated dirty rectangle.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "graphics/graphics_state.h"

namespace korv {

struct Engine;

// Creates the screen-sized Surfaces at the current screen size.
void CreateScreenSurfaces(Engine& engine);
// The game-start reset: sprites, characters, filters, order and name cleared, the frames and
// the background black, the effect speed normal; the window painted black.
void ResetStage(Engine& engine);

int ScreenWidth(const Engine& engine);
int ScreenHeight(const Engine& engine);
Rect WholeScreen(const Engine& engine);

// Grows the dirty rectangle by a rectangle, clipped to the screen.
void AddDirtyRect(Engine& engine, const Rect& rect);
void AddDirtyScreen(Engine& engine);
bool DirtyIsEmpty(const Engine& engine);
void ClearDirty(Engine& engine);
// The dirty rectangle as the area the next composition and effect show. An empty one still
// names the top-left pixel, so an effect with nothing changed still runs its time.
Rect DirtyArea(const Engine& engine);
// The box of a visible sprite (a layer slot dirties the whole screen).
void AddSpriteDirty(Engine& engine, int slot);
void AddCharacterDirty(Engine& engine, int position);

// Through the stage's hooks (an empty hook does nothing): the message window taken away
// before the stage changes, whether effects are skipped, a layer plug-in's timer.
void HideMessageWindowForStage(Engine& engine);
bool SkipActive(Engine& engine);
bool TickLayer(Engine& engine, int layer, std::uint32_t now);

// The background of a name as bg takes it: "black", "white", "#rrggbb" or an image tag; the
// screen is marked dirty. The standing characters stay.
void LoadBackground(Engine& engine, const std::string& name);

// The layer number of a "*n" tag, or nothing for an ordinary tag.
std::optional<int> LayerOfTag(const std::string& tag);

}  // namespace korv
