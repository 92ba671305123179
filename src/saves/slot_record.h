// The slot file "saveN.dat" as read back: every field in a staging record, parsed and
// checked whole before anything of the running game changes. Integers are 32-bit
// little-endian, strings their bytes and one zero byte; the fields in file order:
//   1 format flag, 2 bold, 3 shadow, 4 page text length, 5 right-click mode on,
//   6–8 text colour red, blue, green, 9–10 click and page cursor tags,
//   11–13 window effect number, duration, image, 14–21 text x, y, characters per line,
//   lines, font width, height, character and line spacing, 22 window colour (−1: picture),
//   23 text speed, 24–27 window rectangle, 28 window picture tag, 29–34 cursor placement
//   (1 relative), x and y for cursors 0 and 1, 35 background, 36–50 standing characters'
//   tags, x, y, cells, alphas (left, centre, right), 51 1000 sprites (tag, x, y, visible,
//   cell, alpha), 52 the local variables (%i then $i), 53 call stack depth and slots,
//   54–58 monochrome, its tint blue, green, red, negative, 59–67 MIDI, wave, CD track,
//   MIDI, wave, CD and music loops, music save flag, music name, 68 text hidden,
//   69 text mode, 70–71 bars and number displays (when field 1 > 0), 72 speed choice,
//   73 all sprites hidden, 74 lookback on, 75 button picture tag, 76 array elements,
//   77 effect speed, 78 erase mode, 79–80 loop music intro and loop part, 81–84 ruby on,
//   width, height, face, 85–86 lookback pages (count, then page and tag pairs, oldest
//   first), 87–88 the save point as line and colon count, 89 an optional comment.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "graphics/graphics_state.h"

namespace korv {

inline constexpr int kSlotFieldCount = 89;
// The longest string a slot file may hold (far more than a string variable holds); a
// longer one is damage.
inline constexpr std::size_t kSlotStringLimit = std::size_t{1} << 20;
// The largest slot file read: far more than 4096 variables and 1000 sprites take.
inline constexpr std::uintmax_t kSlotFileCap = std::uintmax_t{64} << 20;

// "format flag", "bold text", … by field number 1 … 89.
std::string_view SlotFieldName(int field);

struct StagedSprite {
  std::string tag;
  std::int32_t x = 0, y = 0, visible = 0, cell = 0, alpha = 0;
};

struct SlotRecord {
  std::int32_t format = 0;
  std::int32_t bold = 0, shadow = 0, pageLength = 0, rightClickOn = 0;
  std::int32_t red = 0, blue = 0, green = 0;
  std::array<std::string, 2> cursorTags;
  std::int32_t windowEffectKind = 0, windowEffectDuration = 0;
  std::string windowEffectImage;
  // setwindow's arguments 1 … 9 and 12 as the file holds them (7 and 8 are the spacings).
  std::int32_t textX = 0, textY = 0, charsPerLine = 0, lines = 0, fontWidth = 0, fontHeight = 0,
               spacingX = 0, spacingY = 0, windowColour = 0, speed = 0;
  std::array<std::int32_t, 4> windowRect{};
  std::string windowTag;
  std::array<std::int32_t, 2> cursorRelative{}, cursorX{}, cursorY{};
  std::string background;
  std::array<std::string, 3> characterTags;
  std::array<std::int32_t, 3> characterX{}, characterY{}, characterCell{}, characterAlpha{};
  std::vector<StagedSprite> sprites;  // kSpriteCount
  std::vector<std::int32_t> num;      // the border's count
  std::vector<std::string> str;
  std::vector<std::int32_t> calls;
  std::int32_t monochrome = 0;
  std::array<std::int32_t, 3> tint{};  // blue, green, red
  std::int32_t negative = 0;
  std::string midiName, waveName;
  std::int32_t cdTrack = -1, midiLoop = 0, waveLoop = 0, cdLoop = 0, musicLoop = 0, musicSave = 0;
  std::string musicName;
  std::int32_t textHidden = 0, textMode = 0;
  bool hasOverlays = false;
  std::array<BarOverlay, kOverlayCount> bars{};
  std::array<NumberOverlay, kOverlayCount> numbers{};
  std::int32_t speedChoice = 0, allSpriteHide = 0, lookbackOn = 0;
  std::string buttonTag;
  std::vector<std::int32_t> arrayElements;  // every array's elements, in definition order
  std::int32_t effectSpeed = 0, eraseMode = 0;
  std::string loopIntro, loopPart;
  std::int32_t rubyOn = 0, rubyWidth = 0, rubyHeight = 0;
  std::string rubyFace;
  std::vector<std::string> pages, tags;  // oldest first, one tag a page
  std::int32_t line = 0, colons = 0;
  std::optional<std::string> comment;
};

// What the running game decides about the file's layout and bounds.
struct SlotShape {
  int border = 200;                     // variables stored: 0 … border − 1
  std::vector<std::size_t> arraySizes;  // element counts, in definition order
  int maxPages = 16;                    // maxkaisoupage
};

// Where and why a file does not parse.
struct SlotDamage {
  int field = 0;           // 1 … 89
  std::size_t offset = 0;  // the byte where reading the field failed
  std::string what;        // "the file ends", "a string longer than 65536 bytes", …
};

struct SlotParse {
  std::optional<SlotRecord> record;
  SlotDamage damage;  // when there is no record
};

// Reads a whole slot file. Every count and length is checked against the shape and the
// bytes at hand; any fault, a file cut short included, is damage and gives no record.
SlotParse ParseSlotFile(std::span<const std::uint8_t> bytes, const SlotShape& shape);

// The comment of field 89 as the end of a file holds it ("TEXT"*), empty when none.
std::string SlotComment(std::string_view bytes);

}  // namespace korv
