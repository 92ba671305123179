// The records of the pictures and the stage: the Surface (a picture with its tag,
// transparency, cells and animation), the screen-sized frames, the background, the three
// standing characters, the sprite table, the colour filters, the effect table and the
// accumulated dirty rectangle; the picture loader's settings.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/pixel_buffer.h"
#include "platform/platform.h"

namespace korv {

enum class TransparencyMode : std::int32_t {
  kLeftUp = 0,   // pixels equal to the top-left pixel are transparent
  kAlpha = 1,    // each cell is a colour half and a mask half (blue byte: 255 = transparent)
  kKey = 2,      // a key colour (24-bit) or a key palette index (8-bit)
  kCopy = 3,     // opaque
  kRightUp = 4,  // pixels equal to the top-right pixel are transparent
};

enum class AnimationMode : std::int32_t { kLoop = 0, kOnce = 1, kBounce = 2, kNone = 3 };

// An interval that never advances the cell.
inline constexpr std::int32_t kNoAdvance = 0xFFFFFF;
// The longest tag a Surface remembers (the rest of a 512-byte field is its terminator).
inline constexpr std::size_t kMaxTagLength = 511;

// A picture: the pixels, and the record of the picture they were loaded from.
struct Surface : PixelBuffer {
  std::string tag;  // the image tag last loaded; empty for pictures made otherwise
  std::uint32_t animStart = 0;
  std::int32_t animStep = 1;
  std::int32_t keyRed = 0, keyGreen = 0, keyBlue = 0;
  std::int32_t keyIndex = 0;
  bool isText = false;
  TransparencyMode transparency = TransparencyMode::kCopy;
  std::int32_t alpha = -1;  // −1: drawn without blending
  std::int32_t cell = 0;
  std::int32_t cellCount = 1;
  std::int32_t interval = 0;  // −1: cellIntervals holds one time per cell
  std::vector<std::int32_t> cellIntervals;
  AnimationMode animMode = AnimationMode::kLoop;

  // Cell width, and the visible part of it (half in the alpha layout).
  int CellWidth() const { return cellCount > 0 ? width / cellCount : width; }
  int VisibleCellWidth() const {
    return transparency == TransparencyMode::kAlpha ? CellWidth() / 2 : CellWidth();
  }
};

inline constexpr int kSpriteCount = 1000;
inline constexpr int kEffectCount = 256;
inline constexpr std::size_t kStageTagLength = 255;  // the tag fields hold 256 bytes

// The tag of a sprite that shows a text sprite (its picture's own tag stays empty).
inline constexpr const char* kTextSpriteTag = "bklg";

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

struct BackgroundArea {
  bool on = false;
  int x = 0, y = 0, width = 0, height = 0;
};

// Stage, effects and buttons.
struct StageSettings {
  bool windowBack = false;
  int humanz = 499;
  std::array<int, 3> humanPos{160, 320, 480};  // left, centre, right (from the screen width)
  int underline = 480;                         // the screen height
  BackgroundArea backgroundArea;
  bool notEraseMan = false;
  int effectBlank = 30;
  bool effectCut = false;
  bool useWheel = false;
  bool useEscSpc = false;
  bool btnNoWindowErase = false;
  bool modeVelin = false;
  bool modeOrla = false;
};

// The bar and number overlays the composition draws over the stage; x −1: not in use.
inline constexpr int kOverlayCount = 100;

struct BarOverlay {
  std::int32_t value = 0, x = -1, y = 0, width = 0, height = 0, maximum = 0;
  std::int32_t colour = 0;  // red × 65536 + green × 256 + blue
};

struct NumberOverlay {
  std::int32_t value = 0, x = -1, y = 0, charWidth = 0, charHeight = 0;
  std::int32_t colour = 0;
};

struct Engine;

// What the stage needs of the folders above it, connected when the Engine is made
// (core/engine.cpp): the stage cannot call up. An empty hook does nothing.
struct StageHooks {
  // The message window drawn into the WorkFrame over the rectangle.
  void (*drawMessageWindow)(Engine&, const Rect&) = nullptr;
  // Takes the message window away before the stage changes.
  void (*hideMessageWindow)(Engine&) = nullptr;
  // Skip mode is on or the skip key held: effects end at once.
  bool (*skipping)(Engine&) = nullptr;
  // The bar and number overlays drawn into the WorkFrame.
  void (*drawOverlays)(Engine&, const Rect&) = nullptr;
  // A layer plug-in's Draw into the target, and its Timer
  // when due (true when the layer asks for a redraw).
  void (*drawLayer)(Engine&, int layer, Surface& target, const Rect&) = nullptr;
  bool (*tickLayer)(Engine&, int layer, std::uint32_t now) = nullptr;
};

struct Stage {
  Stage();

  Surface displayFrame;          // what the window shows
  Surface shown;                 // what the window was last given, read back by ofscpy
  Surface movieComposed;         // that with the movies' pictures over it
  Surface buttonPicture;         // the buttons' picture, which blt copies from
  std::string buttonPictureTag;  // btndef's image tag, kept in save slots; empty: none
  Surface workFrame;             // the next frame
  Surface background;
  Surface scratch;  // centring backgrounds, effects
  std::array<StandingCharacter, 3> characters;
  std::vector<SpriteSlot> sprites;
  Rect dirty;  // all zero = empty
  std::string humanOrder;
  bool allSpriteHide = false;
  ColourFilters filters;
  std::string backgroundName;
  std::array<EffectDefinition, kEffectCount> effects;
  int effectSpeed = 0;  // 0 normal, 1 half, 2 immediate
  EffectDefinition windowEffect;
  bool menuScreenShown = false;            // the system menu's own screen (mode_orla)
  std::optional<std::string> mouseCursor;  // the cursor picture's file; none: the arrow
  StageSettings settings;
  StageHooks hooks;
  std::array<BarOverlay, kOverlayCount> bars;
  std::array<NumberOverlay, kOverlayCount> numbers;

  // DisplayFrame rectangles skip mode presented but has not given the window yet (shown
  // is behind the window by those as well); FlushHeldPresents gives them.
  std::vector<Rect> heldPresents;
  bool presentsMayBeHeld = false;  // while a text line is drawn (PresentHolding)
};

// Settings of the definition block (transmode, jpegmode, noloaderror, spi, filelog).
struct ImageSettings {
  TransparencyMode defaultTransparency = TransparencyMode::kLeftUp;  // restored each pass
  bool jpegFallback = false;  // jpegmode: a failed load is retried as ".jpg"
  bool noLoadError = false;   // noloaderror: missing pictures (and sounds, movies) unreported
  bool fileLog = false;       // shown picture names go into the file log
  std::vector<std::string> plugins;  // spi: "library|extension", lower-cased; restored each pass
};

struct TextPictureTag;

// The text picture of a ":s" tag is drawn by the text code above the graphics, connected
// when the Engine is made (core/engine.cpp). forSprite: the picture is a sprite slot's.
struct ImageHooks {
  void (*renderTextPicture)(Engine&, Surface&, const TextPictureTag&, bool forSprite) = nullptr;
};

struct Images {
  ImageSettings settings;
  ImageHooks hooks;
  // While the engine loads its own pictures a missing one becomes 2×2 black, silently.
  bool loadingBuiltIn = false;
  // Archived JPEG entries go through a temporary file once decoding them in memory failed.
  bool jpegInMemoryFailed = false;
};

}  // namespace korv
