#include <array>

#include "text/text_commands.h"

namespace korv {
namespace {

constexpr auto kTable = std::to_array<CommandEntry>({
    // Message window
    // (message-window commands go here)
    // Waits, skip and automatic modes, timers
    // (wait commands go here)
    // Lookback and the page log
    // (lookback commands go here)
    {"", nullptr},
});

}  // namespace

// The last row only keeps the table non-empty while it is being filled.
const std::span<const CommandEntry> kTextCommands{kTable.data(), kTable.size() - 1};

}  // namespace korv
