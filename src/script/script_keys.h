// The exclusive-or keys of the two scrambled script files. Any tool that writes such files
// must use the same values.
#pragma once

namespace korv {

inline constexpr unsigned char kZatScriptKey = 0x71;  // "korvtext.zat"
inline constexpr unsigned char kDatScriptKey = 0xA5;  // "korvtext.dat"

}  // namespace korv
