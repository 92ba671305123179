// The stage's hot paths: ComposeFrame of a full 800×600 stage, one cross-fade step and one
// soft mask-fade step, each against a memcpy that moves as many bytes as the code reads and
// writes; and alpha BlitSprite against pixman's OVER compositing the same pixels.
#include <cmath>
#include <cstring>
#include <vector>

#include <benchmark/benchmark.h>
#include <pixman.h>

#include "bench_support.h"
#include "core/engine.h"
#include "graphics/blit.h"
#include "graphics/compose.h"
#include "graphics/effect_steps.h"
#include "platform/headless/headless_backend.h"

namespace korv::bench {
namespace {

constexpr int kW = 800, kH = 600, kSpriteW = 200, kSpriteH = 300, kSprites = 20;

void Fill(Surface& s, std::uint32_t seed) {
  for (std::size_t i = 0; i < s.pixels.size(); ++i)
    s.pixels[i] = static_cast<std::uint8_t>((i + seed) * 2654435761u >> 24);
}

// The mask of a soft-edged figure: opaque inside, a gradient band, transparent outside.
int MaskAt(int x, int y) {
  const double d =
      std::hypot((x - kSpriteW / 2.0) / (kSpriteW / 2.0), (y - kSpriteH / 2.0) / (kSpriteH / 2.0));
  return std::clamp(static_cast<int>((d - 0.7) / 0.3 * 255), 0, 255);  // 0 opaque, 255 clear
}

Surface AlphaSprite(std::uint32_t seed) {
  Surface s = MakeBlankSurface(kSpriteW * 2, kSpriteH);
  Fill(s, seed);
  s.transparency = TransparencyMode::kAlpha;
  for (int y = 0; y < kSpriteH; ++y)
    for (int x = 0; x < kSpriteW; ++x)
      std::memset(s.RowFromTop(y) + (kSpriteW + x) * 3, MaskAt(x, y), 3);
  return s;
}

void Copy(benchmark::State& state, std::size_t bytes) {
  std::vector<std::uint8_t> from(bytes, 7), to(bytes);
  for (auto _ : state) {
    std::memcpy(to.data(), from.data(), bytes);
    benchmark::DoNotOptimize(to.data());
    benchmark::ClobberMemory();
  }
}

constexpr std::size_t kFrameBytes = std::size_t{kW} * kH * 3;
constexpr std::size_t kSpriteBytes = std::size_t{kSpriteW} * kSpriteH * 3;
// Compose: background read, work written; each sprite's colour and mask read and its box
// of the work frame read and written; the characters (200×500, copy with a key) likewise.
constexpr std::size_t kCharacterBytes = std::size_t{200} * 500 * 3;
constexpr std::size_t kComposeBytes =
    2 * kFrameBytes + kSprites * 4 * kSpriteBytes + 3 * 3 * kCharacterBytes;

void BM_ComposeStage(benchmark::State& state) {
  HeadlessOptions options;
  TempDir dir("stage-bench");
  options.gameDir = dir.Path();
  HeadlessBackend backend(options);
  auto engine = std::make_unique<Engine>(backend.platform());
  engine->startup.screenWidth = kW;
  engine->startup.screenHeight = kH;
  CreateScreenSurfaces(*engine);
  Fill(engine->stage.background, 1);
  for (int p = 0; p < 3; ++p) {
    StandingCharacter& c = engine->stage.characters[p];
    c.tag = "c";
    c.surface = MakeBlankSurface(200, 500);
    Fill(c.surface, 10 + p);
    c.surface.transparency = TransparencyMode::kLeftUp;
    c.x = 50 + p * 250;
    c.y = 100;
  }
  for (int n = 0; n < kSprites; ++n) {
    SpriteSlot& slot = engine->stage.sprites[n * 40];
    slot.tag = "s";
    slot.visible = true;
    slot.surface = AlphaSprite(100 + n);
    slot.surface.alpha = n % 2 ? 200 : -1;
    slot.x = (n % 5) * 150;
    slot.y = (n / 5) * 100;
  }
  for (auto _ : state) {
    ComposeFrame(*engine);
    benchmark::DoNotOptimize(engine->stage.workFrame.pixels.data());
  }
}
void BM_ComposeStageMemcpy(benchmark::State& state) { Copy(state, kComposeBytes / 2); }

struct Frames {
  Surface display = MakeBlankSurface(kW, kH), work = MakeBlankSurface(kW, kH),
          scratch = MakeBlankSurface(kW, kH), mask = MakeBlankSurface(kW, kH);
  Frames() { Fill(display, 1), Fill(work, 2), Fill(scratch, 3), Fill(mask, 4); }
};

void BM_CrossFadeStep(benchmark::State& state) {
  Frames f;
  int parity = 0;
  for (auto _ : state) {
    CrossFadeStep(f.display, f.work, f.scratch, Rect{0, 0, kW, kH}, 128, parity ^= 1);
    benchmark::DoNotOptimize(f.scratch.pixels.data());
  }
}
// Reads the display and the work frame, writes the scratch.
void BM_CrossFadeStepMemcpy(benchmark::State& state) { Copy(state, kFrameBytes * 3 / 2); }

void BM_SoftMaskStep(benchmark::State& state) {
  Frames f;
  for (auto _ : state) {
    SoftMaskStep(f.work, f.scratch, f.display, f.mask, Rect{0, 0, kW, kH}, 200);
    benchmark::DoNotOptimize(f.display.pixels.data());
  }
}
// Reads work, old and mask, writes the display.
void BM_SoftMaskStepMemcpy(benchmark::State& state) { Copy(state, kFrameBytes * 4 / 2); }

void BM_BlitAlphaSprite(benchmark::State& state) {
  Surface target = MakeBlankSurface(kW, kH);
  Fill(target, 5);
  Surface sprite = AlphaSprite(6);
  for (auto _ : state) {
    BlitSprite(sprite, target, std::nullopt, 300, 150);
    benchmark::DoNotOptimize(target.pixels.data());
  }
}

void BM_BlitAlphaSpritePixman(benchmark::State& state) {
  std::vector<std::uint32_t> source(std::size_t{kSpriteW} * kSpriteH), target(std::size_t{kW} * kH);
  for (int y = 0; y < kSpriteH; ++y)
    for (int x = 0; x < kSpriteW; ++x) {
      const std::uint32_t a = 255 - MaskAt(x, y);
      const std::uint32_t c = static_cast<std::uint32_t>((x + y) * 2654435761u);
      const auto pre = [&](int shift) { return (((c >> shift) & 255) * a / 255) << shift; };
      source[std::size_t(y) * kSpriteW + x] = a << 24 | pre(16) | pre(8) | pre(0);
    }
  for (std::size_t i = 0; i < target.size(); ++i)
    target[i] = 0xFF000000u | static_cast<std::uint32_t>(i * 2654435761u >> 8);
  pixman_image_t* src =
      pixman_image_create_bits(PIXMAN_a8r8g8b8, kSpriteW, kSpriteH, source.data(), kSpriteW * 4);
  pixman_image_t* dst = pixman_image_create_bits(PIXMAN_a8r8g8b8, kW, kH, target.data(), kW * 4);
  for (auto _ : state) {
    pixman_image_composite32(PIXMAN_OP_OVER, src, nullptr, dst, 0, 0, 0, 0, 300, 150, kSpriteW,
                             kSpriteH);
    benchmark::DoNotOptimize(target.data());
  }
  pixman_image_unref(src);
  pixman_image_unref(dst);
}

// Registers a pair: korv's step against its reference, with the ratio it aims to stay within.
void Pair(const std::string& measured, void (*ours)(benchmark::State&), const char* oursLabel,
          void (*reference)(benchmark::State&), const char* referenceLabel, double target) {
  Register(
      Ours(measured),
      [ours, target](benchmark::State& s) {
        ours(s);
        SetTarget(s, target);
      },
      oursLabel)
      ->Unit(benchmark::kMicrosecond)
      ->UseRealTime();
  Register(Reference(measured), reference, referenceLabel)
      ->Unit(benchmark::kMicrosecond)
      ->UseRealTime();
}

const bool registered = [] {
  const std::string memcpy = "memcpy of the bytes it reads and writes";
  Pair("stage: ComposeFrame 800x600, 3 characters, 20 alpha sprites 200x300", BM_ComposeStage,
       "korv ComposeFrame", BM_ComposeStageMemcpy,
       ("memcpy moves " + std::to_string(kComposeBytes / 2) +
        " bytes (read + written = " + std::to_string(kComposeBytes) + ")")
           .c_str(),
       1.5);
  Pair("stage: one cross-fade step over 800x600", BM_CrossFadeStep, "korv CrossFadeStep",
       BM_CrossFadeStepMemcpy, memcpy.c_str(), 3);
  Pair("stage: one soft mask-fade step over 800x600", BM_SoftMaskStep, "korv SoftMaskStep",
       BM_SoftMaskStepMemcpy, memcpy.c_str(), 3);
  Pair("stage: alpha BlitSprite 200x300 onto 800x600", BM_BlitAlphaSprite,
       "korv BlitSprite (alpha layout)", BM_BlitAlphaSpritePixman, "pixman OVER on a8r8g8b8", 0.8);
  return true;
}();

}  // namespace
}  // namespace korv::bench
