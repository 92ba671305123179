// The graphics subsystem's command table.
#include "graphics/graphics_commands.h"

namespace korv {
namespace {

// Each row pairs a script word with the function that handles it. Two words may share a handler:
// bgcopy and bgcpy do, and so do yugami and flushout, so a change to either function alters both
// words. Each of the two groups is alphabetical, but the table as a whole is not, since bgalia
// follows yugami. A binary search over all the rows would therefore miss words.
constexpr CommandEntry kTable[] = {
    {"allsphide", cmd_allsphide},
    {"allspresume", cmd_allspresume},
    {"amsp", cmd_amsp},
    {"bg", cmd_bg},
    {"bgcopy", cmd_bgcopy},
    {"bgcpy", cmd_bgcopy},
    {"cell", cmd_cell},
    {"cl", cmd_cl},
    {"csel", cmd_csel},
    {"cselgoto", cmd_cselgoto},
    {"csp", cmd_csp},
    {"customsel", cmd_customsel},
    {"effect", cmd_effect},
    {"filelog", cmd_filelog},
    {"flushout", cmd_flushout},
    {"getcselnum", cmd_getcselnum},
    {"getcselstr", cmd_getcselstr},
    {"geteffectspeed", cmd_geteffectspeed},
    {"getspmode", cmd_getspmode},
    {"getspsize", cmd_getspsize},
    {"humanorder", cmd_humanorder},
    {"jpegmode", cmd_jpegmode},
    {"ld", cmd_ld},
    {"lsp", cmd_lsp},
    {"lsph", cmd_lsph},
    {"monocro", cmd_monocro},
    {"mousecursor", cmd_mousecursor},
    {"msp", cmd_msp},
    {"nega", cmd_nega},
    {"noloaderror", cmd_noloaderror},
    {"print", cmd_print},
    {"quake", cmd_quake},
    {"quakex", cmd_quakex},
    {"quakey", cmd_quakey},
    {"repaint", cmd_repaint},
    {"select", cmd_select},
    {"selgosub", cmd_selgosub},
    {"selnum", cmd_selnum},
    {"seteffectspeed", cmd_seteffectspeed},
    {"sp_rgb_gradation", cmd_sp_rgb_gradation},
    {"spi", cmd_spi},
    {"spreload", cmd_spreload},
    {"tal", cmd_tal},
    {"transmode", cmd_transmode},
    {"vsp", cmd_vsp},
    {"windoweffect", cmd_windoweffect},
    {"yugami", cmd_flushout},
    // Definition-block settings
    {"bgalia", cmd_bgalia},
    {"btnnowindowerase", cmd_btnnowindowerase},
    {"createdummy", cmd_createdummy},
    {"effectblank", cmd_effectblank},
    {"effectcut", cmd_effectcut},
    {"humanpos", cmd_humanpos},
    {"humanz", cmd_humanz},
    {"mode_orla", cmd_mode_orla},
    {"mode_velin", cmd_mode_velin},
    {"noteraseman", cmd_noteraseman},
    {"underline", cmd_underline},
    {"useescspc", cmd_useescspc},
    {"usewheel", cmd_usewheel},
    {"windowback", cmd_windowback},
};

}  // namespace

// The span takes its length from the array, so a new row needs no count changed elsewhere. It owns
// nothing and points at kTable, which lives as long as the program.
const std::span<const CommandEntry> kGraphicsCommands{kTable};

}  // namespace korv
