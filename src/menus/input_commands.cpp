// input, inputstr and inputnum: the player types a text or a number into a dialog.
#include <optional>
#include <string>

#include "core/engine.h"
#include "menus/dialogs.h"
#include "menus/menus_commands.h"
#include "script/messages.h"
#include "script/readers.h"
#include "script/targets.h"
#include "script/variables.h"

namespace korv {
namespace {

// The four optional sizes: dialog width and height, then the field's, in points.
void ReadSizes(Engine& engine, InputRequest& request) {
  // The sizes come all four or not at all: the first comma commits the script to the rest.
  if (SkipBlanks(engine) != ',') return;
  int* sizes[] = {&request.dialogWidth, &request.dialogHeight, &request.fieldWidth,
                  &request.fieldHeight};
  for (int* size : sizes) {
    ExpectComma(engine);
    *size = EvalNumber(engine);
  }
  // Set only after the fourth size was read; without sizes it stays false and the four fields stay
  // 0.
  request.sized = true;
}

// Arguments are read strictly in script order, the target first, and the variable changes only
// after the dialog has closed.
void AskIntoString(Engine& engine, Msg badTarget, bool withDefault) {
  const int variable = ReadStrVarTarget(engine, Msg::kCaptionSyntaxError, badTarget);
  ExpectComma(engine);
  InputRequest request;
  request.prompt = EvalString(engine);
  ExpectComma(engine);
  if (withDefault) {
    request.defaultText = EvalString(engine);
    ExpectComma(engine);
  }
  request.maximumBytes = EvalNumber(engine);
  ExpectComma(engine);
  request.fullWidthOnly = EvalNumber(engine) != 0;
  ReadSizes(engine, request);
  // This request is not closable, so AskInput always returns a text: the typed one or the default.
  engine.vars.str[variable] = AskInput(engine, request).value_or(request.defaultText);
}

}  // namespace

// The default is what sets input apart from inputstr: when it is not empty, the player may close
// the dialog to accept it.
void cmd_input(Engine& engine) { AskIntoString(engine, Msg::kBadInputTarget, true); }

void cmd_inputstr(Engine& engine) { AskIntoString(engine, Msg::kBadInputstrTarget, false); }

void cmd_inputnum(Engine& engine) {
  const int variable = ReadNumVarTarget(engine, Msg::kCaptionSyntaxError, Msg::kBadInputnumTarget);
  ExpectComma(engine);
  InputRequest request;
  request.number = true;
  request.prompt = EvalString(engine);
  ReadSizes(engine, request);
  const std::optional<std::string> answer = AskInput(engine, request);
  // If the run ends while the dialog is open, the answer is an empty text; it does not parse, so
  // the variable becomes 0.
  engine.vars.num[variable] = ParseInputNumber(answer.value_or("0")).value_or(0);
  ApplyLimits(engine.vars);
}

}  // namespace korv
