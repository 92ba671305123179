// effect, windoweffect, seteffectspeed, geteffectspeed.
#include "graphics/graphics_commands.h"
#include "script/error.h"
#include "script/readers.h"
#include "script/targets.h"

namespace korv {
namespace {

// Kind, then the duration unless the kind is 1, then the image for the mask kinds.
EffectDefinition ReadDefinition(Engine& engine) {
  EffectDefinition definition;
  definition.kind = EvalNumber(engine);
  definition.duration = 0;
  // For kind 1 a following comma is left unread for whatever reads the script next. An omitted
  // duration stays 0.
  if (definition.kind != 1 && SkipBlanks(engine) == ',') {
    ExpectComma(engine);
    definition.duration = EvalNumber(engine);
    if ((definition.kind == 15 || definition.kind == 18) && SkipBlanks(engine) == ',') {
      ExpectComma(engine);
      definition.image = EvalString(engine);
    }
  }
  return definition;
}

}  // namespace

void cmd_effect(Engine& engine) {
  const std::int32_t number = EvalNumber(engine);
  // The number indexes the effects table directly below, so the range has to be checked before the
  // definition is stored.
  if (number < 2 || number > 255)
    ReportScriptError(engine, Msg::kCaptionParameterError, Msg::kEffectNumberOutOfRange);
  ExpectComma(engine);
  engine.stage.effects[number] = ReadDefinition(engine);
}

void cmd_windoweffect(Engine& engine) { engine.stage.windowEffect = ReadDefinition(engine); }

// Stored as read. RunEffect halves durations for 1 and turns effects into an instant copy for 2;
// other values leave the timing unchanged.
void cmd_seteffectspeed(Engine& engine) { engine.stage.effectSpeed = EvalNumber(engine); }

void cmd_geteffectspeed(Engine& engine) {
  const int v = ReadNumVarTarget(engine, Msg::kCaptionSyntaxError, Msg::kBadGeteffectspeedTarget);
  engine.vars.num[v] = engine.stage.effectSpeed;
}

}  // namespace korv
