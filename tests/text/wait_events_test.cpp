// What window events and menu commands do to the waits' flags and modes.
#include <memory>
#include <sstream>

#include <gtest/gtest.h>

#include "core/engine.h"
#include "host/host.h"
#include "platform/headless/headless_backend.h"
#include "support/null_platform.h"

namespace korv::test {
namespace {

// Events enter through Send, either straight from a test or from the backend's handler while
// messages are pumped, and HandleWindowEvent turns them into changes to the one Engine. Tests then
// read its waits, text and host state, or the transcript the backend writes.
class WaitEventsTest : public ::testing::Test {
 protected:
  WaitEventsTest() {
    HeadlessOptions options;
    options.gameDir = folder_;
    options.transcript = &transcript_;
    backend_ = std::make_unique<HeadlessBackend>(options);
    engine_ = std::make_unique<Engine>(backend_->platform());
    // The handler dereferences engine_, so it is installed only after the engine exists.
    backend_->SetEventHandler([this](const WindowEvent& event) { Send(event); });
  }
  ~WaitEventsTest() override { std::filesystem::remove_all(folder_); }

  void Send(const WindowEvent& event) { HandleWindowEvent(*engine_, event); }
  // The pumping lets events queued by the command reach the engine before the test looks; kNone
  // keeps an empty queue from blocking.
  void Menu(int id) {
    Send(WindowEvent{.type = EventType::kMenuCommand, .value = id});
    for (int i = 0; i < 10; ++i) backend_->PumpOneMessage(PumpSleep::kNone);
  }
  Engine& engine() { return *engine_; }
  std::string Transcript() { return transcript_.str(); }

 private:
  std::filesystem::path folder_ = MakeTestFolder();
  std::ostringstream transcript_;
  // Members are destroyed in reverse order, so the engine goes before the backend whose platform
  // it uses, and the backend before the transcript it writes to.
  std::unique_ptr<HeadlessBackend> backend_;
  std::unique_ptr<Engine> engine_;
};

// The refused auto command leaves no transcript line. Auto and skip can be on together, and one
// right click ends both, skip first, without counting as a click.
TEST_F(WaitEventsTest, MenuCommandsSetTheModes) {
  Waits& waits = engine().waits;
  Menu(menu::kAuto);
  EXPECT_FALSE(waits.autoMode);  // not allowed by the definition block
  waits.autoModeAllowed = true;
  Menu(menu::kAuto);
  EXPECT_TRUE(waits.autoMode);
  Menu(menu::kSkip);
  EXPECT_TRUE(waits.skipMode);
  Send(WindowEvent{.type = EventType::kRightUp});  // only stops both modes
  EXPECT_FALSE(waits.skipMode);
  EXPECT_FALSE(waits.autoMode);
  EXPECT_FALSE(waits.rightClick);
  EXPECT_EQ(Transcript(), "auto: on\nskip: on\nskip: off\nauto: off\n");

  Menu(menu::kClickPage);
  EXPECT_TRUE(engine().text.clickPageMode);
  Menu(menu::kClickDef);
  EXPECT_FALSE(engine().text.clickPageMode);
  // With autoClick set, the page-click command has no effect.
  waits.autoClick = true;
  Menu(menu::kClickPage);
  EXPECT_FALSE(engine().text.clickPageMode);
  Menu(menu::kKidokuOff);
  EXPECT_FALSE(waits.readOnlySkip);
  Menu(menu::kKidokuOn);
  EXPECT_TRUE(waits.readOnlySkip);
}

// Read flags are packed eight to an entry: statement 9 is bit 1 of entry 1, and four entries cover
// statements 0 to 31.
TEST_F(WaitEventsTest, SkipIsRefusedAtAStatementNotYetRead) {
  engine().persist.readFlags.assign(4, 0);
  engine().script.cursor = 9;
  Menu(menu::kSkip);
  EXPECT_FALSE(engine().waits.skipMode);
  engine().persist.readFlags[1] = 1 << 1;
  Menu(menu::kSkip);
  EXPECT_TRUE(engine().waits.skipMode);
  engine().waits.readOnlySkip = false;
  engine().script.cursor = 100;  // beyond the flags: allowed without read-text-only skip
  // Skip is still on from the previous command and must be cleared for the next check to mean
  // anything.
  engine().waits.skipMode = false;
  Menu(menu::kSkip);
  EXPECT_TRUE(engine().waits.skipMode);
}

TEST_F(WaitEventsTest, BothButtonsRecordTheClickPositionAndMovesThePointer) {
  struct Case {
    EventType type;
    int x, y;
    bool left, right;
  };
  // A press only records the position; the click flag is set on release. No mode is on here, so
  // the right button does count as a click.
  for (const Case& c : {Case{EventType::kLeftDown, 3, 4, false, false},
                        Case{EventType::kRightUp, 5, 6, false, true},
                        Case{EventType::kLeftUp, 7, 8, true, false}}) {
    // The flags stay set until cleared, so a click from the previous row would otherwise show up
    // in this one.
    engine().waits.leftClick = engine().waits.rightClick = false;
    Send(WindowEvent{.type = c.type, .x = c.x, .y = c.y});
    EXPECT_EQ(engine().host.clickX, c.x);
    EXPECT_EQ(engine().host.clickY, c.y);
    EXPECT_EQ(engine().host.mouseX, c.x);
    EXPECT_EQ(engine().waits.leftClick, c.left);
    EXPECT_EQ(engine().waits.rightClick, c.right);
  }
  Send(WindowEvent{.type = EventType::kMouseMove, .x = 11, .y = 12});
  EXPECT_EQ(engine().host.mouseX, 11);
  EXPECT_EQ(engine().host.mouseY, 12);
  // Moving the pointer leaves the click position at the last button event, x = 7.
  EXPECT_EQ(engine().host.clickX, 7);
  Send(WindowEvent{.type = EventType::kWheel, .value = -240});
  EXPECT_EQ(engine().host.lastEvent, static_cast<int>(EventType::kWheel));
  EXPECT_EQ(engine().host.lastEventValue, -240);
}

}  // namespace
}  // namespace korv::test
