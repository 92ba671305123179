// The lists the system actions draw in the picture: the right-click menu and the Yes/No
// question, both picked with the pointer or the arrow keys and Enter.
#pragma once

#include <string>
#include <vector>

namespace korv {

struct Engine;

// The sounds of menuselectvoice, in the order the command takes them.
enum MenuVoice {
  kMenuOpenVoice = 0,
  kMenuCancelVoice = 1,
  kMenuMoveVoice = 2,
  kMenuPickVoice = 3,
  kMenuNothingVoice = 4,
  kMenuYesVoice = 5,
  kMenuNoVoice = 6
};
void PlayMenuVoice(Engine& engine, MenuVoice which);

struct PictureItem {
  std::string text;
  int x = 0, y = 0;  // top-left corner, screen pixels
  int width = 0;     // the pointer picks it within this many pixels from x
  MenuVoice pickVoice = kMenuPickVoice;
};

// Draws the items in the normal menu colour and lets the player pick one: its index, or −1
// when cancelled (right click, Escape) or ended by a reset, a load or the end of the run.
// The arrow keys step through the items (Left/Right when across, Up/Down when down).
int PickInPicture(Engine& engine, const std::vector<PictureItem>& items, bool across);

// The menu-window mode for a scope: DrawTextAt draws in the menu font over the dimmed stage,
// which mode_orla composes without sprites 0 to 9 and the overlays.
class MenuWindowScope {
 public:
  explicit MenuWindowScope(Engine& engine);
  ~MenuWindowScope();
  MenuWindowScope(const MenuWindowScope&) = delete;
  MenuWindowScope& operator=(const MenuWindowScope&) = delete;

 private:
  Engine& engine_;
  bool mode_, shown_, menuScreen_;
};

}  // namespace korv
