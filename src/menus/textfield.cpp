// textfield: an edit field laid over the picture, waited on like a click.
#include <string>

#include "core/engine.h"
#include "graphics/animation.h"
#include "menus/dialogs.h"
#include "menus/menus_commands.h"
#include "script/messages.h"
#include "script/readers.h"
#include "script/targets.h"
#include "text/wait_support.h"

namespace korv {
namespace {

// The field is closed however the wait ends, the end of the run included.
class OpenField {
 public:
  OpenField(Dialogs& dialogs, const Dialogs::TextFieldRequest& request) : dialogs_(dialogs) {
    dialogs_.OpenTextField(request);
  }
  ~OpenField() { dialogs_.CloseTextField(); }
  OpenField(const OpenField&) = delete;
  OpenField& operator=(const OpenField&) = delete;

 private:
  Dialogs& dialogs_;
};

const char* KeyName(Dialogs::FieldKey key) {
  switch (key) {
    case Dialogs::FieldKey::kTab: return "tab";
    case Dialogs::FieldKey::kReturn: return "return";
    default: return "escape";
  }
}

}  // namespace

void cmd_textfield(Engine& engine) {
  const int variable = ReadStrVarTarget(engine, Msg::kCaptionSyntaxError, Msg::kBadTextfieldTarget);
  int values[7];
  for (int& value : values) {
    ExpectComma(engine);
    value = EvalNumber(engine);
  }
  const bool fullWidthOnly = values[6] != 0;
  engine.results.number = 0;
  Dialogs::TextFieldRequest request;
  // The corners are both inside the field.
  request.area = Rect{values[0], values[1], values[2] + 1, values[3] + 1};
  request.fontWidth = values[4];
  request.fontHeight = values[5];
  request.text = engine.vars.str[variable];
  Platform& platform = engine.platform;
  Dialogs& dialogs = platform.dialogs;
  platform.transcript.Record("textfield", request.text);
  OpenField field(dialogs, request);
  PlayerWaitScope wait(engine);
  for (;;) {
    platform.window.PumpOneMessage(PumpSleep::kTwoMs);
    AnimationTick(engine);
    if (WaitMustEnd(engine)) return;
    const Dialogs::FieldKey key = dialogs.TakeTextFieldKey();
    if (key == Dialogs::FieldKey::kNone) continue;
    platform.transcript.Record("textfield-key", KeyName(key));
    if (key == Dialogs::FieldKey::kTab) engine.results.number = 1;
    std::string text = dialogs.TextFieldText();
    // Escape first empties the field; on an empty one it ends it.
    if (key == Dialogs::FieldKey::kEscape && !text.empty()) {
      dialogs.SetTextFieldText("");
      continue;
    }
    if (fullWidthOnly && !AllFullWidth(text)) {
      dialogs.MessageBox(Text(Msg::kCaptionInputText), Text(Msg::kAllFullWidth),
                         MessageBoxKind::kOk);
      dialogs.FocusTextField();
      continue;
    }
    platform.transcript.Record("answered", text);
    engine.vars.str[variable] = std::move(text);
    return;
  }
}

}  // namespace korv
