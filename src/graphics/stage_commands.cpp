// The background, the standing characters and the filters: bg, ld, cl, tal, humanorder,
// print, repaint, bgcopy, allsphide, allspresume, monocro, nega, mousecursor.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <span>

#include "archive/archive.h"
#include "archive/archive_files.h"
#include "graphics/blit.h"
#include "graphics/compose.h"
#include "graphics/cursor_file.h"
#include "graphics/effects.h"
#include "graphics/graphics_commands.h"
#include "graphics/image_loader.h"
#include "graphics/stage.h"
#include "graphics/surface.h"
#include "platform/files.h"
#include "script/error.h"
#include "script/readers.h"

namespace korv {
namespace {

// ASCII letters only, so digits, quotes, '#' and bytes above 127 never count as the start of a
// bare word.
bool IsLetter(unsigned char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// A bare word among `words`, or nothing (the cursor then stays where it was, so that the
// argument can be read as a string expression).
std::optional<std::string> ReadBareWord(Engine& engine,
                                        std::initializer_list<std::string_view> words) {
  if (!IsLetter(SkipBlanks(engine))) return std::nullopt;
  // Taken after the blanks, so a rewind lands on the first letter of the name.
  const std::int32_t at = engine.script.cursor;
  std::string name = ReadName(engine);
  for (std::string_view word : words)
    if (name == word) return name;
  // A name outside the list is un-read, and EvalString can then start from its first letter.
  engine.script.cursor = at;
  return std::nullopt;
}

// "#rrggbb" with six hexadecimal digits.
bool IsColourText(const std::string& text) {
  // The length test comes first: all_of alone would also accept a text with too few or too many
  // digits.
  if (text.size() != 7 || text[0] != '#') return false;
  return std::all_of(text.begin() + 1, text.end(), [](char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
  });
}

// A tag longer than kStageTagLength bytes is shortened, not refused; a shorter one passes
// unchanged.
std::string Cut(std::string tag) {
  if (tag.size() > kStageTagLength) tag.resize(kStageTagLength);
  return tag;
}

// Writes three bytes per pixel, so the Surface must be a 24-bit one. The colour is 0xRRGGBB and
// the pixels are stored blue first: 0xFF8000 becomes the bytes 00 80 FF.
void FillSurface(Surface& s, std::int32_t colour) {
  const std::uint8_t bgr[3] = {std::uint8_t(colour), std::uint8_t(colour >> 8),
                               std::uint8_t(colour >> 16)};
  for (int y = 0; y < s.height; ++y) {
    std::uint8_t* row = s.RowFromTop(y);
    for (int x = 0; x < s.width; ++x) std::memcpy(row + x * 3, bgr, 3);
  }
}

// The background's size: the screen, or the bgalia area.
void BackgroundSize(const Engine& engine, int& w, int& h) {
  // Serves the plain colours only; a loaded picture gets its size in SettleBackground, which under
  // bgalia keeps the picture's own size instead of the area's.
  const BackgroundArea& area = engine.stage.settings.backgroundArea;
  w = area.on ? area.width : ScreenWidth(engine);
  h = area.on ? area.height : ScreenHeight(engine);
}

// A loaded picture made into a 24-bit opaque background: centred on black at the screen
// size unless it already matches it (or, with bgalia, kept at its own size).
void SettleBackground(Engine& engine) {
  Stage& stage = engine.stage;
  Surface& bg = stage.background;
  const bool area = stage.settings.backgroundArea.on;
  // Under bgalia the target is one visible cell of the picture itself, so only its depth, its cell
  // count or a width beyond the visible cell can still force a redraw.
  const int w = area ? bg.VisibleCellWidth() : ScreenWidth(engine);
  const int h = area ? bg.height : ScreenHeight(engine);
  const bool fits = bg.bitsPerPixel == 24 && bg.cellCount == 1 && bg.width == w && bg.height == h;
  // A picture that fits needs no second buffer, and for an empty size none can be made; both keep
  // their pixels and are only switched to plain copying.
  if (fits || w <= 0 || h <= 0) {
    bg.transparency = TransparencyMode::kCopy;
    bg.alpha = -1;
    return;
  }
  Surface settled = MakeBlankSurface(w, h);
  // Set before the blit, so that the picture goes onto the black as an opaque one, without a
  // transparency mode left from loading.
  bg.transparency = TransparencyMode::kCopy;
  bg.alpha = -1;
  // On a 640x480 screen a 320x240 picture lands at (160, 120). One 800 wide gets x = -80, so it
  // overhangs equally on both sides.
  BlitSprite(bg, settled, std::nullopt, (w - bg.VisibleCellWidth()) / 2, (h - bg.height) / 2);
  settled.tag = bg.tag;  // a second bg of the same tag finds the settled picture
  bg = std::move(settled);
}

// Takes one character off the stage; p is an index into the characters, 0 to 2. The area is marked
// dirty first, while the picture that filled it is still there. An empty tag means nobody stands
// there, and then nothing needs redrawing.
void ClearCharacter(Engine& engine, int p) {
  StandingCharacter& c = engine.stage.characters[p];
  if (!c.tag.empty()) AddCharacterDirty(engine, p);
  c.tag.clear();
  ResetSurface(c.surface);
}

// Turns the script's letter into the index shared by the characters and humanPos. Any other word
// gives nothing; ld and tal then still read their arguments and run the effect, but change no
// character.
std::optional<int> PositionLetter(const std::string& word) {
  if (word == "l") return kLeft;
  if (word == "c") return kCentre;
  if (word == "r") return kRight;
  return std::nullopt;
}

// For the commands that change characters only. cmd_bg does not come through here and hides the
// window in every erase mode.
void HideUnlessEraseMode2(Engine& engine) {
  if (engine.text.settings.eraseMode != 2) HideMessageWindowForStage(engine);
}

}  // namespace

// Tries the two colour words, then "#rrggbb", and takes anything else as an image tag. A colour is
// painted into a fresh Surface of the background's size; an image is loaded and then settled to an
// opaque 24-bit one. The name is kept in backgroundName as it was given, colours included.
void LoadBackground(Engine& engine, const std::string& name) {
  Stage& stage = engine.stage;
  std::optional<std::int32_t> colour;
  if (name == "black") {
    colour = 0;
  } else if (name == "white") {
    colour = 0xFFFFFF;
  } else if (IsColourText(name)) {
    // ParseColour gets the six digits without the '#'.
    colour = ParseColour(engine, std::string_view(name).substr(1));
  }
  if (colour) {
    int w = 0, h = 0;
    BackgroundSize(engine, w, h);
    // A size that is not allowed leaves the Surface empty; a single pixel takes its place so that
    // a background still exists to be filled.
    if (!MakeBlankSurface(stage.background, w, h)) stage.background = MakeBlankSurface(1, 1);
    FillSurface(stage.background, *colour);
  } else {
    LoadTaggedImage(engine, stage.background, name);
    SettleBackground(engine);
  }
  // Needed for the plain colours, since making a blank Surface sets only the tag and the pixels
  // here; SettleBackground has already done it for pictures.
  stage.background.transparency = TransparencyMode::kCopy;
  stage.backgroundName = name;
  AddDirtyScreen(engine);
}

// Reads the background as a bare word, a colour or a string, in that order, because a bare word
// has to be recognised before EvalString is given the text. All three end as one name for
// LoadBackground.
void cmd_bg(Engine& engine) {
  HideMessageWindowForStage(engine);
  std::string name;
  if (const auto word = ReadBareWord(engine, {"black", "white"})) {
    name = *word;
  } else if (SkipBlanks(engine) == '#') {
    const std::int32_t at = engine.script.cursor;
    // Called to check the colour and move the cursor past it; its value is dropped because
    // LoadBackground wants the text. The seven characters from the saved position are '#' and six
    // digits.
    ReadColourArgument(engine, Msg::kCaptionSyntaxError, Msg::kBadColour);
    name = engine.script.buffer.text.substr(at, 7);
  } else {
    name = Cut(EvalString(engine));
  }
  LoadBackground(engine, name);
  // A new background clears the whole stage: the left, centre and right characters go with the old
  // one.
  for (int p = 0; p < 3; ++p) ClearCharacter(engine, p);
  ExpectComma(engine);
  EffectTail(engine);
}

// Reads the position and the tag in full before looking at either, so that the cursor stands at
// the effect even when the position is unknown.
void cmd_ld(Engine& engine) {
  HideUnlessEraseMode2(engine);
  const auto position = PositionLetter(ReadName(engine));
  ExpectComma(engine);
  const std::string tag = Cut(EvalString(engine));
  ExpectComma(engine);
  if (position) {
    StandingCharacter& c = engine.stage.characters[*position];
    // The old picture's area has to be marked before the load replaces it; the new one's is marked
    // below, once its place is known. Without the first, parts of a larger old picture could stay
    // on the screen.
    if (!c.tag.empty()) AddCharacterDirty(engine, *position);
    c.tag = tag;
    LoadTaggedImage(engine, c.surface, tag);
    const StageSettings& settings = engine.stage.settings;
    // humanPos is the picture's middle and underline its lower edge. With humanPos 320 and
    // underline 480, a picture of 200x400 is placed at x = 220, y = 80.
    c.x = settings.humanPos[*position] - c.surface.VisibleCellWidth() / 2;
    c.y = settings.underline - c.surface.height;
    AddCharacterDirty(engine, *position);
  }
  EffectTail(engine);
}

// The word "a" clears all three characters, which is why PositionLetter does not know it. An
// unknown word clears nobody, and the effect still runs.
void cmd_cl(Engine& engine) {
  HideUnlessEraseMode2(engine);
  const std::string word = ReadName(engine);
  ExpectComma(engine);
  if (word == "a") {
    for (int p = 0; p < 3; ++p) ClearCharacter(engine, p);
  } else if (const auto position = PositionLetter(word)) {
    ClearCharacter(engine, *position);
  }
  EffectTail(engine);
}

void cmd_tal(Engine& engine) {
  HideUnlessEraseMode2(engine);
  const auto position = PositionLetter(ReadName(engine));
  ExpectComma(engine);
  const std::int32_t alpha = EvalNumber(engine);
  ExpectComma(engine);
  if (position) {
    // Out-of-range values are pulled in: 300 becomes 255 and -5 becomes 0. A script can therefore
    // never set the -1 that ResetSurface leaves.
    engine.stage.characters[*position].surface.alpha = std::clamp(alpha, 0, 255);
    AddCharacterDirty(engine, *position);
  }
  EffectTail(engine);
}

// A new order can change who covers whom wherever characters overlap, so the whole screen is
// redrawn instead of single areas.
void cmd_humanorder(Engine& engine) {
  engine.stage.humanOrder = Cut(EvalString(engine));
  AddDirtyScreen(engine);
  ExpectComma(engine);
  EffectTail(engine);
}

// Changes nothing on the stage itself; it only runs the effect given in the script over what
// earlier commands have changed.
void cmd_print(Engine& engine) { EffectTail(engine); }

// Unlike print it reads nothing from the script: the frame is composed here and shown with fixed
// effect values.
void cmd_repaint(Engine& engine) {
  ComposeFrame(engine);
  RunEffect(engine, 1, 0, std::nullopt, std::nullopt);
}

void cmd_bgcopy(Engine& engine) {
  Stage& stage = engine.stage;
  // The window shows the DisplayFrame (text is drawn into it as well).
  stage.background = stage.displayFrame;
  // The copy must not pass for a loaded picture, or a later bg with the same tag could take it for
  // the image it names.
  stage.background.tag.clear();
  stage.background.transparency = TransparencyMode::kCopy;
  stage.background.alpha = -1;
  stage.backgroundName = "*bgcpy";
}

// Only the flag changes and the sprites keep their own state, so allspresume brings back the same
// ones.
void cmd_allsphide(Engine& engine) {
  engine.stage.allSpriteHide = true;
  AddDirtyScreen(engine);
}

void cmd_allspresume(Engine& engine) {
  engine.stage.allSpriteHide = false;
  AddDirtyScreen(engine);
}

void cmd_monocro(Engine& engine) {
  ColourFilters& filters = engine.stage.filters;
  if (SkipBlanks(engine) == '#') {
    const std::int32_t colour =
        ReadColourArgument(engine, Msg::kCaptionSyntaxError, Msg::kBadMonocro);
    filters.monochrome = true;
    // Blue first, as in the pixels: #ffc080 gives the tint {0x80, 0xC0, 0xFF}. Turning the filter
    // off leaves the tint stored.
    filters.tint = {std::uint8_t(colour), std::uint8_t(colour >> 8), std::uint8_t(colour >> 16)};
  } else if (ReadBareWord(engine, {"off"})) {
    filters.monochrome = false;
  } else {
    ReportScriptError(engine, Msg::kCaptionSyntaxError, Msg::kBadMonocro);
  }
  AddDirtyScreen(engine);
}

void cmd_nega(Engine& engine) {
  engine.stage.filters.negative = EvalNumber(engine);
  AddDirtyScreen(engine);
}

// Takes "off" or the name of a cursor file. The file is looked for on disk first and then in the
// archive; missing from both is a script error, while a file that cannot be decoded only brings
// the arrow back.
void cmd_mousecursor(Engine& engine) {
  if (IsLetter(SkipBlanks(engine))) {
    const std::int32_t at = engine.script.cursor;
    const std::string word = ReadName(engine);
    if (word == "off") {
      engine.stage.mouseCursor.reset();
      engine.platform.window.ResetCursor();
      return;
    }
    // A word that starts with 'o' but is not "off" is reported here; words with other first
    // letters are un-read and evaluated as a string.
    if (word[0] == 'o') ReportScriptError(engine, Msg::kCaptionError, Msg::kBadMousecursor);
    engine.script.cursor = at;
  }
  const std::string file = EvalString(engine);
  std::optional<std::string> bytes = engine.platform.files.ReadBinary(file);
  if (!bytes) {
    // Archived cursors come out as a temporary file, read once and removed.
    const auto extracted =
        FindInArchive(engine, file) ? ExtractResource(engine, file) : std::nullopt;
    if (!extracted) ReportScriptError(engine, Msg::kCaptionError, Msg::kCursorFileMissing);
    bytes = ReadFileRange(*extracted, 0, UINT64_MAX);
    // The overload with an error code does not throw, so a temporary file that cannot be deleted
    // does not stop the script.
    std::error_code ignored;
    std::filesystem::remove(*extracted, ignored);
  }
  // Stored before decoding, so the name is kept even when the picture turns out to be unreadable.
  engine.stage.mouseCursor = file;
  const auto image = bytes
                         ? ReadCursorFile(std::span(
                               reinterpret_cast<const std::uint8_t*>(bytes->data()), bytes->size()))
                         : std::nullopt;
  if (!image) {
    std::cerr << "korv: mousecursor: cannot read the cursor in " << file << "; the arrow stays\n";
    engine.platform.window.ResetCursor();
    return;
  }
  engine.platform.window.SetCursorPicture(file, image->View(), image->opacity.data(), image->hotX,
                                          image->hotY);
}

}  // namespace korv
