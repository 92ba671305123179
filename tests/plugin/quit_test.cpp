// A quit the player confirms while a plug-in runs: KorvDoEvents answers nonzero, and the run
// ends once the plug-in has returned.
#include <string>

#include <gtest/gtest.h>

#include "core/dispatch.h"
#include "core/engine.h"
#include "graphics/stage.h"
#include "host/host.h"
#include "plugin/test_plugin.h"
#include "support/null_platform.h"

namespace korv::test {
namespace {

// Each pump delivers the close button; the question is answered Yes.
class ClosingWindow : public NullWindow {
 public:
  bool PumpOneMessage(PumpSleep sleep) override {
    NullWindow::PumpOneMessage(sleep);
    if (engine != nullptr) HandleWindowEvent(*engine, WindowEvent{.type = EventType::kClose});
    return true;
  }
  Engine* engine = nullptr;
};

class YesDialogs : public NullDialogs {
 public:
  MessageBoxAnswer MessageBox(std::string_view, std::string_view, MessageBoxKind) override {
    return MessageBoxAnswer::kYes;
  }
};

TEST(PluginQuit, DoEventsReturnsNonzeroAndTheQuitFollowsTheReturn) {
  const auto folder = MakeTestFolder();
  ClosingWindow window;
  VirtualClock clock;
  window.clock = &clock;
  YesDialogs dialogs;
  MemoryTranscript transcript;
  GameFiles files(folder);
  Platform platform{window, clock, dialogs, transcript, files};
  Engine engine(platform);
  window.engine = &engine;
  CreateScreenSurfaces(engine);
  const auto run = [&](const std::string& statement) {
    ScriptBuffer& buffer = engine.script.buffer;
    buffer.text = statement;
    buffer.length = static_cast<std::int32_t>(buffer.text.size());
    buffer.fileEnd.fill(buffer.length);
    engine.script.cursor = 0;
    engine.script.ForgetCompiledStatements();
    DispatchAtCursor(engine);
  };
  run("setlayer 2,0,\"korvtest.dll/q\"");
  run("game");
  bool stopped = false;
  try {
    run("exec_dll \"korvtest.dll/events 5\"");
  } catch (const RunStop& stop) {
    stopped = stop.reason == RunStop::Reason::kWindowClosed;
  }
  EXPECT_TRUE(stopped);
  EXPECT_TRUE(engine.startup.quitRequested);
  EXPECT_EQ(TestPluginEvents(), "init q;pumped 0;");  // the first pump already answered
  EXPECT_EQ(engine.plugins.callDepth, 0);
  EXPECT_FALSE(engine.plugins.windowHeld);
  // The end of the run finalises the layer, once however often it is asked.
  ShutDownInOrder(engine);
  ShutDownInOrder(engine);
  EXPECT_EQ(TestPluginEvents(), "init q;pumped 0;final;");
  std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace korv::test
