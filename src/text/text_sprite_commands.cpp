// The text sprites: strsp, strsph, logsp, logsph, logsp2, logsph2.
#include <algorithm>
#include <string>
#include <vector>

#include "core/engine.h"
#include "graphics/stage.h"
#include "script/readers.h"
#include "text/text_commands.h"
#include "text/text_pictures.h"

namespace korv {
namespace {

bool IsHexDigit(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// Each further argument that is "#" and six hexadecimal digits (bare or as a string) adds a
// colour; others are read and left out.
std::vector<std::int32_t> ReadColours(Engine& engine) {
  // The loop runs for as long as a comma follows, so the list ends at the first thing that is not
  // one. The result may be empty; RenderTextBlock then draws a single white cell.
  std::vector<std::int32_t> colours;
  while (SkipBlanks(engine) == ',') {
    ExpectComma(engine);
    std::string text;
    if (SkipBlanks(engine) == '#') {
      std::int32_t& cursor = engine.script.cursor;
      // A bare colour is cut straight from the script: "#" and up to six more bytes. Near the end
      // of the buffer the piece is shorter, and the cursor moves only by what was taken.
      text = std::string(std::string_view(engine.script.buffer.text).substr(cursor, 7));
      cursor += std::int32_t(text.size());
    } else {
      text = EvalString(engine);
    }
    // The length test has to come first, since it keeps begin() + 7 inside the string. Bytes after
    // the seventh are ignored, and colours past the limit are still read, so the cursor passes
    // them.
    if (text.size() >= 7 && text[0] == '#' &&
        std::all_of(text.begin() + 1, text.begin() + 7, IsHexDigit) &&
        colours.size() < std::size_t{kMaxTextSpriteColours})
      colours.push_back(ParseColour(engine, std::string_view(text).substr(1, 6)));
  }
  return colours;
}

// The message window's settings the rendering replaces, put back when it is done.
class InstalledSettings {
 public:
  explicit InstalledSettings(MessageWindow& w) : w_(w), saved_(Take(w)) {}
  ~InstalledSettings() { Put(w_, saved_); }
  InstalledSettings(const InstalledSettings&) = delete;
  InstalledSettings& operator=(const InstalledSettings&) = delete;

 private:
  // A setting that TextSprite starts to replace must be added here, in Take and in Put, or it
  // stays changed after the sprite is drawn.
  struct Fields {
    int charsPerLine, lines, fontWidth, fontHeight, pitchX, pitchY;
    bool bold, shadow;
    std::string faceName;
  };
  static Fields Take(const MessageWindow& w) {
    // The values are matched to Fields by position, and swapped integers would still compile.
    return {w.charsPerLine, w.lines, w.fontWidth, w.fontHeight, w.pitchX,
            w.pitchY,       w.bold,  w.shadow,    w.faceName};
  }
  static void Put(MessageWindow& w, const Fields& f) {
    w.charsPerLine = f.charsPerLine, w.lines = f.lines, w.fontWidth = f.fontWidth;
    w.fontHeight = f.fontHeight, w.pitchX = f.pitchX, w.pitchY = f.pitchY;
    w.bold = f.bold, w.shadow = f.shadow, w.faceName = f.faceName;
  }
  MessageWindow& w_;
  Fields saved_;
};

enum class Kind { kBlock, kLog, kLogSized };

// All arguments are read before the sprite number is checked, so the cursor stands past the
// command even when nothing is drawn.
void TextSprite(Engine& engine, Kind kind, bool visible) {
  const std::int32_t n = EvalNumber(engine);
  ExpectComma(engine);
  const std::string text = EvalString(engine);
  std::int32_t position[2];
  for (std::int32_t& v : position) {
    ExpectComma(engine);
    v = EvalNumber(engine);
  }
  // strsp: charsPerLine, lines, fontWidth, fontHeight, spacingX, spacingY, bold, shadow;
  // logsp2: fontWidth, fontHeight, spacingX, spacingY.
  std::int32_t v[8] = {};
  const int count = kind == Kind::kBlock ? 8 : kind == Kind::kLogSized ? 4 : 0;
  for (int k = 0; k < count; ++k) {
    ExpectComma(engine);
    v[k] = EvalNumber(engine);
  }
  const std::vector<std::int32_t> colours = ReadColours(engine);
  if (n < 0 || n >= kSpriteCount) return;

  HideMessageWindowForStage(engine);
  SpriteSlot& slot = engine.stage.sprites[n];
  // The old area is marked before position and picture change; a sprite that is being hidden needs
  // this to vanish from the screen.
  if (slot.visible) AddSpriteDirty(engine, n);
  slot.x = position[0];
  slot.y = position[1];
  MessageWindow& w = engine.text;
  {
    // RenderTextBlock reads its layout from engine.text, so the sprite's values are put there for
    // the call and restored at the closing brace.
    InstalledSettings installed(w);
    const std::int32_t* sizes = v;
    if (kind == Kind::kBlock) {
      w.charsPerLine = v[0];
      w.lines = v[1];
      // In the block form the four sizes follow charsPerLine and lines, at v[2] to v[5]; in the
      // sized log form they start at v[0].
      sizes = v + 2;
      w.bold = v[6] != 0;
      w.shadow = v[7] != 0;
    }
    if (kind != Kind::kLog) {
      w.fontWidth = sizes[0];
      w.fontHeight = sizes[1];
      // Pitch is cell size plus spacing: width 26 with spacing 2 steps 28 pixels.
      w.pitchX = sizes[0] + sizes[2];
      w.pitchY = sizes[1] + sizes[3];
    }
    // Only the face comes from the sprite font; its sizes, bold and shadow are not used here.
    if (w.spriteFont.set) w.faceName = w.spriteFont.face;
    RenderTextBlock(engine, text, slot.surface, colours);
  }
  slot.tag = kTextSpriteTag;
  slot.visible = visible;
  if (visible) AddSpriteDirty(engine, n);
}

}  // namespace

void cmd_strsp(Engine& engine) { TextSprite(engine, Kind::kBlock, true); }
void cmd_strsph(Engine& engine) { TextSprite(engine, Kind::kBlock, false); }
void cmd_logsp(Engine& engine) { TextSprite(engine, Kind::kLog, true); }
void cmd_logsph(Engine& engine) { TextSprite(engine, Kind::kLog, false); }
void cmd_logsp2(Engine& engine) { TextSprite(engine, Kind::kLogSized, true); }
void cmd_logsph2(Engine& engine) { TextSprite(engine, Kind::kLogSized, false); }

}  // namespace korv
