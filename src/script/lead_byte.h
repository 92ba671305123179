// The lead-byte test of code page 936: every walk through text by characters uses it.
#pragma once

namespace korv {

constexpr bool IsLeadByte(unsigned char c) { return c >= 0x81 && c <= 0xFE; }

}  // namespace korv
