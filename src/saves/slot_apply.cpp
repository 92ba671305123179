// ApplyStagedSlot: a checked slot record becomes the running game. Sound stops first, the
// stage is cleared, every field is applied, the pictures are loaded again, the looping
// sounds started again, the stage shown and a new snapshot taken; then loadgosub.
#include <algorithm>
#include <span>
#include <string>

#include "audio/channels.h"
#include "core/engine.h"
#include "graphics/bmp_reader.h"
#include "graphics/compose.h"
#include "graphics/effects.h"
#include "graphics/image_loader.h"
#include "graphics/stage.h"
#include "graphics/surface.h"
#include "platform/files.h"
#include "saves/saves.h"
#include "saves/slot_record.h"
#include "saves/snapshot.h"
#include "script/labels.h"
#include "text/message_window.h"
#include "text/page_log.h"
#include "text/wait_cursor.h"

namespace korv {
namespace {

// Copies a slot record into the live engine one area at a time; ApplyStagedSlot at the end fixes
// the order. The record holds names and tags, not pictures or sound data, so the helpers load
// those again and then restore cell, alpha or loop on top. Numbers that must stay in a range are
// clamped as they are copied. The array elements and the call stack rely on the checks
// LoadSaveSlot makes beforehand.
std::uint8_t Byte(std::int32_t v) { return static_cast<std::uint8_t>(std::clamp(v, 0, 255)); }

// Every channel on both routes, at once: the fade-out times are 0 meanwhile.
void SilenceEverything(Engine& engine) {
  Channels& sound = engine.sound;
  // Kept so that the script's own fade-out times are back in place once the stops have been made
  // at once.
  const int fadeOut = sound.fadeOutMs, cdFadeOut = sound.cdFadeOutMs;
  sound.fadeOutMs = sound.cdFadeOutMs = 0;
  StopAllSound(engine, true);
  StopWave(engine);
  for (int channel = 0; channel < kSoundChannels; ++channel) StopEffect(engine, channel);
  sound.channelLoop.fill(false);
  sound.fadeOutMs = fadeOut;
  sound.cdFadeOutMs = cdFadeOut;
}

void ApplyTextWindow(Engine& engine, const SlotRecord& r) {
  MessageWindow& w = engine.text;
  w.bold = r.bold != 0;
  w.shadow = r.shadow != 0;
  engine.host.settings.rightClickOn = r.rightClickOn != 0;
  w.textColour = {Byte(r.red), Byte(r.green), Byte(r.blue)};
  EffectDefinition& effect = engine.stage.windowEffect;
  effect.kind = r.windowEffectKind;
  effect.duration = r.windowEffectDuration;
  // An empty name in the record means that the effect has no image.
  effect.image =
      r.windowEffectImage.empty() ? std::nullopt : std::optional<std::string>(r.windowEffectImage);
  w.textLeft = r.textX;
  w.textTop = r.textY;
  w.charsPerLine = std::max(r.charsPerLine, 0);
  w.lines = std::max(r.lines, 0);
  w.fontWidth = r.fontWidth;
  w.fontHeight = r.fontHeight;
  // The record keeps glyph size and gap apart, while the window needs the step from one character
  // to the next: width 24 with spacing 2 gives 26.
  w.pitchX = r.fontWidth + r.spacingX;
  w.pitchY = r.fontHeight + r.spacingY;
  w.windowColour = r.windowColour;
  w.speed = r.speed;
  w.winX1 = r.windowRect[0];
  w.winY1 = r.windowRect[1];
  w.winX2 = r.windowRect[2];
  w.winY2 = r.windowRect[3];
  w.windowTag = r.windowTag;
  // Dropped first, so a window with a plain colour does not keep the picture from before the load;
  // only colour -1 together with a tag loads a new one.
  ResetSurface(w.windowPicture);
  if (r.windowColour == -1 && !r.windowTag.empty())
    LoadTaggedImage(engine, w.windowPicture, r.windowTag);
  for (int i = 0; i < 2; ++i) {
    // The record's flag says relative and the window's says absolute, so the sense is turned
    // round: 0 in the record becomes true.
    w.cursorAbsolute[i] = r.cursorRelative[i] == 0;
    w.cursorOffsetX[i] = r.cursorX[i];
    w.cursorOffsetY[i] = r.cursorY[i];
  }
  w.textHidden = r.textHidden != 0;
  w.textMode = r.textMode;
  // The clamp also keeps the menu command posted below within the three speed items, kTextSlow + 0
  // to kTextSlow + 2.
  w.settings.speedChoice = std::clamp(r.speedChoice, 0, 2);
  // Through the menu command, so the speed items' marks follow the loaded choice.
  engine.platform.window.PostEvent(WindowEvent{.type = EventType::kMenuCommand,
                                               .value = menu::kTextSlow + w.settings.speedChoice});
  w.settings.eraseMode = std::clamp(r.eraseMode, 0, 2);
  w.ruby.on = r.rubyOn != 0;
  w.ruby.width = r.rubyWidth;
  w.ruby.height = r.rubyHeight;
  w.ruby.face = r.rubyFace;
  // A new page: the text drawn before the load does not stay.
  w.visible = w.drawInComposition = false;
  NewPage(engine);
}

// Each cursor from its own field; an empty one is the default picture.
void ApplyCursors(Engine& engine, const SlotRecord& r) {
  LoadDefaultWaitCursors(engine);
  for (int i = 0; i < 2; ++i) {
    if (r.cursorTags[i].empty()) continue;
    Surface& cursor = engine.waits.cursors[i];
    // A tag that does not load, or a picture with no visible width, leaves this cursor empty; it
    // does not go back to the default.
    if (!LoadTaggedImage(engine, cursor, r.cursorTags[i]) || cursor.VisibleCellWidth() <= 0)
      EmptySurface(cursor);
  }
}

void ApplyLookback(Engine& engine, const SlotRecord& r) {
  PageLog& log = engine.log;
  FlushPageLog(engine);
  log.pages.assign(r.pages.begin(), r.pages.end());
  log.tags.assign(r.tags.begin(), r.tags.end());
  log.logging = r.lookbackOn != 0;
}

// The copied screen from the slot's ".ss" picture, black when it is missing or unreadable.
void LoadCopiedScreen(Engine& engine, int slot) {
  Stage& stage = engine.stage;
  // Set whether or not the picture can be read, so the background still counts as a copied screen
  // when the slot is saved again.
  stage.backgroundName = "*bgcpy";
  const FileRead read =
      engine.platform.files.Read(SlotFileName(engine, slot, "ss"), kDefaultReadCap, true);
  Surface picture;
  // The picture must be 24-bit and exactly as large as the background surface; otherwise the black
  // left by ResetStage stays.
  const bool fits = read.ok() &&
                    ReadBmp(std::span(reinterpret_cast<const std::uint8_t*>(read.bytes.data()),
                                      read.bytes.size()),
                            picture) &&
                    picture.bitsPerPixel == 24 && picture.width == stage.background.width &&
                    picture.height == stage.background.height;
  if (fits) {
    stage.background = std::move(picture);
    // The moved picture brings its own drawing settings along, so they are set again for an opaque
    // background.
    stage.background.transparency = TransparencyMode::kCopy;
    stage.background.alpha = -1;
  }
  AddDirtyScreen(engine);
}

void LoadCharacterOrSprite(Engine& engine, Surface& surface, const std::string& tag,
                           std::int32_t cell, std::int32_t alpha) {
  LoadTaggedImage(engine, surface, tag);
  // Clamped after loading because the limit comes from the loaded picture: with 4 cells, a saved
  // cell 7 becomes 3. The inner max keeps the upper bound at 0 when there are no cells.
  surface.cell = std::clamp(cell, 0, std::max(surface.cellCount - 1, 0));
  surface.alpha = alpha < 0 ? -1 : std::min(alpha, 255);
}

void ApplyStage(Engine& engine, const SlotRecord& r, int slot) {
  Stage& stage = engine.stage;
  // Comes before everything else here, since the branches below fill in only what the record names
  // and leave the rest as the reset made it.
  ResetStage(engine);
  if (r.background == "*bgcpy")
    LoadCopiedScreen(engine, slot);
  else if (r.background.empty())
    AddDirtyScreen(engine);  // the reset's black
  else
    LoadBackground(engine, r.background);
  for (int p = 0; p < 3; ++p) {
    StandingCharacter& c = stage.characters[p];
    c.tag = r.characterTags[p];
    c.x = r.characterX[p];
    c.y = r.characterY[p];
    if (!c.tag.empty())
      LoadCharacterOrSprite(engine, c.surface, c.tag, r.characterCell[p], r.characterAlpha[p]);
  }
  for (int n = 0; n < kSpriteCount; ++n) {
    const StagedSprite& s = r.sprites[n];
    SpriteSlot& sprite = stage.sprites[n];
    sprite.tag = s.tag;
    sprite.x = s.x;
    sprite.y = s.y;
    // A sprite without a tag stays hidden whatever its saved flag says, as no picture is loaded
    // for it.
    sprite.visible = !s.tag.empty() && s.visible != 0;
    if (!s.tag.empty()) LoadCharacterOrSprite(engine, sprite.surface, s.tag, s.cell, s.alpha);
  }
  ColourFilters& filters = stage.filters;
  filters.monochrome = r.monochrome != 0;
  filters.tint = {Byte(r.tint[0]), Byte(r.tint[1]), Byte(r.tint[2])};
  filters.negative = std::clamp(r.negative, 0, 2);
  // A record without overlays leaves the bars and numbers as they are after the reset.
  if (r.hasOverlays) {
    stage.bars = r.bars;
    stage.numbers = r.numbers;
  }
  stage.allSpriteHide = r.allSpriteHide != 0;
  stage.effectSpeed = std::clamp(r.effectSpeed, 0, 2);
  stage.buttonPictureTag = r.buttonTag;
  ResetSurface(stage.buttonPicture);
  if (!r.buttonTag.empty()) LoadTaggedImage(engine, stage.buttonPicture, r.buttonTag);
}

void ApplyScriptState(Engine& engine, const SlotRecord& r) {
  Variables& vars = engine.vars;
  for (std::size_t i = 0; i < r.num.size(); ++i) {
    vars.num[i] = r.num[i];
    // The strings are indexed by the count of numbers, so both lists in the record must be equally
    // long.
    vars.str[i] = r.str[i];
  }
  // The elements of all arrays lie in one run in arrayOrder. ShapeOf in slot_loader.cpp walks the
  // same order and skips the same absent numbers, so the sizes given to the parser match this
  // loop. With arrays of 3 and 5 elements, the second starts at element 3.
  std::size_t at = 0;
  for (std::int32_t number : vars.arrayOrder) {
    const auto it = vars.arrays.find(number);
    if (it == vars.arrays.end()) continue;
    for (std::int32_t& v : it->second.elements) v = r.arrayElements[at++];
  }
  engine.calls.Assign(r.calls.data(), static_cast<int>(r.calls.size()));
}

// Only what keeps playing comes back: a one-shot wave or effect does not start again.
void ReplaySound(Engine& engine, const SlotRecord& r) {
  Channels& sound = engine.sound;
  // Track -1 means that no CD track was playing.
  if (r.cdTrack != -1) PlayCdTrack(engine, r.cdTrack, r.cdLoop != 0);
  if (!r.midiName.empty()) PlayMidi(engine, r.midiName, r.midiLoop != 0);
  if (!r.waveName.empty() && r.waveLoop != 0) PlayWave(engine, r.waveName, true);
  if (!r.musicName.empty()) PlayMusic(engine, r.musicName, r.musicLoop != 0);
  sound.musicSave = r.musicSave != 0;
  if (!r.loopIntro.empty()) PlayLoopMusic(engine, r.loopIntro, r.loopPart);
}

}  // namespace

void ApplyStagedSlot(Engine& engine, const SlotRecord& record, std::int32_t offset, int slot) {
  SilenceEverything(engine);
  ApplyLookback(engine, record);
  ApplyTextWindow(engine, record);
  ApplyCursors(engine, record);
  ApplyStage(engine, record, slot);
  ApplyScriptState(engine, record);
  ReplaySound(engine, record);
  ComposeFrame(engine);
  RunEffect(engine, 1, 0, std::nullopt, std::nullopt);
  ClearDirty(engine);
  // The script position and the hook flag are set before the snapshot, so it is taken with the
  // game already standing at the loaded save point.
  engine.script.cursor = offset;
  engine.saves.hookHoldsSavePoint = false;
  TakeSnapshot(engine);
  engine.waits.loadDone = true;
  engine.platform.transcript.Record("loaded", std::to_string(slot));
  // Runs last, after the loaded call stack and cursor are in place; the snapshot above is taken
  // before this call, so saving again does not include it.
  const Hook& hook = engine.hooks.loadgosub;
  if (hook.on) GosubToLabel(engine, hook.label, Msg::kGosubOverflow);
}

}  // namespace korv
