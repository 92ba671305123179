// Skip mode holds the DisplayFrame's presents back on a window seen only at waits: the same
// games through a window that wants every present must give the same transcript, the same
// frames at the player's waits and the same picture at the end.
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/startup.h"
#include "platform/forwarding_window.h"
#include "platform/headless/headless_backend.h"
#include "support/game_run.h"
#include "support/read_file.h"

namespace korv::test {
namespace {

// The headless window, but one that asks for every present at once.
class EagerWindow : public ForwardingWindow {
 public:
  explicit EagerWindow(HeadlessBackend& backend) : ForwardingWindow(backend) {}
  void Present(const FrameView& f, const Rect& r) override {
    ++presents;
    ForwardingWindow::Present(f, r);
  }
  bool SeenOnlyAtWaits() const override { return seenOnlyAtWaits; }
  bool seenOnlyAtWaits = false;
  int presents = 0;
};

struct Outcome {
  std::string transcript;
  std::vector<std::string> frames;  // the PNG files' bytes, in order
  std::vector<std::uint8_t> last;   // the window's picture at the end
  int presents = 0;
};

Outcome RunOnce(const GameFolder& game, const std::string& input, bool held) {
  const std::filesystem::path frames = game.path() / (held ? "frames-held" : "frames-eager");
  std::filesystem::create_directories(frames);
  std::ostringstream transcript;
  HeadlessOptions options;
  options.gameDir = game.path();
  options.inputText = input;
  options.transcript = &transcript;
  options.framesDir = frames;
  HeadlessBackend backend(options);
  EagerWindow window(backend);
  window.seenOnlyAtWaits = held;
  Platform platform = backend.platform();
  Platform wrapped{window, platform.clock, platform.dialogs, platform.transcript, platform.files};
  wrapped.audio = platform.audio;
  wrapped.fonts = platform.fonts;
  RunGame(wrapped, {});
  Outcome run;
  run.transcript = transcript.str();
  for (int n = 1; n <= backend.FramesWritten(); ++n) {
    char name[16];
    std::snprintf(name, sizeof name, "%04d.png", n);
    run.frames.push_back(ReadFile(frames / name));
  }
  const FrameView view = backend.HeldFrame();
  if (view.pixels != nullptr)
    run.last.assign(view.pixels, view.pixels + std::size_t(view.stride) * view.height);
  run.presents = window.presents;
  return run;
}

struct Case {
  const char* name;
  const char* game;  // after *start (UTF-8)
  const char* input;
};

// "key n" at the first page wait starts skip mode.
const Case kCases[] = {
    {"pages",
     "春眠不觉晓\\\n处处闻啼鸟\n夜来风雨声@花落\\\n知多少\\\n春眠\n不觉晓\\\nselect "
     "\"甲\",*a\n*a\n",
     "key n\nchoose 1\n"},
    {"drawing then ofscpy",
     "春眠不觉晓\\\n处处闻啼鸟\\\ndrawfill 255,128,0\n夜来\\\nofscpy\n风雨声\\\ndraw\n"
     "select \"甲\",*a\n*a\n花落\\\n",
     "key n\nchoose 1\n"},
    // drawtext writes the DisplayFrame and leaves it to the next present.
    {"drawtext after held pages",
     "setwindow 40,40,10,4,16,16,0,2,0,1,1,#999999,30,30,290,150\n春眠不觉晓\\\n处处闻啼鸟\n"
     "夜来\ndrawtext\n",
     "key n\n"},
    {"a small window with shadow",
     "setwindow 40,40,10,4,16,16,0,2,0,1,1,#999999,30,30,290,150\n春眠不觉晓处处闻啼鸟夜来"
     "风雨声\\\n花落知多少\\\n春眠不觉晓处处闻啼鸟夜来风雨声花落知多少\\\nblt 0,0,100,30,0,0\n"
     "click\n",
     "key n\nclick\nclick\n"},
};

TEST(HeldPresentTest, SkipModeGivesTheSameFramesAsPresentingEachTime) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    GameFolder game;
    game.WriteText("0.txt", std::string(";mode320\n*define\ngame\n*start\n") + c.game + "end\n");
    const Outcome eager = RunOnce(game, c.input, false);
    const Outcome held = RunOnce(game, c.input, true);
    EXPECT_EQ(held.transcript, eager.transcript);
    ASSERT_FALSE(eager.frames.empty());
    EXPECT_EQ(held.frames, eager.frames);
    EXPECT_FALSE(eager.last.empty());
    EXPECT_TRUE(held.last == eager.last);
    // The held run really held some back.
    EXPECT_LT(held.presents, eager.presents);
  }
}

}  // namespace
}  // namespace korv::test
