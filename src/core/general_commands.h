// The handlers of the general commands: variables, strings, files, CSV and system services
// (the table is in commands.cpp).
#pragma once

namespace korv {

// The handlers take the engine by reference, so this declaration is enough here. Their signature
// must stay that of Command in core/engine.h for the command table to hold them.
struct Engine;

// Assignment and arithmetic
void cmd_mov(Engine&);
// mov3 to mov10 and movl are not in SnapshotKeepOf's list in dispatch.cpp, so running one marks
// the save point's stage copy as stale.
void cmd_mov3(Engine&);
void cmd_mov4(Engine&);
void cmd_mov5(Engine&);
void cmd_mov6(Engine&);
void cmd_mov7(Engine&);
void cmd_mov8(Engine&);
void cmd_mov9(Engine&);
void cmd_mov10(Engine&);
void cmd_movl(Engine&);
// SnapshotKeepOf lists add to rnd2 as leaving the stage alone; a handler that starts to change it
// must come off that list.
void cmd_add(Engine&);
void cmd_sub(Engine&);
void cmd_inc(Engine&);
void cmd_dec(Engine&);
void cmd_mul(Engine&);
void cmd_div(Engine&);
void cmd_mod(Engine&);
void cmd_rnd(Engine&);
void cmd_rnd2(Engine&);
void cmd_sin(Engine&);
void cmd_cos(Engine&);
void cmd_tan(Engine&);
// Strings
void cmd_itoa(Engine&);
void cmd_itoa2(Engine&);
void cmd_atoi(Engine&);
void cmd_len(Engine&);
void cmd_mid(Engine&);
void cmd_cmp(Engine&);
void cmd_split(Engine&);
// Files
void cmd_filecreate(Engine&);
void cmd_fileremove(Engine&);
void cmd_fileexist(Engine&);
void cmd_readfile(Engine&);
// CSV
void cmd_csvopen(Engine&);
void cmd_csvclose(Engine&);
void cmd_csvread(Engine&);
void cmd_csveof(Engine&);
void cmd_csvwrite(Engine&);
// System
void cmd_getversion(Engine&);
void cmd_caption(Engine&);
void cmd_date(Engine&);
void cmd_time(Engine&);
void cmd_getreg(Engine&);
void cmd_getini(Engine&);
void cmd_mesbox(Engine&);
void cmd_yesnobox(Engine&);
void cmd_okcancelbox(Engine&);
void cmd_winexec(Engine&);
void cmd_shell(Engine&);
void cmd_chkdbg(Engine&);
void cmd_testfunc(Engine&);

}  // namespace korv
