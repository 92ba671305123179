/*
 * Runs the engine without a display, from a list of input lines and on virtual time. The clock
 * moves when the engine sleeps, pumps, reports itself busy or waits for a process. A pump or take
 * lets FeedInput expand the next line into events on queue_; the pump hands these to the handler,
 * while dialogs read lines directly through the same nextLine_ cursor, so a line is used once.
 * Presented pictures gather in held_ and are written out when a player wait begins, next to a text
 * transcript. RunStop, thrown at the time limit or when input runs out, leaves through whichever
 * call met it.
 */
#include "platform/headless/headless_backend.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <system_error>

#include "platform/codepage.h"
#include "platform/file_watch.h"
#include "platform/files.h"
#include "platform/fonts/freetype_fonts.h"
#include "platform/menu_bar_model.h"
#include "platform/platform.h"
#include "platform/png_writer.h"
#include "platform/row_copy.h"

namespace korv {
namespace {

// Every run starts at the same virtual time, so time-seeded randomness repeats too.
constexpr std::uint32_t kStartMs = 0;

// Rows of three-byte pixels are padded to a multiple of four bytes: a width of 5 needs 15 bytes,
// and (15 + 3) & ~3 gives 16.
int StrideFor(int width) { return (width * 3 + 3) & ~3; }

}  // namespace

HeadlessBackend::HeadlessBackend(HeadlessOptions options)
    : options_(std::move(options)),
      files_(options_.gameDir),
      platform_{*this, *this, *this, *this, files_},
      input_(ParseInput(options_.inputText)) {
  platform_.processes = this;
  platform_.audio = &audio_;
  audio_.KeepSound(options_.keepSound);
  platform_.fonts = &fonts_;
  fonts_.OfferMenuFaces(options_.menuFaces);
  if (options_.selfVoicing) platform_.speech = this;
  platform_.debugWindow = this;
  if (options_.framesDir) {
    // With the error code passed in, a directory that cannot be created does not end the run here;
    // WriteFrame reports the pictures it then fails to write.
    std::error_code ec;
    std::filesystem::create_directories(*options_.framesDir, ec);
  }
}

// ---- virtual time

void HeadlessBackend::Advance(std::uint64_t ms) {
  elapsedMs_ += ms;
  // Reaching the limit exactly also stops the run: with a limit of 1000 and 998 ms gone, a 2 ms
  // pump throws.
  if (elapsedMs_ >= options_.maxTimeMs) throw RunStop{RunStop::Reason::kTimeout};
}

// The engine gets 32 bits, which wrap after about 49.7 days of virtual time. Timers and sleep
// lines compare elapsedMs_ itself, so their deadlines do not go through this cast.
std::uint32_t HeadlessBackend::NowMs() { return static_cast<std::uint32_t>(kStartMs + elapsedMs_); }

// A zero or negative sleep leaves the clock where it is, but still passes the limit check in
// Advance.
void HeadlessBackend::SleepMs(int ms) { Advance(ms > 0 ? static_cast<std::uint64_t>(ms) : 0); }

// Virtual time stands still while code merely runs, so a loop that watches the clock without
// sleeping needs this millisecond to ever reach its deadline.
void HeadlessBackend::WhileBusy() { Advance(1); }

// ---- input

void HeadlessBackend::Expand(const InputLine& line) {
  // The pointer position is read when the event is made, so code that moves the pointer has to do
  // so before calling this.
  auto at = [&](EventType type) {
    WindowEvent event;
    event.type = type;
    event.x = pointerX_;
    event.y = pointerY_;
    return event;
  };
  auto keyEvent = [&](EventType type) {
    WindowEvent event = at(type);
    event.key = line.keyCode;
    return event;
  };
  auto pressKey = [&] {
    queue_.push_back(keyEvent(EventType::kKeyDown));
    if (line.character != 0) {
      WindowEvent typed = at(EventType::kCharacter);
      typed.character = line.character;
      // keysDown_ changes when events leave the queue, not when they are added. FeedInput expands
      // a line only once the queue is empty, so a Shift press from an earlier line already counts
      // here. Only a to z are raised; digits and signs keep the character the line gave.
      if (keysDown_.count(key::kShift) && typed.character >= 'a' && typed.character <= 'z')
        typed.character -= 'a' - 'A';
      queue_.push_back(typed);
    }
  };
  // An open edit field gets the line first. What it declines, such as a click or a key without a
  // printable character, goes on as an ordinary window event.
  if (fieldOpen_ && TypeIntoField(line)) return;
  switch (line.kind) {
    // A dialog takes these lines itself in NextAnswer and an open field takes an answer above, so
    // one that arrives here has nobody to receive it. It is recorded and dropped, and as it queues
    // nothing, FeedInput can go straight on to the next line.
    case InputLine::Kind::kAnswer:
    case InputLine::Kind::kCancel:
      Record("warning", "input line " + std::to_string(line.lineNumber) + ": no dialog to " +
                            (line.kind == InputLine::Kind::kAnswer ? "answer" : "cancel"));
      break;
    case InputLine::Kind::kClick:
      queue_.push_back(at(EventType::kLeftDown));
      queue_.push_back(at(EventType::kLeftUp));
      break;
    case InputLine::Kind::kRightClick:
      queue_.push_back(at(EventType::kRightDown));
      queue_.push_back(at(EventType::kRightUp));
      break;
    case InputLine::Kind::kMove:
      pointerX_ = line.x;
      pointerY_ = line.y;
      queue_.push_back(at(EventType::kMouseMove));
      break;
    case InputLine::Kind::kKey:
      pressKey();
      queue_.push_back(keyEvent(EventType::kKeyUp));
      break;
    case InputLine::Kind::kKeyDown: pressKey(); break;
    case InputLine::Kind::kKeyUp: queue_.push_back(keyEvent(EventType::kKeyUp)); break;
    case InputLine::Kind::kWheel: {
      WindowEvent event = at(EventType::kWheel);
      event.value = line.value * 120;
      queue_.push_back(event);
      break;
    }
    case InputLine::Kind::kMenu: {
      // The player's pick from the menu bar, named as the desktop names it.
      Record("menu", MenuCommandName(line.value));
      WindowEvent event = at(EventType::kMenuCommand);
      event.value = line.value;
      queue_.push_back(event);
      break;
    }
    case InputLine::Kind::kSleep: break;  // handled by FeedInput
    // The debug lines change flags and queue no event, so the engine notices them only when it
    // asks.
    case InputLine::Kind::kDebugStep: debugStepTicked_ = line.value != 0; break;
    case InputLine::Kind::kDebugClose: debugWindowOpen_ = debugStepTicked_ = false; break;
    case InputLine::Kind::kChoose:
    case InputLine::Kind::kButton: {
      // As a player would: the pointer goes onto it, then clicks.
      const auto kind = line.kind == InputLine::Kind::kChoose ? PointerTarget::Kind::kChoice
                                                              : PointerTarget::Kind::kButton;
      // The search uses the targets the engine set last, at the moment the line is expanded. Kind
      // and id must both match, since a choice and a button may share a number; the first match
      // wins.
      const PointerTarget* target = nullptr;
      for (const PointerTarget& candidate : targets_)
        if (candidate.kind == kind && candidate.id == line.value) {
          target = &candidate;
          break;
        }
      if (target == nullptr) {
        Record("warning", "input line " + std::to_string(line.lineNumber) + ": no " +
                              (kind == PointerTarget::Kind::kChoice ? "choice " : "button ") +
                              std::to_string(line.value) + " to point at");
        break;
      }
      pointerX_ = target->x;
      pointerY_ = target->y;
      // The move goes ahead of the click so that a handler that tracks the pointer sees it arrive
      // before the button goes down.
      queue_.push_back(at(EventType::kMouseMove));
      queue_.push_back(at(EventType::kLeftDown));
      queue_.push_back(at(EventType::kLeftUp));
      break;
    }
  }
}

// A sleep line starts counting when the engine next looks for input (a pump or a take) after
// the events before it have all left the queue; sleeps in a row add up.
void HeadlessBackend::StartSleeps() {
  if (!queue_.empty()) return;
  // Counting starts from now unless a deadline is already set. With 100 ms elapsed, sleep lines of
  // 50 and 30 give 100 + 50 + 30 = 180, and the line after them is held until then.
  std::uint64_t due = lineDueMs_.value_or(elapsedMs_);
  bool any = false;
  while (nextLine_ < input_.size() && input_[nextLine_].kind == InputLine::Kind::kSleep) {
    due += static_cast<std::uint64_t>(input_[nextLine_++].value);
    any = true;
  }
  if (any) lineDueMs_ = due;
}

// Lines wait for a player wait, one line per empty queue; a sleep holds back the line after
// it until its time has passed, and that line then comes whatever the engine is doing.
void HeadlessBackend::FeedInput() {
  // A key for the edit field waits like an event.
  while (queue_.empty() && fieldKeys_.empty()) {
    // This runs on every turn of the loop, because a line that queues nothing, such as a typed
    // character or a warning, may be followed by a sleep that has to start now.
    StartSleeps();
    bool forced = false;
    if (lineDueMs_) {
      if (elapsedMs_ < *lineDueMs_) break;
      lineDueMs_.reset();
      // An elapsed sleep lets one line through outside a player wait. The flag is made anew each
      // turn, so the line after that needs a player wait or a sleep of its own.
      forced = true;
    }
    if (nextLine_ >= input_.size() || (!forced && !InPlayerWait())) break;
    if (options_.beforeInputLine) options_.beforeInputLine(input_[nextLine_].lineNumber);
    Expand(input_[nextLine_++]);
  }
  // The run is over only when the engine waits for the player and nothing can still come: no
  // event, no field key, no line and no sleep still counting. A sleep at the end of the input is
  // therefore waited out first.
  if (InPlayerWait() && queue_.empty() && fieldKeys_.empty() && nextLine_ >= input_.size() &&
      !lineDueMs_)
    throw RunStop{RunStop::Reason::kInputExhausted};
}

// A key event that leaves the queue, however it leaves, changes what is held.
void HeadlessBackend::UpdateKeyState(const WindowEvent& event) {
  switch (event.type) {
    case EventType::kKeyDown: keysDown_.insert(event.key); break;
    case EventType::kKeyUp: keysDown_.erase(event.key); break;
    case EventType::kLeftDown: keysDown_.insert(key::kLeftButton); break;
    case EventType::kLeftUp: keysDown_.erase(key::kLeftButton); break;
    case EventType::kRightDown: keysDown_.insert(key::kRightButton); break;
    case EventType::kRightUp: keysDown_.erase(key::kRightButton); break;
    default: break;
  }
}

void HeadlessBackend::Deliver(const WindowEvent& event) {
  // The held keys are brought up to date before the handler runs, so a handler that calls
  // IsKeyDown for the key it was just told about gets the new state.
  UpdateKeyState(event);
  if (handler_) handler_(event);
}

void HeadlessBackend::SetEventHandler(std::function<void(const WindowEvent&)> handler) {
  handler_ = std::move(handler);
}

bool HeadlessBackend::PumpOneMessage(PumpSleep sleep) {
  // Time moves before input is read, so a sleep that ends within this step frees its line in the
  // same pump: a deadline of 105 is met by a 5 ms pump that starts at 100.
  Advance(sleep == PumpSleep::kTwoMs ? 2 : sleep == PumpSleep::kFiveMs ? 5 : 0);
  FeedInput();
  if (!queue_.empty()) {
    // The event is copied and removed before delivery, because the handler may post events or pump
    // again and so change queue_.
    WindowEvent event = queue_.front();
    queue_.pop_front();
    Deliver(event);
    if (event.type == EventType::kMenuCommand) RecordMenuBarAfterCommands();
    return true;
  }
  // Timers come only when nothing else is pending, earliest first, and never pile up.
  auto due = timers_.end();
  for (auto it = timers_.begin(); it != timers_.end(); ++it) {
    bool earlier = due == timers_.end() || it->second.dueMs < due->second.dueMs;
    if (it->second.dueMs <= elapsedMs_ && earlier) due = it;
  }
  if (due == timers_.end()) return false;
  // The next tick counts from now, not from the missed time: a 10 ms timer due at 50 but reached
  // at 85 is next due at 95, and the ticks between are lost. This is written before Deliver
  // because the handler may stop the timer, after which due no longer points at anything.
  due->second.dueMs = elapsedMs_ + static_cast<std::uint64_t>(due->second.intervalMs);
  WindowEvent event;
  event.type = EventType::kTimer;
  event.value = due->first;
  Deliver(event);
  return true;
}

// Takes the oldest event of this type past the others, which keep their order. The handler does
// not see it, but the held keys still change.
bool HeadlessBackend::TakePendingEvent(EventType type) {
  FeedInput();
  auto it = std::find_if(queue_.begin(), queue_.end(),
                         [&](const WindowEvent& event) { return event.type == type; });
  if (it == queue_.end()) return false;
  UpdateKeyState(*it);
  queue_.erase(it);
  return true;
}

void HeadlessBackend::DiscardPendingEvents(EventType type) {
  // Dropped events still update the held keys; otherwise a discarded key-up would leave its key
  // down for good.
  std::erase_if(queue_, [&](const WindowEvent& event) {
    if (event.type != type) return false;
    UpdateKeyState(event);
    return true;
  });
}

void HeadlessBackend::PostEvent(const WindowEvent& event) { queue_.push_back(event); }

bool HeadlessBackend::IsKeyDown(int keyCode) { return keysDown_.count(keyCode) != 0; }

// There is no real pointer: the next input lines start from where the engine put it.
void HeadlessBackend::SetPointerTargets(std::vector<PointerTarget> targets) {
  targets_ = std::move(targets);
}

void HeadlessBackend::WarpPointer(int x, int y) {
  pointerX_ = x;
  pointerY_ = y;
}

void HeadlessBackend::StartTimer(int id, int intervalMs) {
  // At least one millisecond, since a timer with no interval would be due again at the same
  // instant and a pump that does not sleep would keep finding it. Starting an id already in use
  // replaces its interval and deadline.
  int interval = std::max(intervalMs, 1);
  timers_[id] = Timer{interval, elapsedMs_ + static_cast<std::uint64_t>(interval)};
}

void HeadlessBackend::StopTimer(int id) { timers_.erase(id); }

void HeadlessBackend::RecordMenuBar() {
  if (auto record = menuBar_.TakeRecord()) Record("menubar", *record);
}

// Commands posted together (the marks brought in line at the game's start) make one record.
void HeadlessBackend::RecordMenuBarAfterCommands() {
  // The command just delivered has already left the queue, so the last one of a batch finds no
  // other waiting and writes the record for all of them.
  if (std::none_of(queue_.begin(), queue_.end(),
                   [](const WindowEvent& event) { return event.type == EventType::kMenuCommand; }))
    RecordMenuBar();
}

void HeadlessBackend::BeginPlayerWait() {
  // A depth rather than a flag, because a dialog may open its own wait inside another one.
  ++waitDepth_;
  RecordMenuBar();
  // Only here, so that a test knows where a change is noticed.
  if (platform_.watch) platform_.watch->Poll();
  WriteFrame();
}

void HeadlessBackend::EndPlayerWait() {
  if (waitDepth_ > 0) --waitDepth_;
}

void HeadlessBackend::BeginEngineTransition() { ++transitionDepth_; }

void HeadlessBackend::EndEngineTransition() {
  if (transitionDepth_ > 0) --transitionDepth_;
}

// ---- picture

void HeadlessBackend::SetClientSize(int width, int height) {
  // An unchanged size keeps the picture, which Present relies on as it may copy just a part of it.
  // A new size starts from zeroed bytes.
  if (width <= 0 || height <= 0 || (width == heldWidth_ && height == heldHeight_)) return;
  heldWidth_ = width;
  heldHeight_ = height;
  heldStride_ = StrideFor(width);
  held_.assign(static_cast<std::size_t>(heldStride_) * height, 0);
}

void HeadlessBackend::SetCaption(std::string_view cp936Text) {
  caption_ = cp936Text;
  Record("caption", cp936Text);
}

void HeadlessBackend::Present(const FrameView& frame, const Rect& area) {
  if (!frame.pixels || frame.width <= 0 || frame.height <= 0) return;
  SetClientSize(frame.width, frame.height);
  // The area is clipped to the frame with right and bottom exclusive; outside it held_ keeps what
  // earlier calls put there.
  int left = std::max(area.left, 0), right = std::min(area.right, frame.width);
  int top = std::max(area.top, 0), bottom = std::min(area.bottom, frame.height);
  if (left >= right || top >= bottom) return;
  std::size_t bytes = static_cast<std::size_t>(right - left) * 3;
  for (int y = top; y < bottom; ++y) {
    // Both buffers store the bottom row first, so one row index serves both: in a frame 480 high,
    // the top line is row 479. Only their strides may differ.
    int row = frame.height - 1 - y;  // bottom-up storage
    CopyRowBytes(held_.data() + static_cast<std::ptrdiff_t>(row) * heldStride_ + left * 3,
                 frame.pixels + static_cast<std::ptrdiff_t>(row) * frame.stride + left * 3, bytes);
  }
}

FrameView HeadlessBackend::HeldFrame() const {
  // The view points into held_, so it is good until SetClientSize gives the buffer a new size.
  return FrameView{held_.data(), heldWidth_, heldHeight_, heldStride_};
}

void HeadlessBackend::WriteFrame() {
  if (!options_.framesDir || held_.empty()) return;
  char name[32];
  // The number moves on only after a successful write, so a failed picture leaves no gap: the next
  // attempt uses the same name.
  std::snprintf(name, sizeof name, "%04d.png", framesWritten_ + 1);
  if (WritePng(*options_.framesDir / name, HeldFrame()))
    ++framesWritten_;
  else
    std::cerr << "korv: cannot write frame " << (*options_.framesDir / name).string() << "\n";
}

// ---- dialogs and transcript

MessageBoxAnswer HeadlessBackend::MessageBox(std::string_view cp936Caption,
                                             std::string_view cp936Text, MessageBoxKind kind) {
  std::string details = std::string(cp936Caption) + ": " + std::string(cp936Text);
  // One record a line: a line end of the text is written "\n".
  std::string record;
  for (char c : details) record += c == '\n' ? std::string("\\n") : std::string(1, c);
  Record("mesbox", record);
  std::cerr << "mesbox: " << Cp936ToUtf8(details) << "\n";
  // A plain notice is answered at once: it uses up no input line, begins no player wait and writes
  // no frame.
  if (kind == MessageBoxKind::kOk || kind == MessageBoxKind::kOkError) return MessageBoxAnswer::kOk;
  bool yesNo = kind == MessageBoxKind::kYesNo;
  // The player answers a question box with Return (the first button) or Escape.
  BeginPlayerWait();
  lineDueMs_.reset();  // the box answers with the next key line, however soon
  while (nextLine_ < input_.size()) {
    const InputLine& line = input_[nextLine_++];
    // Lines that are not key presses are used up without a warning here, unlike in NextAnswer, and
    // so are keys that match neither button.
    if (line.kind != InputLine::Kind::kKey && line.kind != InputLine::Kind::kKeyDown) continue;
    if (line.keyCode == key::kReturn || (yesNo && line.keyCode == 'Y')) {
      EndPlayerWait();
      return yesNo ? MessageBoxAnswer::kYes : MessageBoxAnswer::kOk;
    }
    if (line.keyCode == key::kEscape || (yesNo && line.keyCode == 'N')) {
      EndPlayerWait();
      return yesNo ? MessageBoxAnswer::kNo : MessageBoxAnswer::kCancel;
    }
  }
  throw RunStop{RunStop::Reason::kInputExhausted};
}

// Gives the text of the next answer line in code page 936, or nothing when the player closes the
// dialog with a cancel line or Escape. Other lines are used up on the way, with a warning unless
// they are sleeps.
std::optional<std::string> HeadlessBackend::NextAnswer() {
  lineDueMs_.reset();  // the dialog answers with the next line, however soon
  while (nextLine_ < input_.size()) {
    const InputLine& line = input_[nextLine_++];
    if (line.kind == InputLine::Kind::kAnswer) return Utf8ToCp936(line.text);
    if (line.kind == InputLine::Kind::kCancel) return std::nullopt;
    if ((line.kind == InputLine::Kind::kKey || line.kind == InputLine::Kind::kKeyDown) &&
        line.keyCode == key::kEscape)
      return std::nullopt;
    if (line.kind != InputLine::Kind::kSleep)
      Record("warning", "input line " + std::to_string(line.lineNumber) +
                            ": a dialog is open; the line is passed over");
  }
  throw RunStop{RunStop::Reason::kInputExhausted};
}

std::optional<std::string> HeadlessBackend::AskText(
    const TextRequest& request, const std::function<bool(const std::string&)>& accept) {
  BeginPlayerWait();
  std::optional<std::string> answer;
  for (;;) {
    answer = NextAnswer();
    // An answer ends the dialog when accept agrees, a close when the request allows it. Otherwise
    // the loop reads on to the next line, and only a refused close is recorded here.
    if (answer ? accept(*answer) : request.closable) break;
    if (!answer) Record("refused", "close");
  }
  EndPlayerWait();
  return answer;
}

std::vector<int> HeadlessBackend::AskSliders(const SliderRequest& request,
                                             const std::function<void(int, int)>& moved) {
  std::vector<int> values;
  for (const Slider& slider : request.sliders) values.push_back(slider.value);
  BeginPlayerWait();
  // Each answer moves the sliders in order; a disabled one does not move.
  while (const std::optional<std::string> answer = NextAnswer()) {
    std::vector<int> numbers;
    std::size_t i = 0;
    bool readable = true;
    while (i < answer->size()) {
      while (i < answer->size() && (*answer)[i] == ' ') ++i;
      if (i >= answer->size()) break;
      const std::size_t start = i;
      while (i < answer->size() && (*answer)[i] != ' ') ++i;
      int number = 0;
      const char* first = answer->data() + start;
      const auto [end, error] = std::from_chars(first, answer->data() + i, number);
      // The whole word must be a number, and one bad word spoils the answer: "10 5x" moves
      // nothing, because the sliders are touched only after all the words have been read.
      readable = readable && error == std::errc() && end == answer->data() + i;
      numbers.push_back(number);
    }
    if (!readable || numbers.empty()) {
      Record("warning", "a slider answer is numbers: \"" + *answer + "\"");
      continue;
    }
    // Missing numbers leave the later sliders as they are, and surplus numbers are ignored.
    for (std::size_t n = 0; n < numbers.size() && n < values.size(); ++n) {
      const Slider& slider = request.sliders[n];
      // A slider may run backwards, with its minimum above its maximum, and std::clamp needs its
      // bounds in order. From 100 down to 0, an answer of 130 becomes 100.
      const int value = std::clamp(numbers[n], std::min(slider.minimum, slider.maximum),
                                   std::max(slider.minimum, slider.maximum));
      if (!slider.enabled || value == values[n]) continue;
      values[n] = value;
      moved(static_cast<int>(n), value);
    }
    break;
  }
  EndPlayerWait();
  // When the dialog was closed without an answer, these are still the starting values and moved
  // was not called.
  return values;
}

int HeadlessBackend::AskFromList(const ListRequest& request) {
  BeginPlayerWait();
  int chosen = -1;
  // An item by its text, or by its index from 0.
  while (const std::optional<std::string> answer = NextAnswer()) {
    if (request.items.empty()) break;  // the button only closes it
    // Text comes before index: with the items "1" and "0", the answer "0" picks the second entry,
    // not the one at index 0. Of equal texts the first is taken.
    for (std::size_t i = 0; i < request.items.size() && chosen < 0; ++i)
      if (request.items[i] == *answer) chosen = static_cast<int>(i);
    int index = -1;
    const auto [end, error] =
        std::from_chars(answer->data(), answer->data() + answer->size(), index);
    if (chosen < 0 && error == std::errc() && end == answer->data() + answer->size() &&
        index >= 0 && index < static_cast<int>(request.items.size()))
      chosen = index;
    if (chosen >= 0) break;
    Record("warning", "no such entry in the list: \"" + *answer + "\"");
  }
  EndPlayerWait();
  // Still -1 when the list was closed or had no items.
  return chosen;
}

void HeadlessBackend::OpenTextField(const TextFieldRequest& request) {
  fieldOpen_ = true;
  fieldText_ = request.text;
  fieldKeys_.clear();
}

Dialogs::FieldKey HeadlessBackend::TakeTextFieldKey() {
  if (fieldKeys_.empty()) return FieldKey::kNone;
  const FieldKey key = fieldKeys_.front();
  // Taking the last key also lets FeedInput read on, as it holds back further lines while a field
  // key waits.
  fieldKeys_.pop_front();
  return key;
}

// Returns true when the field has used the line up; on false, Expand turns it into window events.
// An answer line replaces the whole text, while key lines edit it or are kept for the engine.
bool HeadlessBackend::TypeIntoField(const InputLine& line) {
  if (line.kind == InputLine::Kind::kAnswer) {
    fieldText_ = Utf8ToCp936(line.text);
    return true;
  }
  if (line.kind != InputLine::Kind::kKey) return false;
  switch (line.keyCode) {
    case key::kTab: fieldKeys_.push_back(FieldKey::kTab); return true;
    case key::kReturn: fieldKeys_.push_back(FieldKey::kReturn); return true;
    case key::kEscape: fieldKeys_.push_back(FieldKey::kEscape); return true;
    case key::kBackspace:
      if (!fieldText_.empty()) {
        // The last character, one byte or two.
        std::size_t last = 0;
        // The scan starts from the front because the second byte of a pair can also be 0x81 or
        // more, so the end of the text alone does not show where its last character begins. For
        // the bytes 41 D6 D0, last goes 0, then 1, and the text is cut to the single byte 41.
        for (std::size_t i = 0; i < fieldText_.size();
             i += static_cast<unsigned char>(fieldText_[i]) >= 0x81 ? 2 : 1)
          last = i;
        fieldText_.resize(last);
      }
      return true;
    default:
      // Only printable ASCII is typed by key; other characters reach the field through an answer
      // line.
      if (line.character < ' ' || line.character > '~') return false;
      fieldText_ += static_cast<char>(line.character);
      return true;
  }
}

void HeadlessBackend::ShowScriptError(const ScriptErrorReport& report) {
  std::cerr << Cp936ToUtf8(report.caption) << ": " << Cp936ToUtf8(report.message) << "\n"
            << Cp936ToUtf8(report.location) << "\n";
  if (!report.excerpt.empty()) {
    std::string excerpt = Cp936ToUtf8(report.excerpt);
    std::cerr << excerpt << (excerpt.back() == '\n' ? "" : "\n");
  }
  std::cerr.flush();
  Record("error", report.caption + ": " + report.message);
  Record("at", report.location);
}

void HeadlessBackend::Record(std::string_view kind, std::string_view cp936Details) {
  if (!options_.transcript) return;
  *options_.transcript << kind << ": " << Cp936ToUtf8(cp936Details) << '\n';
  // Flushed after each record, so that the transcript is complete up to the point where a run
  // breaks off.
  options_.transcript->flush();
}

void HeadlessBackend::Record(std::string_view kind) {
  if (!options_.transcript) return;
  *options_.transcript << kind << '\n';
  options_.transcript->flush();
}

// ---- processes

int HeadlessBackend::Start(std::string_view cp936CommandLine, const std::string& answerFile) {
  // Recorded before the start, so the transcript shows the command even if it cannot be run.
  Record("winexec", cp936CommandLine);
  return processes_.Start(cp936CommandLine, answerFile);
}

bool HeadlessBackend::WaitForExit(int id, int ms) {
  const bool ended = processes_.WaitForExit(id, ms);
  // The full wait is charged to the virtual clock even when the process ended sooner, so the time
  // that passes does not depend on how fast it ran. This may throw at the time limit, and the
  // result is then lost.
  Advance(ms > 0 ? static_cast<std::uint64_t>(ms) : 0);
  return ended;
}

bool HeadlessBackend::Open(std::string_view cp936Target) {
  // Nothing is opened: the target goes into the transcript and the engine is told that it worked.
  Record("shell", cp936Target);
  return true;
}

}  // namespace korv
