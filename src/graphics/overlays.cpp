// The overlays and their commands: bar, barclear, prnum, prnumclear.
#include "graphics/overlays.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "core/engine.h"
#include "graphics/blend_table.h"
#include "graphics/graphics_commands.h"
#include "graphics/stage.h"
#include "script/messages.h"
#include "script/readers.h"

namespace korv {
namespace {

// The colour written straight in the script: the byte after the blanks stands for "#", the
// next six are the digits.
std::int32_t ReadBareColour(Engine& engine) {
  // The cursor is clamped to the text's length, so a colour cut off by the end of the script
  // cannot carry it past the buffer; the parser then gets fewer than six digits.
  SkipBlanks(engine);
  std::int32_t& cursor = engine.script.cursor;
  const std::string_view text = engine.script.buffer.text;
  const std::size_t at = std::min<std::size_t>(std::size_t(cursor) + 1, text.size());
  const std::int32_t colour = ParseColour(engine, text.substr(at, 6));
  cursor = std::int32_t(std::min<std::size_t>(at + 6, text.size()));
  SkipBlanks(engine);
  return colour;
}

// Each number must be followed by a comma, the last one included, because the colour comes after
// it.
template <std::size_t N>
void ReadNumbers(Engine& engine, std::int32_t (&values)[N]) {
  for (std::int32_t& v : values) {
    v = EvalNumber(engine);
    ExpectComma(engine);
  }
}

// The spec's rectangles hold their right and bottom edges.
void AddDirtyBox(Engine& engine, std::int64_t x, std::int64_t y, std::int64_t w, std::int64_t h) {
  // The sums are made in 64 bits and clamped to half the int range, so extreme script values
  // cannot wrap round. The 1 is added because a Rect leaves out its right and bottom edges: x 10
  // with width 5 gives a right edge of 16.
  const auto narrow = [](std::int64_t v) {
    return int(std::clamp<std::int64_t>(v, INT32_MIN / 2, INT32_MAX / 2));
  };
  AddDirtyRect(engine, Rect{narrow(x), narrow(y), narrow(x + w + 1), narrow(y + h + 1)});
}

// Right and bottom are left out here, unlike in the dirty boxes. The area is clipped to the frame,
// so bars partly off the screen are fine.
void FillRect(Surface& frame, std::int64_t left, std::int64_t top, std::int64_t right,
              std::int64_t bottom, std::int32_t colour) {
  left = std::max<std::int64_t>(left, 0), top = std::max<std::int64_t>(top, 0);
  right = std::min<std::int64_t>(right, frame.width);
  bottom = std::min<std::int64_t>(bottom, frame.height);
  // The colour holds red in its high byte and blue in its low one, while the frame stores blue
  // first.
  const std::uint8_t bgr[3] = {std::uint8_t(colour), std::uint8_t(colour >> 8),
                               std::uint8_t(colour >> 16)};
  for (std::int64_t y = top; y < bottom; ++y) {
    std::uint8_t* p = frame.RowFromTop(int(y)) + left * 3;
    for (std::int64_t x = left; x < right; ++x, p += 3) p[0] = bgr[0], p[1] = bgr[1], p[2] = bgr[2];
  }
}

}  // namespace

// Draws the bars in slot order, so a later slot covers an earlier one. The frame must be 24-bit,
// since the fill writes three bytes per pixel.
void DrawBarOverlays(Engine& engine, const Rect& r) {
  Surface& work = engine.stage.workFrame;
  if (!work.HasPixels() || work.bitsPerPixel != 24) return;
  for (const BarOverlay& bar : engine.stage.bars) {
    // An x of −1 marks an unused slot; the test of the maximum also guards the division below.
    if (bar.x == -1 || bar.maximum <= 0) continue;
    if (std::int64_t{bar.x} + bar.width < r.left || std::int64_t{bar.y} + bar.height < r.top ||
        bar.x >= r.right || bar.y >= r.bottom)
      continue;
    // Widened to 64 bits before multiplying, and rounded towards zero: width 200 with value 33 of
    // 100 fills 66 pixels. A zero or negative share draws nothing.
    const std::int64_t filled = std::int64_t{bar.width} * bar.value / bar.maximum;
    if (filled <= 0) continue;
    FillRect(work, bar.x, bar.y, bar.x + filled, std::int64_t{bar.y} + bar.height, bar.colour);
  }
}

// Draws each number at three times its size into a scratch coverage map, then shrinks that onto
// the frame, which smooths the edges. The frame is blended with, not replaced, so the order of the
// slots matters where they overlap.
void DrawNumberOverlays(Engine& engine, const Rect& r) {
  Surface& work = engine.stage.workFrame;
  Fonts* fonts = engine.platform.fonts;
  if (!work.HasPixels() || work.bitsPerPixel != 24) return;
  const auto& t = kBlendTable.entries;
  std::vector<std::uint8_t> scratch;
  for (const NumberOverlay& number : engine.stage.numbers) {
    if (number.x == -1) continue;
    const std::int64_t cw = number.charWidth, ch = number.charHeight;
    // Boxes wider or taller than the screen are refused: the render is three times as large.
    if (cw <= 0 || ch <= 0 || 3 * cw > work.width || ch > work.height) continue;
    if (number.x + 4 * cw < r.left || number.y + ch < r.top || number.x >= r.right ||
        number.y >= r.bottom)
      continue;
    char text[16];
    // Padded to three places with blanks, so 7 stands at the right as "  7". Only the first three
    // characters are drawn below.
    std::snprintf(text, sizeof text, "%3d", number.value);
    const int sw = int(9 * cw), sh = int(3 * ch);
    // Cleared for each number, since the buffer is shared and the last number's glyphs would show
    // through.
    scratch.assign(std::size_t(sw) * sh, 0);
    if (fonts != nullptr) {
      FontRequest font;
      font.cp936Face = Text(Msg::kGothicFace);
      font.height = sh;
      font.width = int(3 * cw);
      for (int k = 0; k < 3 && text[k] != '\0'; ++k)
        fonts->DrawCell(font, std::string_view(text + k, 1), scratch.data(), sw, sh, sw,
                        int(k * 3 * cw), 0);
    }
    // Kept as red, green, blue, and so read backwards with 2 − c against the frame's blue, green,
    // red.
    const std::array<int, 3> rgb = {(number.colour >> 16) & 255, (number.colour >> 8) & 255,
                                    number.colour & 255};
    for (int i = 0; i < ch; ++i) {
      const std::int64_t y = std::int64_t{number.y} + i;
      if (y < 0 || y >= work.height) continue;
      // Output row i is made from the three scratch rows 3i, 3i + 1 and 3i + 2.
      const std::uint8_t* r0 = scratch.data() + std::size_t(3 * i) * sw;
      const std::uint8_t* r1 = r0 + sw;
      const std::uint8_t* r2 = r1 + sw;
      std::uint8_t* row = work.RowFromTop(int(y));
      for (int j = 0; j < 3 * cw; ++j) {
        const std::int64_t x = std::int64_t{number.x} + j;
        if (x < 0 || x >= work.width) continue;
        const int s = 3 * j;
        // A weighted mean of the 3×3 block with weights 1 2 1, 2 4 2, 1 2 1. They add up to 16,
        // hence the shift by 4; a block of all 255 gives 255 again, so k stays a valid table
        // index.
        const int k = (r0[s] + 2 * r0[s + 1] + r0[s + 2] + 2 * (r1[s] + 2 * r1[s + 1] + r1[s + 2]) +
                       r2[s] + 2 * r2[s + 1] + r2[s + 2]) >>
                      4;
        std::uint8_t* p = row + x * 3;
        // The frame's part is looked up with 255 − k and the colour's with k; the sum is capped
        // before it is narrowed to a byte.
        for (int c = 0; c < 3; ++c)
          p[c] = std::uint8_t(std::min(255, t[p[c]][255 - k] + t[rgb[2 - c]][k]));
      }
    }
  }
}

// Sets one bar slot. The slot number is checked only after the colour is read, so a bad one still
// leaves the cursor behind the whole command.
void cmd_bar(Engine& engine) {
  std::int32_t v[7];
  ReadNumbers(engine, v);
  const std::int32_t colour = ReadBareColour(engine);
  if (v[0] < 0 || v[0] >= kOverlayCount) return;
  BarOverlay& bar = engine.stage.bars[v[0]];
  // The old box must be marked before the slot is overwritten, or a bar that moved or shrank would
  // leave its former picture behind.
  if (bar.x != -1) AddDirtyBox(engine, bar.x, bar.y, bar.width, bar.height);
  bar = BarOverlay{v[1], v[2], v[3], v[4], v[5], v[6], colour};
  AddDirtyBox(engine, bar.x, bar.y, bar.width, bar.height);
}

// Only x is reset; the other fields stay until cmd_bar fills the slot again.
void cmd_barclear(Engine& engine) {
  for (BarOverlay& bar : engine.stage.bars) bar.x = -1;
}

// Works like cmd_bar with one number fewer. The marked box is three characters wide, the width
// that DrawNumberOverlays fills.
void cmd_prnum(Engine& engine) {
  std::int32_t v[6];
  ReadNumbers(engine, v);
  const std::int32_t colour = ReadBareColour(engine);
  if (v[0] < 0 || v[0] >= kOverlayCount) return;
  NumberOverlay& number = engine.stage.numbers[v[0]];
  if (number.x != -1)
    AddDirtyBox(engine, number.x, number.y, 3 * std::int64_t{number.charWidth}, number.charHeight);
  number = NumberOverlay{v[1], v[2], v[3], v[4], v[5], colour};
  AddDirtyBox(engine, number.x, number.y, 3 * std::int64_t{number.charWidth}, number.charHeight);
}

void cmd_prnumclear(Engine& engine) {
  for (NumberOverlay& number : engine.stage.numbers) number.x = -1;
}

}  // namespace korv
