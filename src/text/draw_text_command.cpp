// drawtext: the message window drawn into the DisplayFrame as the composition draws it into
// the WorkFrame, whatever the text mode, the lookback or the hidden text say.
#include <utility>

#include "core/engine.h"
#include "graphics/stage.h"
#include "text/message_window.h"
#include "text/text_commands.h"

namespace korv {

void cmd_drawtext(Engine& engine) {
  MessageWindow& w = engine.text;
  Stage& stage = engine.stage;
  if (!stage.displayFrame.HasPixels()) return;
  const int textMode = w.textMode;
  const bool lookback = w.lookbackActive, hidden = w.textHidden;
  w.textMode = 1;
  w.lookbackActive = false;
  w.textHidden = false;
  // The window drawer writes the WorkFrame; for the time of the call the frames trade places.
  std::swap(stage.displayFrame, stage.workFrame);
  DrawMessageWindow(engine, WholeScreen(engine));
  std::swap(stage.displayFrame, stage.workFrame);
  w.textMode = textMode;
  w.lookbackActive = lookback;
  w.textHidden = hidden;
}

}  // namespace korv
