// The menu bar: the built-in one, the script's own (resetmenu, insertmenu, killmenu,
// deletemenu) and the check marks the menu commands set.
#pragma once

namespace korv {

struct Engine;

// Each initialisation pass: the font list read afresh and the built-in bar given to the window.
void StartMenuBarPass(Engine& engine);
// The game block starts: deletemenu takes effect, the AUTO items go unless automatic mode is
// allowed, and the script's own bar is attached with its marks brought in line.
void StartMenuBarAtGame(Engine& engine);
// What a menu command does to the bar's marks; a font item also sets the font.
void UpdateMenuBarForCommand(Engine& engine, int id);
// Marks the font item of the current font (after the kept settings may have changed it).
void MarkCurrentFontItem(Engine& engine);

void cmd_resetmenu(Engine& engine);
void cmd_insertmenu(Engine& engine);
void cmd_deletemenu(Engine& engine);
void cmd_killmenu(Engine& engine);

}  // namespace korv
