// A photograph of the X screen as ImageMagick's import writes it (binary PPM), for the
// real-window tests.
#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace korv::test {

// Loads a binary PPM whole and gives its pixels as 0xRRGGBB numbers, so a test can compare a
// colour with one literal. A failed load yields a Photo of width 0; check the size before At,
// which tests no bounds.
struct Photo {
  int width = 0, height = 0;
  std::vector<std::uint8_t> rgb;
  std::uint32_t At(int x, int y) const {
    const std::size_t i = (static_cast<std::size_t>(y) * width + x) * 3;
    return (std::uint32_t{rgb[i]} << 16) | (std::uint32_t{rgb[i + 1]} << 8) | rgb[i + 2];
  }
};

inline Photo ReadPpm(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::string magic;
  int maxValue = 0;
  Photo photo;
  in >> magic >> photo.width >> photo.height >> maxValue;
  // Exactly one whitespace byte ends the header; skipping more could swallow pixel bytes.
  in.get();
  if (magic != "P6" || maxValue != 255 || photo.width <= 0 || photo.height <= 0) return {};
  photo.rgb.resize(static_cast<std::size_t>(photo.width) * photo.height * 3);
  in.read(reinterpret_cast<char*>(photo.rgb.data()),
          static_cast<std::streamsize>(photo.rgb.size()));
  if (!in) return {};
  return photo;
}

}  // namespace korv::test
