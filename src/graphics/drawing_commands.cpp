// The direct drawing commands: ofscpy, drawclear, drawfill, drawbg, drawbg2, drawsp,
// drawsp2, drawsp3, draw. They write into the DisplayFrame; the next effect's copy of the
// WorkFrame takes their marks away.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/engine.h"
#include "graphics/blend_table.h"
#include "graphics/blit.h"
#include "graphics/blit_pixels.h"
#include "graphics/drawing.h"
#include "graphics/graphics_commands.h"
#include "graphics/present.h"
#include "graphics/resample.h"
#include "script/readers.h"

namespace korv {
namespace {

// The array's length decides how many numbers are read: commas are expected between values but not
// before the first, so an array of five takes five numbers and four commas.
template <std::size_t N>
void ReadArguments(Engine& engine, std::int32_t (&values)[N]) {
  for (std::size_t k = 0; k < N; ++k) {
    if (k > 0) ExpectComma(engine);
    values[k] = EvalNumber(engine);
  }
}

// A number outside 0 … kSpriteCount - 1 gives null, which the callers treat as nothing to draw.
// Otherwise the pointer leads into the stage itself, so cell and alpha changes made through it
// stay with the sprite.
Surface* SpriteSurface(Engine& engine, std::int32_t n) {
  if (n < 0 || n >= kSpriteCount) return nullptr;
  return &engine.stage.sprites[n].surface;
}

// With four cells, 9 becomes 3 and -1 becomes 0. A cell count of 0 is treated as 1, because
// std::clamp needs an upper bound no lower than its lower one.
void SetCell(Surface& s, std::int32_t cell) {
  s.cell = std::clamp(cell, 0, std::max(s.cellCount, 1) - 1);
}

// Copies the top-left part of one 24-bit picture into another at (0, 0).
void CopyTopLeft(const Surface& from, Surface& to) {
  if (!from.HasPixels() || !to.HasPixels() || from.bitsPerPixel != 24 || to.bitsPerPixel != 24)
    return;
  const int w = std::min(from.width, to.width), h = std::min(from.height, to.height);
  for (int y = 0; y < h; ++y) std::memcpy(to.RowFromTop(y), from.RowFromTop(y), std::size_t(w) * 3);
}

}  // namespace

// The blit takes its opacity from the Surface, so alpha is set for this one call and put back
// afterwards; the chosen cell stays selected. False means a bad sprite number, while true does not
// promise that a pixel changed.
bool DrawSpriteTransformed(Engine& engine, std::int32_t n, std::int32_t cell, std::int32_t alpha,
                           int x, int y, int scaleX, int scaleY, int angle) {
  Surface* s = SpriteSurface(engine, n);
  if (s == nullptr) return false;
  SetCell(*s, cell);
  const std::int32_t kept = s->alpha;
  s->alpha = std::clamp(alpha, 0, 255);
  BlitSpriteTransformed(*s, engine.stage.displayFrame, x, y, scaleX, scaleY, angle);
  s->alpha = kept;
  return true;
}

// Unlike DrawSpriteTransformed, this leaves the clamped alpha in the sprite along with the cell.
bool DrawSpriteAt(Engine& engine, std::int32_t n, std::int32_t cell, std::int32_t alpha, int x,
                  int y) {
  Surface* s = SpriteSurface(engine, n);
  if (s == nullptr) return false;
  SetCell(*s, cell);
  s->alpha = std::clamp(alpha, 0, 255);
  BlitSprite(*s, engine.stage.displayFrame, std::nullopt, x, y);
  return true;
}

void ClearDisplayFrame(Engine& engine) {
  std::vector<std::uint8_t>& pixels = engine.stage.displayFrame.pixels;
  std::fill(pixels.begin(), pixels.end(), 0);
}

void FillDisplayFrame(Engine& engine, std::int32_t red, std::int32_t green, std::int32_t blue) {
  Surface& frame = engine.stage.displayFrame;
  if (!frame.HasPixels()) return;
  // Pixels are stored blue, green, red. The conversion keeps the low eight bits, so 256 becomes 0
  // and -1 becomes 255.
  const std::uint8_t bgr[3] = {std::uint8_t(blue), std::uint8_t(green), std::uint8_t(red)};
  for (int y = 0; y < frame.height; ++y) {
    std::uint8_t* p = frame.RowFromTop(y);
    for (int x = 0; x < frame.width; ++x, p += 3) std::memcpy(p, bgr, 3);
  }
}

void DrawBackground(Engine& engine) {
  CopyTopLeft(engine.stage.background, engine.stage.displayFrame);
}

// The stage's own background is switched to an opaque single-cell picture before the blit, and
// these settings remain in force afterwards.
void DrawBackgroundTransformed(Engine& engine, int x, int y, int scaleX, int scaleY, int angle) {
  Surface& background = engine.stage.background;
  background.transparency = TransparencyMode::kCopy;
  background.cellCount = 1;
  background.cell = 0;
  background.alpha = 255;
  BlitSpriteTransformed(background, engine.stage.displayFrame, x, y, scaleX, scaleY, angle);
}

// Places the centre of the source cell at (x, y) and maps it by the matrix a, b, c, d in
// thousandths. It walks the target pixels and looks up the source position of each, so enlarging
// leaves no holes. The matrix counts y upward: a positive c lifts the right side of the picture,
// which is why b and c enter the inverse below with plus signs.
void DrawLinearMapped(Surface& source, Surface& target, int x, int y, std::int32_t alpha,
                      std::int32_t a, std::int32_t b, std::int32_t c, std::int32_t d) {
  blit::PixelRule rule;
  if (!blit::Prepare(source, target, rule) || rule.paletted) return;
  const double det = double(a) * d * 1e-6 - double(b) * c * 1e-6;
  // A nearly flat matrix has no usable inverse. The identity 1000, 0, 0, 1000 gives 1, while 30,
  // 0, 0, 30 gives 0.0009 and draws nothing.
  if (std::fabs(det) < 0.001) return;
  const bool masked = rule.mode == TransparencyMode::kAlpha;
  const std::int64_t cw = masked ? rule.visibleWidth : rule.cellWidth, ph = source.height;
  if (cw <= 0) return;
  // Half the size of the box around the mapped picture, plus 2 pixels of margin for truncation: a
  // = 1000, b = 0 and a width of 200 give 102. The products are 64-bit because the script's
  // factors may be large.
  const std::int64_t ex =
      std::abs(std::int64_t{a} * cw / 2000) + std::abs(std::int64_t{b} * ph / 2000) + 2;
  const std::int64_t ey =
      std::abs(std::int64_t{c} * cw / 2000) + std::abs(std::int64_t{d} * ph / 2000) + 2;
  const std::int64_t left = std::max<std::int64_t>(0, x - ex);
  const std::int64_t right = std::min<std::int64_t>(std::int64_t{x} + ex, target.width);
  const std::int64_t top = std::max<std::int64_t>(0, y - ey);
  const std::int64_t bottom = std::min<std::int64_t>(std::int64_t{y} + ey, target.height);
  if (left >= right || top >= bottom) return;
  const double q = 1 / det;
  const auto fixed = [](double v) { return static_cast<std::int64_t>(v * 65536); };
  // Source movement in 16.16 fixed point: su and tu for one target column, sv and tv for one
  // target row. At double size (a = d = 2000, b = c = 0) det is 4 and su is 32768, half a source
  // pixel.
  const std::int64_t su = fixed(d * q * 0.001), sv = fixed(b * q * 0.001);
  const std::int64_t tu = fixed(c * q * 0.001), tv = fixed(a * q * 0.001);
  const double dx = double(left - x), dy = double(top - y);
  // Source position of the box's top-left pixel, measured from the centre of the cell; the loops
  // only add steps to it.
  std::int64_t rowU = fixed(double(cw / 2) + d * q * 0.001 * dx + b * q * 0.001 * dy);
  std::int64_t rowV = fixed(c * q * 0.001 * dx + a * q * 0.001 * dy + double(ph / 2));
  const auto& t = kBlendTable.entries;
  const int keep = std::clamp(alpha, 0, 255);
  const std::int64_t uEnd = cw << 16, vEnd = ph << 16;
  for (std::int64_t row = top; row < bottom; ++row, rowU += sv, rowV += tv) {
    std::uint8_t* out = target.RowFromTop(int(row)) + left * 3;
    std::int64_t u = rowU, v = rowV;
    for (std::int64_t col = left; col < right; ++col, u += su, v += tu, out += 3) {
      // A turned picture does not fill its box. The test drops the outside pixels and also keeps
      // the row and column taken from v and u within the cell.
      if (u < 0 || u >= uEnd || v < 0 || v >= vEnd) continue;
      const std::uint8_t* line = source.RowFromTop(int(v >> 16));
      const std::uint8_t* s = line + (rule.cellLeft + (u >> 16)) * 3;
      // m is the weight of the old target pixel: 0 for an unmasked source, else the mask byte
      // found cw pixels to the right in the same row.
      int m = 0;
      if (masked)
        m = s[cw * 3];
      else if (rule.keyed && s[0] == rule.key[0] && s[1] == rule.key[1] && s[2] == rule.key[2])
        continue;
      for (int k = 0; k < 3; ++k) {
        if (keep == 255) {
          out[k] = std::uint8_t(t[m][out[k]] + t[255 - m][s[k]]);
        } else {
          // Mask and opacity are first joined into one source weight through the table; the target
          // gets the rest up to 255.
          const int w = t[255 - m][keep];
          out[k] = std::uint8_t(t[255 - w][out[k]] + t[w][s[k]]);
        }
      }
    }
  }
}

void cmd_ofscpy(Engine& engine) { CopyTopLeft(ShownPicture(engine), engine.stage.displayFrame); }

void cmd_drawclear(Engine& engine) { ClearDisplayFrame(engine); }

void cmd_drawfill(Engine& engine) {
  std::int32_t rgb[3];
  ReadArguments(engine, rgb);
  FillDisplayFrame(engine, rgb[0], rgb[1], rgb[2]);
}

void cmd_drawbg(Engine& engine) { DrawBackground(engine); }

void cmd_drawbg2(Engine& engine) {
  std::int32_t v[5];
  ReadArguments(engine, v);
  DrawBackgroundTransformed(engine, v[0], v[1], v[2], v[3], v[4]);
}

void cmd_drawsp(Engine& engine) {
  std::int32_t v[5];
  ReadArguments(engine, v);
  DrawSpriteAt(engine, v[0], v[1], v[2], v[3], v[4]);
}

void cmd_drawsp2(Engine& engine) {
  std::int32_t v[8];
  ReadArguments(engine, v);
  DrawSpriteTransformed(engine, v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7]);
}

void cmd_drawsp3(Engine& engine) {
  std::int32_t v[9];
  ReadArguments(engine, v);
  Surface* s = SpriteSurface(engine, v[0]);
  // The check waits until all nine arguments are read, so the script position is past the command
  // even when nothing is drawn.
  if (s == nullptr) return;
  SetCell(*s, v[1]);
  // The script gives alpha before the position, hence the reordering. Alpha is passed on as an
  // argument here, so the sprite keeps its own.
  DrawLinearMapped(*s, engine.stage.displayFrame, v[3], v[4], v[2], v[5], v[6], v[7], v[8]);
}

void cmd_draw(Engine& engine) { RepaintWindow(engine); }

// Straight onto the window: what it shows, with the rectangle of the button picture stretched
// over the target rectangle. The DisplayFrame stays, so a repaint takes it away.
void cmd_blt(Engine& engine) {
  std::int32_t v[6];
  ReadArguments(engine, v);
  // Without the last two arguments the source rectangle has the target's size and nothing is
  // stretched. A comma after the sixth number makes both of them required.
  std::int32_t sw = v[2], sh = v[3];
  if (SkipBlanks(engine) == ',') {
    ExpectComma(engine);
    sw = EvalNumber(engine);
    ExpectComma(engine);
    sh = EvalNumber(engine);
  }
  Stage& stage = engine.stage;
  const Surface& picture = stage.buttonPicture;
  const Surface& shown = ShownPicture(engine);
  if (!picture.HasPixels() || picture.bitsPerPixel != 24 || !shown.HasPixels()) return;
  // Adds in 64 bits and limits the result to half the int range, so 2147483647 + 10 gives
  // 1073741823 instead of overflowing.
  const auto corner = [](std::int64_t a, std::int64_t b) {
    return int(std::clamp<std::int64_t>(a + b, INT32_MIN / 2, INT32_MAX / 2));
  };
  const Rect to{v[0], v[1], corner(v[0], v[2]), corner(v[1], v[3])};
  const Rect from{v[4], v[5], corner(v[4], sw), corner(v[5], sh)};
  Surface window = shown;
  Resample(picture, from, window, to);
  PresentFrame(engine, window, to);
}

}  // namespace korv
