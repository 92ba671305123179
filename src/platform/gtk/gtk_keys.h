// GDK key values to the engine's key codes and typed characters.
#pragma once

#include <gdk/gdk.h>

namespace korv {

// The engine key code of a GDK key value, 0 when the engine has no code for it.
int KeyCodeFromKeyval(guint keyval);

// What the key types as the engine sees it: ASCII, or a code page 936 double byte as
// (lead << 8) | trail; 0 when it types nothing.
int CharacterFromKeyval(guint keyval, GdkModifierType state);

}  // namespace korv
