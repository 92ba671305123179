// The demo's peak resident size: the program itself runs the tour headless (as its test does),
// and the figure is the child's largest resident set in MB, as the kernel counts it (mapped
// libraries and files included).
#include <filesystem>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "bench_support.h"

extern char** environ;

namespace korv::bench {
namespace {

// Runs argv with env and its output thrown away; the child's peak resident kB, or -1.
long PeakResidentKb(const std::vector<std::string>& args, const std::vector<std::string>& env) {
  std::vector<char*> argv, envp;
  for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);
  for (const std::string& pair : env) envp.push_back(const_cast<char*>(pair.c_str()));
  for (char** pair = environ; *pair != nullptr; ++pair) envp.push_back(*pair);
  envp.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return -1;
  int status = 0;
  struct rusage usage {};
  if (wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
    return -1;
  return usage.ru_maxrss;
}

void BM_TourPeakResident(benchmark::State& state) {
  const std::filesystem::path source = KORV_SOURCE;
  TempDir work("memory-tour");
  long peakKb = 0;
  for (auto _ : state) {
    const std::filesystem::path game = work.Path() / "game";
    std::filesystem::remove_all(game);
    // The run writes its kept files into the game's folder.
    std::filesystem::copy(source / "demo", game, std::filesystem::copy_options::recursive);
    peakKb = PeakResidentKb({KORV_BINARY, "--headless", "--input",
                             (source / "tests/demo/tour/input.txt").string(), game.string()},
                            {"SOURCE_DATE_EPOCH=1766102400", "TZ=UTC"});
    if (peakKb < 0) return state.SkipWithError("korv --headless did not play the tour");
  }
  state.counters["figure"] = static_cast<double>(peakKb) / 1024.0;
  state.SetLabel("MB at the peak of korv --headless through the demo's tour (aim: under 80)");
}

BENCHMARK(BM_TourPeakResident)
    ->Name("memory: the demo's tour headless, peak resident MB")
    ->Unit(benchmark::kSecond)
    ->UseRealTime()
    ->Iterations(1);

}  // namespace
}  // namespace korv::bench
