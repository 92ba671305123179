// A logged page laid out again in the message window, in one colour and without delays,
// waits, links or errors.
#include <algorithm>
#include <vector>

#include "core/engine.h"
#include "graphics/stage.h"
#include "script/lead_byte.h"
#include "text/cell_drawing.h"
#include "text/glyphs.h"
#include "text/lookback.h"
#include "text/message_window.h"

namespace korv {
namespace {

// Walks the page's bytes once with a pen that draws each cell into displayFrame and presents it at
// once. The pen keeps a cell position (column, line) and the pixel position derived from it; Place
// ties the two together at each line start. Lines end at a logged line end, at a wrap marker or
// when the line is full, with the window's character sets able to wrap earlier. For
// "(base/reading)" the base runs through the normal path, and the reading is drawn when the slash
// is reached.
struct PagePen {
  Engine& engine;
  const MessageWindow& w;
  std::array<int, 3> rgb;
  int x = 0, y = 0, column = 0, line = 0;

  void Place() {
    if (!w.verticalNow) {
      x = w.textLeft + w.pitchX * column;
      y = w.textTop + w.pitchY * line + (w.ruby.on ? w.pitchY - w.fontHeight : 0);
    } else {
      x = w.textLeft + w.pitchX * (w.charsPerLine - line - 1) +
          (w.ruby.on ? w.fontWidth - w.pitchX : 0);
      y = w.textTop + w.pitchY * column;
    }
  }
  void NextLine() {
    ++line;
    column = 0;
    Place();
  }
  void Draw(const GlyphStyle& style, std::string_view cell, int gx, int gy, GlyphShadow shadow) {
    // Summed in 64 bits so that a far-off position cannot overflow.
    const std::int64_t right = std::int64_t{gx} + style.width,
                       bottom = std::int64_t{gy} + style.height;
    // A cell that does not fit whole is dropped without an error, which is also how lines past the
    // window's end vanish. With winX2 = 600 and a width of 24, x = 575 is drawn and 576 is not.
    if (gx < std::max(w.winX1, 0) || gy < std::max(w.winY1, 0) ||
        right >= std::min(w.winX2, ScreenWidth(engine)) ||
        bottom >= std::min(w.winY2, ScreenHeight(engine)))
      return;
    GlyphPlacement at;
    at.x = gx;
    at.y = gy;
    at.rgb = rgb;
    at.shadow = shadow;
    at.dx = w.shadowOffset.dx;
    at.dy = w.shadowOffset.dy;
    at.record = false;
    BlendGlyph(engine, engine.stage.displayFrame, CellCoverage(engine, style, cell), at);
    // The presented area is widened for the shadow: an offset of 2, 3 adds 2 columns and 3 rows,
    // the other styles add one column.
    const int extraX = shadow == GlyphShadow::kOffset ? std::max(at.dx, 0) : 1;
    const int extraY = shadow == GlyphShadow::kOffset ? std::max(at.dy, 0) : 0;
    PresentArea(engine, gx, gy, style.width + extraX, style.height + extraY);
  }
};

}  // namespace

void DrawLookbackPage(Engine& engine, std::string_view page, int colour) {
  const MessageWindow& w = engine.text;
  PagePen pen{engine, w, ColourChannels(colour)};
  pen.Place();
  const GlyphStyle style = MessageStyle(w);
  GlyphStyle rubyStyle = style;
  rubyStyle.face = w.ruby.face.empty() ? w.faceName : w.ruby.face;
  rubyStyle.width = RubyWidth(w);
  rubyStyle.height = RubyHeight(w);
  rubyStyle.bold = true;
  const TextSettings& s = w.settings;
  int rubyX = 0, rubyY = 0, rubyExtra = 0;
  std::size_t rubyOpen = 0;
  bool inRuby = false;
  for (std::size_t i = 0; i < page.size();) {
    const unsigned char c = static_cast<unsigned char>(page[i]);
    // "\\" marks an indented wrap, which the pen has made already when it stands at a line
    // start.
    if (c == '\n' || (c == '\\' && pen.column != 0)) {
      pen.NextLine();
      ++i;
      continue;
    }
    if (c == '\\') {
      ++i;
      continue;
    }
    if (c == '(' && !inRuby) {
      const std::size_t slash = page.find('/', i + 1), close = page.find(')', i + 1);
      // Without a slash followed by a closing bracket, "(" is drawn as an ordinary character.
      if (slash != std::string_view::npos && close != std::string_view::npos && slash < close) {
        // Lengths are in double-byte cells. A base of 2 cells at 24 pixels is 48 wide and a
        // reading of 5 at 12 is 60, so rubyExtra is 12 and the base starts 6 pixels later.
        const int base = int(slash - i - 1) / 2, reading = int(close - slash - 1) / 2;
        const int baseWidth = base * (w.verticalNow ? w.fontHeight : w.fontWidth);
        const int readingWidth = reading * (w.verticalNow ? rubyStyle.height : rubyStyle.width);
        rubyExtra = std::max(0, readingWidth - baseWidth);
        // Kept before the base is shifted, because the reading starts at the unshifted edge.
        rubyX = pen.x, rubyY = pen.y;
        (w.verticalNow ? pen.y : pen.x) += rubyExtra / 2;
        inRuby = true;
        rubyOpen = i;
        ++i;
        continue;
      }
    }
    if (c == '/' && inRuby) {
      const std::size_t close = page.find(')', i + 1);
      if (close == std::string_view::npos) break;
      const std::string_view readingText = page.substr(i + 1, close - i - 1);
      // The span the reading is spread over: a 4-byte base at pitchX 26 with no extra gives 52.
      const int bw = rubyExtra + int(i - rubyOpen - 1) * w.pitchX / 2;
      const int cells = int(readingText.size()) / 2;
      const int size = w.verticalNow ? rubyStyle.height : rubyStyle.width;
      // For 3 reading cells (6 bytes) over 52 pixels, the slot is 104 / 7 = 14; at a width of 12
      // each glyph is centred by 1, so they stand at 1, 15 and 29. Vertical slots are at least one
      // ruby height.
      const int slot = !w.verticalNow ? 2 * bw / (int(readingText.size()) + 1)
                                      : std::max(cells > 0 ? bw / cells / 2 : 0, rubyStyle.height);
      const int centre = slot > size ? (slot - size) / 2 : 0;
      const GlyphShadow shadow = w.shadow ? GlyphShadow::kRuby : GlyphShadow::kNone;
      for (int k = 0; k < cells; ++k) {
        const std::string_view cell = readingText.substr(std::size_t(k) * 2, 2);
        if (!w.verticalNow)
          pen.Draw(rubyStyle, cell, rubyX + k * slot + centre, rubyY - rubyStyle.height, shadow);
        else
          pen.Draw(rubyStyle, cell, rubyX + w.fontWidth, rubyY + k * slot + centre, shadow);
      }
      // Whole cells of extra width count toward the line limit; a smaller extra moves just the
      // pixel position.
      pen.column += w.pitchX != 0 ? rubyExtra / w.pitchX : 0;
      (w.verticalNow ? pen.y : pen.x) += rubyExtra / 2;
      inRuby = false;
      i = close + 1;
      continue;
    }
    // A single byte left at the end is not drawn, and the code below may read page[i + 1].
    if (i + 1 >= page.size()) break;
    // In vertical text, w.lines is the number of cells along a line and charsPerLine the number of
    // lines.
    const int limit = w.verticalNow ? w.lines : w.charsPerLine;
    std::size_t bytes = CellBytes(page, i);
    // In the last cell of a line a single-byte character before the wrap marker stood alone.
    if (!IsLeadByte(c) && page[i + 1] == '\\' && pen.column + 1 >= limit) bytes = 1;
    pen.Draw(style, page.substr(i, bytes), pen.x, pen.y, WindowShadow(w));
    i += bytes;
    // Looks up to 128 bytes ahead for double-byte characters, leaving out single-byte ones, to
    // find which must stay together.
    std::vector<std::string_view> ahead;
    for (std::size_t k = i; k < std::min(page.size(), i + 128); ++k)
      if (IsLeadByte(static_cast<unsigned char>(page[k])) && k + 1 < page.size()) {
        ahead.push_back(page.substr(k, 2));
        ++k;
      }
    // m counts the cells the next character draws with it. With a limit of 20 and column 19, a
    // next character followed by one from kinsokuStart gives m = 1, so both move to the new line;
    // with m = 0 the last cell would be filled.
    std::size_t m = 0;
    if (!w.kinsokuOff)
      while (m + 1 < ahead.size() &&
             ((!s.kinsokuEnd.empty() && InCharacterSet(s.kinsokuEnd, ahead[m])) ||
              (!s.kinsokuStart.empty() && InCharacterSet(s.kinsokuStart, ahead[m + 1]))))
        ++m;
    (w.verticalNow ? pen.y : pen.x) += w.verticalNow ? w.pitchY : w.pitchX;
    ++pen.column;
    // The pen wraps as soon as the line is full, so a wrap marker that follows finds column 0 and
    // adds no second line.
    if (pen.column + int(m) >= limit) pen.NextLine();
  }
}

}  // namespace korv
