// Golden frames: the PNGs of a run compared by their pixels with the stored ones in
// expect.frames/ (0001.png, 0002.png, …). A mismatch writes NNNN.actual.png beside the
// expected frame; KORV_REFRESH_FRAMES=1 rewrites the stored frames (on purpose, never in CI).
#pragma once

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/picture_decoders.h"

namespace korv::test {

using PngBytes = std::vector<std::uint8_t>;

inline std::optional<PngBytes> ReadPngFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  return PngBytes(std::istreambuf_iterator<char>(in), {});
}

inline void WritePngFile(const std::filesystem::path& path, const PngBytes& png) {
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(png.data()), std::streamsize(png.size()));
}

// "0001.png", "0001.actual.png", …
inline std::string FrameFileName(std::size_t index, const char* suffix) {
  char name[64];
  std::snprintf(name, sizeof name, "%04zu%s", index + 1, suffix);
  return name;
}

inline bool RefreshingFrames() {
  const char* refresh = std::getenv("KORV_REFRESH_FRAMES");
  return refresh != nullptr && std::string(refresh) == "1";
}

// Replaces the stored frames with the run's.
inline void StoreFrames(const std::vector<PngBytes>& frames,
                        const std::filesystem::path& expected) {
  std::filesystem::remove_all(expected);
  std::filesystem::create_directories(expected);
  for (std::size_t i = 0; i < frames.size(); ++i)
    WritePngFile(expected / FrameFileName(i, ".png"), frames[i]);
}

inline bool SamePixels(const PngBytes& a, const PngBytes& b) {
  const auto any = [](int, int) { return true; };
  const auto pa = DecodePng(a, any), pb = DecodePng(b, any);
  return pa && pb && pa->width == pb->width && pa->height == pb->height && pa->pixels == pb->pixels;
}

// As many frames as stored, each with the stored pixels.
inline void ExpectStoredFrames(const std::vector<PngBytes>& frames,
                               const std::filesystem::path& expected, const std::string& game) {
  std::size_t stored = 0;
  for (const auto& entry : std::filesystem::directory_iterator(expected))
    if (entry.path().extension() == ".png" &&
        entry.path().string().find(".actual.") == std::string::npos)
      ++stored;
  EXPECT_EQ(frames.size(), stored);
  for (std::size_t i = 0; i < frames.size(); ++i) {
    const std::string name = FrameFileName(i, ".png"), actual = FrameFileName(i, ".actual.png");
    const auto bytes = ReadPngFile(expected / name);
    const bool same = bytes && SamePixels(*bytes, frames[i]);
    if (!same)
      WritePngFile(expected / actual, frames[i]);
    else
      std::filesystem::remove(expected / actual);
    EXPECT_TRUE(same) << game << " frame " << name << " differs; see " << actual;
  }
}

}  // namespace korv::test
