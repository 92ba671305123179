/*
 * Draws a list of choices into the message window, waits until the player picks one, and returns
 * its index. SelectChoice first writes the texts from the window's text position and keeps their
 * rows in a ChoiceLayout; redrawing, pointer tests and key moves then work from that layout. Mouse
 * and keys share one highlighted index, but a click picks by the pointer position, which is why
 * key moves also move the pointer. The list must not be empty, since the key step divides by its
 * size.
 */
#include "text/selection.h"

#include <algorithm>

#include "audio/channels.h"
#include "core/engine.h"
#include "graphics/animation.h"
#include "graphics/present.h"
#include "text/lookback.h"
#include "text/message_window.h"
#include "text/page_log.h"
#include "text/speech.h"
#include "text/wait_support.h"
#include "text/waits.h"

namespace korv {
namespace {

constexpr std::uint32_t kKeyRepeatMs = 125;

// A choice owns the rows from its firstLine up to the next one's, or up to endLine for the last,
// so a text that runs over several rows can be hit on any of them.
struct ChoiceLayout {
  std::vector<int> firstLine;  // per choice, message-window rows
  int endLine = 0;             // the row after the last choice
  int column = 0;
  int widest = 0;  // cells
};

// SelectChoice plays 0 when the choice opens, 1 when a choice becomes highlighted and 2 when one
// is picked; an empty name is silent.
void PlayVoice(Engine& engine, int which) {
  const std::string& voice = engine.selection.settings.voices[which];
  if (!voice.empty()) PlaySystemSound(engine, voice, false);
}

// Two bytes fill one cell, rounded up: 5 bytes take 3 cells.
int Cells(const std::string& text) { return static_cast<int>((text.size() + 1) / 2); }

void DrawChoice(Engine& engine, const ChoiceLayout& layout, const std::string& text, int index,
                bool highlighted) {
  // Local copies, because DrawTextAt moves the column and row it is given.
  int column = layout.column, row = layout.firstLine[index];
  DrawTextAt(engine, text, column, row, engine.selection.settings.colours[highlighted ? 1 : 0]);
}

// The choice whose rows hold the pointer, inside the choice column.
int ChoiceUnder(const Engine& engine, const ChoiceLayout& layout, int x, int y) {
  const MessageWindow& w = engine.text;
  const int left = w.textLeft + layout.column * w.pitchX;
  // The left edge itself is outside and the right edge inside; the key move below therefore aims
  // one pixel past the left edge.
  if (x <= left || x > left + layout.widest * w.pitchX) return -1;
  for (std::size_t i = 0; i < layout.firstLine.size(); ++i) {
    const int top = w.textTop + layout.firstLine[i] * w.pitchY;
    const int nextLine = i + 1 < layout.firstLine.size() ? layout.firstLine[i + 1] : layout.endLine;
    if (y >= top && y < w.textTop + nextLine * w.pitchY) return static_cast<int>(i);
  }
  return -1;
}

bool Interrupted(const Engine& engine) {
  return engine.waits.resetAfterWait || engine.waits.loadDone || engine.waits.waitInterrupted;
}

}  // namespace

int SelectChoice(Engine& engine, const std::vector<std::string>& texts) {
  Window& window = engine.platform.window;
  Clock& clock = engine.platform.clock;
  MessageWindow& w = engine.text;
  SetSkipMode(engine, false);
  PlayVoice(engine, 0);
  ShowMessageWindow(engine, !w.visible);

  std::string record;
  ChoiceLayout layout;
  layout.column = w.column;
  int row = w.line;
  for (const std::string& text : texts) {
    layout.firstLine.push_back(row);
    layout.widest = std::max(layout.widest, Cells(text));
    int column = layout.column;
    DrawTextAt(engine, text, column, row, engine.selection.settings.colours[0]);
    // Steps to a fresh row so that the next choice does not share this one's.
    if (column != 0) ++row;  // a choice that did not end its line
    record += (record.empty() ? "" : " | ") + text;
  }
  layout.endLine = row;
  engine.platform.transcript.Record("select", record);
  // Page text not yet said comes first, then the choices joined by commas, such as "Yes, No".
  std::string said = TakeUnsaidPage(engine);
  for (const std::string& text : texts) said += (said.empty() ? "" : ", ") + text;
  Speak(engine, said);

  window.DiscardPendingEvents(EventType::kLeftUp);
  window.DiscardPendingEvents(EventType::kCharacter);
  // Posted after the queue is emptied, so a pointer already resting on a choice highlights it
  // without having to move.
  if (!engine.stage.settings.modeVelin)
    window.PostEvent(WindowEvent{
        .type = EventType::kMouseMove, .x = engine.host.mouseX, .y = engine.host.mouseY});
  engine.waits.leftClick = engine.waits.rightClick = false;

  int hovered = -1;
  // Puts the old choice back to its plain colour before colouring the new one; −1 only removes the
  // highlight. An unchanged index returns early, so the voice does not repeat while the pointer
  // moves within one choice.
  const auto hover = [&](int now) {
    if (now == hovered) return;
    if (hovered >= 0) DrawChoice(engine, layout, texts[hovered], hovered, false);
    if (now >= 0) {
      PlayVoice(engine, 1);
      DrawChoice(engine, layout, texts[now], now, true);
    }
    hovered = now;
  };

  // Stays 0 when WaitMustEnd breaks the loop, so callers have to check the wait flags as well as
  // the index.
  int chosen = 0;
  // Set back by one full interval, so the first key press acts at once.
  std::uint32_t lastKeyMove = clock.NowMs() - kKeyRepeatMs;
  std::vector<PointerTarget> targets;  // the middle of each choice, for headless "choose N"
  for (std::size_t i = 0; i < layout.firstLine.size(); ++i) {
    const int nextLine = i + 1 < layout.firstLine.size() ? layout.firstLine[i + 1] : layout.endLine;
    const int top = w.textTop + layout.firstLine[i] * w.pitchY;
    targets.push_back(
        {PointerTarget::Kind::kChoice, static_cast<int>(i) + 1,
         w.textLeft + layout.column * w.pitchX + std::max(1, layout.widest * w.pitchX / 2),
         (top + w.textTop + nextLine * w.pitchY) / 2});
  }
  window.SetPointerTargets(std::move(targets));
  FlushHeldPresents(engine);
  window.BeginPlayerWait();
  engine.waits.rgosubRepeatsCommand = true;
  // Cleared before the loop, or an old interruption would make the right-click branch below return
  // −1.
  engine.waits.waitInterrupted = false;
  for (;;) {
    if (WaitMustEnd(engine)) break;
    const bool handled = window.PumpOneMessage(PumpSleep::kFiveMs);
    const auto event = static_cast<EventType>(engine.host.lastEvent);
    const bool up = window.IsKeyDown(key::kUp), down = window.IsKeyDown(key::kDown);
    if ((up || down) && clock.NowMs() - lastKeyMove >= kKeyRepeatMs) {
      const int count = static_cast<int>(texts.size());
      // Wraps at both ends: with three choices, up from 0 gives (0 + 2) % 3 = 2 and down from 2
      // gives (2 + 1) % 3 = 0. With nothing highlighted, up starts at the last choice and down at
      // the first. Up wins when both keys are held.
      const int next =
          hovered < 0 ? (up ? count - 1 : 0) : (hovered + (up ? count - 1 : 1)) % count;
      MovePointer(engine, w.textLeft + layout.column * w.pitchX + 1,
                  w.textTop + layout.firstLine[next] * w.pitchY);
      hover(next);
      lastKeyMove = clock.NowMs();
    } else if (!up && !down) {
      // Releasing both keys ends the repeat delay, so quick separate presses are not held back.
      lastKeyMove = clock.NowMs() - kKeyRepeatMs;
    }
    if (handled && event == EventType::kMouseMove)
      hover(ChoiceUnder(engine, layout, engine.host.mouseX, engine.host.mouseY));
    if (engine.waits.leftClick) {
      // Used up even when the click hits no choice, so it is not tested again on the next pass.
      engine.waits.leftClick = false;
      const int at = ChoiceUnder(engine, layout, engine.host.mouseX, engine.host.mouseY);
      if (at >= 0) {
        PlayVoice(engine, 2);
        chosen = at;
        break;
      }
    }
    if (handled && event == EventType::kWheel && engine.host.lastEventValue > 0) Lookback(engine);
    if (engine.waits.rightClick || window.IsKeyDown(key::kEscape)) {
      WaitForKeyRelease(engine, key::kEscape);
      engine.waits.rightClick = false;
      RunRightClickAction(engine);
      if (Interrupted(engine)) {
        chosen = -1;
        break;
      }
    }
    AnimationTick(engine);
  }
  // The exits from the loop are breaks, so this clean-up runs for each of them; a return inside
  // the loop would leave the player wait open and the targets set.
  engine.waits.rgosubRepeatsCommand = false;
  window.EndPlayerWait();
  window.SetPointerTargets({});
  if (chosen >= 0 && !engine.waits.resetPending)
    engine.platform.transcript.Record("selected", std::to_string(chosen));
  return chosen;
}

}  // namespace korv
