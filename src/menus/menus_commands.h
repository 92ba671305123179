// The handlers of the menus' commands that live outside commands.cpp (the table is there).
#pragma once

namespace korv {

struct Engine;

void cmd_input(Engine&);
void cmd_inputnum(Engine&);
void cmd_inputstr(Engine&);
void cmd_textfield(Engine&);

}  // namespace korv
