/*
 * Drives a HeadlessBackend with short input scripts and checks what comes out: dispatched events,
 * virtual time, transcript text and PNG frames. The fixture's Start builds a backend whose handler
 * appends each dispatched event to events_, and the tests then pump messages and compare that list
 * with the script. Script lines are handed out while a player wait is open, or once a sleep before
 * them has passed, so the order of BeginPlayerWait, pumps and sleeps decides each result. A run
 * ends by a thrown RunStop, which StopReason turns into a value. No real time matters, because the
 * tests move the clock through their own calls.
 */
#include "platform/headless/headless_input.h"

#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <unistd.h>

#include "platform/headless/headless_backend.h"

namespace fs = std::filesystem;

namespace korv {
namespace {

// A backend over an empty game folder that records every event it dispatches.
class HeadlessTest : public testing::Test {
 protected:
  void SetUp() override {
    // The process id and test name keep tests that run at the same time out of each other's
    // folders. A folder left behind under the same name is removed before the new one is made.
    dir_ =
        fs::temp_directory_path() / ("korv-headless-test-" + std::to_string(::getpid()) + "-" +
                                     testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_ / "game");
  }
  void TearDown() override { fs::remove_all(dir_); }

  // Each call replaces backend_ and destroys the previous backend, so a reference from an earlier
  // call must not be used afterwards. The transcript and events_ are not cleared and go on growing
  // across calls within one test.
  HeadlessBackend& Start(const std::string& input, std::uint32_t maxTimeMs = 600000,
                         bool frames = false) {
    HeadlessOptions options;
    options.gameDir = dir_ / "game";
    options.inputText = input;
    options.transcript = &transcript_;
    options.maxTimeMs = maxTimeMs;
    if (frames) options.framesDir = dir_ / "frames";
    backend_ = std::make_unique<HeadlessBackend>(std::move(options));
    backend_->SetEventHandler([this](const WindowEvent& event) { events_.push_back(event); });
    return *backend_;
  }

  std::vector<EventType> Types() const {
    std::vector<EventType> types;
    for (const WindowEvent& event : events_) types.push_back(event.type);
    return types;
  }

  // Runs the callable and returns the reason carried by the RunStop it throws. If nothing is
  // thrown, the test is marked as failed and kEnd is returned only because a value is needed; no
  // test here expects kEnd.
  static RunStop::Reason StopReason(const std::function<void()>& run) {
    try {
      run();
    } catch (const RunStop& stop) {
      return stop.reason;
    }
    ADD_FAILURE() << "no RunStop";
    return RunStop::Reason::kEnd;
  }

  fs::path dir_;
  std::ostringstream transcript_;
  std::unique_ptr<HeadlessBackend> backend_;
  std::vector<WindowEvent> events_;
};

// Returns the parser's message, or an empty string when the input parses, so comparing with ""
// means "accepted". Only std::runtime_error is caught; another kind of exception would escape and
// fail the test.
std::string ErrorOf(const std::string& input) {
  try {
    ParseInput(input);
  } catch (const std::runtime_error& error) {
    return error.what();
  }
  return "";
}

TEST(HeadlessInput, BadLinesNameTheirLineNumber) {
  EXPECT_NE(ErrorOf("click\n\n# fine\nclik\n").find("line 4"), std::string::npos);
  EXPECT_NE(ErrorOf("move 10\n").find("line 1"), std::string::npos);
  EXPECT_NE(ErrorOf("click\nmove 10 x\n").find("line 2"), std::string::npos);
  EXPECT_NE(ErrorOf("key Hyper_Q\n").find("line 1"), std::string::npos);
  EXPECT_NE(ErrorOf("sleep -5\n").find("line 1"), std::string::npos);
  EXPECT_NE(ErrorOf("wheel\n").find("line 1"), std::string::npos);
  EXPECT_NE(ErrorOf("click now\n").find("line 1"), std::string::npos);
  EXPECT_NE(ErrorOf("key F13\n").find("line 1"), std::string::npos);
  // Choices count from 1, so 0 is refused, while button ids may be negative, as the accepted
  // "button -1" below shows.
  EXPECT_NE(ErrorOf("choose 0\n").find("line 1"), std::string::npos);
  EXPECT_NE(ErrorOf("choose\n").find("line 1"), std::string::npos);
  EXPECT_NE(ErrorOf("click\nbutton x\n").find("line 2"), std::string::npos);
  EXPECT_EQ(ErrorOf("choose 2\nbutton -1\nbutton 7\n"), "");
  // Menu commands by keyword or id; the font menu's items count from 0.
  EXPECT_EQ(ErrorOf("menu textfast\nmenu 40019\nmenu 0\n"), "");
  EXPECT_NE(ErrorOf("menu -1\n").find("line 1"), std::string::npos);
  EXPECT_NE(ErrorOf("click\nmenu nosuch\n").find("line 2"), std::string::npos);
  // Accepted in one go: outer spaces, a carriage return before the newline, a tab before a
  // comment, an explicit plus sign, a trailing comment and a negative wheel count.
  EXPECT_EQ(ErrorOf("  click  \r\n\t# comment\nmove -3 +4 # trailing\nkey F12\nwheel -2\n"), "");
  HeadlessOptions options;
  options.inputText = "click\ntap\n";
  // The script is parsed in the constructor, so a bad line stops a run before anything is pumped.
  EXPECT_THROW(HeadlessBackend{options}, std::runtime_error);
}

TEST(HeadlessInput, KeyNames) {
  int character = -1;
  EXPECT_EQ(KeyCodeFromName("Return", character), key::kReturn);
  EXPECT_EQ(character, 13);
  EXPECT_EQ(KeyCodeFromName("Escape", character), key::kEscape);
  EXPECT_EQ(character, 27);
  EXPECT_EQ(KeyCodeFromName("Page_Down", character), key::kPageDown);
  // A key without a character must write 0; the 27 left by Escape would show up here if the
  // argument were not touched.
  EXPECT_EQ(character, 0);
  EXPECT_EQ(KeyCodeFromName("F10", character), key::kF10);
  // Upper and lower case share one key code, and only the character tells them apart.
  EXPECT_EQ(KeyCodeFromName("q", character), 'Q');
  EXPECT_EQ(character, 'q');
  EXPECT_EQ(KeyCodeFromName("Q", character), 'Q');
  EXPECT_EQ(KeyCodeFromName("7", character), '7');
  EXPECT_EQ(character, '7');
  EXPECT_EQ(KeyCodeFromName("Control_R", character), key::kControl);
  // A code of 0 means the name is not known.
  EXPECT_EQ(KeyCodeFromName("?", character), 0);
}

TEST_F(HeadlessTest, OneLinePerPlayerWait) {
  HeadlessBackend& backend = Start("click\nclick\n");
  EXPECT_FALSE(backend.PumpOneMessage(PumpSleep::kTwoMs));  // no wait: nothing comes
  backend.BeginPlayerWait();
  // A click is two events, button down and button up, and a pump delivers one of them, so a click
  // takes two pumps.
  EXPECT_TRUE(backend.PumpOneMessage(PumpSleep::kTwoMs));
  EXPECT_TRUE(backend.PumpOneMessage(PumpSleep::kTwoMs));
  backend.EndPlayerWait();
  EXPECT_EQ(Types(), (std::vector{EventType::kLeftDown, EventType::kLeftUp}));
  EXPECT_FALSE(backend.PumpOneMessage(PumpSleep::kFiveMs));
  backend.BeginPlayerWait();
  EXPECT_TRUE(backend.PumpOneMessage(PumpSleep::kNone));
  EXPECT_EQ(events_.size(), 3u);
  EXPECT_TRUE(backend.PumpOneMessage(PumpSleep::kNone));
  // With the wait open, the queue empty and no line left, the pump throws instead of returning
  // false.
  EXPECT_EQ(StopReason([&] { backend.PumpOneMessage(PumpSleep::kTwoMs); }),
            RunStop::Reason::kInputExhausted);
  // Every pump adds its sleep to the clock, whether it delivers, finds nothing or throws: 2 + 2 +
  // 2 + 5 + 0 + 0 + 2 = 13 ms.
  EXPECT_EQ(backend.ElapsedMs(), 2u + 2 + 2 + 5 + 2);
}

// "choose N" and "button ID" move the pointer onto what the wait offers, then click.
TEST_F(HeadlessTest, ChooseAndButtonPointAtTheTargetsOfTheWait) {
  HeadlessBackend& backend = Start("choose 2\nbutton 7\nbutton 8\n");
  // Each target is a kind, an id and a position. Two buttons share id 7 so that the test can tell
  // which one is picked.
  backend.SetPointerTargets({{PointerTarget::Kind::kChoice, 1, 30, 20},
                             {PointerTarget::Kind::kChoice, 2, 30, 48},
                             {PointerTarget::Kind::kButton, 7, 200, 100},
                             {PointerTarget::Kind::kButton, 7, 300, 100}});
  backend.BeginPlayerWait();
  for (int i = 0; i < 6; ++i) EXPECT_TRUE(backend.PumpOneMessage(PumpSleep::kNone));
  ASSERT_EQ(Types(),
            (std::vector{EventType::kMouseMove, EventType::kLeftDown, EventType::kLeftUp,
                         EventType::kMouseMove, EventType::kLeftDown, EventType::kLeftUp}));
  EXPECT_EQ(events_[0].x, 30);
  EXPECT_EQ(events_[0].y, 48);
  EXPECT_EQ(events_[2].x, 30);   // the click lands where the pointer went
  EXPECT_EQ(events_[3].x, 200);  // the first button of that id
  EXPECT_EQ(events_[3].y, 100);
  // A line with no matching target gives a warning and no event. The same pump then goes on to the
  // end of the script, so the run stops as exhausted and not with an error of its own.
  EXPECT_EQ(StopReason([&] { backend.PumpOneMessage(PumpSleep::kNone); }),
            RunStop::Reason::kInputExhausted);
  EXPECT_NE(transcript_.str().find("warning: input line 3: no button 8 to point at"),
            std::string::npos)
      << transcript_.str();
}

TEST_F(HeadlessTest, MoveThenClickArriveInTheSameWait) {
  HeadlessBackend& backend = Start("move 100 50\nclick\nrclick\nwheel 2\n");
  backend.BeginPlayerWait();
  // Six pumps for four lines: one for the move, two for each click and one for the wheel. A wait
  // that stays open keeps taking lines.
  for (int i = 0; i < 6; ++i) EXPECT_TRUE(backend.PumpOneMessage(PumpSleep::kNone));
  ASSERT_EQ(Types(), (std::vector{EventType::kMouseMove, EventType::kLeftDown, EventType::kLeftUp,
                                  EventType::kRightDown, EventType::kRightUp, EventType::kWheel}));
  // The pointer position is remembered from the move, so later events carry it although their
  // lines name no position.
  for (const WindowEvent& event : events_) {
    EXPECT_EQ(event.x, 100);
    EXPECT_EQ(event.y, 50);
  }
  // One wheel step is worth 120, so "wheel 2" arrives as 240.
  EXPECT_EQ(events_.back().value, 240);
}

TEST_F(HeadlessTest, KeysTypeAndHold) {
  HeadlessBackend& backend = Start("key Return\nkeydown Control_L\nkeyup Control_L\nkey b\n");
  backend.BeginPlayerWait();
  for (int i = 0; i < 3; ++i) backend.PumpOneMessage(PumpSleep::kNone);
  ASSERT_EQ(Types(), (std::vector{EventType::kKeyDown, EventType::kCharacter, EventType::kKeyUp}));
  EXPECT_EQ(events_[0].key, key::kReturn);
  EXPECT_EQ(events_[1].character, 13);
  EXPECT_EQ(events_[2].key, key::kReturn);
  EXPECT_FALSE(backend.IsKeyDown(key::kControl));
  // The held state changes when the event is pumped, not when the script is read. Keydown and
  // keyup give one event each; an extra character event for Control would shift the three events
  // checked for "key b".
  backend.PumpOneMessage(PumpSleep::kNone);
  EXPECT_TRUE(backend.IsKeyDown(key::kControl));
  backend.PumpOneMessage(PumpSleep::kNone);
  EXPECT_FALSE(backend.IsKeyDown(key::kControl));
  events_.clear();
  for (int i = 0; i < 3; ++i) backend.PumpOneMessage(PumpSleep::kNone);
  ASSERT_EQ(events_.size(), 3u);
  EXPECT_EQ(events_[0].key, 'B');
  EXPECT_EQ(events_[1].character, 'b');
}

TEST_F(HeadlessTest, SleepDelaysTheNextLineThenDeliversItOutsideWaits) {
  HeadlessBackend& backend = Start("click\nsleep 100\nclick\nclick\n");
  backend.BeginPlayerWait();
  backend.PumpOneMessage(PumpSleep::kNone);
  backend.PumpOneMessage(PumpSleep::kNone);
  backend.EndPlayerWait();
  ASSERT_EQ(events_.size(), 2u);
  // The sleep starts when the engine next looks for input.
  EXPECT_FALSE(backend.PumpOneMessage(PumpSleep::kNone));
  const std::uint64_t sleepStart = backend.ElapsedMs();
  backend.SleepMs(60);
  EXPECT_FALSE(backend.PumpOneMessage(PumpSleep::kNone));
  backend.SleepMs(39);
  // Looking for a pending event neither moves the clock nor releases the line early: 60 + 39 = 99
  // ms, one short of the sleep.
  EXPECT_FALSE(backend.TakePendingEvent(EventType::kLeftDown));
  EXPECT_EQ(backend.ElapsedMs(), sleepStart + 99);
  // The pump's own 2 ms are added before the script is looked at, so the clock stands at 101 ms
  // after the sleep began and the click is due.
  EXPECT_TRUE(backend.PumpOneMessage(PumpSleep::kTwoMs));  // due now, though nobody waits
  EXPECT_EQ(events_.back().type, EventType::kLeftDown);
  EXPECT_TRUE(backend.PumpOneMessage(PumpSleep::kNone));
  EXPECT_FALSE(backend.PumpOneMessage(PumpSleep::kNone));  // the last click waits for a wait
  backend.BeginPlayerWait();
  EXPECT_TRUE(backend.PumpOneMessage(PumpSleep::kNone));
}

TEST_F(HeadlessTest, LeadingSleepCountsFromTheFirstLookAtInput) {
  // Sleeps in a row add up: 10 + 5 = 15 ms from the first look at 500 ms, so nothing is there at
  // 514 ms and the click is there at 515 ms.
  HeadlessBackend& backend = Start("sleep 10\nsleep 5\nclick\n");
  backend.SleepMs(500);  // start-up time does not use up the sleep
  EXPECT_FALSE(backend.TakePendingEvent(EventType::kLeftUp));
  backend.SleepMs(14);
  EXPECT_FALSE(backend.TakePendingEvent(EventType::kLeftUp));
  backend.SleepMs(1);
  EXPECT_TRUE(backend.TakePendingEvent(EventType::kLeftUp));
}

TEST_F(HeadlessTest, SleepHoldsOffExhaustionUntilItHasPassed) {
  HeadlessBackend& backend = Start("sleep 20\n");
  backend.BeginPlayerWait();
  // The first pump starts the sleep at 2 ms, so it ends at 22 ms. These ten pumps reach only 20
  // ms, and the eleventh finds the sleep over and the script empty.
  for (int i = 0; i < 10; ++i) EXPECT_FALSE(backend.PumpOneMessage(PumpSleep::kTwoMs));
  EXPECT_EQ(StopReason([&] { backend.PumpOneMessage(PumpSleep::kTwoMs); }),
            RunStop::Reason::kInputExhausted);
  EXPECT_EQ(backend.ElapsedMs(), 22u);  // counted from the first pump, at 2 ms
}

TEST_F(HeadlessTest, VirtualTimeRunsOut) {
  HeadlessBackend& backend = Start("", 100);
  EXPECT_EQ(backend.NowMs(), 0u);
  backend.SleepMs(90);
  // Each WhileBusy costs 1 ms: 90 + 9 = 99. The next call brings the clock to 100, and reaching
  // the limit is enough to stop the run.
  for (int i = 0; i < 9; ++i) backend.WhileBusy();
  EXPECT_EQ(backend.NowMs(), 99u);
  EXPECT_EQ(StopReason([&] { backend.WhileBusy(); }), RunStop::Reason::kTimeout);
  HeadlessBackend& second = Start("", 10);
  EXPECT_EQ(StopReason([&] { second.SleepMs(1000); }), RunStop::Reason::kTimeout);
  HeadlessBackend& third = Start("", 10);
  // An empty script does not count as exhausted while no wait is open, so only the time limit can
  // end this loop.
  EXPECT_EQ(StopReason([&] {
              for (;;) third.PumpOneMessage(PumpSleep::kFiveMs);
            }),
            RunStop::Reason::kTimeout);
}

TEST_F(HeadlessTest, TimersTickButNeverCountAsInput) {
  HeadlessBackend& backend = Start("");
  backend.StartTimer(7, 30);
  for (int i = 0; i < 14; ++i) EXPECT_FALSE(backend.PumpOneMessage(PumpSleep::kTwoMs));
  EXPECT_TRUE(backend.PumpOneMessage(PumpSleep::kTwoMs));  // at 30 ms
  ASSERT_EQ(events_.size(), 1u);
  EXPECT_EQ(events_[0].type, EventType::kTimer);
  EXPECT_EQ(events_[0].value, 7);
  backend.SleepMs(100);
  backend.BeginPlayerWait();
  // Another 30 ms period has long gone by at 130 ms, yet the pump throws instead of delivering a
  // tick. A running timer therefore cannot keep a run alive once its input is used up.
  EXPECT_EQ(StopReason([&] { backend.PumpOneMessage(PumpSleep::kNone); }),
            RunStop::Reason::kInputExhausted);
}

TEST_F(HeadlessTest, PostedEventsAndTakingFromTheQueue) {
  HeadlessBackend& backend = Start("click\n");
  WindowEvent menu;
  menu.type = EventType::kMenuCommand;
  menu.value = 40001;
  backend.PostEvent(menu);
  backend.BeginPlayerWait();
  // A posted event is delivered ahead of the script's next line.
  EXPECT_TRUE(backend.PumpOneMessage(PumpSleep::kNone));
  EXPECT_EQ(events_.at(0).value, 40001);
  EXPECT_TRUE(backend.TakePendingEvent(EventType::kLeftUp));  // the click's lines expand here
  EXPECT_FALSE(backend.TakePendingEvent(EventType::kLeftUp));
  // Taking kLeftUp reached past the kLeftDown queued before it, which is still there. Once that is
  // discarded the queue is empty, and neither half of the click has reached the handler.
  backend.DiscardPendingEvents(EventType::kLeftDown);
  EXPECT_EQ(StopReason([&] { backend.PumpOneMessage(PumpSleep::kNone); }),
            RunStop::Reason::kInputExhausted);
  EXPECT_EQ(events_.size(), 1u);
}

TEST_F(HeadlessTest, QuestionBoxesTakeReturnOrEscape) {
  HeadlessBackend& backend = Start("click\nkey Escape\nmove 1 1\nkey Return\n");
  // A plain OK box must leave the Escape line alone, since the next box needs it for its kNo. The
  // question boxes skip lines that answer nothing, here the click and the move.
  EXPECT_EQ(backend.MessageBox("Note", "Saved.", MessageBoxKind::kOk), MessageBoxAnswer::kOk);
  EXPECT_EQ(backend.MessageBox("Quit", "Really?", MessageBoxKind::kYesNo), MessageBoxAnswer::kNo);
  EXPECT_EQ(backend.MessageBox("Save", "Overwrite?", MessageBoxKind::kOkCancel),
            MessageBoxAnswer::kOk);
  EXPECT_FALSE(backend.InPlayerWait());
  EXPECT_EQ(StopReason([&] { backend.MessageBox("Q", "Again?", MessageBoxKind::kYesNo); }),
            RunStop::Reason::kInputExhausted);
  // The last box is in the transcript although it threw, so the text is written before an answer
  // is looked for.
  EXPECT_EQ(transcript_.str(),
            "mesbox: Note: Saved.\nmesbox: Quit: Really?\nmesbox: Save: Overwrite?\n"
            "mesbox: Q: Again?\n");
}

TEST_F(HeadlessTest, ScriptErrorsAndRecordsInTheTranscript) {
  HeadlessBackend& backend = Start("");
  // Game text arrives as GBK bytes and is written to the transcript as UTF-8. A record without
  // text is just its name, with no colon.
  backend.Record("text", "\xC8\xB7\xB6\xA8");
  backend.Record("end");
  backend.ShowScriptError(ScriptErrorReport{"\xD3\xEF\xB7\xA8\xB4\xED\xCE\xF3", "no such label",
                                            "2.txt line:5", "goto *nowhere"});
  EXPECT_EQ(transcript_.str(),
            "text: 确定\nend\nerror: 语法错误: no such label\nat: 2.txt line:5\n");
}

TEST_F(HeadlessTest, FramesAreWrittenAtEachWait) {
  HeadlessBackend& backend = Start("", 600000, true);
  backend.SetClientSize(3, 2);
  // Bottom-up BGR rows, stride padded to 12 bytes: the top row is stored last.
  std::vector<std::uint8_t> pixels(24, 0);
  pixels[12] = 0xFF;  // top-left pixel blue
  pixels[2] = 0xFF;   // bottom-left pixel red
  backend.Present(FrameView{pixels.data(), 3, 2, 12}, Rect{0, 0, 3, 2});
  backend.BeginPlayerWait();
  backend.EndPlayerWait();
  backend.BeginPlayerWait();
  // Two waits give two files, even though the picture did not change between them.
  EXPECT_EQ(backend.FramesWritten(), 2);
  EXPECT_EQ(backend.HeldFrame().pixels[12], 0xFF);
  EXPECT_EQ(backend.HeldFrame().pixels[2], 0xFF);
  for (const char* name : {"0001.png", "0002.png"}) {
    std::ifstream in(dir_ / "frames" / name, std::ios::binary);
    // A PNG starts with 8 signature bytes, then a 4-byte length and the IHDR tag, so width and
    // height stand at 16 to 23, the bit depth at 24 and the colour type at 25.
    std::string head(26, '\0');
    ASSERT_TRUE(in.read(head.data(), 26)) << name;
    EXPECT_EQ(head.substr(1, 3), "PNG");
    EXPECT_EQ(head.substr(16, 8), std::string("\0\0\0\3\0\0\0\2", 8));  // 3 × 2
    EXPECT_EQ(head[24], 8);                                             // 8 bits
    EXPECT_EQ(head[25], 2);                                             // RGB
  }
  EXPECT_FALSE(fs::exists(dir_ / "frames" / "0003.png"));
}

}  // namespace
}  // namespace korv
