#include "platform/gtk/gtk_backend.h"

#include <algorithm>
#include <iostream>
#include <string>

#include <gtk/gtk.h>
#include <unistd.h>

#include "platform/codepage.h"
#include "platform/file_watch.h"
#include "platform/gtk/gtk_picture.h"
#include "platform/gtk/gtk_state.h"

namespace korv {

struct TimerData {
  GtkBackend::State* state;
  int id;
};

void DispatchPending() {
  while (g_main_context_pending(nullptr)) g_main_context_iteration(nullptr, FALSE);
}

void GtkBackend::State::UpdateMenuBar() {
  if (!menuBar) return;
  GList* items = gtk_container_get_children(GTK_CONTAINER(menuBar));
  const bool hasItems = items != nullptr;
  g_list_free(items);
  gtk_widget_set_visible(menuBar, menuWanted && hasItems);
}

namespace {

using State = GtkBackend::State;

// How long the desktop may take to put the window into or out of full screen.
constexpr gint64 kModeSwitchTimeoutUs = 2'000'000;
// The longest a pump inside a player wait sleeps without an event.
constexpr int kPlayerWaitSliceMs = 16;
// How often --watch looks at the script files while the game runs.
constexpr std::uint32_t kWatchPollMs = 500;

gboolean OnDraw(GtkWidget* widget, cairo_t* cr, gpointer data) {
  auto* state = static_cast<State*>(data);
  state->picture.Paint(cr, gtk_widget_get_allocated_width(widget),
                       gtk_widget_get_allocated_height(widget));
  return TRUE;
}

gboolean OnTimer(gpointer data) {
  auto* timer = static_cast<TimerData*>(data);
  auto& queue = timer->state->queue;
  // Like the desktop's own timers, a timer that is already waiting is not queued twice.
  bool waiting = std::any_of(queue.begin(), queue.end(), [&](const WindowEvent& event) {
    return event.type == EventType::kTimer && event.value == timer->id;
  });
  if (!waiting) queue.push_back(WindowEvent{.type = EventType::kTimer, .value = timer->id});
  return G_SOURCE_CONTINUE;
}

void FreeTimer(gpointer data) { delete static_cast<TimerData*>(data); }

GdkMonitor* MonitorOf(GtkWidget* window) {
  GdkDisplay* display = gtk_widget_get_display(window);
  GdkWindow* own = gtk_widget_get_window(window);
  GdkMonitor* monitor = own ? gdk_display_get_monitor_at_window(display, own) : nullptr;
  if (!monitor) monitor = gdk_display_get_primary_monitor(display);
  if (!monitor) monitor = gdk_display_get_monitor(display, 0);
  return monitor;
}

// Moves the picture (not the frame around it) to the middle of the monitor; the menu bar
// sits above it.
void CentreWindow(State& s) {
  GdkMonitor* monitor = MonitorOf(s.window);
  if (!monitor) return;
  GdkRectangle screen;
  gdk_monitor_get_geometry(monitor, &screen);
  int menuHeight = 0;
  if (s.menuBar && gtk_widget_get_visible(s.menuBar))
    gtk_widget_get_preferred_height(s.menuBar, nullptr, &menuHeight);
  const int left = screen.x + screen.width / 2 - s.width / 2;
  const int top = screen.y + screen.height / 2 - s.height / 2 - menuHeight;
  gtk_window_move(GTK_WINDOW(s.window), left, top);
}

// Sleeps up to ms milliseconds in a poll of the main context's sources, dispatching what
// becomes ready. Ends early once something was dispatched, or, given a queue, once that queue
// holds an event. True when something was dispatched.
bool SleepOnSources(int ms, const std::deque<WindowEvent>* untilQueued = nullptr) {
  GMainContext* context = g_main_context_default();
  if (!g_main_context_acquire(context)) {
    g_usleep(static_cast<gulong>(ms) * 1000);
    return true;
  }
  const gint64 end = g_get_monotonic_time() + static_cast<gint64>(ms) * 1000;
  GPollFD fds[32];
  bool dispatched = false;
  for (;;) {
    if (untilQueued ? !untilQueued->empty() : dispatched) break;
    const gint64 left = end - g_get_monotonic_time();
    if (left <= 0) break;
    gint priority = 0;
    g_main_context_prepare(context, &priority);
    gint timeout = -1;
    gint count = g_main_context_query(context, priority, &timeout, fds, G_N_ELEMENTS(fds));
    if (count > static_cast<gint>(G_N_ELEMENTS(fds))) count = G_N_ELEMENTS(fds);
    const gint leftMs = static_cast<gint>((left + 999) / 1000);
    if (timeout < 0 || timeout > leftMs) timeout = leftMs;
    g_poll(fds, static_cast<guint>(count), timeout);
    if (g_main_context_check(context, priority, fds, count)) {
      g_main_context_dispatch(context);  // the pump looks at it now
      dispatched = true;
    }
  }
  g_main_context_release(context);
  return dispatched;
}

// Lets GTK run until the desktop reports the wanted full-screen state, or gives up.
bool AwaitFullScreen(State& s, bool wanted) {
  const gint64 end = g_get_monotonic_time() + kModeSwitchTimeoutUs;
  while (s.fullScreen != wanted && g_get_monotonic_time() < end) {
    DispatchPending();
    if (s.fullScreen != wanted) g_usleep(2000);
  }
  return s.fullScreen == wanted;
}

// The menu bar moves between the box above the picture (window) and the overlay over it
// (full screen), so that in full screen it covers the picture instead of pushing it down.
void PlaceMenuBar(State& s, bool overPicture) {
  GtkWidget* parent = gtk_widget_get_parent(s.menuBar);
  GtkWidget* wanted = overPicture ? s.overlay : s.box;
  if (parent == wanted) return;
  g_object_ref(s.menuBar);
  gtk_container_remove(GTK_CONTAINER(parent), s.menuBar);
  if (overPicture) {
    gtk_widget_set_valign(s.menuBar, GTK_ALIGN_START);
    gtk_overlay_add_overlay(GTK_OVERLAY(s.overlay), s.menuBar);
  } else {
    gtk_box_pack_start(GTK_BOX(s.box), s.menuBar, FALSE, FALSE, 0);
    gtk_box_reorder_child(GTK_BOX(s.box), s.menuBar, 0);
  }
  g_object_unref(s.menuBar);
}

}  // namespace

bool GtkBackend::Available() {
  // The X11 backend (XWayland under Wayland) lets the engine warp the pointer and place its
  // window; a desktop without it still gets whatever backend it has.
  static const bool available = [] {
    if (g_getenv("GDK_BACKEND") == nullptr) gdk_set_allowed_backends("x11,*");
    return gtk_init_check(nullptr, nullptr);
  }();
  return available;
}

GtkBackend::GtkBackend(std::filesystem::path gameDir, std::ostream* transcript)
    : files_(std::move(gameDir)),
      platform_{*this, *this, *this, *this, files_},
      transcript_(transcript),
      state_(std::make_unique<State>()) {
  platform_.audio = &audio_;
  platform_.fonts = &fonts_;
  platform_.processes = &processes_;
  platform_.debugWindow = this;
  Available();
  State* s = state_.get();
  s->window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_title(GTK_WINDOW(s->window), "");
  gtk_window_set_resizable(GTK_WINDOW(s->window), FALSE);
  gtk_window_set_position(GTK_WINDOW(s->window), GTK_WIN_POS_CENTER);
  // Positions name the client area, so the picture can be centred whatever the frame.
  gtk_window_set_gravity(GTK_WINDOW(s->window), GDK_GRAVITY_STATIC);
  if (GdkPixbuf* icon = MakeWindowIcon()) {
    gtk_window_set_icon(GTK_WINDOW(s->window), icon);
    g_object_unref(icon);
  }
  s->box = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  s->overlay = gtk_overlay_new();
  gtk_container_add(GTK_CONTAINER(s->window), s->overlay);
  gtk_container_add(GTK_CONTAINER(s->overlay), s->box);
  // The menus fill this bar; until it holds an item it takes no room.
  s->menuBar = gtk_menu_bar_new();
  gtk_box_pack_start(GTK_BOX(s->box), s->menuBar, FALSE, FALSE, 0);
  gtk_widget_set_no_show_all(s->menuBar, TRUE);
  s->area = gtk_drawing_area_new();
  gtk_widget_set_size_request(s->area, s->width, s->height);
  gtk_box_pack_end(GTK_BOX(s->box), s->area, TRUE, TRUE, 0);
  s->picture.Resize(s->width, s->height);
  g_signal_connect(s->area, "draw", G_CALLBACK(OnDraw), s);
  ConnectInputSignals(*s);
  ConnectQuitSignals(*s);
  gtk_widget_realize(s->window);
}

GtkBackend::~GtkBackend() {
  Destroy();
  if (lockFd_ >= 0) ::close(lockFd_);
}

// ---- window

void GtkBackend::SetEventHandler(std::function<void(const WindowEvent&)> handler) {
  state_->handler = std::move(handler);
}

void GtkBackend::SetClientSize(int width, int height) {
  State* s = state_.get();
  if (width <= 0 || height <= 0 || !s->window) return;
  if (width == s->width && height == s->height) return;
  s->width = width;
  s->height = height;
  s->picture.Resize(width, height);
  if (!s->fullScreen) {
    gtk_widget_set_size_request(s->area, width, height);
    gtk_window_resize(GTK_WINDOW(s->window), 1, 1);  // shrink to the new request
    CentreWindow(*s);
  }
  gtk_widget_queue_draw(s->area);
}

void GtkBackend::SetCaption(std::string_view cp936Text) {
  if (state_->window)
    gtk_window_set_title(GTK_WINDOW(state_->window), Cp936ToUtf8(cp936Text).c_str());
}

void GtkBackend::Show() {
  State* s = state_.get();
  if (!s->window) return;
  s->UpdateMenuBar();
  if (!s->fullScreen) CentreWindow(*s);
  gtk_widget_show_all(s->window);
  gtk_window_present(GTK_WINDOW(s->window));
  DispatchPending();
  ShowWaitingDebugWindow(*s);
}

void GtkBackend::Present(const FrameView& frame, const Rect& area) {
  State* s = state_.get();
  if (!s->window || !frame.pixels || frame.width <= 0 || frame.height <= 0) return;
  if (frame.width != s->width || frame.height != s->height)
    SetClientSize(frame.width, frame.height);
  const Rect shown = s->picture.Update(frame, area, gtk_widget_get_allocated_width(s->area),
                                       gtk_widget_get_allocated_height(s->area));
  if (shown.left >= shown.right || shown.top >= shown.bottom) return;
  gtk_widget_queue_draw_area(s->area, shown.left, shown.top, shown.right - shown.left,
                             shown.bottom - shown.top);
}

bool GtkBackend::PumpOneMessage(PumpSleep sleep) {
  State* s = state_.get();
  if (platform_.watch) platform_.watch->PollEvery(NowMs(), kWatchPollMs);
  const int sleepMs = sleep == PumpSleep::kTwoMs ? 2 : 5;
  bool quiet = false;
  if (sleep != PumpSleep::kNone && s->queue.empty()) {
    if (s->playerWaits > 0) {
      // The player's turn: nothing happens until an event arrives (timer 1 brings one every
      // 30 ms), so the poll sleeps until one is queued instead of waking every few
      // milliseconds. The slice bounds how late the wait's own clock checks can be.
      SleepOnSources(std::max(sleepMs, kPlayerWaitSliceMs), &s->queue);
      quiet = s->queue.empty();
    } else {
      // A real sleep: a wait built from this loop leaves the processor alone. The sleep is a
      // poll of GTK's sources, so input that arrives meanwhile is collected, and one system
      // call does both. After a quiet sleep nothing is pending, and looking again would
      // cost another poll.
      quiet = !SleepOnSources(sleepMs);
    }
  }
  if (!quiet) DispatchPending();
  if (s->queue.empty()) return false;
  WindowEvent event = s->queue.front();
  s->queue.pop_front();
  if (s->handler) s->handler(event);
  // As the headless backend does, so both write the same transcript.
  if (event.type == EventType::kMenuCommand &&
      std::none_of(s->queue.begin(), s->queue.end(), [](const WindowEvent& queued) {
        return queued.type == EventType::kMenuCommand;
      }))
    RecordMenuBar();
  return true;
}

void GtkBackend::RecordMenuBar() {
  if (auto record = state_->menuModel.TakeRecord()) Record("menubar", *record);
}

void GtkBackend::BeginPlayerWait() {
  ++state_->playerWaits;
  RecordMenuBar();
  if (platform_.watch) platform_.watch->Poll();
}

void GtkBackend::EndPlayerWait() {
  if (state_->playerWaits > 0) --state_->playerWaits;
}

// Only the events already collected: a click trap asks at every statement, and the busy
// script's pumps collect new ones often enough.
bool GtkBackend::TakePendingEvent(EventType type) {
  auto& queue = state_->queue;
  auto it = std::find_if(queue.begin(), queue.end(),
                         [&](const WindowEvent& event) { return event.type == type; });
  if (it == queue.end()) return false;
  queue.erase(it);
  return true;
}

void GtkBackend::DiscardPendingEvents(EventType type) {
  DispatchPending();
  std::erase_if(state_->queue, [&](const WindowEvent& event) { return event.type == type; });
}

void GtkBackend::PostEvent(const WindowEvent& event) { state_->queue.push_back(event); }

bool GtkBackend::IsKeyDown(int keyCode) {
  DispatchPending();
  return state_->focused && state_->keysDown.count(keyCode) != 0;
}

void GtkBackend::WarpPointer(int x, int y) {
  State& s = *state_;
  if (!s.area || !s.focused) return;
  GdkWindow* own = gtk_widget_get_window(s.area);
  if (!own) return;
  const PicturePlacement placed = s.Placement();
  int areaX = x, areaY = y;
  if (placed.width > 0 && placed.height > 0 && s.width > 0 && s.height > 0) {
    // The middle of the game pixel, so the way back lands on the same pixel.
    areaX = placed.x + static_cast<int>((2LL * x + 1) * placed.width / (2LL * s.width));
    areaY = placed.y + static_cast<int>((2LL * y + 1) * placed.height / (2LL * s.height));
  }
  int originX = 0, originY = 0;
  gdk_window_get_origin(own, &originX, &originY);
  GdkDisplay* display = gtk_widget_get_display(s.area);
  GdkSeat* seat = gdk_display_get_default_seat(display);
  GdkDevice* pointer = seat ? gdk_seat_get_pointer(seat) : nullptr;
  if (!pointer) return;
  gdk_device_warp(pointer, gtk_widget_get_screen(s.area), originX + areaX, originY + areaY);
}

void GtkBackend::StartTimer(int id, int intervalMs) {
  StopTimer(id);
  auto* data = new TimerData{state_.get(), id};
  guint source = g_timeout_add_full(G_PRIORITY_DEFAULT, static_cast<guint>(std::max(intervalMs, 1)),
                                    OnTimer, data, FreeTimer);
  state_->timers[id] = source;
}

void GtkBackend::StopTimer(int id) {
  auto it = state_->timers.find(id);
  if (it == state_->timers.end()) return;
  g_source_remove(it->second);
  state_->timers.erase(it);
}

void GtkBackend::WhileBusy() { DispatchPending(); }

void GtkBackend::Destroy() {
  State* s = state_.get();
  while (!s->timers.empty()) StopTimer(s->timers.begin()->first);
  DisconnectQuitSignals(*s);
  if (!s->window) return;
  g_signal_handlers_disconnect_by_data(gtk_widget_get_screen(s->window), s);
  gtk_widget_destroy(s->window);
  s->window = s->overlay = s->box = s->menuBar = s->area = s->textField = nullptr;
  DispatchPending();
  s->queue.clear();
}

bool GtkBackend::SetFullScreen(bool on) {
  State* s = state_.get();
  if (!s->window) return false;
  GtkWindow* window = GTK_WINDOW(s->window);
  if (on) {
    if (s->fullScreen) return true;
    // A window of fixed size cannot grow to the monitor; it may while full screen.
    gtk_window_set_resizable(window, TRUE);
    gtk_widget_set_size_request(s->area, 1, 1);
    PlaceMenuBar(*s, true);
    gtk_window_fullscreen(window);
    if (AwaitFullScreen(*s, true)) {
      gtk_widget_queue_draw(s->area);
      return true;
    }
    // The desktop would not (no window manager, say): back as it was.
    gtk_window_unfullscreen(window);
    AwaitFullScreen(*s, false);
  } else {
    if (s->fullScreen) gtk_window_unfullscreen(window);
    if (!AwaitFullScreen(*s, false)) return false;
  }
  PlaceMenuBar(*s, false);
  gtk_widget_set_size_request(s->area, s->width, s->height);
  gtk_window_set_resizable(window, FALSE);
  gtk_window_resize(window, 1, 1);
  DispatchPending();
  gtk_widget_queue_draw(s->area);
  return !on;
}

void GtkBackend::Minimize() {
  if (state_->window) gtk_window_iconify(GTK_WINDOW(state_->window));
}

void GtkBackend::SetMenuBarShown(bool shown) {
  state_->menuWanted = shown;
  state_->UpdateMenuBar();
}

void GtkBackend::Recentre() {
  if (state_->window && !state_->fullScreen) CentreWindow(*state_);
}

// ---- clock

std::uint32_t GtkBackend::NowMs() {
  return static_cast<std::uint32_t>(g_get_monotonic_time() / 1000);
}

// Sleeps in slices so that the window keeps repainting and input keeps being collected.
void GtkBackend::SleepMs(int ms) {
  if (ms <= 0) {
    DispatchPending();
    return;
  }
  gint64 end = g_get_monotonic_time() + static_cast<gint64>(ms) * 1000;
  for (;;) {
    DispatchPending();
    gint64 left = end - g_get_monotonic_time();
    if (left <= 0) break;
    g_usleep(static_cast<gulong>(std::min<gint64>(left, 10000)));
  }
}

// ---- transcript

void GtkBackend::Record(std::string_view kind, std::string_view cp936Details) {
  if (!transcript_) return;
  *transcript_ << kind << ": " << Cp936ToUtf8(cp936Details) << '\n';
  transcript_->flush();
}

void GtkBackend::Record(std::string_view kind) {
  if (!transcript_) return;
  *transcript_ << kind << '\n';
  transcript_->flush();
}

}  // namespace korv
