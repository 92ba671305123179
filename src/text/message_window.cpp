#include "text/message_window.h"

#include "core/engine.h"

namespace korv {

void ResetMessageWindow(Engine& engine) {
  MessageWindow& window = engine.text;
  window.column = 0;
  window.line = 0;
  window.interrupted = InterruptedWait::kNone;
  window.textgosubRunning = false;
}

// Until the message window draws, a text line goes to the text output and returns at once.
void DisplayText(Engine& engine, std::string_view text) {
  engine.platform.transcript.Record("text", text);
}

}  // namespace korv

namespace korv {

void NewPage(Engine& engine) {
  engine.text.column = 0;
  engine.text.line = 0;
}

}  // namespace korv
