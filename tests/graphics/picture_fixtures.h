// Small pictures made by the tests: bitmaps of every depth and PNG files with transparency.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "graphics/bmp_writer.h"
#include "graphics/surface.h"

namespace korv::test {

// A 24-bit picture whose pixel (x, y from the top) is blue x·7+y, green x+y·11, red seed.
inline Surface Pattern(int width, int height, int seed = 0) {
  Surface s = MakeBlankSurface(width, height);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      // Pixels are three bytes in the order blue, green, red.
      std::uint8_t* p = s.RowFromTop(y) + x * 3;
      // The casts keep the low eight bits, so large pictures wrap: x = 40, y = 0 gives 280, stored
      // as 24.
      p[0] = static_cast<std::uint8_t>(x * 7 + y);
      p[1] = static_cast<std::uint8_t>(x + y * 11);
      // Red is the seed plus x·y: seed 3 at (4, 5) gives 23.
      p[2] = static_cast<std::uint8_t>(seed + x * y);
    }
  return s;
}

// The standard fixes the output of mt19937, so one seed gives the same picture on every platform.
inline Surface Noise(int width, int height, unsigned seed) {
  Surface s = MakeBlankSurface(width, height);
  std::mt19937 random(seed);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width * 3; ++x) s.RowFromTop(y)[x] = static_cast<std::uint8_t>(random());
  return s;
}

// Returns blue, green, red, the order in memory; callers that need red first have to swap.
inline std::array<std::uint8_t, 3> PixelColour(const Surface& s, int x, int y) {
  const std::uint8_t* p = s.RowFromTop(y) + x * 3;
  return {p[0], p[1], p[2]};
}

// Makes the parent folders first, because ofstream does not create them. Binary mode keeps
// line-end bytes unchanged.
inline void WriteFile(const std::filesystem::path& path, const std::string& bytes) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary)
      .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

inline std::string BmpBytes(const Surface& s) { return EncodeBmpFile(s); }

// A PNG (8-bit RGBA, stored deflate blocks) of a picture with one opacity per pixel.
inline std::string RgbaPng(const Surface& colour, const std::vector<std::uint8_t>& alpha) {
  // The CRC-32 that PNG uses. 0u - (c & 1) is all ones when the low bit is set and zero otherwise,
  // so the polynomial is applied without a branch.
  auto crc = [](const std::string& data) {
    std::uint32_t c = 0xFFFFFFFFu;
    for (unsigned char b : data) {
      c ^= b;
      for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1)));
    }
    return c ^ 0xFFFFFFFFu;
  };
  // PNG stores its numbers with the highest byte first.
  auto be32 = [](std::uint32_t v) {
    return std::string{static_cast<char>(v >> 24), static_cast<char>(v >> 16),
                       static_cast<char>(v >> 8), static_cast<char>(v)};
  };
  // The length counts the data alone, while the checksum covers the type and the data.
  auto chunk = [&](const std::string& type, const std::string& data) {
    return be32(static_cast<std::uint32_t>(data.size())) + type + data + be32(crc(type + data));
  };
  std::string raw;
  for (int y = 0; y < colour.height; ++y) {
    // Every PNG row starts with its filter type; 0 means unfiltered.
    raw.push_back('\0');
    for (int x = 0; x < colour.width; ++x) {
      const auto p = PixelColour(colour, x, y);
      raw.push_back(static_cast<char>(p[2]));
      raw.push_back(static_cast<char>(p[1]));
      raw.push_back(static_cast<char>(p[0]));
      // Opacities run row by row from the top, so alpha needs width × height entries. In a picture
      // 4 wide, pixel (1, 2) takes entry 9.
      raw.push_back(static_cast<char>(alpha[static_cast<std::size_t>(y) * colour.width + x]));
    }
  }
  std::string z = "\x78\x01";
  // A stored block has a 16-bit length, hence the step of 65535. The test for at == 0 gives empty
  // input its one final block.
  for (std::size_t at = 0; at < raw.size() || at == 0; at += 65535) {
    const std::size_t n = std::min<std::size_t>(65535, raw.size() - at);
    const bool last = at + n >= raw.size();
    z.push_back(last ? '\x01' : '\x00');
    // The length and then its complement follow, both with the low byte first.
    z.push_back(static_cast<char>(n & 0xFF));
    z.push_back(static_cast<char>(n >> 8));
    z.push_back(static_cast<char>(~n & 0xFF));
    z.push_back(static_cast<char>((~n >> 8) & 0xFF));
    z.append(raw, at, n);
    if (last) break;
  }
  // Adler-32 closes the zlib stream. It runs over the uncompressed bytes and, unlike the block
  // lengths, is written high byte first.
  std::uint32_t a = 1, b = 0;
  for (unsigned char c : raw) {
    a = (a + c) % 65521;
    b = (b + a) % 65521;
  }
  z += be32((b << 16) | a);
  // The explicit length 5 keeps the zero bytes, at which the literal would otherwise end.
  std::string header = be32(static_cast<std::uint32_t>(colour.width)) +
                       be32(static_cast<std::uint32_t>(colour.height)) +
                       std::string("\x08\x06\x00\x00\x00", 5);
  return std::string("\x89PNG\r\n\x1a\n", 8) + chunk("IHDR", header) + chunk("IDAT", z) +
         chunk("IEND", "");
}

}  // namespace korv::test
