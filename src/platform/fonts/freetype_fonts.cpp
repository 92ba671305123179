#include "platform/fonts/freetype_fonts.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "platform/codepage.h"
#include "platform/fonts/face_finder.h"

namespace korv {
namespace {

// One glyph's coverage, already turned to the screen, placed relative to the cell's top-left.
struct GlyphBitmap {
  int left = 0, top = 0, width = 0, height = 0;
  std::vector<std::uint8_t> pixels;  // width × height, rows top-down
};

struct CellChar {
  char32_t code = 0;
  bool fullWidth = false;
};

// How one character sits in its cell: scales from font units to pixels, the slot it is
// centred in along the text, and where its baseline is below the cell top.
struct CharFrame {
  double xScale = 0, yScale = 0;
  double slot = 0;
  double baseline = 0;
};

// Where the frame's pixels go on the screen.
enum class Turn { kNone, kUpright, kClockwise };

constexpr char32_t kInvalid = 0xFFFD;

char32_t FirstCodePoint(const std::string& utf8) {
  if (utf8.empty()) return kInvalid;
  const auto* s = reinterpret_cast<const unsigned char*>(utf8.data());
  const std::size_t n = utf8.size();
  if (s[0] < 0x80) return s[0];
  int length = s[0] >= 0xF0 ? 4 : s[0] >= 0xE0 ? 3 : s[0] >= 0xC0 ? 2 : 0;
  if (length == 0 || n < static_cast<std::size_t>(length)) return kInvalid;
  char32_t code = s[0] & (0x3F >> (length - 1));
  for (int i = 1; i < length; ++i) code = (code << 6) | (s[i] & 0x3F);
  return code;
}

bool Drawable(char32_t code) {
  return code > 0x20 && code != 0x7F && code != 0x3000 && code != kInvalid;
}

// The classic desktop's cell height: the Windows ascent and descent when the face has them.
void AscentDescent(FT_Face face, double& ascent, double& descent) {
  const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
  if (os2 != nullptr && os2->version != 0xFFFF && os2->usWinAscent + os2->usWinDescent > 0) {
    ascent = os2->usWinAscent;
    descent = os2->usWinDescent;
  } else if (face->ascender - face->descender > 0) {
    ascent = face->ascender;
    descent = -face->descender;
  } else {
    ascent = face->units_per_EM * 0.8;
    descent = face->units_per_EM * 0.2;
  }
}

// Cell height h covers ascent + descent; the horizontal scale follows the request's aspect
// (2w against h), so a square request keeps the face's own proportions.
CharFrame FrameFor(FT_Face face, double cellHeight, double halfWidth, bool fullWidth) {
  double ascent = 0, descent = 0;
  AscentDescent(face, ascent, descent);
  CharFrame frame;
  frame.yScale = cellHeight / (ascent + descent);
  frame.xScale = frame.yScale * 2 * halfWidth / cellHeight;
  frame.slot = fullWidth ? 2 * halfWidth : halfWidth;
  frame.baseline = ascent * frame.yScale;
  return frame;
}

FT_Fixed ToFixed(double value) { return static_cast<FT_Fixed>(std::llround(value * 65536.0)); }
FT_Pos To26Dot6(double value) { return static_cast<FT_Pos>(std::llround(value * 64.0)); }

// A glyph bigger than this is not drawn (only a broken face gets there within the clamp).
constexpr std::size_t kMaxGlyphPixels = std::size_t{1} << 24;

}  // namespace

struct FreetypeFonts::Impl {
  FaceFinder finder;
  // The last cell drawn: a bold cell is drawn twice in a row, so the second costs a copy.
  bool lastValid = false;
  FontRequest lastFont;
  std::string lastText;
  std::vector<GlyphBitmap> last;  // the first `used` entries are the last cell's glyphs
  std::size_t used = 0;
  std::vector<std::uint8_t> turnScratch;
  // Code page 936 character → code point, filled as characters are met (0 = not yet).
  std::vector<char32_t> codes = std::vector<char32_t>(65536, 0);

  char32_t CodeOf(std::string_view bytes);

  void Render(const FontRequest& font, std::string_view text);
  void RenderChar(FT_Face face, FT_UInt glyph, bool embolden, const CharFrame& frame, bool mono,
                  Turn turn, int offset, int columnWidth);
};

char32_t FreetypeFonts::Impl::CodeOf(std::string_view bytes) {
  const auto b0 = static_cast<unsigned char>(bytes[0]);
  if (b0 < 0x80) return b0;
  const std::size_t slot =
      bytes.size() == 2 ? (std::size_t{b0} << 8 | static_cast<unsigned char>(bytes[1])) : b0;
  char32_t& code = codes[slot];
  if (code == 0) code = FirstCodePoint(Cp936ToUtf8(bytes));
  return code;
}

void FreetypeFonts::Impl::RenderChar(FT_Face face, FT_UInt glyph, bool embolden,
                                     const CharFrame& frame, bool mono, Turn turn, int offset,
                                     int columnWidth) {
  // Unscaled outlines, scaled here: the scale is the cell's own, not a whole pixel size, and
  // hinting does not matter at three times the cell size.
  if (FT_Load_Glyph(face, glyph, FT_LOAD_NO_SCALE | FT_LOAD_NO_BITMAP) != 0) return;
  FT_GlyphSlot slot = face->glyph;
  if (slot->format != FT_GLYPH_FORMAT_OUTLINE) return;
  const double advance = static_cast<double>(slot->metrics.horiAdvance);
  double xScale = frame.xScale;
  // Fixed pitch: a glyph wider than its slot is narrowed to it, a narrower one centred.
  if (advance * xScale > frame.slot && advance > 0) xScale = frame.slot / advance;
  const double left = (frame.slot - advance * xScale) / 2;

  FT_Outline* outline = &slot->outline;
  FT_Matrix scale{ToFixed(xScale * 64), 0, 0, ToFixed(frame.yScale * 64)};
  FT_Outline_Transform(outline, &scale);
  if (embolden) {
    // Synthetic bold for a face without a bold style: the strokes grow by 1/24 of the em
    // across and 1/48 up and down.
    const double em = face->units_per_EM;
    FT_Outline_EmboldenXY(outline, To26Dot6(em * xScale / 24), To26Dot6(em * frame.yScale / 48));
  }
  FT_Outline_Translate(outline, To26Dot6(left), -To26Dot6(frame.baseline));
  if (FT_Render_Glyph(slot, mono ? FT_RENDER_MODE_MONO : FT_RENDER_MODE_NORMAL) != 0) return;

  const FT_Bitmap& bitmap = slot->bitmap;
  const int bw = static_cast<int>(bitmap.width), bh = static_cast<int>(bitmap.rows);
  if (bw <= 0 || bh <= 0 || bitmap.buffer == nullptr) return;
  if (static_cast<std::size_t>(bw) * static_cast<std::size_t>(bh) > kMaxGlyphPixels) return;
  if (bitmap.pixel_mode != FT_PIXEL_MODE_MONO && bitmap.pixel_mode != FT_PIXEL_MODE_GRAY) return;

  // The glyph as rendered, one byte a pixel, rows top-down.
  if (used == last.size()) last.emplace_back();
  GlyphBitmap& g = last[used++];
  const std::size_t count = static_cast<std::size_t>(bw) * bh;
  g.pixels.resize(count);
  std::uint8_t* flat =
      turn == Turn::kClockwise ? (turnScratch.resize(count), turnScratch.data()) : g.pixels.data();
  for (int j = 0; j < bh; ++j) {
    const unsigned char* line = bitmap.buffer + static_cast<std::ptrdiff_t>(j) * bitmap.pitch;
    std::uint8_t* to = flat + static_cast<std::size_t>(j) * bw;
    if (bitmap.pixel_mode == FT_PIXEL_MODE_GRAY) {
      std::memcpy(to, line, static_cast<std::size_t>(bw));
    } else {
      for (int i = 0; i < bw; ++i) to[i] = (line[i >> 3] & (0x80 >> (i & 7))) ? 255 : 0;
    }
  }

  const int frameLeft = slot->bitmap_left, frameTop = -slot->bitmap_top;
  if (turn == Turn::kClockwise) {
    // Frame pixel (u, v) lands at (columnWidth - 1 - v, u): the glyph's top faces right.
    g.width = bh;
    g.height = bw;
    g.left = columnWidth - 1 - (frameTop + bh - 1);
    g.top = frameLeft + offset;
    for (int j = 0; j < g.height; ++j)
      for (int i = 0; i < g.width; ++i)
        g.pixels[static_cast<std::size_t>(j) * g.width + i] =
            flat[static_cast<std::size_t>(bh - 1 - i) * bw + j];
    return;
  }
  g.width = bw;
  g.height = bh;
  g.left = frameLeft + (turn == Turn::kNone ? offset : 0);
  g.top = frameTop + (turn == Turn::kUpright ? offset : 0);
}

void FreetypeFonts::Impl::Render(const FontRequest& font, std::string_view text) {
  used = 0;
  const int height = std::min(font.height, kMaxFontRequestPixels);
  if (height <= 0 || !finder.Ok()) return;
  // Width 0 asks for the face's own proportions; half the height is near enough for the
  // faces this draws with.
  const int width =
      font.width > 0 ? std::min(font.width, kMaxFontRequestPixels) : std::max(1, height / 2);
  const FaceChoice& faces = finder.Find(font.cp936Face, font.bold);
  int along = 0;  // position of the character along the text, in pixels
  // A lead byte and the byte after it are one full-width character; any other byte is a
  // half-width one (a lone lead byte at the end decodes to nothing drawable).
  for (std::size_t i = 0; i < text.size();) {
    const auto lead = static_cast<unsigned char>(text[i]);
    const bool pair = lead >= 0x81 && lead <= 0xFE && i + 1 < text.size();
    const std::size_t length = pair ? 2 : 1;
    const CellChar c{CodeOf(text.substr(i, length)), pair};
    i += length;
    const int step = c.fullWidth ? 2 * width : width;
    if (Drawable(c.code)) {
      FT_Face face = nullptr;
      FT_UInt glyph = 0;
      for (FT_Face candidate : {faces.asked, faces.offered, faces.fallback}) {
        if (candidate == nullptr) continue;
        glyph = FT_Get_Char_Index(candidate, c.code);
        if (glyph != 0) {
          face = candidate;
          break;
        }
      }
      if (face == nullptr) face = faces.asked != nullptr ? faces.asked : faces.fallback;  // .notdef
      if (face != nullptr) {
        const bool embolden = font.bold && (face->style_flags & FT_STYLE_FLAG_BOLD) == 0;
        if (!font.vertical) {
          RenderChar(face, glyph, embolden, FrameFor(face, height, width, c.fullWidth),
                     !font.antialias, Turn::kNone, along, height);
        } else if (c.fullWidth) {
          // Upright in a cell `height` wide and 2 × width long: the horizontal rule with
          // the two measures exchanged.
          RenderChar(face, glyph, embolden, FrameFor(face, 2.0 * width, height / 2.0, true),
                     !font.antialias, Turn::kUpright, along, height);
        } else {
          RenderChar(face, glyph, embolden, FrameFor(face, height, width, false), !font.antialias,
                     Turn::kClockwise, along, height);
        }
      }
    }
    along += step;
  }
}

FreetypeFonts::FreetypeFonts() : impl_(std::make_unique<Impl>()) {}
FreetypeFonts::~FreetypeFonts() = default;

std::vector<std::string> FreetypeFonts::MenuFaces() {
  return offeredFaces_ ? *offeredFaces_ : ListFixedPitchChineseFaces();
}

void FreetypeFonts::OfferMenuFaces(std::vector<std::string> cp936Faces) {
  offeredFaces_ = std::move(cp936Faces);
}

void FreetypeFonts::DrawCell(const FontRequest& font, std::string_view cp936Text,
                             std::uint8_t* coverage, int width, int height, int stride, int x,
                             int y) {
  Impl& d = *impl_;
  const bool same = d.lastValid && d.lastText == cp936Text &&
                    d.lastFont.cp936Face == font.cp936Face && d.lastFont.height == font.height &&
                    d.lastFont.width == font.width && d.lastFont.bold == font.bold &&
                    d.lastFont.vertical == font.vertical && d.lastFont.antialias == font.antialias;
  if (!same) {
    d.Render(font, cp936Text);
    d.lastFont = font;
    d.lastText.assign(cp936Text);
    d.lastValid = true;
  }
  if (coverage == nullptr || width <= 0 || height <= 0 || stride < width) return;
  for (std::size_t n = 0; n < d.used; ++n) {
    const GlyphBitmap& g = d.last[n];
    const long long left = static_cast<long long>(x) + g.left;
    const long long top = static_cast<long long>(y) + g.top;
    const long long i0 = std::max(0LL, -left), j0 = std::max(0LL, -top);
    const long long i1 = std::min<long long>(g.width, width - left);
    const long long j1 = std::min<long long>(g.height, height - top);
    if (i0 >= i1) continue;
    const int span = static_cast<int>(i1 - i0);
    for (long long j = j0; j < j1; ++j) {
      std::uint8_t* to = coverage + (top + j) * stride + left + i0;
      const std::uint8_t* from = g.pixels.data() + j * g.width + i0;
      for (int i = 0; i < span; ++i) to[i] = std::max(to[i], from[i]);
    }
  }
}

}  // namespace korv
