// ShowSlotMenu: the slot screen drawn in the picture in the message window's menu mode — a
// heading and one caption per slot (its number and when it was saved) — picked with the
// pointer or the arrow keys and Enter, cancelled with a right click or Escape.
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "audio/channels.h"
#include "core/engine.h"
#include "graphics/animation.h"
#include "graphics/stage.h"
#include "platform/files.h"
#include "platform/local_time.h"
#include "saves/saves.h"
#include "script/messages.h"
#include "text/message_window.h"
#include "text/wait_support.h"

namespace korv {
namespace {

// Draws the slot list once, then loops: pump one message, turn keys and pointer into a selected
// line, and act on a decision or a cancel. Arrow keys also move the stored pointer position, so
// keyboard and mouse agree on the line, and only changed lines are redrawn. A line index counts
// from 0 while slot files count from 1. Clicks arrive as flags in engine.waits, which this code
// clears as it uses them.
constexpr int kMaxSlots = 20;
// A held arrow key moves at most eight times a second.
constexpr std::uint32_t kKeyRepeatMs = 125;
// The sounds of menuselectvoice the slot screen plays.
enum MenuVoice {
  kOpenVoice = 0,
  kCancelVoice = 1,
  kMoveVoice = 2,
  kDecideVoice = 3,
  kRefuseVoice = 4
};

void PlayMenuVoice(Engine& engine, MenuVoice which) {
  // The enum value is the index into the configured sounds; an empty entry is silent.
  const std::string& voice = engine.host.settings.menuSelectVoices[which];
  if (!voice.empty()) PlaySystemSound(engine, voice, false);
}

const char* const kFullWidthSpace = "\xA1\xA1";

// Digits as full-width digits and blanks as full-width spaces.
std::string FullWidth(std::string_view ascii) {
  std::string out;
  for (char c : ascii) {
    if (c >= '0' && c <= '9') {
      out += '\xA3';
      // Full-width digits follow each other from A3 B0, so '7' becomes A3 B7.
      out += static_cast<char>(0xB0 + (c - '0'));
    } else if (c == ' ') {
      out += kFullWidthSpace;
    } else {
      out += c;
    }
  }
  return out;
}

// The blank from a "%2d" format becomes a full-width space, so month 3 takes as much room as month
// 12 and the captions line up.
std::string Padded(int value, const char* format) {
  char text[16];
  std::snprintf(text, sizeof text, format, value);
  return FullWidth(text);
}

struct SlotLine {
  std::string number;   // the slot name and number: the caption the menus ask about
  std::string caption;  // with the date or the empty mark
  bool hasData = false;
};

SlotLine MakeSlotLine(Engine& engine, int slot, int count) {
  SlotLine line;
  line.number = engine.persist.settings.slotWord;
  // With ten or more slots, single-digit numbers get a leading space: slot 9 of 12 is as wide as
  // slot 12.
  if (count > 9 && slot <= 9) line.number += kFullWidthSpace;
  line.number += FullWidth(std::to_string(slot));
  line.caption = line.number + kFullWidthSpace;
  const auto path = engine.platform.files.Find(SlotFileName(engine, slot, "dat"));
  const auto time = path ? FileModifiedLocalTime(*path) : std::nullopt;
  // A file whose time cannot be read counts as empty too, and then cannot be picked for loading.
  line.hasData = time.has_value();
  if (time)
    line.caption +=
        Format(Msg::kSlotTimeFormat, Padded(time->month, "%2d"), Padded(time->day, "%2d"),
               Padded(time->hour, "%2d"), Padded(time->minute, "%02d"));
  else
    line.caption += Text(Msg::kEmptySlotMark);
  return line;
}

// Two bytes make one cell, rounded up: 5 bytes need 3 cells.
int Cells(const std::string& text) { return static_cast<int>((text.size() + 1) / 2); }

struct SlotScreen {
  std::vector<SlotLine> lines;
  int left = 0, top = 0;  // the first caption
  int pitchY = 0, width = 0;

  int Under(int x, int y) const {
    // Points above the list are turned away before the division, which rounds towards zero: with
    // top 100 and pitch 30, y = 99 would give row 0. A y of 165 gives row 2.
    if (x < left || x >= left + width || y < top) return -1;
    const int i = (y - top) / std::max(pitchY, 1);
    return i < static_cast<int>(lines.size()) ? i : -1;
  }
};

std::int32_t TextColour(const Engine& engine) {
  const std::array<int, 3>& c = engine.text.textColour;
  return c[0] << 16 | c[1] << 8 | c[2];
}

void DrawLine(Engine& engine, const SlotScreen& screen, int i, bool selected) {
  const std::array<std::int32_t, 3>& colours = engine.host.settings.menuSelectColours;
  const SlotLine& line = screen.lines[i];
  int column = -screen.left, row = -(screen.top + i * screen.pitchY);
  DrawTextAt(engine, line.caption, column, row,
             selected       ? colours[0]
             : line.hasData ? colours[1]
                            : colours[2]);
}

bool Ended(const Engine& engine) {
  return engine.waits.resetPending || engine.startup.quitRequested || engine.host.quitting;
}

// The menu mode for the screen's lifetime; the caller shows the stage again afterwards.
class MenuMode {
 public:
  // The old flags are kept and put back by the destructor on every way out of the scope, so a
  // window already in menu mode stays in it. Copying is barred because a copy would restore them a
  // second time.
  explicit MenuMode(MessageWindow& w) : w_(w), mode_(w.menuWindowMode), shown_(w.menuWindowShown) {
    w.menuWindowMode = true;
    w.menuWindowShown = false;
  }
  ~MenuMode() {
    w_.menuWindowMode = mode_;
    w_.menuWindowShown = shown_;
  }
  MenuMode(const MenuMode&) = delete;
  MenuMode& operator=(const MenuMode&) = delete;

 private:
  MessageWindow& w_;
  bool mode_, shown_;
};

}  // namespace

SlotChoice ShowSlotMenu(Engine& engine, bool saving) {
  Window& window = engine.platform.window;
  Clock& clock = engine.platform.clock;
  MessageWindow& w = engine.text;
  const MenuWindowSettings& menu = w.menuWindow;
  // At least one line is needed: the layout reads lines[0] and the arrow keys take a remainder by
  // count.
  const int count = std::clamp(engine.persist.settings.saveNumber, 1, kMaxSlots);
  const int width = ScreenWidth(engine), height = ScreenHeight(engine);
  MenuMode mode(w);
  engine.platform.transcript.Record("slots", saving ? "save" : "load");
  PlayMenuVoice(engine, kOpenVoice);

  const PersistSettings& settings = engine.persist.settings;
  const std::string& heading = saving ? settings.saveMenuTitle : settings.loadMenuTitle;
  // Half the text's width is taken from the middle: 8 bytes are 4 characters, and at font width 24
  // that is 8 * 24 / 4 = 48 of 96 pixels. The position is passed negated, and the max keeps it
  // below zero for a heading wider than the screen.
  int column = -std::max(1, width / 2 - static_cast<int>(heading.size()) * menu.fontWidth / 4);
  int row = -std::max(1, height / 2 - (count / 2 + 1) * menu.pitchY);
  DrawTextAt(engine, heading, column, row, TextColour(engine));

  SlotScreen screen;
  for (int slot = 1; slot <= count; ++slot)
    screen.lines.push_back(MakeSlotLine(engine, slot, count));
  screen.left = width / 2 - static_cast<int>(screen.lines[0].caption.size()) * menu.fontWidth / 4;
  // Two rows below the heading: with 10 slots, pitch 30 and height 480, the heading is at 60 and
  // the first caption at 120.
  screen.top = height / 2 - (count / 2 - 1) * menu.pitchY;
  screen.pitchY = menu.pitchY;
  screen.width = Cells(screen.lines[0].caption) * menu.pitchX;
  for (int i = 0; i < count; ++i) DrawLine(engine, screen, i, false);

  // Clicks left over from before the menu opened must not pick or cancel anything.
  window.DiscardPendingEvents(EventType::kLeftUp);
  engine.waits.leftClick = engine.waits.rightClick = false;
  int selected = -1;
  const auto select = [&](int now) {
    // Pointer moves within one caption end here, so the line is not redrawn and the sound is not
    // repeated.
    if (now == selected) return;
    if (selected >= 0) DrawLine(engine, screen, selected, false);
    if (now >= 0) {
      DrawLine(engine, screen, now, true);
      PlayMenuVoice(engine, kMoveVoice);
    }
    selected = now;
  };

  SlotChoice choice;
  // Set back by one repeat time so the first key press acts at once. The unsigned difference stays
  // right even when the clock value wraps.
  std::uint32_t lastKeyMove = clock.NowMs() - kKeyRepeatMs;
  PlayerWaitScope wait(engine);
  for (;;) {
    if (Ended(engine)) {
      choice.index = -1;
      break;
    }
    const bool handled = window.PumpOneMessage(PumpSleep::kFiveMs);
    const auto event = static_cast<EventType>(engine.host.lastEvent);
    const bool up = window.IsKeyDown(key::kUp), down = window.IsKeyDown(key::kDown);
    if ((up || down) && clock.NowMs() - lastKeyMove >= kKeyRepeatMs) {
      const int next =
          selected < 0 ? (up ? count - 1 : 0) : (selected + (up ? count - 1 : 1)) % count;
      // The pointer goes onto the caption, as if the player had moved it there.
      engine.host.mouseX = screen.left + 1;
      engine.host.mouseY = screen.top + next * screen.pitchY + 1;
      select(next);
      lastKeyMove = clock.NowMs();
    } else if (!up && !down) {
      // Letting go of both arrows ends the repeat delay, so quick separate presses each count.
      lastKeyMove = clock.NowMs() - kKeyRepeatMs;
    }
    if (handled && event == EventType::kMouseMove)
      select(screen.Under(engine.host.mouseX, engine.host.mouseY));
    const bool enter = window.IsKeyDown(key::kReturn);
    // Waiting for the release keeps one press from deciding again on the next turn.
    if (enter) WaitForKeyRelease(engine, key::kReturn);
    if (engine.waits.leftClick || enter) {
      const bool click = engine.waits.leftClick;
      engine.waits.leftClick = false;
      const int at = click ? screen.Under(engine.host.mouseX, engine.host.mouseY) : selected;
      // A click counts only on the line already selected, and -1 covers both a click beside the
      // list and Enter with nothing selected.
      if (at >= 0 && at == selected) {
        // An empty slot can be saved into but not loaded; refusing it leaves the menu open.
        if (saving || screen.lines[at].hasData) {
          PlayMenuVoice(engine, kDecideVoice);
          DrawLine(engine, screen, at, false);
          choice.index = at;
          choice.caption = screen.lines[at].number;
          break;
        }
        PlayMenuVoice(engine, kRefuseVoice);
      }
    }
    if (engine.waits.rightClick || window.IsKeyDown(key::kEscape)) {
      WaitForKeyRelease(engine, key::kEscape);
      engine.waits.rightClick = false;
      if (selected >= 0) DrawLine(engine, screen, selected, false);
      PlayMenuVoice(engine, kCancelVoice);
      choice.index = -1;
      break;
    }
    AnimationTick(engine);
  }
  // The transcript uses the slot's own number, so index 0 is recorded as "1".
  engine.platform.transcript.Record("slot",
                                    choice.index < 0 ? "cancel" : std::to_string(choice.index + 1));
  return choice;
}

}  // namespace korv
