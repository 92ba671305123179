// The handlers of the text commands: message window, waits and lookback (the table is in
// commands.cpp).
#pragma once

#include <span>

#include "core/engine.h"

namespace korv {

// A const at namespace scope is private to its source file by default; extern makes this one table
// shared. A span does not own its entries, so the array behind it must live as long as the table
// is used.
extern const std::span<const CommandEntry> kTextCommands;

// Message window
void cmd_br(Engine&);
void cmd_checkpage(Engine&);
void cmd_erasetextwindow(Engine&);
void cmd_font(Engine&);
void cmd_getnextline(Engine&);
void cmd_gettag(Engine&);
void cmd_gettext(Engine&);
void cmd_indent(Engine&);
void cmd_isfull(Engine&);
void cmd_ispage(Engine&);
void cmd_kinsoku(Engine&);
void cmd_linkcolor(Engine&);
void cmd_locate(Engine&);
void cmd_mojitype(Engine&);
void cmd_puttext(Engine&);
void cmd_rubyoff(Engine&);
void cmd_rubyon(Engine&);
void cmd_setcolor(Engine&);
void cmd_setwindow(Engine&);
void cmd_setwindow2(Engine&);
void cmd_setwindow3(Engine&);
void cmd_shadedistance(Engine&);
void cmd_spfont(Engine&);
void cmd_drawtext(Engine&);
void cmd_logsp(Engine&);
void cmd_logsp2(Engine&);
void cmd_logsph(Engine&);
void cmd_logsph2(Engine&);
void cmd_strsp(Engine&);
void cmd_strsph(Engine&);
void cmd_tateyoko(Engine&);
void cmd_textclear(Engine&);
void cmd_textcommit(Engine&);
void cmd_texthide(Engine&);
void cmd_textmode(Engine&);
void cmd_textoff(Engine&);
void cmd_texton(Engine&);
void cmd_textshow(Engine&);
void cmd_textspeed(Engine&);
void cmd_textspeeddefault(Engine&);

// Waits, skip and automatic modes, timers
void cmd_setcursor(Engine&);
void cmd_abssetcursor(Engine&);
void cmd_getcursorpos(Engine&);
void cmd_autoclick(Engine&);
void cmd_automode(Engine&);
void cmd_automode_time(Engine&);
void cmd_automode_time2(Engine&);
void cmd_click(Engine&);
void cmd_clickclear(Engine&);
void cmd_clickpos(Engine&);
void cmd_delay(Engine&);
void cmd_getmousepos(Engine&);
void cmd_gettimer(Engine&);
void cmd_isskip(Engine&);
void cmd_kidokumode(Engine&);
void cmd_lrclick(Engine&);
void cmd_resettimer(Engine&);
void cmd_skipoff(Engine&);
void cmd_spwait(Engine&);
void cmd_wait(Engine&);
void cmd_waittimer(Engine&);

// Lookback and the page log
void cmd_getlog(Engine&);
void cmd_getlogtext(Engine&);
void cmd_gettaglog(Engine&);
void cmd_lookbackbutton(Engine&);
void cmd_lookbackcolor(Engine&);
void cmd_lookbackflush(Engine&);
void cmd_lookbackoff(Engine&);
void cmd_lookbackon(Engine&);
void cmd_lookbackvoice(Engine&);
void cmd_rlookback(Engine&);

// Definition-block settings
void cmd_clickstr(Engine&);
// Takes no arguments and only switches the setting on; ResetTextSettings does not switch it off
// again.
void cmd_clickskippage(Engine&);
// Takes two texts, the start set and then the end set, and replaces both, so characters added
// earlier by addkinsoku are lost.
void cmd_setkinsoku(Engine&);
// Takes the same two texts but extends the current sets, which after a reset are the defaults.
void cmd_addkinsoku(Engine&);
void cmd_defaultfont(Engine&);
void cmd_defaultspeed(Engine&);
void cmd_windowchip(Engine&);
// With 0 a page is dropped as soon as it is committed, leaving just the current one to read back.
void cmd_maxkaisoupage(Engine&);
// Takes the up sprite and then the down sprite, separated by a comma.
void cmd_lookbacksp(Engine&);
// Takes the click sound and then the page sound; ResetTextSettings empties both.
void cmd_clickvoice(Engine&);
void cmd_ctrlalt(Engine&);
void cmd_mode_ext(Engine&);
// The first colour is for choices at rest, the second for the highlighted one.
void cmd_selectcolor(Engine&);
void cmd_selectvoice(Engine&);

// The start values of the settings each definition-block pass restores.
void ResetTextSettings(Engine& engine);
}  // namespace korv
