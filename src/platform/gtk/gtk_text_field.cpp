// textfield's edit field: a GtkEntry laid over the picture where the game put it, scaled with
// the picture as it is placed when the field opens. Tab, Return and Escape are kept for the
// engine; everything else is the entry's.
#include <algorithm>
#include <string>

#include <gdk/gdkkeysyms.h>

#include "platform/codepage.h"
#include "platform/gtk/gtk_state.h"

namespace korv {
namespace {

using State = GtkBackend::State;

gboolean OnFieldKey(GtkWidget*, GdkEventKey* event, gpointer data) {
  auto* state = static_cast<State*>(data);
  switch (event->keyval) {
    case GDK_KEY_Tab:
    case GDK_KEY_ISO_Left_Tab: state->fieldKeys.push_back(Dialogs::FieldKey::kTab); return TRUE;
    case GDK_KEY_Return:
    case GDK_KEY_KP_Enter: state->fieldKeys.push_back(Dialogs::FieldKey::kReturn); return TRUE;
    case GDK_KEY_Escape: state->fieldKeys.push_back(Dialogs::FieldKey::kEscape); return TRUE;
    default: return FALSE;
  }
}

void SetFieldFont(GtkWidget* entry, int pixels) {
  GtkCssProvider* css = gtk_css_provider_new();
  const std::string rule = "entry { font-size: " + std::to_string(std::max(pixels, 1)) +
                           "px; padding: 0 2px; min-height: 0; background: #ffffff; "
                           "color: #000000; }";
  gtk_css_provider_load_from_data(css, rule.c_str(), -1, nullptr);
  gtk_style_context_add_provider(gtk_widget_get_style_context(entry), GTK_STYLE_PROVIDER(css),
                                 GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
  g_object_unref(css);
}

}  // namespace

void GtkBackend::OpenTextField(const TextFieldRequest& request) {
  State& s = *state_;
  CloseTextField();
  s.fieldKeys.clear();
  if (!s.overlay || !s.area) return;
  // Game pixels to overlay pixels: the picture's place in the drawing area, and the area's
  // place in the overlay (below the menu bar in the window).
  PicturePlacement placed = s.Placement();
  if (placed.width <= 0 || placed.height <= 0) placed = {0, 0, s.width, s.height};
  int areaX = 0, areaY = 0;
  gtk_widget_translate_coordinates(s.area, s.overlay, 0, 0, &areaX, &areaY);
  auto scaleX = [&](int v) { return static_cast<int>(1LL * v * placed.width / s.width); };
  auto scaleY = [&](int v) { return static_cast<int>(1LL * v * placed.height / s.height); };
  GtkWidget* entry = gtk_entry_new();
  gtk_entry_set_text(GTK_ENTRY(entry), Cp936ToUtf8(request.text).c_str());
  gtk_entry_set_has_frame(GTK_ENTRY(entry), FALSE);
  gtk_entry_set_width_chars(GTK_ENTRY(entry), 1);
  SetFieldFont(entry, scaleY(request.fontHeight));
  gtk_widget_set_halign(entry, GTK_ALIGN_START);
  gtk_widget_set_valign(entry, GTK_ALIGN_START);
  gtk_widget_set_margin_start(entry, std::max(areaX + placed.x + scaleX(request.area.left), 0));
  gtk_widget_set_margin_top(entry, std::max(areaY + placed.y + scaleY(request.area.top), 0));
  gtk_widget_set_size_request(entry, std::max(scaleX(request.area.Width()), 1),
                              std::max(scaleY(request.area.Height()), 1));
  g_signal_connect(entry, "key-press-event", G_CALLBACK(OnFieldKey), &s);
  gtk_overlay_add_overlay(GTK_OVERLAY(s.overlay), entry);
  gtk_widget_show(entry);
  s.textField = entry;
  FocusTextField();
  DispatchPending();
}

Dialogs::FieldKey GtkBackend::TakeTextFieldKey() {
  State& s = *state_;
  if (s.fieldKeys.empty()) return FieldKey::kNone;
  const FieldKey key = s.fieldKeys.front();
  s.fieldKeys.pop_front();
  return key;
}

std::string GtkBackend::TextFieldText() {
  State& s = *state_;
  if (!s.textField) return {};
  return Utf8ToCp936(gtk_entry_get_text(GTK_ENTRY(s.textField)));
}

void GtkBackend::SetTextFieldText(std::string_view cp936Text) {
  State& s = *state_;
  if (s.textField) gtk_entry_set_text(GTK_ENTRY(s.textField), Cp936ToUtf8(cp936Text).c_str());
}

void GtkBackend::FocusTextField() {
  State& s = *state_;
  if (!s.textField) return;
  if (s.window) gtk_window_present(GTK_WINDOW(s.window));
  gtk_widget_grab_focus(s.textField);
  // The focus selects the whole text; the player types on after it instead.
  gtk_editable_set_position(GTK_EDITABLE(s.textField), -1);
}

void GtkBackend::CloseTextField() {
  State& s = *state_;
  if (!s.textField) return;
  gtk_widget_destroy(s.textField);
  s.textField = nullptr;
  s.fieldKeys.clear();
}

}  // namespace korv
