// Call stack, traps, hooks and result registers of the control-flow commands.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace korv {

// 1000 slots shared by return frames (one offset ≥ 0) and loop frames (variable, limit,
// step, −body offset ≤ 0 on top).
struct CallStack {
  static constexpr int kCapacity = 1000;
  std::array<std::int32_t, kCapacity> slots{};
  int count = 0;

  bool Full() const { return count >= kCapacity; }
  bool TopIsLoopFrame() const { return count > 0 && slots[count - 1] <= 0; }
};

struct Traps {
  std::string clickLabel;  // empty = no click trap
  int clickState = 0;      // 0 armed, 1 stopped, 2 stopped and fired meanwhile
  bool firesInSkipMode = false;
  bool lrFlag = false;
  bool rFlag = false;
  bool timerActive = false;
  std::string timerLabel;
  std::uint32_t deadline = 0;
  int timerState = 0;
  bool clickValueArmed = false;
  int clickValueVariable = 0;
};

struct Hook {
  bool on = false;
  std::string label;
};

struct Hooks {
  Hook textgosub, pretextgosub, loadgosub, rgosub;
};

struct Results {
  std::int32_t number = 0;
  std::string text;
};

}  // namespace korv
