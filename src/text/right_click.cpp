// The right-click action of the click and page waits (a right click or Escape).
#include "core/engine.h"
#include "script/labels.h"
#include "text/lookback.h"
#include "text/waits.h"

namespace korv {
namespace {

// The action does not nest: a right click inside it belongs to whatever it shows.
class ActionScope {
 public:
  explicit ActionScope(Waits& waits) : waits_(waits) { waits_.inSystemAction = true; }
  ~ActionScope() { waits_.inSystemAction = false; }
  ActionScope(const ActionScope&) = delete;
  ActionScope& operator=(const ActionScope&) = delete;

 private:
  Waits& waits_;
};

}  // namespace

void RunRightClickAction(Engine& engine) {
  Waits& waits = engine.waits;
  if (!engine.host.settings.rightClickOn || waits.inSystemAction) return;
  const RightClickMode mode =
      waits.rightClickRunsRgosub ? RightClickMode::kGosub : waits.rightClickMode;
  ActionScope scope(waits);
  switch (mode) {
    case RightClickMode::kGosub:
      // The wait ends and the routine runs; its `return` repeats the wait.
      waits.waitInterrupted = true;
      PushReturn(engine, engine.script.cursor, Msg::kRgosubOverflow);
      JumpToLabel(engine, engine.hooks.rgosub.label);
      break;
    case RightClickMode::kLookback: Lookback(engine); break;
    case RightClickMode::kOff:
    case RightClickMode::kErase:
    case RightClickMode::kMenu:
      // Hiding the window and the right-click menu come with the menus.
      break;
  }
}

}  // namespace korv
