// Input from GDK: keys, the pointer, the wheel, focus, closing and the window's own state
// changes, and the signals that end a run, each recorded as a WindowEvent for the next pump.
#include <algorithm>
#include <cmath>
#include <csignal>
#include <cstdlib>
#include <utility>

#include <glib-unix.h>

#include "platform/gtk/gtk_keys.h"
#include "platform/gtk/gtk_state.h"

namespace korv {

using State = GtkBackend::State;

constexpr int kMenuToggleFullScreen = 40029;  // Alt+Enter
constexpr int kWheelNotch = 120;

PicturePlacement State::Placement() const {
  if (!area) return {};
  return FitPicture(width, height, gtk_widget_get_allocated_width(area),
                    gtk_widget_get_allocated_height(area));
}

void State::Push(const WindowEvent& event) {
  // The pointer moves many times between pumps; only the last position matters.
  if (event.type == EventType::kMouseMove && !queue.empty() &&
      queue.back().type == EventType::kMouseMove) {
    queue.back() = event;
    return;
  }
  queue.push_back(event);
}

void State::PushAt(EventType type, double areaX, double areaY) {
  WindowEvent event;
  event.type = type;
  AreaToGame(Placement(), width, height, areaX, areaY, event.x, event.y);
  Push(event);
}

namespace {

gboolean OnButtonPress(GtkWidget*, GdkEventButton* event, gpointer data) {
  auto* state = static_cast<State*>(data);
  if (event->type != GDK_BUTTON_PRESS) return TRUE;  // GTK's extra double-click events
  if (event->button == 1) {
    state->keysDown.insert(key::kLeftButton);
    state->PushAt(EventType::kLeftDown, event->x, event->y);
  }
  if (event->button == 3) {
    state->keysDown.insert(key::kRightButton);
    state->PushAt(EventType::kRightDown, event->x, event->y);
  }
  return TRUE;
}

gboolean OnButtonRelease(GtkWidget*, GdkEventButton* event, gpointer data) {
  auto* state = static_cast<State*>(data);
  if (event->button == 1) {
    state->keysDown.erase(key::kLeftButton);
    state->PushAt(EventType::kLeftUp, event->x, event->y);
  }
  if (event->button == 3) {
    state->keysDown.erase(key::kRightButton);
    state->PushAt(EventType::kRightUp, event->x, event->y);
  }
  return TRUE;
}

gboolean OnMotion(GtkWidget*, GdkEventMotion* event, gpointer data) {
  static_cast<State*>(data)->PushAt(EventType::kMouseMove, event->x, event->y);
  return TRUE;
}

gboolean OnScroll(GtkWidget*, GdkEventScroll* event, gpointer data) {
  auto* state = static_cast<State*>(data);
  int notches = 0;
  if (event->direction == GDK_SCROLL_UP) notches = 1;
  if (event->direction == GDK_SCROLL_DOWN) notches = -1;
  if (event->direction == GDK_SCROLL_SMOOTH) {
    // Touchpads scroll in fractions; a whole notch is one wheel step.
    state->scrollAccumulated -= event->delta_y;
    while (state->scrollAccumulated >= 1) state->scrollAccumulated -= 1, ++notches;
    while (state->scrollAccumulated <= -1) state->scrollAccumulated += 1, --notches;
  }
  for (int i = 0; i < std::abs(notches); ++i) {
    WindowEvent wheel;
    wheel.type = EventType::kWheel;
    AreaToGame(state->Placement(), state->width, state->height, event->x, event->y, wheel.x,
               wheel.y);
    wheel.value = notches > 0 ? kWheelNotch : -kWheelNotch;
    state->Push(wheel);
  }
  return TRUE;
}

bool IsEnterKey(guint keyval) {
  return keyval == GDK_KEY_Return || keyval == GDK_KEY_KP_Enter || keyval == GDK_KEY_ISO_Enter;
}

// The edit field over the picture takes the keys while it has the focus.
bool FieldHasFocus(const State& state) {
  return state.textField && gtk_widget_has_focus(state.textField);
}

gboolean OnKeyPress(GtkWidget*, GdkEventKey* event, gpointer data) {
  auto* state = static_cast<State*>(data);
  if (FieldHasFocus(*state)) return FALSE;
  // The accelerator comes first: Alt+Enter is a menu command, not a key.
  if (IsEnterKey(event->keyval) && (event->state & GDK_MOD1_MASK)) {
    state->Push(WindowEvent{.type = EventType::kMenuCommand, .value = kMenuToggleFullScreen});
    return TRUE;
  }
  int code = KeyCodeFromKeyval(event->keyval);
  if (code != 0) {
    state->keysDown.insert(code);
    state->Push(WindowEvent{.type = EventType::kKeyDown, .key = code});
  }
  int character = CharacterFromKeyval(event->keyval, static_cast<GdkModifierType>(event->state));
  if (character != 0)
    state->Push(WindowEvent{.type = EventType::kCharacter, .character = character});
  return TRUE;
}

gboolean OnKeyRelease(GtkWidget*, GdkEventKey* event, gpointer data) {
  auto* state = static_cast<State*>(data);
  if (FieldHasFocus(*state)) return FALSE;
  int code = KeyCodeFromKeyval(event->keyval);
  if (code == 0) return TRUE;
  state->keysDown.erase(code);
  state->Push(WindowEvent{.type = EventType::kKeyUp, .key = code});
  return TRUE;
}

gboolean OnFocusIn(GtkWidget*, GdkEventFocus*, gpointer data) {
  static_cast<State*>(data)->focused = true;
  return FALSE;
}

gboolean OnFocusOut(GtkWidget*, GdkEventFocus*, gpointer data) {
  auto* state = static_cast<State*>(data);
  state->focused = false;
  state->keysDown.clear();  // releases while unfocused never reach us
  return FALSE;
}

gboolean OnDelete(GtkWidget*, GdkEvent*, gpointer data) {
  static_cast<State*>(data)->Push(WindowEvent{.type = EventType::kClose});
  return TRUE;  // the engine decides; GTK must not destroy the window
}

gboolean OnWindowState(GtkWidget*, GdkEventWindowState* event, gpointer data) {
  auto* state = static_cast<State*>(data);
  const bool iconified = event->new_window_state & GDK_WINDOW_STATE_ICONIFIED;
  state->fullScreen = event->new_window_state & GDK_WINDOW_STATE_FULLSCREEN;
  if (state->iconified && !iconified) state->Push(WindowEvent{.type = EventType::kRestored});
  state->iconified = iconified;
  return FALSE;
}

void OnScreenSizeChanged(GdkScreen*, gpointer data) {
  static_cast<State*>(data)->Push(WindowEvent{.type = EventType::kDisplayChange});
}

// A message box being answered is closed as by its close button (the negative answer), so
// that the run gets to the quit.
gboolean OnQuitSignal(gpointer data) {
  auto* state = static_cast<State*>(data);
  state->Push(WindowEvent{.type = EventType::kQuit});
  if (state->dialog) gtk_dialog_response(GTK_DIALOG(state->dialog), GTK_RESPONSE_DELETE_EVENT);
  return G_SOURCE_CONTINUE;
}

// Destroyed from outside (the desktop logging out, a window tool): the widgets are gone, so
// nothing may reach them again; the run ends.
void OnWindowDestroyed(GtkWidget* window, gpointer data) {
  auto* state = static_cast<State*>(data);
  g_signal_handlers_disconnect_by_data(gtk_widget_get_screen(window), state);
  state->window = state->overlay = state->box = state->menuBar = state->area = nullptr;
  state->Push(WindowEvent{.type = EventType::kQuit});
}

}  // namespace

void ConnectInputSignals(State& state) {
  State* s = &state;
  gtk_widget_add_events(s->area, GDK_BUTTON_PRESS_MASK | GDK_BUTTON_RELEASE_MASK |
                                     GDK_POINTER_MOTION_MASK | GDK_SCROLL_MASK |
                                     GDK_SMOOTH_SCROLL_MASK);
  g_signal_connect(s->area, "button-press-event", G_CALLBACK(OnButtonPress), s);
  g_signal_connect(s->area, "button-release-event", G_CALLBACK(OnButtonRelease), s);
  g_signal_connect(s->area, "motion-notify-event", G_CALLBACK(OnMotion), s);
  g_signal_connect(s->area, "scroll-event", G_CALLBACK(OnScroll), s);
  g_signal_connect(s->window, "key-press-event", G_CALLBACK(OnKeyPress), s);
  g_signal_connect(s->window, "key-release-event", G_CALLBACK(OnKeyRelease), s);
  g_signal_connect(s->window, "focus-in-event", G_CALLBACK(OnFocusIn), s);
  g_signal_connect(s->window, "focus-out-event", G_CALLBACK(OnFocusOut), s);
  g_signal_connect(s->window, "delete-event", G_CALLBACK(OnDelete), s);
  g_signal_connect(s->window, "window-state-event", G_CALLBACK(OnWindowState), s);
  // Disconnected by Destroy (the screen outlives the window).
  g_signal_connect(gtk_widget_get_screen(s->window), "size-changed",
                   G_CALLBACK(OnScreenSizeChanged), s);
}

void ConnectQuitSignals(State& state) {
  state.quitSignals[0] = g_unix_signal_add(SIGINT, OnQuitSignal, &state);
  state.quitSignals[1] = g_unix_signal_add(SIGTERM, OnQuitSignal, &state);
  g_signal_connect(state.window, "destroy", G_CALLBACK(OnWindowDestroyed), &state);
}

void DisconnectQuitSignals(State& state) {
  for (guint& source : state.quitSignals)
    if (source != 0) g_source_remove(std::exchange(source, 0));
  if (state.window)
    g_signal_handlers_disconnect_by_func(state.window,
                                         reinterpret_cast<gpointer>(OnWindowDestroyed), &state);
}

}  // namespace korv
