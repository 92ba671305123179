// The lead-byte test of code page 936: every walk through text by characters uses it.
#pragma once

#include <cstddef>
#include <string_view>

namespace korv {

constexpr bool IsLeadByte(unsigned char c) { return c >= 0x81 && c <= 0xFE; }

// The bytes of the drawn cell at the offset: two, except a single-byte character followed
// by a lead byte, which takes a cell of its own (pairing it would split every character
// after it).
constexpr std::size_t CellBytes(std::string_view text, std::size_t offset) {
  if (offset + 1 >= text.size()) return 2;
  const auto c = static_cast<unsigned char>(text[offset]);
  const auto next = static_cast<unsigned char>(text[offset + 1]);
  return !IsLeadByte(c) && IsLeadByte(next) ? 1 : 2;
}

}  // namespace korv
