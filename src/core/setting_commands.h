// The handlers of the definition-block settings (the table is in commands.cpp).
#pragma once

namespace korv {

// The forward declaration is enough because the handlers take the engine by reference. They share
// one signature, and a handler with arguments reads them from the script itself.
struct Engine;

// Text, waits and lookback
void cmd_clickstr(Engine&);
void cmd_clickskippage(Engine&);
void cmd_setkinsoku(Engine&);
// Extends the lists that cmd_setkinsoku replaces, so the order of the two in a script matters.
void cmd_addkinsoku(Engine&);
void cmd_defaultfont(Engine&);
void cmd_defaultspeed(Engine&);
void cmd_windowchip(Engine&);
void cmd_maxkaisoupage(Engine&);
void cmd_lookbacksp(Engine&);
void cmd_clickvoice(Engine&);
void cmd_ctrlalt(Engine&);
void cmd_mode_ext(Engine&);
// Stage, effects, buttons and selection
void cmd_windowback(Engine&);
void cmd_humanz(Engine&);
void cmd_humanpos(Engine&);
void cmd_underline(Engine&);
void cmd_bgalia(Engine&);
void cmd_noteraseman(Engine&);
void cmd_effectblank(Engine&);
void cmd_effectcut(Engine&);
void cmd_createdummy(Engine&);
void cmd_selectcolor(Engine&);
void cmd_selectvoice(Engine&);
void cmd_usewheel(Engine&);
void cmd_useescspc(Engine&);
void cmd_btnnowindowerase(Engine&);
void cmd_mode_velin(Engine&);
void cmd_mode_orla(Engine&);
// Sound
void cmd_defvoicevol(Engine&);
void cmd_defsevol(Engine&);
void cmd_defbgmvol(Engine&);
// Stores into the same field as cmd_defbgmvol; the later of the two wins.
void cmd_defmp3vol(Engine&);
// Sets a flag in the host settings, not in the sound settings.
void cmd_delbgmvol(Engine&);
// Accepted without any effect.
void cmd_dsound(Engine&);
void cmd_nodv(Engine&);
void cmd_mode_wave_demo(Engine&);
// Keeps the text in lower case; a 51st entry is a script error.
void cmd_soundpressplgin(Engine&);
// Saving, logs, menus and plug-ins
void cmd_savedir(Engine&);
void cmd_savename(Engine&);
void cmd_savenumber(Engine&);
void cmd_errorsave(Engine&);
void cmd_globalon(Engine&);
void cmd_labellog(Engine&);
void cmd_kidokuskip(Engine&);
void cmd_versionstr(Engine&);
void cmd_settextspeed(Engine&);
void cmd_menuselectcolor(Engine&);
void cmd_menuselectvoice(Engine&);
void cmd_rmode(Engine&);
void cmd_setlayer(Engine&);

}  // namespace korv
