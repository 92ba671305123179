#include "text/text_pictures.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#if defined(__SSE2__) && defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
#include <immintrin.h>
#define KORV_WIDE_CELLS 1  // byte shuffles where the processor has them, chosen at run time
#endif

#include "core/engine.h"
#include "graphics/blend_table.h"
#include "graphics/image_tag.h"
#include "graphics/surface.h"
#include "script/lead_byte.h"
#include "text/cell_drawing.h"
#include "text/glyphs.h"
#include "text/message_window.h"

namespace korv {
namespace {

constexpr std::int64_t kMaxSide = 16384;
constexpr std::size_t kLookAhead = 128;

// The coverage of the text and of its shadow (or outline) over the w × h picture, rows
// top-down. The shadow is kept apart, per pixel, so that the colour pass knows it exactly.
struct Canvas {
  int width = 0, height = 0;
  std::vector<std::uint8_t> cover, shadow;
  bool shadowOn = false;
  int dx = 0, dy = 0;

  Canvas(int w, int h) : width(w), height(h), cover(std::size_t(w) * h), shadow(cover.size()) {}

  static void Stamp(std::vector<std::uint8_t>& to, int width, int height, const GlyphCoverage& g,
                    std::int64_t x, std::int64_t y) {
    if (g.bytes == nullptr) return;
    const std::int64_t i0 = std::max<std::int64_t>(0, -x), j0 = std::max<std::int64_t>(0, -y);
    const std::int64_t i1 = std::min<std::int64_t>(g.width, width - x);
    const std::int64_t j1 = std::min<std::int64_t>(g.height, height - y);
    for (std::int64_t j = j0; j < j1; ++j) {
      const std::uint8_t* from = g.bytes + j * g.width;
      std::uint8_t* row = to.data() + (y + j) * width + x;
      for (std::int64_t i = i0; i < i1; ++i) row[i] = std::max(row[i], from[i]);
    }
  }
  void Put(const GlyphCoverage& g, std::int64_t x, std::int64_t y) {
    Stamp(cover, width, height, g, x, y);
    if (shadowOn) Stamp(shadow, width, height, g, x + dx, y + dy);
  }
  void PutOutline(const GlyphCoverage& g, std::int64_t x, std::int64_t y) {
    Stamp(shadow, width, height, g, x, y);
  }
};

enum class ColourRule {
  kStraight,       // the colour, darkened only where it lies on the shadow
  kPremultiplied,  // colour × coverage over black
};

#if defined(KORV_WIDE_CELLS)
// The first pixels of a cell row, sixteen at a time (the rule of FillCells below, the same
// bytes; the products use the high multiply that equals the BlendTable entry for every pair).
// Returns how many pixels it did.
__attribute__((target("avx2"))) int FillRowWide(const std::uint8_t* cover,
                                                const std::uint8_t* shadow, int w,
                                                const std::uint8_t bgr[3], bool premultiplied,
                                                std::uint8_t* p, std::uint8_t* m) {
  // Each of sixteen bytes three times, over three registers.
  const __m128i triple[3] = {
      _mm_setr_epi8(0, 0, 0, 1, 1, 1, 2, 2, 2, 3, 3, 3, 4, 4, 4, 5),
      _mm_setr_epi8(5, 5, 6, 6, 6, 7, 7, 7, 8, 8, 8, 9, 9, 9, 10, 10),
      _mm_setr_epi8(10, 11, 11, 11, 12, 12, 12, 13, 13, 13, 14, 14, 14, 15, 15, 15)};
  __m128i colour[3];
  for (int r = 0; r < 3; ++r) {
    alignas(16) std::uint8_t bytes[16];
    for (int i = 0; i < 16; ++i) bytes[i] = bgr[(16 * r + i) % 3];
    colour[r] = _mm_load_si128(reinterpret_cast<const __m128i*>(bytes));
  }
  const __m128i zero = _mm_setzero_si128(), ones = _mm_set1_epi8(-1);
  const __m128i magic = _mm_set1_epi16(static_cast<short>(0x8081));
  const auto times = [&](__m128i a, __m128i b) __attribute__((target("avx2"))) {
    return _mm_srli_epi16(_mm_mulhi_epu16(_mm_mullo_epi16(a, b), magic), 7);
  };
  int x = 0;
  for (; x + 16 <= w; x += 16, p += 48, m += 48) {
    const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(cover + x));
    const __m128i sh = _mm_loadu_si128(reinterpret_cast<const __m128i*>(shadow + x));
    const __m128i mask = _mm_xor_si128(_mm_max_epu8(c, sh), ones);  // 255 − max(c, sh)
    for (int r = 0; r < 3; ++r) {
      const __m128i c3 = _mm_shuffle_epi8(c, triple[r]);
      const __m128i product =
          _mm_packus_epi16(times(_mm_unpacklo_epi8(c3, zero), _mm_unpacklo_epi8(colour[r], zero)),
                           times(_mm_unpackhi_epi8(c3, zero), _mm_unpackhi_epi8(colour[r], zero)));
      __m128i out = product;
      if (!premultiplied) {
        // Off the shadow the colour stays as it is.
        const __m128i plain = _mm_cmpeq_epi8(_mm_shuffle_epi8(sh, triple[r]), zero);
        out = _mm_or_si128(_mm_and_si128(plain, colour[r]), _mm_andnot_si128(plain, product));
      }
      _mm_storeu_si128(reinterpret_cast<__m128i*>(p + 16 * r), out);
      _mm_storeu_si128(reinterpret_cast<__m128i*>(m + 16 * r), _mm_shuffle_epi8(mask, triple[r]));
    }
  }
  return x;
}
#endif

// Cell k of the picture: the colour half, then the mask half (255 − coverage). Rows start as
// the untouched pixels are (the colour, or black when multiplied; mask 255) and only the
// covered ones are worked out.
void FillCells(Surface& picture, const Canvas& canvas, const std::vector<std::int32_t>& colours,
               ColourRule rule) {
  const auto& t = kBlendTable.entries;
  const int w = canvas.width;
  std::vector<std::uint8_t> plain(std::size_t(w) * 3);
  for (std::size_t k = 0; k < colours.size(); ++k) {
    const std::array<int, 3> rgb = ColourChannels(colours[k]);
    const std::uint8_t bgr[3] = {std::uint8_t(rgb[2]), std::uint8_t(rgb[1]), std::uint8_t(rgb[0])};
    for (int x = 0; x < w; ++x)
      for (int b = 0; b < 3; ++b)
        plain[std::size_t(x) * 3 + b] = rule == ColourRule::kStraight ? bgr[b] : 0;
    for (int y = 0; y < canvas.height; ++y) {
      std::uint8_t* colour = picture.RowFromTop(y) + std::size_t(2 * w * k) * 3;
      std::uint8_t* mask = colour + std::size_t(w) * 3;
      std::memcpy(colour, plain.data(), plain.size());
      std::memset(mask, 255, std::size_t(w) * 3);
      const std::uint8_t* cover = canvas.cover.data() + std::size_t(y) * w;
      const std::uint8_t* shadow = canvas.shadow.data() + std::size_t(y) * w;
      int x = 0;
#if defined(KORV_WIDE_CELLS)
      static const bool wide = __builtin_cpu_supports("avx2");  // a fact of the processor
      if (wide)
        x = FillRowWide(cover, shadow, w, bgr, rule == ColourRule::kPremultiplied, colour, mask);
#endif
      for (; x < w; ++x) {
        const int c = cover[x], sh = shadow[x];
        if ((c | sh) == 0) continue;
        std::uint8_t* p = colour + std::size_t(x) * 3;
        if (rule == ColourRule::kPremultiplied || sh != 0)
          p[0] = t[bgr[0]][c], p[1] = t[bgr[1]][c], p[2] = t[bgr[2]][c];
        std::uint8_t* m = mask + std::size_t(x) * 3;
        m[0] = m[1] = m[2] = std::uint8_t(255 - std::max(c, sh));
      }
    }
  }
}

// The shadow offset of the window's settings: shadedistance, or one pixel to the right.
void SetShadow(Canvas& canvas, const MessageWindow& w, bool shadow) {
  canvas.shadowOn = shadow;
  canvas.dx = w.shadowOffset.set ? w.shadowOffset.dx : 1;
  canvas.dy = w.shadowOffset.set ? w.shadowOffset.dy : 0;
}

int Side(std::int64_t pixels) { return int(std::clamp<std::int64_t>(pixels, 1, kMaxSide)); }

// Lays a block of text out cell by cell as the message window does, without indentation
// and without errors: lines past the last are drawn outside the picture and clipped.
struct BlockLayout {
  Engine& engine;
  const MessageWindow& w;
  Canvas& canvas;
  std::string_view text;
  GlyphStyle style;
  std::int64_t originX = 0, originY = 0;
  std::size_t i = 0;
  int column = 0, line = 0;
  std::int64_t x = 0, y = 0;
  bool inRuby = false;
  std::size_t rubyOpen = 0, rubySlash = 0, rubyClose = 0;
  std::int64_t rubyX = 0, rubyY = 0, rubyExtra = 0, rubyBaseWidth = 0;

  unsigned char At(std::size_t k) const {
    return k < text.size() ? static_cast<unsigned char>(text[k]) : 0;
  }

  void Place() {
    if (!style.vertical) {
      x = originX + std::int64_t{w.pitchX} * column;
      y = originY + std::int64_t{w.pitchY} * line + (w.ruby.on ? w.pitchY - w.fontHeight : 0);
    } else {
      x = originX + std::int64_t{w.pitchX} * (w.charsPerLine - line - 1) +
          (w.ruby.on ? w.fontWidth - w.pitchX : 0);
      y = originY + std::int64_t{w.pitchY} * column;
    }
  }

  void Advance(int kinsokuCells) {
    (style.vertical ? y : x) += style.vertical ? w.pitchY : w.pitchX;
    ++column;
    const int limit = style.vertical ? w.lines : w.charsPerLine;
    if (column + kinsokuCells < limit) return;
    ++line;
    column = 0;
    Place();
  }

  // Cells to carry over to the next line so that no line starts or ends with a kinsoku
  // character.
  int KinsokuCells() const {
    const TextSettings& s = w.settings;
    if (w.kinsokuOff || (s.kinsokuEnd.empty() && s.kinsokuStart.empty())) return 0;
    // The double-byte characters of the look-ahead, taken one by one as the test needs them.
    const std::size_t stop = std::min(text.size(), i + kLookAhead);
    std::size_t k = i;
    auto next = [&]() -> std::string_view {
      for (; k < stop; ++k)
        if (IsLeadByte(At(k)) && k + 1 < text.size()) {
          k += 2;
          return text.substr(k - 2, 2);
        }
      return {};
    };
    int m = 0;
    std::string_view current = next(), following = next();
    while (!following.empty() &&
           ((!s.kinsokuEnd.empty() && InCharacterSet(s.kinsokuEnd, current)) ||
            (!s.kinsokuStart.empty() && InCharacterSet(s.kinsokuStart, following)))) {
      ++m;
      current = following;
      following = next();
    }
    return m;
  }

  // "(" base "/" reading ")": false when the group is not whole (then it is plain text).
  bool StartRuby() {
    std::size_t k = i + 1, slash = 0, close = 0;
    for (; k < text.size(); ++k) {
      if (IsLeadByte(At(k))) {
        ++k;
        continue;
      }
      if (At(k) == ')') return false;
      if (At(k) == '/') {
        slash = k;
        break;
      }
    }
    if (slash == 0) return false;
    for (k = slash + 1; k < text.size(); ++k) {
      if (IsLeadByte(At(k))) {
        ++k;
        continue;
      }
      if (At(k) == ')') {
        close = k;
        break;
      }
    }
    if (close == 0) return false;
    const std::int64_t baseCells = std::int64_t(slash - i - 1) / 2;
    const std::int64_t readingCells = std::int64_t(close - slash - 1) / 2;
    const std::int64_t baseWidth = baseCells * (style.vertical ? w.fontHeight : w.fontWidth);
    const std::int64_t readingWidth =
        readingCells * (style.vertical ? RubyHeight(w) : RubyWidth(w));
    rubyExtra = readingWidth > baseWidth ? readingWidth - baseWidth : 0;
    rubyX = x;
    rubyY = y;
    (style.vertical ? y : x) += rubyExtra / 2;
    inRuby = true;
    rubyOpen = i;
    rubySlash = slash;
    rubyClose = close;
    ++i;
    return true;
  }

  void DrawRubyReading() {
    const std::string_view reading = text.substr(rubySlash + 1, rubyClose - rubySlash - 1);
    const std::int64_t cells = std::int64_t(reading.size()) / 2;
    if (cells == 0) return;
    GlyphStyle ruby = style;
    if (!w.ruby.face.empty()) ruby.face = w.ruby.face;
    ruby.width = RubyWidth(w);
    ruby.height = RubyHeight(w);
    ruby.bold = true;
    const std::int64_t slot = !style.vertical
                                  ? 2 * rubyBaseWidth / (std::int64_t(reading.size()) + 1)
                                  : std::max<std::int64_t>(rubyBaseWidth / cells / 2, ruby.height);
    const int size = style.vertical ? ruby.height : ruby.width;
    const std::int64_t centre = slot > size ? (slot - size) / 2 : 0;
    for (std::int64_t k = 0; k < cells; ++k) {
      const GlyphCoverage g = CellCoverage(engine, ruby, reading.substr(std::size_t(k) * 2, 2));
      if (!style.vertical)
        canvas.Put(g, rubyX + k * slot + centre, rubyY - ruby.height);
      else
        canvas.Put(g, rubyX + w.fontWidth, rubyY + k * slot + centre);
    }
  }

  void Run() {
    Place();
    while (i < text.size()) {
      const unsigned char c = At(i);
      if (inRuby && i >= rubySlash && i < rubyClose) {
        rubyBaseWidth = rubyExtra + std::int64_t(rubySlash - rubyOpen - 1) * w.pitchX / 2;
        i = rubyClose;
        continue;
      }
      if (inRuby && i == rubyClose) {
        column += w.pitchX != 0 ? int(rubyExtra / w.pitchX) : 0;
        (style.vertical ? y : x) += rubyExtra / 2;
        DrawRubyReading();
        inRuby = false;
        ++i;
        continue;
      }
      if (c == '\n' || c == '\\') {
        ++line;
        column = 0;
        Place();
        ++i;
        continue;
      }
      if (c == '(' && !inRuby && StartRuby()) continue;
      if (i + 1 >= text.size()) break;  // a lone last byte is no cell
      // A single-byte character before a line break is a cell alone, so the break stays.
      const unsigned char second = At(i + 1);
      const std::size_t length = !IsLeadByte(c) && (second == '\n' || second == '\\') ? 1 : 2;
      canvas.Put(CellCoverage(engine, style, text.substr(i, length)), x, y);
      i += length;
      Advance(KinsokuCells());
    }
  }
};

std::vector<std::int32_t> SomeColours(const std::vector<std::int32_t>& colours) {
  if (colours.empty()) return {0xFFFFFF};
  if (colours.size() > std::size_t{kMaxTextSpriteColours})
    return {colours.begin(), colours.begin() + kMaxTextSpriteColours};
  return colours;
}

}  // namespace

void RenderTextBlock(Engine& engine, std::string_view text, Surface& surface,
                     const std::vector<std::int32_t>& wanted) {
  const MessageWindow& w = engine.text;
  const std::vector<std::int32_t> colours = SomeColours(wanted);
  const bool shadow = w.shadow;
  std::int64_t width = std::int64_t{w.charsPerLine} * w.pitchX +
                       (w.pitchX < w.fontWidth ? w.fontWidth - w.pitchX : 0);
  std::int64_t height =
      std::int64_t{w.lines} * w.pitchY + (w.pitchY < w.fontHeight ? w.fontHeight - w.pitchY : 0);
  if (shadow && w.shadowOffset.set) {
    width += std::abs(std::int64_t{w.shadowOffset.dx});
    height += std::abs(std::int64_t{w.shadowOffset.dy});
  } else if (shadow) {
    width += 1;
  }
  Canvas canvas(Side(width) + 2, Side(height) + 2);
  SetShadow(canvas, w, shadow);

  GlyphStyle style = MessageStyle(w);
  style.vertical = w.verticalRequested;
  BlockLayout layout{engine, w, canvas, text, style};
  // A shadow up or to the left moves the text instead of falling outside the picture.
  if (shadow) {
    layout.originX = std::max(0, -canvas.dx);
    layout.originY = std::max(0, -canvas.dy);
  }
  layout.Run();

  ResetSurface(surface);
  const std::int64_t pictureWidth = std::int64_t{2} * canvas.width * std::int64_t(colours.size());
  if (pictureWidth > kMaxSide * 2 ||
      !MakeBlankSurface(surface, int(pictureWidth), canvas.height, 24))
    return;
  FillCells(surface, canvas, colours, ColourRule::kStraight);
  surface.transparency = TransparencyMode::kAlpha;
  surface.isText = false;  // straight colour: the plain alpha blend draws text and shadow
  surface.cellCount = std::int32_t(colours.size());
  surface.cell = 0;
  surface.interval = kNoAdvance;
  surface.animMode = AnimationMode::kNone;
  surface.alpha = 255;
  surface.animStart = engine.platform.clock.NowMs();
}

void RenderTextPicture(Engine& engine, Surface& surface, const TextPictureTag& tag,
                       bool forSprite) {
  const MessageWindow& w = engine.text;
  const SpriteFont& spriteFont = w.spriteFont;
  GlyphStyle style = MessageStyle(w);
  style.vertical = false;
  int pitch = w.pitchX;
  bool shadow = w.shadow;
  if (tag.sized) {
    style.width = tag.width;
    style.height = tag.height;
    pitch = tag.width + tag.spacing;
  } else if (forSprite && spriteFont.set) {
    style.face = spriteFont.face;
    style.width = spriteFont.width;
    style.height = spriteFont.height;
    style.bold = spriteFont.bold;
    pitch = spriteFont.pitchX;
    shadow = spriteFont.shadow;
  }
  const int textStyle = tag.style.value_or(w.mojiType);
  style.supersampled = textStyle != 1;
  const bool outlined = textStyle == 2;
  if (outlined) shadow = false;  // the outline takes its place

  std::int64_t width = std::int64_t(tag.text.size()) * pitch / 2 +
                       (pitch < style.width ? std::int64_t{style.width} - pitch : 0);
  std::int64_t height = style.height;
  if (shadow && w.shadowOffset.set) {
    width += std::abs(std::int64_t{w.shadowOffset.dx});
    height += std::abs(std::int64_t{w.shadowOffset.dy});
  } else if (shadow) {
    width += 1;
  }
  if (outlined) width += 2, height += 2;
  Canvas canvas(Side(width), Side(height));
  SetShadow(canvas, w, shadow);
  std::int64_t x = shadow ? std::max(0, -canvas.dx) : 0;
  const std::int64_t y = shadow ? std::max(0, -canvas.dy) : 0;
  const std::string_view text = tag.text;
  for (std::size_t i = 0; i < text.size();) {
    if (text[i] == ' ' || text[i] == '\t') {
      ++i;
      continue;
    }
    const GlyphCoverage g = CellCoverage(engine, style, text.substr(i, 2));
    if (outlined) {
      for (const auto& [ox, oy] : {std::pair{1, 0}, {0, 1}, {2, 1}, {1, 2}})
        canvas.PutOutline(g, x + ox, y + oy);
      canvas.Put(g, x + 1, y + 1);
    } else {
      canvas.Put(g, x, y);
    }
    x += pitch;
    i += 2;
  }

  const std::vector<std::int32_t> colours = SomeColours(tag.colours);
  const std::string keptTag = surface.tag;
  const std::int64_t pictureWidth = std::int64_t{2} * canvas.width * std::int64_t(colours.size());
  if (pictureWidth > kMaxSide * 2 ||
      !MakeBlankSurface(surface, int(pictureWidth), canvas.height, 24)) {
    surface.tag = keptTag;
    return;
  }
  surface.tag = keptTag;
  FillCells(surface, canvas, colours, ColourRule::kPremultiplied);
  // Plain and outlined text is drawn as on a black card: the mask is opaque everywhere.
  if (textStyle == 1 || outlined)
    for (int y = 0; y < surface.height; ++y)
      for (std::size_t k = 0; k < colours.size(); ++k)
        std::memset(surface.RowFromTop(y) + (2 * k + 1) * std::size_t(canvas.width) * 3, 0,
                    std::size_t(canvas.width) * 3);
}

}  // namespace korv
