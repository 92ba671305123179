// BlendTable: entry [a][b] = a × b / 255 truncated, so that no blend divides per pixel.
#pragma once

#include <array>
#include <cstdint>

namespace korv {

struct BlendTable {
  std::array<std::array<std::uint8_t, 256>, 256> entries;
  constexpr BlendTable() : entries{} {
    for (int a = 0; a < 256; ++a)
      for (int b = 0; b < 256; ++b) entries[a][b] = static_cast<std::uint8_t>(a * b / 255);
  }
  constexpr std::uint8_t operator()(int a, int b) const { return entries[a][b]; }
};

// Built once, at compile time.
inline constexpr BlendTable kBlendTable{};

}  // namespace korv
