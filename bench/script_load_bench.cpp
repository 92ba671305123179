// Reading a large script and building its label table, against reading the same bytes with
// read() and counting their line ends with memchr.
#include <cstring>
#include <filesystem>
#include <memory>

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include "bench_support.h"
#include "core/engine.h"
#include "lint/lint.h"
#include "platform/headless/headless_backend.h"
#include "script/error.h"
#include "script/labels.h"
#include "script/script_loader.h"

namespace korv::bench {
namespace {

constexpr std::size_t kTotalBytes = 50'000'000;
constexpr int kFiles = 10;
// As many as the table takes (with "define" and "start"); more would only measure the
// error path.
constexpr int kLabels = LabelTable::kCapacity;
constexpr int kGeneratedLabels = kLabels - 2;
constexpr const char* kTitle = "script load: LoadScript + BuildLabelTable";

// Script lines of the kinds games are made of; CR LF ends as the files are made on Windows.
constexpr const char* kLines[] = {
    "mov %10,%11 + 25 * 3\r\n",
    "ld c,\":a;bmp\\chara\\girl01.bmp\",10\r\n",
    ("\xc4\xe3\xba\xc3\xa3\xac\xbd\xf1\xcc\xec\xb5\xc4\xcc\xec\xc6\xf8\xd5\xe6\xb2\xbb\xb4\xed"
     "\xa1\xa3\\\r\n"),
    "if %10 > 5 && $3 == \"abc\" mov %12,1:add %13,2\r\n",
    "; a comment that says what the next lines do\r\n",
    "\tbg \"bmp\\background\\room_evening.jpg\",2\r\n",
    "print 10,500,\"breakup.dll/lrp\"\r\n",
    "\xcb\xfd\xcb\xb5\xd5\xe2\xca\xc7\xd2\xbb\xb8\xf6\xb2\xe2\xca\xd4@\r\n",
};

struct GeneratedGame {
  GeneratedGame();
  TempDir dir{"load"};
  std::size_t bytes = 0;
  std::vector<std::string> files;
};

GeneratedGame::GeneratedGame() {
  const std::size_t perLabel = kTotalBytes / kGeneratedLabels;
  int label = 0;
  for (int f = 0; f < kFiles; ++f) {
    std::string text;
    text.reserve(kTotalBytes / kFiles + 4096);
    if (f == 0) text += "*define\r\ngame\r\n*start\r\nend\r\n";
    for (const int last = (f + 1) * kGeneratedLabels / kFiles; label < last; ++label) {
      const std::size_t blockEnd = text.size() + perLabel;
      char name[32];
      std::snprintf(name, sizeof name, "*label_%05d\r\n", label);
      text += name;
      for (std::size_t i = label; text.size() < blockEnd; ++i)
        text += kLines[i % std::size(kLines)];
    }
    files.push_back(std::to_string(f) + ".txt");
    dir.Write(files.back(), text);
    bytes += text.size();
  }
}

const GeneratedGame& Game() {
  static const GeneratedGame game;
  return game;
}

std::string Describe() {
  const GeneratedGame& game = Game();
  char note[160];
  std::snprintf(note, sizeof note, "%.1f MB in %d files (CR LF line ends), %d labels",
                static_cast<double>(game.bytes) / 1e6, kFiles, kLabels);
  return std::string(note) + " (the label table holds at most " +
         std::to_string(LabelTable::kCapacity) + " labels; more stop the load with a script error)";
}

void BM_LoadScriptAndLabels(benchmark::State& state) {
  state.SetLabel(Describe());
  HeadlessOptions options;
  options.gameDir = Game().dir.Path();
  HeadlessBackend backend(options);
  auto engine = std::make_unique<Engine>(backend.platform());
  try {
    for (auto _ : state) {
      LoadScript(*engine);
      BuildLabelTable(*engine);
      benchmark::DoNotOptimize(engine->script.labels.entries.data());
    }
  } catch (const ScriptError& error) {
    state.SkipWithError(("script error: " + error.report.message).c_str());
    return;
  }
  if (engine->script.labels.entries.size() != static_cast<std::size_t>(kLabels))
    state.SkipWithError("the label table does not hold every label");
  SetTarget(state, 1.5);
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * Game().bytes));
}

void BM_ReadAndCountLines(benchmark::State& state) {
  const GeneratedGame& game = Game();
  std::size_t lines = 0;
  for (auto _ : state) {
    std::unique_ptr<char[]> buffer(new char[game.bytes]);
    std::size_t size = 0;
    for (const std::string& name : game.files) {
      const int fd = ::open((game.dir.Path() / name).c_str(), O_RDONLY);
      if (fd < 0) {
        state.SkipWithError("cannot open a script file");
        return;
      }
      for (ssize_t got; (got = ::read(fd, buffer.get() + size, game.bytes - size)) > 0;)
        size += static_cast<std::size_t>(got);
      ::close(fd);
    }
    lines = 0;
    const char* end = buffer.get() + size;
    for (const char* p = buffer.get();
         (p = static_cast<const char*>(std::memchr(p, '\n', end - p))); ++p)
      ++lines;
    benchmark::DoNotOptimize(lines);
  }
  state.SetLabel("read() + memchr; " + std::to_string(lines) + " line ends");
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * game.bytes));
}

// The lint reads the same script (loading it included) and checks every statement; it is
// measured against the load and label table above.
constexpr const char* kLintTitle = "script lint: LintGame against LoadScript + BuildLabelTable";

void BM_LintScript(benchmark::State& state) {
  // A game has the pictures its script names (the load does not read them).
  for (const char* picture : {"bmp/chara/girl01.bmp", "bmp/background/room_evening.jpg"}) {
    std::filesystem::create_directories((Game().dir.Path() / picture).parent_path());
    Game().dir.Write(picture, "");
  }
  HeadlessOptions options;
  options.gameDir = Game().dir.Path();
  HeadlessBackend backend(options);
  std::size_t findings = 0;
  for (auto _ : state) {
    auto engine = std::make_unique<Engine>(backend.platform());
    findings = LintGame(*engine).size();
    benchmark::DoNotOptimize(findings);
  }
  state.SetLabel(std::to_string(findings) + " findings");
  SetTarget(state, 3);
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * Game().bytes));
}

void BM_LoadForLint(benchmark::State& state) {
  HeadlessOptions options;
  options.gameDir = Game().dir.Path();
  HeadlessBackend backend(options);
  for (auto _ : state) {
    auto engine = std::make_unique<Engine>(backend.platform());
    LoadScript(*engine);
    BuildLabelTable(*engine);
    benchmark::DoNotOptimize(engine->script.labels.entries.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * Game().bytes));
}

BENCHMARK(BM_LintScript)->Name(Ours(kLintTitle))->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_LoadForLint)
    ->Name(Reference(kLintTitle))
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

BENCHMARK(BM_LoadScriptAndLabels)->Name(Ours(kTitle))->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ReadAndCountLines)
    ->Name(Reference(kTitle))
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
}  // namespace korv::bench
