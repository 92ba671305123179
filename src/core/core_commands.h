// The handlers of the core's own commands (the table is in commands.cpp).
#pragma once

namespace korv {

struct Engine;
struct CachedCommand;

// Jumps
void cmd_goto(Engine&);
void cmd_gosub(Engine&);
void cmd_return(Engine&);
void cmd_noreturn(Engine&);
void cmd_jumpf(Engine&);
void cmd_jumpb(Engine&);
void cmd_skip(Engine&);
void cmd_tablegoto(Engine&);
// Loops and conditions
void cmd_for(Engine&);
void cmd_next(Engine&);
void cmd_break(Engine&);
void cmd_if(Engine&);
void cmd_notif(Engine&);
// Subroutines and hooks
void cmd_defsub(Engine&);
void cmd_getparam(Engine&);
void cmd_getret(Engine&);
void cmd_labelexist(Engine&);
void cmd_textgosub(Engine&);
void cmd_pretextgosub(Engine&);
void cmd_loadgosub(Engine&);
void cmd_rgosub(Engine&);
void cmd_texec(Engine&);
// Traps
void cmd_trap(Engine&);
void cmd_trap2(Engine&);
void cmd_lr_trap(Engine&);
void cmd_lr_trap2(Engine&);
void cmd_r_trap(Engine&);
void cmd_timertrap(Engine&);
void cmd_lr_trap_value(Engine&);
// The run
void cmd_end(Engine&);
void cmd_reset(Engine&);
void cmd_definereset(Engine&);
void cmd_game(Engine&);
// Interpreter settings
void cmd_zenkakko(Engine&);
void cmd_linepage(Engine&);
void cmd_linepage2(Engine&);

// Compiled forms: Compile* fills the entry from the arguments just read (or leaves it as it
// is); RunCompiled* runs it, or returns false having changed nothing, and then the command
// reads its arguments again.
void CompileJump(Engine&, CachedCommand&);
void RunCompiledJump(Engine&, CachedCommand&);
void CompileIf(const Engine&, CachedCommand&);
bool RunCompiledIf(Engine&, const CachedCommand&);

}  // namespace korv
