// The author's debug window: a small window of its own under the game window, not modal,
// with a read-only text and the step box.
#include <string>

#include "platform/codepage.h"
#include "platform/gtk/gtk_state.h"

namespace korv {
namespace {

constexpr int kWidth = 480, kHeight = 240;

// Under the game window's screen: its left edge at the screen's, its top `debugBelow` under
// the screen's top (under the menu bar, where there is one).
void PlaceDebugWindow(GtkBackend::State& s) {
  gint x = 0, y = 0;
  if (GdkWindow* area = s.area ? gtk_widget_get_window(s.area) : nullptr)
    gdk_window_get_origin(area, &x, &y);
  else
    gtk_window_get_position(GTK_WINDOW(s.window), &x, &y);
  gtk_window_move(GTK_WINDOW(s.debugWindow), x, y + s.debugBelow);
}

// The window manager may place the game window only after it showed, and the player may move
// it: the debug window goes with it.
gboolean OnGameWindowConfigured(GtkWidget*, GdkEvent*, gpointer data) {
  auto& s = *static_cast<GtkBackend::State*>(data);
  if (s.debugWindow && s.debugShown) PlaceDebugWindow(s);
  return FALSE;
}

void OnDebugWindowDestroyed(GtkWidget*, gpointer data) {
  auto* state = static_cast<GtkBackend::State*>(data);
  if (state->debugFollow != 0 && state->window)
    g_signal_handler_disconnect(state->window, state->debugFollow);
  state->debugFollow = 0;
  state->debugShown = false;
  state->debugWindow = state->debugText = state->debugStep = nullptr;
}

}  // namespace

void GtkBackend::OpenDebugWindow(std::string_view cp936Caption, std::string_view cp936StepLabel,
                                 int below) {
  State& s = *state_;
  if (s.debugWindow || !s.window) return;
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_title(GTK_WINDOW(window), Cp936ToUtf8(cp936Caption).c_str());
  gtk_window_set_transient_for(GTK_WINDOW(window), GTK_WINDOW(s.window));
  gtk_window_set_destroy_with_parent(GTK_WINDOW(window), TRUE);
  gtk_window_set_default_size(GTK_WINDOW(window), kWidth, kHeight);
  gtk_window_set_type_hint(GTK_WINDOW(window), GDK_WINDOW_TYPE_HINT_UTILITY);
  gtk_window_set_focus_on_map(GTK_WINDOW(window), FALSE);  // the game keeps the keyboard
  // A group of its own: the step's message box, modal over the game window, leaves the step
  // box free to be unticked.
  GtkWindowGroup* group = gtk_window_group_new();
  gtk_window_group_add_window(group, GTK_WINDOW(window));
  g_object_unref(group);

  GtkWidget* box = gtk_box_new(GTK_ORIENTATION_VERTICAL, 4);
  gtk_container_set_border_width(GTK_CONTAINER(box), 4);
  GtkWidget* scrolled = gtk_scrolled_window_new(nullptr, nullptr);
  gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(scrolled), GTK_POLICY_AUTOMATIC,
                                 GTK_POLICY_AUTOMATIC);
  GtkWidget* text = gtk_text_view_new();
  gtk_text_view_set_editable(GTK_TEXT_VIEW(text), FALSE);
  gtk_text_view_set_cursor_visible(GTK_TEXT_VIEW(text), FALSE);
  gtk_text_view_set_monospace(GTK_TEXT_VIEW(text), TRUE);
  gtk_container_add(GTK_CONTAINER(scrolled), text);
  gtk_box_pack_start(GTK_BOX(box), scrolled, TRUE, TRUE, 0);
  GtkWidget* step = gtk_check_button_new_with_label(Cp936ToUtf8(cp936StepLabel).c_str());
  gtk_box_pack_start(GTK_BOX(box), step, FALSE, FALSE, 0);
  gtk_container_add(GTK_CONTAINER(window), box);

  g_signal_connect(window, "destroy", G_CALLBACK(OnDebugWindowDestroyed), &s);
  s.debugWindow = window;
  s.debugText = text;
  s.debugStep = step;
  s.debugBelow = below;
  s.debugShown = false;
  s.debugFollow =
      g_signal_connect(s.window, "configure-event", G_CALLBACK(OnGameWindowConfigured), &s);
  if (gtk_widget_get_visible(s.window)) ShowWaitingDebugWindow(s);
}

void ShowWaitingDebugWindow(GtkBackend::State& s) {
  if (!s.debugWindow || s.debugShown) return;
  gtk_window_set_gravity(GTK_WINDOW(s.debugWindow), GDK_GRAVITY_STATIC);
  PlaceDebugWindow(s);
  s.debugShown = true;
  gtk_widget_show_all(s.debugWindow);
  DispatchPending();
}

bool GtkBackend::DebugWindowOpen() { return state_->debugWindow != nullptr; }

void GtkBackend::SetDebugText(std::string_view cp936Text) {
  State& s = *state_;
  if (!s.debugText) return;
  const std::string text = Cp936ToUtf8(cp936Text);
  gtk_text_buffer_set_text(gtk_text_view_get_buffer(GTK_TEXT_VIEW(s.debugText)), text.c_str(),
                           static_cast<gint>(text.size()));
}

bool GtkBackend::DebugStepTicked() {
  State& s = *state_;
  return s.debugStep && gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(s.debugStep));
}

void GtkBackend::WaitForStep(std::string_view cp936Caption, std::string_view cp936Text) {
  MessageBox(cp936Caption, cp936Text, MessageBoxKind::kOk);
}

}  // namespace korv
