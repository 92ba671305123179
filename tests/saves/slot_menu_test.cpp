// The slot screen: captions with the slot number and the save time, picked with the arrow
// keys and Enter or with the pointer, refused on an empty slot when loading, cancelled with
// a right click; its menu sounds.
#include <filesystem>
#include <sstream>

#include <gtest/gtest.h>

#include "graphics/stage.h"
#include "host/host.h"
#include "persist/persist_commands.h"
#include "platform/codepage.h"
#include "saves/saves.h"
#include "script/error.h"
#include "support/game_run.h"

namespace korv::test {
namespace {

// The header is complete so that the sound can be opened like a real one. It describes PCM, mono,
// 22050 Hz and 16 bits, hence 2 bytes a sample and 22050 × 2 = 44100 bytes a second; 200 bytes of
// zeros last under 5 ms.
std::string SilentWav() {
  const std::string data(200, '\0');
  // Both helpers copy the value's bytes as they lie in memory, which matches the little-endian WAV
  // format on a little-endian host.
  auto u32 = [](std::uint32_t v) { return std::string(reinterpret_cast<const char*>(&v), 4); };
  auto u16 = [](std::uint16_t v) { return std::string(reinterpret_cast<const char*>(&v), 2); };
  // The RIFF size leaves out its own 8-byte header: 4 for WAVE, 24 for the format chunk and 8 for
  // the data header make 36, plus the samples.
  return "RIFF" + u32(36 + data.size()) + "WAVEfmt " + u32(16) + u16(1) + u16(1) + u32(22050) +
         u32(44100) + u16(2) + u16(16) + "data" + u32(data.size()) + data;
}

struct MenuRun {
  // The index counts from 0, and −1 means that nothing was chosen; the caption is CP936 text.
  SlotChoice choice;
  std::string transcript;
};

// Runs the menu on its own, without a script. Input lines feed the window's events to the engine,
// and the transcript records the menu's choice and its sounds.
MenuRun RunSlotMenu(const GameFolder& folder, bool saving, const std::string& input, int slots = 9,
                    bool resetPending = false) {
  // The file number tells the sounds apart in the transcript: the tests expect v0 on opening, v1
  // on cancelling, v2 on moving, v3 on deciding and v4 on refusing.
  for (int i = 0; i < 5; ++i) folder.WriteBytes("v" + std::to_string(i) + ".wav", SilentWav());
  std::ostringstream transcript;
  HeadlessOptions options;
  options.gameDir = folder.path();
  options.inputText = input;
  options.transcript = &transcript;
  HeadlessBackend backend(options);
  Engine engine(backend.platform());
  backend.platform().window.SetEventHandler(
      [&engine](const WindowEvent& event) { HandleWindowEvent(engine, event); });
  CreateScreenSurfaces(engine);
  ResetPersistSettings(engine);
  // The slot count is set after ResetPersistSettings so that the reset cannot replace it.
  engine.persist.settings.saveNumber = slots;
  for (int i = 0; i < 5; ++i)
    engine.host.settings.menuSelectVoices[i] = "v" + std::to_string(i) + ".wav";
  engine.waits.resetPending = resetPending;
  MenuRun run;
  try {
    run.choice = ShowSlotMenu(engine, saving);
  } catch (const ScriptError& error) {
    ADD_FAILURE() << Cp936ToUtf8(error.report.message);
  } catch (const RunStop&) {
    ADD_FAILURE() << "the input ran out";
  }
  // The handler holds a reference to the local engine, so it is taken off the window while the
  // engine still exists.
  backend.platform().window.SetEventHandler({});
  run.transcript = transcript.str();
  return run;
}

// With 9 slots the screen of 640 × 480 has its first caption at y 240 − 3 × 28 = 156.
int CaptionY(int index) { return 156 + 28 * index + 5; }

// Nothing is selected at first: the first Down goes to index 0, the third to 2, and Up returns to
// 1. The index counts from 0, while the caption and the transcript show slot 2.
TEST(SlotMenu, ArrowKeysAndEnterPickASlot) {
  GameFolder folder;
  const MenuRun run =
      RunSlotMenu(folder, true, "key Down\nkey Down\nkey Down\nkey Up\nkey Return\n");
  EXPECT_EQ(run.choice.index, 1);
  EXPECT_EQ(Cp936ToUtf8(run.choice.caption), "进度２");
  EXPECT_NE(run.transcript.find("slots: save\n"), std::string::npos) << run.transcript;
  EXPECT_NE(run.transcript.find("slot: 2\n"), std::string::npos) << run.transcript;
}

TEST(SlotMenu, ThePointerPicksAndAnEmptySlotIsRefusedWhenLoading) {
  GameFolder folder;
  // One byte is enough: the menu offers the slot without checking that its contents would load.
  folder.WriteBytes("save3.dat", "x");
  // Slot 1 is empty: the click is refused; slot 3 holds data and is taken.
  const MenuRun run = RunSlotMenu(folder, false,
                                  "move 300 " + std::to_string(CaptionY(0)) + "\nclick\nmove 300 " +
                                      std::to_string(CaptionY(2)) + "\nclick\n");
  EXPECT_EQ(run.choice.index, 2);
  EXPECT_EQ(Cp936ToUtf8(run.choice.caption), "进度３");
  const std::string& t = run.transcript;
  EXPECT_NE(t.find("v4.wav"), std::string::npos) << "the refusal sound\n" << t;
  EXPECT_NE(t.find("v3.wav"), std::string::npos) << "the decision sound\n" << t;
  EXPECT_LT(t.find("v0.wav"), t.find("v2.wav")) << "opened, then moved\n" << t;
}

// The Down before the click has already selected a slot, so this also shows that a selection is
// not returned on cancelling.
TEST(SlotMenu, ARightClickCancels) {
  GameFolder folder;
  const MenuRun run = RunSlotMenu(folder, true, "key Down\nrclick\n");
  EXPECT_EQ(run.choice.index, -1);
  EXPECT_NE(run.transcript.find("slot: cancel\n"), std::string::npos) << run.transcript;
  EXPECT_NE(run.transcript.find("v1.wav"), std::string::npos) << run.transcript;
}

// The queued keys would choose index 0 if the menu handled them; the pending reset has to win over
// them.
TEST(SlotMenu, AResetEndsIt) {
  GameFolder folder;
  const MenuRun run = RunSlotMenu(folder, true, "key Down\nkey Return\n", 9, true);
  EXPECT_EQ(run.choice.index, -1);
  EXPECT_NE(run.transcript.find("slot: cancel\n"), std::string::npos) << run.transcript;
}

// Up with nothing selected goes to the last slot, which makes the slot count visible in the
// result. With 12 slots a single digit gets a full-width space in front so that captions line up.
// A count of 50 ends at index 19, so at most 20 slots are offered.
TEST(SlotMenu, TwelveSlotsPadTheFirstNineAndTheCountIsClamped) {
  GameFolder folder;
  const MenuRun twelve = RunSlotMenu(folder, true, "key Up\nkey Return\n", 12);
  EXPECT_EQ(Cp936ToUtf8(twelve.choice.caption), "进度１２");
  const MenuRun third = RunSlotMenu(folder, true, "key Down\nkey Down\nkey Down\nkey Return\n", 12);
  EXPECT_EQ(Cp936ToUtf8(third.choice.caption), "进度　３");
  const MenuRun many = RunSlotMenu(folder, true, "key Up\nkey Return\n", 50);
  EXPECT_EQ(many.choice.index, 19);
}

}  // namespace
}  // namespace korv::test
