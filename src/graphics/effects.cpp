/*
 * Carries an effect from its script arguments to the finished picture. EffectTail reads the
 * arguments, composes the dirty area and calls RunEffect, which adjusts kind and duration, clips
 * the rectangle and runs a built-in or plugin transition. Composing comes first because
 * transitions take the WorkFrame as the new picture and the DisplayFrame as the old. Except for
 * kinds 16 and 90, a closing copy then makes both frames agree over the rectangle.
 */
#include "graphics/effects.h"

#include <algorithm>

#include "core/engine.h"
#include "graphics/compose.h"
#include "graphics/effect_steps.h"
#include "graphics/effect_transitions.h"
#include "graphics/present.h"
#include "graphics/stage.h"
#include "korv_plugin.h"
#include "plugin/plugin_cache.h"
#include "plugin/plugin_call.h"
#include "script/error.h"
#include "script/readers.h"

namespace korv {
namespace {

void RunPluginTransition(Engine& engine, std::int32_t duration,
                         const std::optional<std::string>& image, const Rect& r) {
  const std::string spec = image.value_or("");
  // The first slash separates the library from its argument: "fade.dll/3,4" gives "fade.dll" and
  // "3,4". Without a slash the whole text names the library and the argument is empty.
  const std::size_t slash = spec.find('/');
  const std::string library = spec.substr(0, slash);
  const std::string argument = slash == std::string::npos ? "" : spec.substr(slash + 1);
  auto entry = reinterpret_cast<KorvEffectEntry>(FindPluginEntry(engine, library, "Effect"));
  if (entry == nullptr) ReportScriptError(engine, Msg::kCaptionError, Msg::kBadEffectLibrary);
  Stage& stage = engine.stage;
  KorvDC display = FrameContext(stage.displayFrame), work = FrameContext(stage.workFrame);
  CallPlugin(engine, [&] {
    entry(&engine.platform.window, &display, &work, display.bits, work.bits, r.left, r.top, r.right,
          r.bottom, argument.c_str(), duration);
  });
}

}  // namespace

void RunEffect(Engine& engine, std::int32_t kind, std::int32_t duration,
               const std::optional<std::string>& image, std::optional<Rect> rect, bool quiet) {
  Stage& stage = engine.stage;
  const bool skipping = SkipActive(engine);
  if (kind == 99 && (stage.effectSpeed == 2 || (stage.settings.effectCut && skipping))) kind = 1;
  if (kind == -1) ReportScriptError(engine, Msg::kCaptionError, Msg::kUndefinedEffect);
  // Returns before ClearDirty, so the dirty area is kept for the next effect.
  if (kind == 0) return;

  Rect r = rect.value_or(WholeScreen(engine));
  ClearDirty(engine);
  r.left = std::max(r.left, 0);
  r.top = std::max(r.top, 0);
  r.right = std::min(r.right, ScreenWidth(engine));
  r.bottom = std::min(r.bottom, ScreenHeight(engine));
  if (r.left >= r.right || r.top >= r.bottom) return;

  // Negative durations are taken as immediate steps rather than as negative budgets.
  duration = std::max(duration, 0);
  // The reductions add up: 1000 ms at speed 1 while skipping becomes 500, then 62.
  if (stage.effectSpeed == 1) duration /= 2;
  if (stage.effectSpeed == 2) kind = 1;
  if (skipping) {
    if (stage.settings.effectCut)
      kind = 1;
    else
      duration /= 8;
  }
  if (!IsEffectKind(kind)) ReportScriptError(engine, Msg::kCaptionError, Msg::kBadEffectKind);
  if (!quiet)
    engine.platform.transcript.Record("effect",
                                      std::to_string(kind) + " " + std::to_string(duration));
  // The effect pumps events as it runs, but it does not wait for the player.
  struct Transition {
    Window& window;
    explicit Transition(Window& w) : window(w) { window.BeginEngineTransition(); }
    ~Transition() { window.EndEngineTransition(); }
  } transition(engine.platform.window);

  if (kind == 99) {
    RunPluginTransition(engine, duration, image, r);
  } else if (kind != 1) {
    // Mosaic writes the whole DisplayFrame, so the closing copy must cover it all too.
    if (kind == 17) r = WholeScreen(engine);
    RunTransition(engine, kind, duration, image, r);
  }
  // These kinds leave the DisplayFrame without the new picture, so the screen is marked dirty for
  // a later effect to draw.
  if (kind == 16 || kind == 90) {
    PumpFor(engine, stage.settings.effectBlank);
    AddDirtyScreen(engine);
    return;
  }
  CopyRect(stage.workFrame, stage.displayFrame, r);
  PresentDisplayFrame(engine, r);
  if (kind != 1) PumpFor(engine, stage.settings.effectBlank);
}

void EffectTail(Engine& engine) {
  const std::int32_t number = EvalNumber(engine);
  Stage& stage = engine.stage;
  // A comma makes the number a kind in its own right; alone it is an index into the definitions
  // stored by cmd_effect. So 10,1000 runs kind 10 for 1000 ms, while a lone 10 looks up
  // effects[10].
  if (SkipBlanks(engine) == ',') {
    ExpectComma(engine);
    const std::int32_t duration = EvalNumber(engine);
    std::optional<std::string> image;
    if (SkipBlanks(engine) == ',') {
      ExpectComma(engine);
      image = EvalString(engine);
    }
    // The area is taken now because RunEffect clears the dirty state.
    const Rect dirty = DirtyArea(engine);
    ComposeFrame(engine, dirty);
    RunEffect(engine, number, duration, image, dirty);
    return;
  }
  if (number == 0) return;
  // A number outside the table gets a default definition instead of indexing past its ends.
  const EffectDefinition definition =
      number > 0 && number < kEffectCount ? stage.effects[number] : EffectDefinition{};
  if (definition.kind == -1) ReportScriptError(engine, Msg::kCaptionError, Msg::kUndefinedEffect);
  const Rect dirty = DirtyArea(engine);
  ComposeFrame(engine, dirty);
  RunEffect(engine, definition.kind, definition.duration, definition.image, dirty);
}

}  // namespace korv
