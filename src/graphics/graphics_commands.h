// The handlers of the graphics commands (the table is in commands.cpp).
#pragma once

#include <span>

#include "core/engine.h"

namespace korv {

// A span owns no entries, so the array it views must live as long as the program looks commands
// up. Without extern, a const at namespace scope would be private to each source file. Handlers
// take only the Engine: one with arguments reads them from the script itself, as cmd_transmode
// does through ReadName.
extern const std::span<const CommandEntry> kGraphicsCommands;

// Selection
void cmd_select(Engine&);
void cmd_selgosub(Engine&);
void cmd_selnum(Engine&);
void cmd_csel(Engine&);
void cmd_customsel(Engine&);
void cmd_getcselnum(Engine&);
void cmd_getcselstr(Engine&);
void cmd_cselgoto(Engine&);
// Background and characters
void cmd_bg(Engine&);
void cmd_ld(Engine&);
void cmd_cl(Engine&);
void cmd_tal(Engine&);
void cmd_humanorder(Engine&);
void cmd_print(Engine&);
void cmd_repaint(Engine&);
void cmd_bgcopy(Engine&);
void cmd_mousecursor(Engine&);
// Filters
void cmd_allsphide(Engine&);
void cmd_allspresume(Engine&);
void cmd_monocro(Engine&);
void cmd_nega(Engine&);
// Sprites
void cmd_lsp(Engine&);
void cmd_lsph(Engine&);
void cmd_csp(Engine&);
void cmd_vsp(Engine&);
void cmd_msp(Engine&);
void cmd_amsp(Engine&);
void cmd_cell(Engine&);
void cmd_spreload(Engine&);
void cmd_getspmode(Engine&);
void cmd_getspsize(Engine&);
void cmd_sp_rgb_gradation(Engine&);
// Picture settings (image_setting_commands.cpp)
void cmd_transmode(Engine&);
// Besides the retry as ".jpg", this keeps the first attempt's missing-file error quiet, since the
// retry has to get its turn before the script is stopped.
void cmd_jpegmode(Engine&);
// A load that finds nothing then returns false with an empty Surface, so callers must check the
// result before using pixels.
void cmd_noloaderror(Engine&);
void cmd_filelog(Engine&);
// The list it fills is emptied by ResetImageSettings, so a new pass has to name its plug-ins
// again.
void cmd_spi(Engine&);
// Effects
void cmd_effect(Engine&);
void cmd_windoweffect(Engine&);
void cmd_seteffectspeed(Engine&);
void cmd_geteffectspeed(Engine&);
void cmd_quake(Engine&);
void cmd_quakex(Engine&);
void cmd_quakey(Engine&);
void cmd_flushout(Engine&);

// Definition-block settings
void cmd_windowback(Engine&);
void cmd_humanz(Engine&);
void cmd_humanpos(Engine&);
void cmd_underline(Engine&);
void cmd_bgalia(Engine&);
void cmd_noteraseman(Engine&);
void cmd_effectblank(Engine&);
void cmd_effectcut(Engine&);
void cmd_createdummy(Engine&);
// Drawing and overlays
void cmd_bar(Engine&);
void cmd_barclear(Engine&);
void cmd_blt(Engine&);
void cmd_draw(Engine&);
void cmd_drawbg(Engine&);
void cmd_drawbg2(Engine&);
void cmd_drawclear(Engine&);
void cmd_drawfill(Engine&);
void cmd_drawsp(Engine&);
void cmd_drawsp2(Engine&);
void cmd_drawsp3(Engine&);
void cmd_ofscpy(Engine&);
void cmd_prnum(Engine&);
void cmd_prnumclear(Engine&);
// Author utilities
void cmd_bmpcut(Engine&);
void cmd_bw2a(Engine&);
void cmd_bw2a2(Engine&);
void cmd_bw2a3(Engine&);
void cmd_chainbmp(Engine&);
void cmd_convgif(Engine&);
void cmd_font2bmp(Engine&);
void cmd_grptest(Engine&);
void cmd_panoramatest(Engine&);
void cmd_usewheel(Engine&);
void cmd_useescspc(Engine&);
void cmd_btnnowindowerase(Engine&);
void cmd_mode_velin(Engine&);
void cmd_mode_orla(Engine&);

// The start values of the settings each definition-block pass restores (the standing
// characters' positions follow the screen size).
void ResetStageSettings(Engine& engine);
}  // namespace korv
