// The stage: the screen-sized frames, the background, the three standing characters, the
// sprite table, the colour filters, the effect table and the accumulated dirty rectangle.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/settings.h"
#include "graphics/surface.h"

namespace korv {

struct Engine;

inline constexpr int kSpriteCount = 1000;
inline constexpr int kEffectCount = 256;
inline constexpr std::size_t kStageTagLength = 255;  // the tag fields hold 256 bytes

struct SpriteSlot {
  std::string tag;  // empty: a free slot; "*n": layer plug-in n
  bool visible = false;
  int x = 0, y = 0;
  Surface surface;
};

enum CharacterPosition { kLeft = 0, kCentre = 1, kRight = 2 };

struct StandingCharacter {
  std::string tag;
  int x = 0, y = 0;
  Surface surface;
};

// An effect number's definition; kind −1 is undefined.
struct EffectDefinition {
  std::int32_t kind = -1;
  std::int32_t duration = 0;
  std::optional<std::string> image;
};

struct ColourFilters {
  bool monochrome = false;
  std::array<std::uint8_t, 3> tint{0, 0, 0};  // blue, green, red
  int negative = 0;                           // 0 off, 1 before the tint, 2 after it
};

struct Stage {
  Stage();

  Surface displayFrame;  // what the window shows
  Surface workFrame;     // the next frame
  Surface background;
  Surface scratch;  // centring backgrounds, effects
  std::array<StandingCharacter, 3> characters;
  std::vector<SpriteSlot> sprites;
  Rect dirty;  // inclusive; all zero = empty
  std::string humanOrder;
  bool allSpriteHide = false;
  ColourFilters filters;
  std::string backgroundName;
  std::array<EffectDefinition, kEffectCount> effects;
  int effectSpeed = 0;  // 0 normal, 1 half, 2 immediate
  EffectDefinition windowEffect;
  bool menuScreenShown = false;  // the system menu's own screen (mode_orla)
  std::optional<std::string> mouseCursor;  // the cursor picture's file; none: the arrow
  StageSettings settings;
};

// Creates the screen-sized Surfaces at the current screen size.
void CreateScreenSurfaces(Engine& engine);
// The game-start reset: sprites, characters, filters, order and name cleared, the frames and
// the background black, the effect speed normal; the window painted black.
void ResetStage(Engine& engine);
// Copies the whole DisplayFrame to the window.
void RepaintWindow(Engine& engine);

int ScreenWidth(const Engine& engine);
int ScreenHeight(const Engine& engine);
Rect WholeScreen(const Engine& engine);

// Grows the dirty rectangle by an inclusive rectangle, clipped to the screen.
void AddDirtyRect(Engine& engine, int left, int top, int right, int bottom);
void AddDirtyScreen(Engine& engine);
bool DirtyIsEmpty(const Engine& engine);
void ClearDirty(Engine& engine);
// The box of a visible sprite (a layer slot dirties the whole screen).
void AddSpriteDirty(Engine& engine, int slot);
void AddCharacterDirty(Engine& engine, int position);

// The layer number of a "*n" tag, or nothing for an ordinary tag.
std::optional<int> LayerOfTag(const std::string& tag);

}  // namespace korv
