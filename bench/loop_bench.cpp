// The interpreter's tight loops through RunGame over the headless backend, against lua5.4
// running the same loops as a subprocess.
#include <cstdlib>
#include <memory>

#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/wait.h>

#include "bench_support.h"
#include "core/engine.h"
#include "core/startup.h"
#include "platform/headless/headless_backend.h"

// POSIX leaves this declaration to the program. BM_LuaLoop passes it on, so the child interpreter
// runs with this process's environment.
extern char** environ;

namespace korv::bench {
namespace {

// The scripts in kLoops spell the same limit out as text, so a change here must be made in all
// four scripts too. The counter check in BM_KorvLoop compares the korv side with this number.
constexpr int kPasses = 10'000'000;
// Used only for the rate: one iteration of either benchmark counts as 10,000,000 × 3 = 30 million
// statements.
constexpr double kStatementsPerPass = 3;

struct Loop {
  const char* name;
  const char* title;
  const char* korvScript;
  const char* luaScript;
  const char* counting;
};

const Loop kLoops[] = {
    {"goto", "tight loop: for, if, goto",
     "*define\ngame\n*start\n"
     "for %1 = 1 to 10000000\n"
     "if %1 == -1 goto *done\n"
     "next\n"
     "*done\nend\n",
     "for i = 1, 10000000 do\n"
     "  if i == -1 then goto done end\n"
     "end\n"
     "::done::\n",
     "3 statements a pass on both sides: for/next, if, goto (the goto is skipped: the "
     "condition never holds)"},
    {"gosub", "tight loop: for, gosub, return",
     "*define\ngame\n*start\n"
     "for %1 = 1 to 10000000\n"
     "gosub *sub\n"
     "next\n"
     "end\n"
     "*sub\nreturn\n",
     "local function sub() return end\n"
     "for i = 1, 10000000 do\n"
     "  sub()\n"
     "end\n",
     "3 statements a pass on both sides: for/next, gosub, return (Lua: for, call, return)"},
};

// An unset and an empty KORV_LUA both fall back to lua5.4. posix_spawnp looks a name without a
// slash up in PATH and takes one with a slash as a path.
const char* LuaProgram() {
  const char* lua = std::getenv("KORV_LUA");
  return lua && *lua ? lua : "lua5.4";
}

void BM_KorvLoop(benchmark::State& state, const Loop& loop) {
  TempDir game(loop.name);
  game.Write("0.txt", loop.korvScript);
  std::int32_t counter = 0;
  for (auto _ : state) {
    HeadlessOptions options;
    options.gameDir = game.Path();
    // Three statements a pass make 30,000,000 / 4096, about 7,324 virtual ms, so the limit is far
    // above what a whole run spends.
    options.maxTimeMs = 10'000'000;  // busy loops spend a virtual ms per 4096 statements
    HeadlessBackend backend(options);
    const int status =
        RunGame(backend.platform(), [&](const Engine& engine) { counter = engine.vars.num[1]; });
    if (status != 0) {
      state.SkipWithError(("RunGame returned " + std::to_string(status)).c_str());
      return;
    }
  }
  // A finished for loop leaves %1 one past its limit, at 10,000,001. Any other value means the
  // script stopped early or its limit differs from kPasses.
  if (counter != kPasses + 1) state.SkipWithError("the loop did not run every pass");
  state.SetLabel(std::to_string(kPasses) + " passes; " + loop.counting);
  state.counters["statements_per_s"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * kPasses * kStatementsPerPass,
                         benchmark::Counter::kIsRate);
  SetTarget(state, 3);
}

void BM_LuaLoop(benchmark::State& state, const Loop& loop) {
  TempDir dir(std::string("lua-") + loop.name);
  dir.Write("loop.lua", loop.luaScript);
  const std::string script = (dir.Path() / "loop.lua").string();
  for (auto _ : state) {
    // The array must end in a null pointer, and posix_spawnp wants char* without const, hence the
    // casts.
    char* argv[] = {const_cast<char*>(LuaProgram()), const_cast<char*>(script.c_str()), nullptr};
    pid_t pid = 0;
    int status = 0;
    // The order matters: waitpid needs the pid of a successful spawn, and status means something
    // only after waitpid has returned that pid. A script error shows as a nonzero exit status.
    if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv, environ) != 0 ||
        waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
      state.SkipWithError((std::string(LuaProgram()) + " did not run the loop").c_str());
      return;
    }
  }
  state.SetLabel(std::string(LuaProgram()) + " subprocess");
  state.counters["statements_per_s"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * kPasses * kStatementsPerPass,
                         benchmark::Counter::kIsRate);
}

// The initializer runs before main, so both loops are registered by the time the library looks for
// benchmarks; the bool only gives the lambda a place to run.
const bool registered = [] {
  for (const Loop& loop : kLoops) {
    const std::string korv = Ours(loop.title);
    const std::string lua = Reference(loop.title);
    benchmark::RegisterBenchmark(korv.c_str(), BM_KorvLoop, loop)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    // Wall time is essential here: the work happens in a child process, which this process's CPU
    // time would leave out. The interpreter's own start and exit are part of the figure.
    benchmark::RegisterBenchmark(lua.c_str(), BM_LuaLoop, loop)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
  }
  return true;
}();

}  // namespace
}  // namespace korv::bench
