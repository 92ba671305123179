/*
 * Draws a list of items over the dimmed picture and runs the loop that lets the player pick one by
 * pointer or keys. The Yes/No question is built on that loop: it lays out two items and turns the
 * picked index into an answer. MenuWindowScope switches the text drawing to menu mode around such
 * a screen, so a caller opens it before drawing. Clicks arrive as flags in engine.waits, which the
 * loop clears as it uses them.
 */
#include "menus/picture_choice.h"

#include <cstdint>

#include "audio/channels.h"
#include "core/engine.h"
#include "graphics/animation.h"
#include "graphics/stage.h"
#include "menus/menus.h"
#include "script/messages.h"
#include "text/message_window.h"
#include "text/wait_support.h"

namespace korv {
namespace {

constexpr std::uint32_t kKeyRepeatMs = 125;

// Blanks after the question count in its width, so a short question sits further right.
int ByteLength(std::string_view text) { return static_cast<int>(text.size()); }

// Packs red, green and blue into one number: 255, 128, 0 gives 0xFF8000.
std::int32_t TextColour(const Engine& engine) {
  const std::array<int, 3>& c = engine.text.textColour;
  return c[0] << 16 | c[1] << 8 | c[2];
}

// The position goes to DrawTextAt negated: an item at 200, 100 is passed as -200, -100.
void DrawItem(Engine& engine, const PictureItem& item, bool highlighted) {
  const std::array<std::int32_t, 3>& colours = engine.host.settings.menuSelectColours;
  int column = -item.x, row = -item.y;
  DrawTextAt(engine, item.text, column, row, colours[highlighted ? 0 : 1]);
}

// The right and bottom edges are exclusive, and the height is the menu's line pitch, not part of
// the item. Where items overlap the first wins; -1 means none.
int ItemUnder(const Engine& engine, const std::vector<PictureItem>& items, int x, int y) {
  const int pitchY = engine.text.menuWindow.pitchY;
  for (std::size_t i = 0; i < items.size(); ++i) {
    const PictureItem& item = items[i];
    if (x >= item.x && x < item.x + item.width && y >= item.y && y < item.y + pitchY)
      return static_cast<int>(i);
  }
  return -1;
}

bool Ended(const Engine& engine) {
  return WaitMustEnd(engine) || engine.startup.quitRequested || engine.host.quitting;
}

}  // namespace

void PlayMenuVoice(Engine& engine, MenuVoice which) {
  const std::string& voice = engine.host.settings.menuSelectVoices[which];
  if (!voice.empty()) PlaySystemSound(engine, voice, false);
}

MenuWindowScope::MenuWindowScope(Engine& engine)
    : engine_(engine),
      mode_(engine.text.menuWindowMode),
      shown_(engine.text.menuWindowShown),
      menuScreen_(engine.stage.menuScreenShown) {
  engine.text.menuWindowMode = true;
  engine.text.menuWindowShown = false;
  engine.stage.menuScreenShown = true;
}

// Puts back the saved values rather than false, so a scope inside another leaves the outer one's
// mode intact.
MenuWindowScope::~MenuWindowScope() {
  engine_.text.menuWindowMode = mode_;
  engine_.text.menuWindowShown = shown_;
  engine_.stage.menuScreenShown = menuScreen_;
}

int PickInPicture(Engine& engine, const std::vector<PictureItem>& items, bool across) {
  Window& window = engine.platform.window;
  Clock& clock = engine.platform.clock;
  const int count = static_cast<int>(items.size());
  if (count == 0) return -1;
  for (const PictureItem& item : items) DrawItem(engine, item, false);

  // A click made before the list appeared must not pick from it.
  window.DiscardPendingEvents(EventType::kLeftUp);
  engine.waits.leftClick = engine.waits.rightClick = false;
  int selected = -1;
  // Redraws just the two items that change. Selecting the same item again does nothing, so moving
  // the pointer within it does not repeat the sound.
  const auto select = [&](int now) {
    if (now == selected) return;
    if (selected >= 0) DrawItem(engine, items[selected], false);
    if (now >= 0) {
      DrawItem(engine, items[now], true);
      PlayMenuVoice(engine, kMenuMoveVoice);
    }
    selected = now;
  };
  const int back = across ? key::kLeft : key::kUp, forward = across ? key::kRight : key::kDown;

  int chosen = -1;
  // Set back by one repeat interval so that the first key press acts at once.
  std::uint32_t lastKeyMove = clock.NowMs() - kKeyRepeatMs;
  PlayerWaitScope wait(engine);
  for (;;) {
    if (Ended(engine)) break;
    const bool handled = window.PumpOneMessage(PumpSleep::kFiveMs);
    const auto event = static_cast<EventType>(engine.host.lastEvent);
    const bool earlier = window.IsKeyDown(back), later = window.IsKeyDown(forward);
    if ((earlier || later) && clock.NowMs() - lastKeyMove >= kKeyRepeatMs) {
      // Steps wrap round: with three items, back from 0 gives (0 + 2) % 3 = 2. With nothing
      // selected, back starts at the last item and forward at the first.
      const int next =
          selected < 0 ? (earlier ? count - 1 : 0) : (selected + (earlier ? count - 1 : 1)) % count;
      // The pointer goes onto the item, as if the player had moved it there.
      MovePointer(engine, items[next].x + 1, items[next].y + 1);
      select(next);
      lastKeyMove = clock.NowMs();
    } else if (!earlier && !later) {
      lastKeyMove = clock.NowMs() - kKeyRepeatMs;
    }
    // Only a real move counts, so a resting pointer does not undo a key's selection. Moving off
    // the items clears it.
    if (handled && event == EventType::kMouseMove)
      select(ItemUnder(engine, items, engine.host.mouseX, engine.host.mouseY));
    const bool enter = window.IsKeyDown(key::kReturn);
    if (enter) WaitForKeyRelease(engine, key::kReturn);
    if (engine.waits.leftClick || enter) {
      const bool click = engine.waits.leftClick;
      engine.waits.leftClick = false;
      const int at =
          click ? ItemUnder(engine, items, engine.host.mouseX, engine.host.mouseY) : selected;
      // A click must land on the highlighted item; one elsewhere is used up without effect, as is
      // Enter with nothing selected.
      if (at >= 0 && at == selected) {
        PlayMenuVoice(engine, items[at].pickVoice);
        DrawItem(engine, items[at], false);
        chosen = at;
        break;
      }
    }
    if (engine.waits.rightClick || window.IsKeyDown(key::kEscape)) {
      WaitForKeyRelease(engine, key::kEscape);
      engine.waits.rightClick = false;
      PlayMenuVoice(engine, kMenuCancelVoice);
      break;
    }
    AnimationTick(engine);
  }
  return chosen;
}

int ConfirmInPicture(Engine& engine, std::string_view question) {
  const MenuWindowSettings& menu = engine.text.menuWindow;
  const int width = ScreenWidth(engine), height = ScreenHeight(engine);
  engine.text.menuWindowShown = false;  // a fresh dimmed stage under the question
  // For a question of blanks alone, npos + 1 wraps to 0 and the record is empty.
  const std::size_t shown = question.find_last_not_of(' ');
  engine.platform.transcript.Record("confirm", question.substr(0, shown + 1));
  PlayMenuVoice(engine, kMenuOpenVoice);
  // Two bytes take one pitchX, so a quarter per byte is half the width: 20 bytes at pitch 24 on a
  // 640 screen start at 320 - 120 = 200.
  int x = width / 2 - ByteLength(question) * menu.pitchX / 4;
  // Keeps the negated column below zero for a question too wide for the screen.
  if (x <= 0) x = 1;
  int column = -x, row = -(height / 2 - menu.pitchY);
  DrawTextAt(engine, question, column, row, TextColour(engine));
  const int y = height / 2 + menu.pitchY, choiceWidth = 3 * menu.pitchX;
  const std::vector<PictureItem> items{
      {Text(Msg::kConfirmYes), width / 2 - 4 * menu.pitchX, y, choiceWidth, kMenuYesVoice},
      {Text(Msg::kConfirmNo), width / 2 + 2 * menu.pitchX, y, choiceWidth, kMenuNoVoice}};
  const int picked = PickInPicture(engine, items, true);
  const int answer = picked == 0 ? 1 : picked == 1 ? 0 : -1;
  engine.platform.transcript.Record("confirmed", answer == 1   ? "yes"
                                                 : answer == 0 ? "no"
                                                               : "cancel");
  return answer;
}

}  // namespace korv
