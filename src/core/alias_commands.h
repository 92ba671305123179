// numalias, stralias, dim and intlimit, plus the limits of the array table they enforce.
#pragma once

#include <cstdint>

namespace korv {

struct Engine;

inline constexpr int kMaxArrays = 4096;
inline constexpr int kMaxArrayDimensions = 20;
// Far beyond any game; keeps a typing slip in a dim from exhausting memory.
inline constexpr std::int64_t kMaxArrayElements = std::int64_t{1} << 24;
inline constexpr std::int64_t kMaxTotalArrayElements = kMaxArrayElements * 4;

void cmd_numalias(Engine& engine);
void cmd_stralias(Engine& engine);
void cmd_dim(Engine& engine);
void cmd_intlimit(Engine& engine);

}  // namespace korv
