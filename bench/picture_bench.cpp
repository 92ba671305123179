// Picture and archive hot paths: JPEG decoding against the library's own plain decode, the
// spb and LZSS decoders and the bitmap reader (32-bit and RLE8 files) against a memcpy of
// their pixels, and archive lookups in a large index against a small one (a per-lookup scan
// would grow with the entry count).
#include <cstring>
#include <random>
#include <vector>

#include <benchmark/benchmark.h>

#include "archive/archive.h"
#include "archive/lzss.h"
#include "archive/pack.h"
#include "archive/spb.h"
#include "bench_support.h"
#include "core/engine.h"
#include "graphics/bmp_reader.h"
#include "graphics/bmp_writer.h"
#include "graphics/picture_files.h"
#include "platform/files.h"
#include "platform/headless/headless_backend.h"
#include "platform/jpeg_writer.h"

namespace korv::bench {
namespace {

// At 3 bytes a pixel this is 6,220,800 bytes, the 6 MB of the titles and labels below.
constexpr int kWidth = 1920, kHeight = 1080;

// A photograph-like picture: smooth gradients with some noise, so codecs do real work.
const Surface& Picture() {
  static const Surface picture = [] {
    Surface s = MakeBlankSurface(kWidth, kHeight);
    // The fixed seed gives the same noise on every run, so figures from different runs describe
    // the same picture.
    std::mt19937 random(1);
    for (int y = 0; y < kHeight; ++y) {
      std::uint8_t* row = s.RowFromTop(y);
      for (int x = 0; x < kWidth; ++x) {
        // The noise runs from -4 to 4. The remainder is cast to int before the subtraction,
        // because the generator's values are unsigned and could not go below zero.
        const int noise = static_cast<int>(random() % 9) - 4;
        // Without the clamp, noise of -4 at x = 0 would wrap to 252, a bright speck in a dark
        // area. The upper ends stay below 255 anyway: 1919 / 8 + 4 = 243 here.
        row[x * 3] = static_cast<std::uint8_t>(std::clamp(x / 8 + noise, 0, 255));
        row[x * 3 + 1] = static_cast<std::uint8_t>(std::clamp(y / 5 + noise, 0, 255));
        row[x * 3 + 2] = static_cast<std::uint8_t>(std::clamp((x + y) / 12 + noise, 0, 255));
      }
    }
    return s;
  }();
  return picture;
}

// Encoded once and used by both JPEG benchmarks, so they decode the same bytes.
const std::string& JpegBytes() {
  static const std::string bytes = EncodeJpeg(Picture().View(), 90);
  return bytes;
}

// A view only: the string must outlive the span. The callers below pass strings that live through
// the whole benchmark.
std::span<const std::uint8_t> Span(const std::string& s) {
  return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

void BM_KorvJpeg(benchmark::State& state) {
  for (auto _ : state) {
    // A new Surface on each pass keeps the allocation of the pixels in the figure, to match the
    // fresh buffer of BM_LibjpegPlain.
    Surface s;
    if (!DecodeJpegPicture(Span(JpegBytes()), s)) state.SkipWithError("decode failed");
    benchmark::DoNotOptimize(s.pixels.data());
  }
}

void BM_LibjpegPlain(benchmark::State& state) {
  std::vector<unsigned char> rgb;
  for (auto _ : state) {
    rgb.clear();
    rgb.shrink_to_fit();  // a fresh buffer each time, as a load makes
    if (!DecodeJpegPlain(JpegBytes(), rgb)) state.SkipWithError("decode failed");
    benchmark::DoNotOptimize(rgb.data());
  }
}

void BM_KorvSpb(benchmark::State& state) {
  // Static because the library may call this function several times while it settles on an
  // iteration count; the picture is packed only once, outside the timed loop.
  static const std::string packed = EncodeSpbPicture(Picture());
  for (auto _ : state) {
    Surface s;
    DecodeSpbPicture(Span(packed), s);
    benchmark::DoNotOptimize(s.pixels.data());
  }
}

void BM_KorvLzss(benchmark::State& state) {
  // A bitmap file as games pack them: header and rows of a picture with flat areas.
  static const std::string raw = [] {
    Surface s = MakeBlankSurface(kWidth, kHeight);
    // The value changes only every 96 bytes (32 pixels) and every 64 rows, which gives the encoder
    // long repeats. At x = 200, y = 130 it is 2 × 7 + 2 = 16; sums above 255 wrap in the cast.
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth * 3; ++x)
        s.RowFromTop(y)[x] = static_cast<std::uint8_t>((x / 96) * 7 + y / 64);
    return std::string(reinterpret_cast<const char*>(s.pixels.data()), s.pixels.size());
  }();
  static const std::string packed = EncodeLzss(Span(raw));
  // The window and the output string are kept between passes. clear() leaves the string's capacity
  // alone, so later passes can write without allocating again.
  LzssWindow window;
  std::string out;
  for (auto _ : state) {
    out.clear();
    DecodeLzss(Span(packed), window, out, raw.size());
    benchmark::DoNotOptimize(out.data());
  }
  // Checks the last pass only, after the timing has ended, so the comparison costs nothing in the
  // figure.
  if (out != raw) state.SkipWithError("round trip differs");
}

void BM_MemcpyPicture(benchmark::State& state) {
  const Surface& picture = Picture();
  for (auto _ : state) {
    // The vector is allocated and zeroed before the copy, so the reference time holds more than
    // the bare memcpy.
    std::vector<std::uint8_t> copy(picture.pixels.size());
    std::memcpy(copy.data(), picture.pixels.data(), copy.size());
    benchmark::DoNotOptimize(copy.data());
  }
}

// The picture as a 32-bit bitmap file (blue, green, red, an unused byte).
const std::string& Bmp32Bytes() {
  static const std::string bytes = [] {
    Surface s;
    MakeBlankSurface(s, kWidth, kHeight, 32);
    // Target pixels are 4 bytes apart and source pixels 3, so three bytes are copied and the
    // fourth stays as MakeBlankSurface left it.
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x)
        std::memcpy(s.RowFromTop(y) + x * 4, Picture().RowFromTop(y) + x * 3, 3);
    return EncodeBmpFile(s);
  }();
  return bytes;
}

// An 8-bit picture of flat areas, as an RLE8 file: runs of up to 255 pixels, a line end
// after each row.
const std::string& Rle8Bytes() {
  static const std::string bytes = [] {
    Surface s;
    MakeBlankSurface(s, kWidth, kHeight, 8);
    // Four bytes an entry: entry 10 is 10, 245, 5, 0. All 256 are filled, which the 256 * 4 in the
    // cut below relies on.
    for (int i = 0; i < 256; ++i)
      s.palette.insert(s.palette.end(),
                       {static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(255 - i),
                        static_cast<std::uint8_t>(i / 2), 0});
    // Keeps the 14-byte file header, the 40-byte info header and the 1024 palette bytes, 1078 in
    // all; the plain rows after them are dropped and the runs below take their place.
    std::string file = EncodeBmpFile(s).substr(0, 54 + 256 * 4);
    file[30] = 1;  // compression: RLE8
    for (int y = 0; y < kHeight; ++y) {
      for (int x = 0; x < kWidth;) {
        // A run's length must fit one byte, stay in the row and stop where the colour changes, at
        // the next multiple of 96. Here the last bound decides: x = 0 gives 96, and 1920 / 96 = 20
        // runs fill a row.
        const int run = std::min({255, kWidth - x, 96 - x % 96});
        file += static_cast<char>(run);
        // The largest index is 19 × 7 + 1079 / 64 = 133 + 16 = 149, inside the palette.
        file += static_cast<char>((x / 96) * 7 + y / 64);
        x += run;
      }
      // The length is passed because the literal starts with a zero byte; without it the string
      // would be empty and the row would get no end mark. The same holds for the end-of-bitmap
      // mark 0, 1 below.
      file += std::string("\0\0", 2);
    }
    return file + std::string("\0\1", 2);
  }();
  return bytes;
}

void ReadBmpBytes(benchmark::State& state, const std::string& bytes) {
  for (auto _ : state) {
    Surface s;
    if (!ReadBmp(Span(bytes), s)) state.SkipWithError("read failed");
    benchmark::DoNotOptimize(s.pixels.data());
  }
}

void MemcpyBytes(benchmark::State& state, std::size_t size) {
  const std::vector<std::uint8_t> from(size, 7);
  for (auto _ : state) {
    std::vector<std::uint8_t> copy(size);
    std::memcpy(copy.data(), from.data(), size);
    benchmark::DoNotOptimize(copy.data());
  }
}

// FindInArchive in an index of n entries, cycling over all names.
void Lookups(benchmark::State& state, int entries) {
  TempDir game("lookup-" + std::to_string(entries));
  std::vector<PackedEntry> packed;
  std::vector<std::string> names;
  for (int i = 0; i < entries; ++i) {
    // The name asked for differs from the packed one in case and slash: CG/Scene7.BMP against
    // cg\scene7.bmp. A lookup succeeds only if both come down to the same key, so that work is
    // part of the time.
    names.push_back("CG/Scene" + std::to_string(i) + ".BMP");
    packed.push_back({"cg\\scene" + std::to_string(i) + ".bmp", 0, "x", 1});
  }
  game.Write("arc.kpa", BuildKpaArchive(packed));
  HeadlessOptions options;
  options.gameDir = game.Path();
  HeadlessBackend backend(options);
  auto engine = std::make_unique<Engine>(backend.platform());
  engine->archives.settings.enabled = true;
  BuildArchiveIndex(*engine);
  std::size_t at = 0, found = 0;
  for (auto _ : state) {
    found += FindInArchive(*engine, names[at]).has_value();
    // 7919 shares no factor with 500 or 50000, so every name comes up once before any repeats.
    // With 500 names the order is 0, 419, 338, 257, which also avoids walking the names in
    // sequence.
    at = (at + 7919) % names.size();
  }
  // Each pass adds one when its name is found, so a single miss makes the sums differ.
  if (found != static_cast<std::size_t>(state.iterations()))
    state.SkipWithError("a name was not found");
}

void BM_FindInArchive50000(benchmark::State& state) { Lookups(state, 50000); }
void BM_FindInArchive500(benchmark::State& state) { Lookups(state, 500); }

constexpr char kJpeg[] = "JPEG 1920x1080 decode";
constexpr char kSpb[] = "spb 1920x1080 decode";
constexpr char kLzss[] = "LZSS decode of 6 MB";
constexpr char kBmp32[] = "BMP 1920x1080 32-bit read (to 24-bit)";
constexpr char kRle8[] = "BMP 1920x1080 RLE8 read (to 8-bit)";
constexpr char kFind[] = "FindInArchive, 50 000 entries against 500";

// For benchmarks that set no target themselves; the target is set after the timed loop has
// finished.
void WithTarget(benchmark::State& state, void (*run)(benchmark::State&), double ratio) {
  run(state);
  SetTarget(state, ratio);
}

// Runs before main, like any initializer at namespace scope. Both halves of a comparison are built
// from the same title, so the title constants above must be used for the two alike.
const bool registered = [] {
  const auto ms = benchmark::kMillisecond;
  Register(
      Ours(kJpeg), [](benchmark::State& s) { WithTarget(s, BM_KorvJpeg, 1.1); },
      "picture loader decode (bottom-up BGR Surface)")
      ->Unit(ms)
      ->UseRealTime();
  Register(Reference(kJpeg), BM_LibjpegPlain, "libjpeg-turbo plain decode (top-down RGB)")
      ->Unit(ms)
      ->UseRealTime();
  Register(
      Ours(kSpb), [](benchmark::State& s) { WithTarget(s, BM_KorvSpb, 20); }, "")
      ->Unit(ms)
      ->UseRealTime();
  Register(Reference(kSpb), BM_MemcpyPicture, "memcpy of the 6 MB of pixels")
      ->Unit(ms)
      ->UseRealTime();
  Register(
      Ours(kLzss), [](benchmark::State& s) { WithTarget(s, BM_KorvLzss, 10); }, "")
      ->Unit(ms)
      ->UseRealTime();
  Register(Reference(kLzss), BM_MemcpyPicture, "memcpy of the same bytes")->Unit(ms)->UseRealTime();
  Register(
      Ours(kBmp32),
      [](benchmark::State& s) {
        // The file is built while the argument is evaluated, before the timed loop in ReadBmpBytes
        // starts.
        ReadBmpBytes(s, Bmp32Bytes());
        SetTarget(s, 3);
      },
      "ReadBmp of the file: 4 bytes a pixel into 3")
      ->Unit(ms)
      ->UseRealTime();
  Register(
      Reference(kBmp32),
      [](benchmark::State& s) { MemcpyBytes(s, std::size_t{kWidth} * kHeight * 4); },
      "memcpy of the file's 8.3 MB of pixels")
      ->Unit(ms)
      ->UseRealTime();
  Register(
      Ours(kRle8),
      [](benchmark::State& s) {
        ReadBmpBytes(s, Rle8Bytes());
        SetTarget(s, 5);
      },
      "ReadBmp of runs of up to 255 pixels")
      ->Unit(ms)
      ->UseRealTime();
  Register(
      Reference(kRle8), [](benchmark::State& s) { MemcpyBytes(s, std::size_t{kWidth} * kHeight); },
      "memcpy of the 2 MB of 8-bit pixels")
      ->Unit(ms)
      ->UseRealTime();
  Register(
      Ours(kFind), [](benchmark::State& s) { WithTarget(s, BM_FindInArchive50000, 3); },
      "one hash lookup either way; the larger index only misses the cache more (a scan "
      "per lookup would take about 100 times as long)");
  // The reference is the same lookup in a smaller index, not another library. Neither half sets a
  // unit, so the times appear in the library's default, nanoseconds.
  Register(Reference(kFind), BM_FindInArchive500, "lookup among 500 entries");
  return true;
}();

}  // namespace
}  // namespace korv::bench
