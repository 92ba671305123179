// A save is never in place: an engine killed (SIGKILL) at any moment while it saves into
// the same slot over and over leaves a slot that parses whole, the old save or the new one.
#include <chrono>
#include <filesystem>
#include <fstream>
#include <random>
#include <thread>

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "saves/slot_record.h"
#include "support/game_run.h"

namespace korv::test {
namespace {

namespace fs = std::filesystem;

TEST(SlotFileKill, AKilledSaveLeavesTheOldOrTheNewSlot) {
  GameFolder folder;
  folder.WriteText("0.txt", "*define\ngame\n*start\n*loop\ninc %1\nsavegame 1\ngoto *loop\n");
  const fs::path slot = folder.path() / "save1.dat";
  std::mt19937 random(17);
  std::int32_t lastCount = 0;
  int parsed = 0;
  for (int round = 0; round < 25; ++round) {
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      const int null = ::open("/dev/null", O_WRONLY);
      ::dup2(null, 1);
      ::dup2(null, 2);
      const std::string game = folder.path().string();
      ::execl(KORV_BINARY, KORV_BINARY, "--headless", game.c_str(), static_cast<char*>(nullptr));
      ::_exit(127);
    }
    // A loaded machine may take long to start the engine: the first round waits for its first
    // save, so the kills after it land while saves are going on.
    for (int waited = 0; round == 0 && !fs::exists(slot) && waited < 30000; waited += 10)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    std::this_thread::sleep_for(std::chrono::milliseconds(random() % 200));
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the engine ended by itself in round " << round;
    if (!fs::exists(slot)) continue;  // killed before its first save
    std::ifstream in(slot, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), {});
    const SlotParse parse = ParseSlotFile(
        std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()), SlotShape{});
    ASSERT_TRUE(parse.record) << "round " << round << ": field " << parse.damage.field << " "
                              << parse.damage.what;
    EXPECT_GT(parse.record->num[1], 0);
    lastCount = parse.record->num[1];
    ++parsed;
  }
  EXPECT_GT(parsed, 0);
  EXPECT_GT(lastCount, 0);
}

}  // namespace
}  // namespace korv::test
