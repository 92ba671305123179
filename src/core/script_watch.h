// korv --watch: the script files are watched while the game runs; a change is read in at the
// top of the interpreter loop, between two statements, and the run goes on at the same place.
#pragma once

namespace korv {

struct Engine;

// Starts watching the files the script was just read from (nothing without --watch).
void WatchScriptFiles(Engine& engine);
// Between two statements: when a watched file has changed, reads the script again, builds its
// labels and moves the cursor and the call stack to the same label and the same number of
// lines after it. A new text that cannot be loaded is reported and the old one runs on.
void ReloadChangedScript(Engine& engine);

}  // namespace korv
