// The engine's window procedure over the headless backend: what each window event does to
// the engine's flags, and the display-mode switches it leads to.
#include <memory>

#include <gtest/gtest.h>

#include "core/engine.h"
#include "host/host.h"
#include "platform/headless/headless_backend.h"
#include "support/game_run.h"
#include "support/null_platform.h"

namespace korv {
namespace {

// Drives the engine's event handler without a real window and checks the flags it leaves. The
// fixture puts an engine on a headless backend over a fresh folder; events go through Send to
// HandleWindowEvent, whether a test or the backend raises them. Some effects are only posted by
// the handler, so a test must call Pump before it looks for them. The HostCommands tests at the
// end do not use the fixture: they run whole scripts and read the status and variables.
class WindowEventsTest : public ::testing::Test {
 protected:
  WindowEventsTest() {
    HeadlessOptions options;
    options.gameDir = folder_;
    backend_ = std::make_unique<HeadlessBackend>(options);
    engine_ = std::make_unique<Engine>(backend_->platform());
    backend_->SetEventHandler([this](const WindowEvent& event) { Send(event); });
  }
  ~WindowEventsTest() override { std::filesystem::remove_all(folder_); }

  void Send(const WindowEvent& event) { HandleWindowEvent(*engine_, event); }
  // Runs what the handlers posted.
  void Pump() {
    // A fixed ten rounds leaves room for messages that post further ones, and still ends if they
    // never stop.
    for (int i = 0; i < 10; ++i) backend_->PumpOneMessage(PumpSleep::kNone);
  }
  // Pumps as well as sends, so a display-mode switch is complete when this returns.
  void Menu(int id) {
    Send(WindowEvent{.type = EventType::kMenuCommand, .value = id});
    Pump();
  }
  Engine& engine() { return *engine_; }

 private:
  std::filesystem::path folder_ = test::MakeTestFolder();
  std::unique_ptr<HeadlessBackend> backend_;
  std::unique_ptr<Engine> engine_;
};

// Space and Return count as a left click, n turns skip mode on and x does neither, yet each
// character is recorded as the last event value.
TEST_F(WindowEventsTest, CharactersSetTheirFlags) {
  struct Case {
    int character;
    bool leftClick, skipMode;
  };
  for (const Case& c : {Case{' ', true, false}, Case{'\r', true, false}, Case{'n', false, true},
                        Case{'x', false, false}}) {
    // One engine serves all cases: without the reset, the click flag set by Return would still be
    // on when n expects it off.
    engine().waits = Waits{};
    engine().waits.skipMode = false;
    Send(WindowEvent{.type = EventType::kCharacter, .character = c.character});
    Pump();
    EXPECT_EQ(engine().waits.leftClick, c.leftClick) << c.character;
    EXPECT_EQ(engine().waits.skipMode, c.skipMode) << c.character;
    EXPECT_EQ(engine().host.lastEventValue, c.character);
  }
}

// The click position is taken at the press and again at the release, so a small move between them
// ends at the release point, here from 10 to 11.
TEST_F(WindowEventsTest, ButtonsRecordPressesAndReleases) {
  Send(WindowEvent{.type = EventType::kRightDown, .x = 10, .y = 20});
  EXPECT_EQ(engine().host.clickX, 10);
  EXPECT_EQ(engine().host.clickY, 20);
  Send(WindowEvent{.type = EventType::kRightUp, .x = 11, .y = 21});
  EXPECT_TRUE(engine().waits.rightClick);
  EXPECT_EQ(engine().host.clickX, 11);
  // A release that only stops skip mode neither clicks nor moves the click position.
  engine().waits.skipMode = true;
  Send(WindowEvent{.type = EventType::kLeftUp, .x = 300, .y = 200});
  EXPECT_FALSE(engine().waits.skipMode);
  EXPECT_FALSE(engine().waits.leftClick);
  EXPECT_EQ(engine().host.clickX, 11);
  // The same event again, but skip mode is off by now, so it counts as a click and takes clickY to
  // 200.
  Send(WindowEvent{.type = EventType::kLeftUp, .x = 300, .y = 200});
  EXPECT_TRUE(engine().waits.leftClick);
  EXPECT_EQ(engine().host.clickY, 200);
}

TEST_F(WindowEventsTest, AltEnterTogglesFullScreen) {
  Menu(menu::kToggleFullScreen);
  EXPECT_TRUE(engine().host.fullScreen);
  // The switch nudges the pointer to (0, 1), inside the menu zone.
  EXPECT_FALSE(engine().host.menuHidden);
  // A pointer at y 300 is below the menu zone, so the bar hides; leaving full screen later must
  // show it again without another move.
  Send(WindowEvent{.type = EventType::kMouseMove, .x = 0, .y = 300});
  EXPECT_TRUE(engine().host.menuHidden);
  Menu(menu::kToggleFullScreen);
  EXPECT_FALSE(engine().host.fullScreen);
  EXPECT_FALSE(engine().host.menuHidden);
}

TEST_F(WindowEventsTest, MenuBarFollowsThePointerInFullScreen) {
  Menu(menu::kFull);
  struct Case {
    int y;
    bool hidden;
  };
  // The zone is the top 20 rows: 19 still shows the bar and 20 hides it. The order matters, as the
  // state carries over: 0 must bring back a hidden bar, and 400 leaves it hidden for the Alt check
  // below.
  for (const Case& c :
       {Case{5, false}, Case{19, false}, Case{20, true}, Case{0, false}, Case{400, true}}) {
    Send(WindowEvent{.type = EventType::kMouseMove, .x = 50, .y = c.y});
    EXPECT_EQ(engine().host.menuHidden, c.hidden) << c.y;
  }
  // Releasing Alt brings the bar back.
  Send(WindowEvent{.type = EventType::kKeyUp, .key = key::kAlt});
  EXPECT_FALSE(engine().host.menuHidden);
  // Without a menu (deletemenu) it never shows.
  engine().host.menuDeleted = true;
  // Hidden by hand because the Alt release has just shown it; y 3 would otherwise bring it back.
  engine().host.menuHidden = true;
  Send(WindowEvent{.type = EventType::kMouseMove, .x = 50, .y = 3});
  EXPECT_TRUE(engine().host.menuHidden);
}

// Minimising keeps fullScreen set, which tells the restore to enter full screen again. The restore
// event clears the flag at once, and the posted switch sets it when pumped, so both states are
// checked.
TEST_F(WindowEventsTest, RestoringAMinimisedFullScreenEntersItAgain) {
  Menu(menu::kFull);
  MinimizeWindow(engine());
  EXPECT_TRUE(engine().host.fullScreen);
  Send(WindowEvent{.type = EventType::kRestored});
  EXPECT_FALSE(engine().host.fullScreen);
  Pump();
  EXPECT_TRUE(engine().host.fullScreen);
  // Restoring a window that was not full screen changes nothing.
  Menu(menu::kWindow);
  Send(WindowEvent{.type = EventType::kRestored});
  Pump();
  EXPECT_FALSE(engine().host.fullScreen);
}

// The wheel's value keeps its sign, and a timer event leaves its type in lastEvent.
TEST_F(WindowEventsTest, TheTimerAndTheWheelOnlyRecord) {
  Send(WindowEvent{.type = EventType::kWheel, .value = -120});
  EXPECT_EQ(engine().host.lastEventValue, -120);
  Send(WindowEvent{.type = EventType::kTimer, .value = 1});
  EXPECT_EQ(engine().host.lastEvent, static_cast<int>(EventType::kTimer));
}

TEST(HostCommands, GetwindowsizeReportsTheScreenSize) {
  struct Case {
    const char* header;
    int width, height;
  };
  for (const Case& c :
       {Case{"", 640, 480}, Case{";mode800\n", 800, 600}, Case{";mode320\n", 320, 240}}) {
    // The header must come before *define to choose the screen size. The two menu commands follow
    // the query, so status 0 also shows that the script got through both mode switches.
    const test::GameResult run =
        test::RunScript(std::string(c.header) +
                        "*define\ngame\n*start\ngetwindowsize %1,%2\nmenu_full\n"
                        "menu_window\nend\n");
    EXPECT_EQ(run.status, 0) << run.transcript;
    EXPECT_EQ(run.num[1], c.width);
    EXPECT_EQ(run.num[2], c.height);
  }
}

// One string variable is enough for the error, though %2 is numeric; the script ends with status 1
// and the message in the transcript.
TEST(HostCommands, GetwindowsizeNeedsNumericVariables) {
  const test::GameResult run = test::RunScript("*define\ngame\n*start\ngetwindowsize $1,%2\nend\n");
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.transcript.find("error: 语法错误: getwindowsize的自变量为数字变量。"),
            std::string::npos)
      << run.transcript;
}

}  // namespace
}  // namespace korv
