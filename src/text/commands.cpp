/*
 * Binds the script names of the text, wait and page log commands to their handlers and publishes
 * them as one read-only span. The rows live in a compile-time array with static storage, so the
 * span stays valid for the whole run. The file holds no logic of its own; a command becomes
 * visible to users of the span by having a row here.
 */
#include <array>

#include "text/text_commands.h"

namespace korv {
namespace {

// std::to_array takes the size from the rows, so adding one needs no count. The row with the empty
// name must stay last: the span is cut one row short, and a row placed behind it would be left out
// while the null handler was published. Within each group the names are in alphabetical order, and
// two names may share a handler, as font and setfont do.
constexpr auto kTable = std::to_array<CommandEntry>({
    // Message window
    {"br", cmd_br},
    {"checkpage", cmd_checkpage},
    {"erasetextwindow", cmd_erasetextwindow},
    {"font", cmd_font},
    {"getnextline", cmd_getnextline},
    {"gettag", cmd_gettag},
    {"gettext", cmd_gettext},
    {"indent", cmd_indent},
    {"isfull", cmd_isfull},
    {"ispage", cmd_ispage},
    {"kinsoku", cmd_kinsoku},
    {"layermessage", cmd_layermessage},
    {"linkcolor", cmd_linkcolor},
    {"locate", cmd_locate},
    {"mojitype", cmd_mojitype},
    {"puttext", cmd_puttext},
    {"rubyoff", cmd_rubyoff},
    {"rubyon", cmd_rubyon},
    {"setcolor", cmd_setcolor},
    {"setfont", cmd_font},
    {"setwindow", cmd_setwindow},
    {"setwindow2", cmd_setwindow2},
    {"setwindow3", cmd_setwindow3},
    {"shadedistance", cmd_shadedistance},
    {"spfont", cmd_spfont},
    {"tateyoko", cmd_tateyoko},
    {"textclear", cmd_textclear},
    {"textcommit", cmd_textcommit},
    {"texthide", cmd_texthide},
    {"textmode", cmd_textmode},
    {"textoff", cmd_textoff},
    {"texton", cmd_texton},
    {"textshow", cmd_textshow},
    {"textspeed", cmd_textspeed},
    {"textspeeddefault", cmd_textspeeddefault},
    // Waits, skip and automatic modes, timers
    {"autoclick", cmd_autoclick},
    {"automode", cmd_automode},
    {"automode_time", cmd_automode_time},
    {"automode_time2", cmd_automode_time2},
    {"click", cmd_click},
    {"clickclear", cmd_clickclear},
    {"clickpos", cmd_clickpos},
    {"delay", cmd_delay},
    {"getmousepos", cmd_getmousepos},
    {"gettimer", cmd_gettimer},
    {"isskip", cmd_isskip},
    {"kidokumode", cmd_kidokumode},
    {"lrclick", cmd_lrclick},
    {"resettimer", cmd_resettimer},
    {"skipoff", cmd_skipoff},
    {"spwait", cmd_spwait},
    {"wait", cmd_wait},
    {"waittimer", cmd_waittimer},
    // Lookback and the page log
    {"getlog", cmd_getlog},
    {"getlogtext", cmd_getlogtext},
    {"gettaglog", cmd_gettaglog},
    {"lookbackbutton", cmd_lookbackbutton},
    {"lookbackcolor", cmd_lookbackcolor},
    {"lookbackflush", cmd_lookbackflush},
    {"lookbackoff", cmd_lookbackoff},
    {"lookbackon", cmd_lookbackon},
    {"lookbackvoice", cmd_lookbackvoice},
    {"rlookback", cmd_rlookback},
    {"", nullptr},
});

}  // namespace

// The last row only keeps the table non-empty while it is being filled.
const std::span<const CommandEntry> kTextCommands{kTable.data(), kTable.size() - 1};

}  // namespace korv
