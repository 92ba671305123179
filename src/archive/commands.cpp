// The archive subsystem's command table.
#include "archive/archive_commands.h"

namespace korv {
namespace {

constexpr CommandEntry kTable[] = {
    {"addkpadir", cmd_addkpadir},
    {"arc", cmd_arc},
    {"kp2", cmd_kp2},
    {"kp3", cmd_kp3},
    {"kpa", cmd_kpa},
    {"kpadir", cmd_kpadir},
};

}  // namespace

const std::span<const CommandEntry> kArchiveCommands{kTable};

}  // namespace korv
