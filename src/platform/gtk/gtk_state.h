// The GTK side of the desktop backend, shared by its files. Signal handlers only record
// events here; the engine's handler runs from PumpOneMessage, outside any GTK callback, so
// it may throw.
#pragma once

#include <deque>
#include <functional>
#include <map>
#include <set>
#include <string>

#include <gtk/gtk.h>

#include "platform/gtk/gtk_backend.h"
#include "platform/gtk/gtk_picture.h"
#include "platform/gtk/picture_fit.h"
#include "platform/menu_bar_model.h"
#include "platform/platform.h"

namespace korv {

struct GtkBackend::State {
  GtkWidget* window = nullptr;
  GtkWidget* overlay = nullptr;  // holds the menu bar over the picture in full screen
  GtkWidget* box = nullptr;      // the menu bar above the picture in the window
  GtkWidget* menuBar = nullptr;
  GtkWidget* area = nullptr;
  WindowPicture picture;  // what the window shows, at the game's size and scaled
  int width = 640, height = 480;

  std::function<void(const WindowEvent&)> handler;
  std::deque<WindowEvent> queue;
  std::set<int> keysDown;
  bool focused = false;
  double scrollAccumulated = 0;
  std::map<int, guint> timers;       // timer id → GLib source id
  guint quitSignals[2] = {0, 0};     // GLib sources of SIGINT and SIGTERM
  GtkWidget* dialog = nullptr;       // the message box or dialog being answered, if any
  GtkWidget* debugWindow = nullptr;  // the author's debug window while it is open
  GtkWidget* debugText = nullptr;    // its text view
  GtkWidget* debugStep = nullptr;    // its step box
  int debugBelow = 0;                // its top this far under the top of the game's screen
  bool debugShown = false;           // opened before the game window showed: shown with it
  gulong debugFollow = 0;            // the game window's configure handler that keeps it below
  GtkWidget* textField = nullptr;    // the edit field over the picture, if any
  std::deque<Dialogs::FieldKey> fieldKeys;
  int playerWaits = 0;  // nested BeginPlayerWait calls not yet ended

  bool fullScreen = false;  // the window covers the monitor (as the desktop reports it)
  bool iconified = false;
  bool menuWanted = true;                    // attached, as the engine asked
  MenuBarModel menuModel;                    // what the bar shows, with the engine's marks
  std::multimap<int, GtkWidget*> menuMarks;  // id → its check and radio items
  bool settingMarks = false;                 // the engine sets a mark: post nothing

  // Where the picture lands in the drawing area now.
  PicturePlacement Placement() const;
  void Push(const WindowEvent& event);
  // A pointer event at a position of the drawing area, in game coordinates.
  void PushAt(EventType type, double areaX, double areaY);
  // The menu bar shows while it is attached and holds something.
  void UpdateMenuBar();
};

// Runs whatever GTK has ready, without blocking.
void DispatchPending();
// A new dialog of the engine's: modal, transient for the game window once it is shown.
GtkWidget* NewEngineDialog(GtkBackend::State& state, const std::string& utf8Title);
// Runs a dialog until it answers; between the events GTK handles, afterEach runs outside
// any signal handler. The dialog is left to the caller to destroy.
gint RunEngineDialog(GtkBackend::State& state, GtkWidget* dialog,
                     const std::function<void()>& afterEach = {});
// A quit (a signal, the window gone) is waiting in the queue.
bool QuitPending(const GtkBackend::State& state);
// Connects the input signals of the window and the drawing area to the event queue.
void ConnectInputSignals(GtkBackend::State& state);
// SIGINT, SIGTERM and the window destroyed from outside queue a quit; Destroy undoes it.
void ConnectQuitSignals(GtkBackend::State& state);
void DisconnectQuitSignals(GtkBackend::State& state);
// A debug window opened before the game window was on the screen is placed and shown now.
void ShowWaitingDebugWindow(GtkBackend::State& state);
// The window's icon, drawn here.
GdkPixbuf* MakeWindowIcon();

}  // namespace korv
