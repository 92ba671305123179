/*
 * Turns a GDK key value into a key code and into a typed character, by two separate lookups that
 * keep no state. One press may give both, one or neither: Shift+a gives the code 'A' and the
 * character 'A', while F1 gives only a code.
 */
#include "platform/gtk/gtk_keys.h"

#include <string>

#include "platform/codepage.h"
#include "platform/platform.h"

namespace korv {

int KeyCodeFromKeyval(guint keyval) {
  // Both letter cases share the upper-case code, so Shift and Caps Lock make no difference:
  // GDK_KEY_c gives 2 + 'A', which is 'C'.
  if (keyval >= GDK_KEY_a && keyval <= GDK_KEY_z) return static_cast<int>(keyval - GDK_KEY_a) + 'A';
  if (keyval >= GDK_KEY_A && keyval <= GDK_KEY_Z) return static_cast<int>(keyval - GDK_KEY_A) + 'A';
  if (keyval >= GDK_KEY_0 && keyval <= GDK_KEY_9) return static_cast<int>(keyval - GDK_KEY_0) + '0';
  // Needs the engine's codes to run on from kF1 in GDK's order: F5 gives key::kF1 + 4.
  if (keyval >= GDK_KEY_F1 && keyval <= GDK_KEY_F12)
    return static_cast<int>(keyval - GDK_KEY_F1) + key::kF1;
  switch (keyval) {
    case GDK_KEY_Return:
    case GDK_KEY_KP_Enter:
    case GDK_KEY_ISO_Enter: return key::kReturn;
    case GDK_KEY_space:
    case GDK_KEY_KP_Space: return key::kSpace;
    case GDK_KEY_Escape: return key::kEscape;
    case GDK_KEY_Tab:
    case GDK_KEY_ISO_Left_Tab: return key::kTab;
    case GDK_KEY_BackSpace: return key::kBackspace;
    case GDK_KEY_Up:
    case GDK_KEY_KP_Up: return key::kUp;
    case GDK_KEY_Down:
    case GDK_KEY_KP_Down: return key::kDown;
    case GDK_KEY_Left:
    case GDK_KEY_KP_Left: return key::kLeft;
    case GDK_KEY_Right:
    case GDK_KEY_KP_Right: return key::kRight;
    case GDK_KEY_Page_Up:
    case GDK_KEY_KP_Page_Up: return key::kPageUp;
    case GDK_KEY_Page_Down:
    case GDK_KEY_KP_Page_Down: return key::kPageDown;
    case GDK_KEY_Home:
    case GDK_KEY_KP_Home: return key::kHome;
    case GDK_KEY_End:
    case GDK_KEY_KP_End: return key::kEnd;
    case GDK_KEY_Insert:
    case GDK_KEY_KP_Insert: return key::kInsert;
    case GDK_KEY_Delete:
    case GDK_KEY_KP_Delete: return key::kDelete;
    case GDK_KEY_Control_L:
    case GDK_KEY_Control_R: return key::kControl;
    case GDK_KEY_Shift_L:
    case GDK_KEY_Shift_R: return key::kShift;
    case GDK_KEY_Alt_L:
    case GDK_KEY_Alt_R:
    case GDK_KEY_Meta_L:
    case GDK_KEY_Meta_R: return key::kAlt;
    default: return 0;
  }
}

int CharacterFromKeyval(guint keyval, GdkModifierType state) {
  switch (keyval) {
    case GDK_KEY_Return:
    case GDK_KEY_KP_Enter:
    case GDK_KEY_ISO_Enter: return '\r';
    case GDK_KEY_Escape: return 0x1B;
    case GDK_KEY_BackSpace: return 0x08;
    case GDK_KEY_Tab: return '\t';
    default: break;
  }
  // Comes after the switch, so Ctrl+Enter still gives '\r' while Ctrl+C gives 0.
  if (state & (GDK_CONTROL_MASK | GDK_MOD1_MASK)) return 0;  // shortcuts type nothing
  gunichar c = gdk_keyval_to_unicode(keyval);
  if (c >= 0x20 && c < 0x7F) return static_cast<int>(c);
  // Covers 0, which GDK returns for a key without a character, as well as control codes and DEL.
  if (c < 0x80) return 0;
  char utf8[8];
  int length = g_unichar_to_utf8(c, utf8);
  std::string bytes = Utf8ToCp936(std::string_view(utf8, static_cast<std::size_t>(length)));
  if (bytes.size() != 2) return 0;
  // Going through unsigned char keeps a byte above 0x7F from turning negative: 0xB0 and 0xA1 give
  // 0xB0A1.
  return (static_cast<unsigned char>(bytes[0]) << 8) | static_cast<unsigned char>(bytes[1]);
}

}  // namespace korv
