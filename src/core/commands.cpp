// The core's command table.
#include "core/alias_commands.h"
#include "core/core_commands.h"
#include "core/dispatch.h"

namespace korv {
namespace {

// Names stand in byte order, which puts r_trap before reset because "_" sorts below the small
// letters; a new entry belongs at its place in that order. Of the assignment and arithmetic
// commands, just add and mov are listed here.
constexpr CommandEntry kTable[] = {
    {"add", cmd_add},
    {"break", cmd_break},
    {"definereset", cmd_definereset},
    {"defsub", cmd_defsub},
    {"dim", cmd_dim},
    {"end", cmd_end},
    {"for", cmd_for},
    {"game", cmd_game},
    {"getparam", cmd_getparam},
    {"getret", cmd_getret},
    {"gosub", cmd_gosub},
    {"goto", cmd_goto},
    {"if", cmd_if},
    {"intlimit", cmd_intlimit},
    {"jumpb", cmd_jumpb},
    {"jumpf", cmd_jumpf},
    {"labelexist", cmd_labelexist},
    {"linepage", cmd_linepage},
    {"linepage2", cmd_linepage2},
    {"loadgosub", cmd_loadgosub},
    {"lr_trap", cmd_lr_trap},
    {"lr_trap2", cmd_lr_trap2},
    {"lr_trap_value", cmd_lr_trap_value},
    {"mov", cmd_mov},
    {"next", cmd_next},
    {"noreturn", cmd_noreturn},
    {"notif", cmd_notif},
    {"numalias", cmd_numalias},
    {"pretextgosub", cmd_pretextgosub},
    {"r_trap", cmd_r_trap},
    {"reset", cmd_reset},
    {"return", cmd_return},
    {"rgosub", cmd_rgosub},
    {"skip", cmd_skip},
    {"stralias", cmd_stralias},
    {"tablegoto", cmd_tablegoto},
    {"texec", cmd_texec},
    {"textgosub", cmd_textgosub},
    {"timertrap", cmd_timertrap},
    {"trap", cmd_trap},
    {"trap2", cmd_trap2},
    {"zenkakko", cmd_zenkakko},
};

}  // namespace

// A view of the table, not a copy. The array has static storage, so the view stays valid
// throughout the run, and its length follows the array when an entry is added.
const std::span<const CommandEntry> kCoreCommands{kTable};

}  // namespace korv
