// Save slots: TakeSnapshot (run at every statement at a page start) against a memcpy of the
// bytes it writes; a loop whose statements are save points against the same loop after
// saveoff; a save and a load of a slot against writing and reading the same bytes.
#include <cstring>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "bench_support.h"
#include "core/engine.h"
#include "core/startup.h"
#include "graphics/stage.h"
#include "graphics/surface.h"
#include "platform/files.h"
#include "platform/headless/headless_backend.h"
#include "saves/saves.h"
#include "saves/slot_record.h"
#include "saves/snapshot.h"

namespace korv::bench {
namespace {

// A game in the middle of a scene: 40 sprites, a background and characters, 150 variables
// set, a lookback of 16 pages.
void FillScene(Engine& engine) {
  engine.stage.backgroundName = "bg\\room.jpg";
  for (int p = 0; p < 3; ++p)
    engine.stage.characters[p].tag = ":a;chara\\girl" + std::to_string(p) + ".bmp";
  for (int n = 0; n < 40; ++n) {
    SpriteSlot& slot = engine.stage.sprites[n * 7];
    slot.tag = ":a/4,120,0;sprite\\effect" + std::to_string(n) + ".bmp";
    slot.visible = true;
    slot.x = n * 10;
    slot.y = n * 5;
  }
  for (int i = 0; i < 150; ++i) {
    engine.vars.num[i] = i * 3;
    if (i % 3 == 0) engine.vars.str[i] = "text of variable " + std::to_string(i);
  }
  for (int i = 0; i < 16; ++i) engine.log.pages.push_back(std::string(300, 'a'));
}

struct Game {
  Game(const TempDir& dir) {
    options.gameDir = dir.Path();
    backend = std::make_unique<HeadlessBackend>(options);
    engine = std::make_unique<Engine>(backend->platform());
    CreateScreenSurfaces(*engine);
    engine->script.buffer.text = std::string(100, '\n');
    engine->script.buffer.length = 100;
    engine->script.cursor = 50;
    FillScene(*engine);
  }
  HeadlessOptions options;
  std::unique_ptr<HeadlessBackend> backend;
  std::unique_ptr<Engine> engine;
};

void BM_Snapshot(benchmark::State& state) {
  TempDir dir("snapshot");
  Game game(dir);
  for (auto _ : state) {
    TakeSnapshot(*game.engine);
    benchmark::DoNotOptimize(game.engine->saves.snapshot.bytes.data());
  }
  state.SetLabel(std::to_string(game.engine->saves.snapshot.length) + " bytes");
  SetTarget(state, 3);
}

void BM_SnapshotMemcpy(benchmark::State& state) {
  TempDir dir("snapshot-memcpy");
  Game game(dir);
  TakeSnapshot(*game.engine);
  const std::vector<std::uint8_t> source(game.engine->saves.snapshot.bytes.begin(),
                                         game.engine->saves.snapshot.bytes.begin() +
                                             static_cast<long>(game.engine->saves.snapshot.length));
  std::vector<std::uint8_t> target(source.size());
  for (auto _ : state) {
    std::memcpy(target.data(), source.data(), source.size());
    benchmark::DoNotOptimize(target.data());
    benchmark::ClobberMemory();
  }
  state.SetLabel("memcpy of the snapshot's " + std::to_string(source.size()) + " bytes");
}

// Every statement of the loop stands at a page start.
void RunLoop(benchmark::State& state, const char* setting) {
  TempDir dir("save-point-loop");
  dir.Write("0.txt", std::string("*define\ngame\n*start\n") + setting +
                         "\nfor %1 = 1 to 20000\nmov %2,%1\nnext\nend\n");
  for (auto _ : state) {
    HeadlessOptions options;
    options.gameDir = dir.Path();
    options.maxTimeMs = 10'000'000;
    HeadlessBackend backend(options);
    if (RunGame(backend.platform(), {}) != 0) {
      state.SkipWithError("the loop did not run");
      return;
    }
  }
}
void BM_SavePointLoop(benchmark::State& state) {
  RunLoop(state, "saveon");
  state.SetLabel("20000 passes of for, mov, next at a page start");
  SetTarget(state, 1.2);
}
void BM_NoSavePointLoop(benchmark::State& state) {
  RunLoop(state, "saveoff");
  state.SetLabel("the same loop after saveoff");
}

void BM_Save(benchmark::State& state) {
  TempDir dir("save");
  Game game(dir);
  TakeSnapshot(*game.engine);
  for (auto _ : state) WriteSaveSlot(*game.engine, 1);
  state.SetLabel("WriteSaveSlot, " + std::to_string(game.engine->saves.snapshot.length) + " bytes");
}
void BM_SaveReference(benchmark::State& state) {
  TempDir dir("save-reference");
  Game game(dir);
  TakeSnapshot(*game.engine);
  AppendSnapshotTail(*game.engine);
  const std::string bytes(reinterpret_cast<const char*>(game.engine->saves.snapshot.bytes.data()),
                          game.engine->saves.snapshot.length);
  for (auto _ : state) WriteFileAtomically(dir.Path() / "same.dat", bytes);
  state.SetLabel("WriteFileAtomically of the same bytes");
}

void BM_Parse(benchmark::State& state) {
  TempDir dir("parse");
  Game game(dir);
  TakeSnapshot(*game.engine);
  AppendSnapshotTail(*game.engine);
  const std::span<const std::uint8_t> bytes(game.engine->saves.snapshot.bytes.data(),
                                            game.engine->saves.snapshot.length);
  SlotShape shape;
  shape.maxPages = 16;
  for (auto _ : state) {
    SlotParse parse = ParseSlotFile(bytes, shape);
    benchmark::DoNotOptimize(parse.record);
  }
  state.SetLabel("ParseSlotFile, the staging record of a load");
  SetTarget(state, 20);
}
void BM_ParseMemcpy(benchmark::State& state) {
  TempDir dir("parse-memcpy");
  Game game(dir);
  TakeSnapshot(*game.engine);
  AppendSnapshotTail(*game.engine);
  const std::vector<std::uint8_t> source(game.engine->saves.snapshot.bytes.begin(),
                                         game.engine->saves.snapshot.bytes.begin() +
                                             static_cast<long>(game.engine->saves.snapshot.length));
  std::vector<std::uint8_t> target(source.size());
  for (auto _ : state) {
    std::memcpy(target.data(), source.data(), source.size());
    benchmark::DoNotOptimize(target.data());
    benchmark::ClobberMemory();
  }
  state.SetLabel("memcpy of the slot's bytes");
}

const bool registered = [] {
  Register(Ours("saves: TakeSnapshot of a scene (40 sprites, 150 variables)"), BM_Snapshot, "");
  Register(Reference("saves: TakeSnapshot of a scene (40 sprites, 150 variables)"),
           BM_SnapshotMemcpy, "");
  Register(Ours("saves: a loop whose statements are save points"), BM_SavePointLoop, "")
      ->Unit(benchmark::kMillisecond);
  Register(Reference("saves: a loop whose statements are save points"), BM_NoSavePointLoop, "")
      ->Unit(benchmark::kMillisecond);
  Register(Ours("saves: WriteSaveSlot"), BM_Save, "")->Unit(benchmark::kMicrosecond);
  Register(Reference("saves: WriteSaveSlot"), BM_SaveReference, "")->Unit(benchmark::kMicrosecond);
  Register(Ours("saves: ParseSlotFile of a load"), BM_Parse, "")->Unit(benchmark::kMicrosecond);
  Register(Reference("saves: ParseSlotFile of a load"), BM_ParseMemcpy, "")
      ->Unit(benchmark::kMicrosecond);
  return true;
}();

}  // namespace
}  // namespace korv::bench
