#include "platform/gtk/gtk_backend.h"

#include <fcntl.h>
#include <gtk/gtk.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <deque>
#include <iostream>
#include <map>
#include <set>
#include <string>

#include "platform/codepage.h"
#include "platform/gtk/gtk_keys.h"

namespace korv {

struct TimerData {
  GtkBackend::State* state;
  int id;
};

// Everything GTK calls back into. Signal handlers only record events here; the engine's
// handler runs from PumpOneMessage, outside any GTK callback, so it may throw.
struct GtkBackend::State {
  GtkWidget* window = nullptr;
  GtkWidget* area = nullptr;
  cairo_surface_t* backing = nullptr;
  int width = 640, height = 480;
  std::function<void(const WindowEvent&)> handler;
  std::deque<WindowEvent> queue;
  std::set<int> keysDown;
  bool focused = false;
  double scrollAccumulated = 0;
  std::map<int, guint> timers;  // timer id → GLib source id

  void Push(const WindowEvent& event) {
    // The pointer moves many times between pumps; only the last position matters.
    if (event.type == EventType::kMouseMove && !queue.empty() &&
        queue.back().type == EventType::kMouseMove) {
      queue.back() = event;
      return;
    }
    queue.push_back(event);
  }
  void PushAt(EventType type, double x, double y) {
    WindowEvent event;
    event.type = type;
    event.x = static_cast<int>(std::floor(x));
    event.y = static_cast<int>(std::floor(y));
    Push(event);
  }
};

namespace {

// Runs whatever GTK has ready, without blocking.
void DispatchPending() {
  while (g_main_context_pending(nullptr)) g_main_context_iteration(nullptr, FALSE);
}

cairo_surface_t* MakeBacking(int width, int height) {
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
  cairo_t* cr = cairo_create(surface);
  cairo_set_source_rgb(cr, 0, 0, 0);
  cairo_paint(cr);
  cairo_destroy(cr);
  return surface;
}

using State = GtkBackend::State;

gboolean OnDraw(GtkWidget*, cairo_t* cr, gpointer data) {
  auto* state = static_cast<State*>(data);
  cairo_set_source_rgb(cr, 0, 0, 0);
  cairo_paint(cr);
  if (state->backing) {
    cairo_set_source_surface(cr, state->backing, 0, 0);
    cairo_paint(cr);
  }
  return TRUE;
}

gboolean OnButtonPress(GtkWidget*, GdkEventButton* event, gpointer data) {
  auto* state = static_cast<State*>(data);
  if (event->type != GDK_BUTTON_PRESS) return TRUE;  // GTK's extra double-click events
  if (event->button == 1) state->PushAt(EventType::kLeftDown, event->x, event->y);
  if (event->button == 3) state->PushAt(EventType::kRightDown, event->x, event->y);
  return TRUE;
}

gboolean OnButtonRelease(GtkWidget*, GdkEventButton* event, gpointer data) {
  auto* state = static_cast<State*>(data);
  if (event->button == 1) state->PushAt(EventType::kLeftUp, event->x, event->y);
  if (event->button == 3) state->PushAt(EventType::kRightUp, event->x, event->y);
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
    wheel.x = static_cast<int>(std::floor(event->x));
    wheel.y = static_cast<int>(std::floor(event->y));
    wheel.value = notches > 0 ? 120 : -120;
    state->Push(wheel);
  }
  return TRUE;
}

gboolean OnKeyPress(GtkWidget*, GdkEventKey* event, gpointer data) {
  auto* state = static_cast<State*>(data);
  int code = KeyCodeFromKeyval(event->keyval);
  if (code != 0) {
    state->keysDown.insert(code);
    WindowEvent down;
    down.type = EventType::kKeyDown;
    down.key = code;
    state->Push(down);
  }
  int character = CharacterFromKeyval(event->keyval, static_cast<GdkModifierType>(event->state));
  if (character != 0) {
    WindowEvent typed;
    typed.type = EventType::kCharacter;
    typed.character = character;
    state->Push(typed);
  }
  return TRUE;
}

gboolean OnKeyRelease(GtkWidget*, GdkEventKey* event, gpointer data) {
  auto* state = static_cast<State*>(data);
  int code = KeyCodeFromKeyval(event->keyval);
  if (code == 0) return TRUE;
  state->keysDown.erase(code);
  WindowEvent up;
  up.type = EventType::kKeyUp;
  up.key = code;
  state->Push(up);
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
  WindowEvent close;
  close.type = EventType::kClose;
  static_cast<State*>(data)->Push(close);
  return TRUE;  // the engine decides; GTK must not destroy the window
}

gboolean OnTimer(gpointer data) {
  auto* timer = static_cast<TimerData*>(data);
  auto& queue = timer->state->queue;
  // Like the desktop's own timers, a timer that is already waiting is not queued twice.
  bool waiting = std::any_of(queue.begin(), queue.end(), [&](const WindowEvent& event) {
    return event.type == EventType::kTimer && event.value == timer->id;
  });
  if (!waiting) {
    WindowEvent tick;
    tick.type = EventType::kTimer;
    tick.value = timer->id;
    queue.push_back(tick);
  }
  return G_SOURCE_CONTINUE;
}

void FreeTimer(gpointer data) { delete static_cast<TimerData*>(data); }

}  // namespace

bool GtkBackend::Available() {
  static const bool available = gtk_init_check(nullptr, nullptr);
  return available;
}

GtkBackend::GtkBackend(std::filesystem::path gameDir, std::ostream* transcript)
    : files_(std::move(gameDir)),
      platform_{*this, *this, *this, *this, files_},
      transcript_(transcript),
      state_(std::make_unique<State>()) {
  Available();
  State* s = state_.get();
  s->window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_resizable(GTK_WINDOW(s->window), FALSE);
  gtk_window_set_position(GTK_WINDOW(s->window), GTK_WIN_POS_CENTER);
  // A box so that the menu bar can sit above the picture.
  GtkWidget* box = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  gtk_container_add(GTK_CONTAINER(s->window), box);
  s->area = gtk_drawing_area_new();
  gtk_widget_set_size_request(s->area, s->width, s->height);
  gtk_widget_add_events(s->area, GDK_BUTTON_PRESS_MASK | GDK_BUTTON_RELEASE_MASK |
                                     GDK_POINTER_MOTION_MASK | GDK_SCROLL_MASK |
                                     GDK_SMOOTH_SCROLL_MASK);
  gtk_box_pack_end(GTK_BOX(box), s->area, FALSE, FALSE, 0);
  s->backing = MakeBacking(s->width, s->height);

  g_signal_connect(s->area, "draw", G_CALLBACK(OnDraw), s);
  g_signal_connect(s->area, "button-press-event", G_CALLBACK(OnButtonPress), s);
  g_signal_connect(s->area, "button-release-event", G_CALLBACK(OnButtonRelease), s);
  g_signal_connect(s->area, "motion-notify-event", G_CALLBACK(OnMotion), s);
  g_signal_connect(s->area, "scroll-event", G_CALLBACK(OnScroll), s);
  g_signal_connect(s->window, "key-press-event", G_CALLBACK(OnKeyPress), s);
  g_signal_connect(s->window, "key-release-event", G_CALLBACK(OnKeyRelease), s);
  g_signal_connect(s->window, "focus-in-event", G_CALLBACK(OnFocusIn), s);
  g_signal_connect(s->window, "focus-out-event", G_CALLBACK(OnFocusOut), s);
  g_signal_connect(s->window, "delete-event", G_CALLBACK(OnDelete), s);
}

GtkBackend::~GtkBackend() {
  Destroy();
  if (state_->backing) cairo_surface_destroy(state_->backing);
  if (lockFd_ >= 0) ::close(lockFd_);
}

bool GtkBackend::AcquireInstanceLock() {
  if (lockFd_ >= 0) return true;
  std::string path;
  if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && *runtime)
    path = std::string(runtime) + "/korv.lock";
  else
    path = "/tmp/korv-" + std::to_string(::getuid()) + ".lock";
  int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) return true;  // no lock to be had; better to run than to refuse
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    bool heldElsewhere = errno == EWOULDBLOCK;
    ::close(fd);
    return !heldElsewhere;
  }
  lockFd_ = fd;
  return true;
}

// ---- window

void GtkBackend::SetEventHandler(std::function<void(const WindowEvent&)> handler) {
  state_->handler = std::move(handler);
}

void GtkBackend::SetClientSize(int width, int height) {
  State* s = state_.get();
  if (width <= 0 || height <= 0 || !s->window) return;
  if (width == s->width && height == s->height && s->backing) return;
  s->width = width;
  s->height = height;
  if (s->backing) cairo_surface_destroy(s->backing);
  s->backing = MakeBacking(width, height);
  gtk_widget_set_size_request(s->area, width, height);
  gtk_widget_queue_draw(s->area);
}

void GtkBackend::SetCaption(std::string_view cp936Text) {
  if (state_->window)
    gtk_window_set_title(GTK_WINDOW(state_->window), Cp936ToUtf8(cp936Text).c_str());
}

void GtkBackend::Show() {
  if (!state_->window) return;
  gtk_widget_show_all(state_->window);
  gtk_window_present(GTK_WINDOW(state_->window));
  DispatchPending();
}

void GtkBackend::Present(const FrameView& frame, const Rect& area) {
  State* s = state_.get();
  if (!s->window || !frame.pixels || frame.width <= 0 || frame.height <= 0) return;
  if (frame.width != s->width || frame.height != s->height)
    SetClientSize(frame.width, frame.height);
  int left = std::max(area.left, 0), right = std::min(area.right, frame.width - 1);
  int top = std::max(area.top, 0), bottom = std::min(area.bottom, frame.height - 1);
  if (left > right || top > bottom) return;
  cairo_surface_flush(s->backing);
  unsigned char* data = cairo_image_surface_get_data(s->backing);
  int stride = cairo_image_surface_get_stride(s->backing);
  for (int y = top; y <= bottom; ++y) {
    const std::uint8_t* in =
        frame.pixels + static_cast<std::ptrdiff_t>(frame.height - 1 - y) * frame.stride;
    auto* out = reinterpret_cast<std::uint32_t*>(data + static_cast<std::ptrdiff_t>(y) * stride);
    for (int x = left; x <= right; ++x)
      out[x] =
          (std::uint32_t{in[x * 3 + 2]} << 16) | (std::uint32_t{in[x * 3 + 1]} << 8) | in[x * 3];
  }
  int width = right - left + 1, height = bottom - top + 1;
  cairo_surface_mark_dirty_rectangle(s->backing, left, top, width, height);
  gtk_widget_queue_draw_area(s->area, left, top, width, height);
}

bool GtkBackend::PumpOneMessage(PumpSleep sleep) {
  if (sleep == PumpSleep::kTwoMs) g_usleep(2000);
  if (sleep == PumpSleep::kFiveMs) g_usleep(5000);
  DispatchPending();
  State* s = state_.get();
  if (s->queue.empty()) return false;
  WindowEvent event = s->queue.front();
  s->queue.pop_front();
  if (s->handler) s->handler(event);
  return true;
}

bool GtkBackend::TakePendingEvent(EventType type) {
  DispatchPending();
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
  if (!s->window) return;
  gtk_widget_destroy(s->window);
  s->window = nullptr;
  s->area = nullptr;
  DispatchPending();
  s->queue.clear();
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

// ---- dialogs

MessageBoxAnswer GtkBackend::MessageBox(std::string_view cp936Caption, std::string_view cp936Text,
                                        MessageBoxKind kind) {
  GtkMessageType type = GTK_MESSAGE_INFO;
  GtkButtonsType buttons = GTK_BUTTONS_OK;
  if (kind == MessageBoxKind::kOkError) type = GTK_MESSAGE_ERROR;
  if (kind == MessageBoxKind::kYesNo) type = GTK_MESSAGE_QUESTION, buttons = GTK_BUTTONS_YES_NO;
  if (kind == MessageBoxKind::kOkCancel)
    type = GTK_MESSAGE_QUESTION, buttons = GTK_BUTTONS_OK_CANCEL;
  GtkWindow* parent = state_->window ? GTK_WINDOW(state_->window) : nullptr;
  GtkWidget* dialog = gtk_message_dialog_new(
      parent, static_cast<GtkDialogFlags>(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT), type,
      buttons, "%s", Cp936ToUtf8(cp936Text).c_str());
  gtk_window_set_title(GTK_WINDOW(dialog), Cp936ToUtf8(cp936Caption).c_str());
  gtk_window_set_position(GTK_WINDOW(dialog),
                          parent ? GTK_WIN_POS_CENTER_ON_PARENT : GTK_WIN_POS_CENTER);
  gint response = gtk_dialog_run(GTK_DIALOG(dialog));
  gtk_widget_destroy(dialog);
  DispatchPending();
  switch (kind) {
    case MessageBoxKind::kYesNo:
      return response == GTK_RESPONSE_YES ? MessageBoxAnswer::kYes : MessageBoxAnswer::kNo;
    case MessageBoxKind::kOkCancel:
      return response == GTK_RESPONSE_OK ? MessageBoxAnswer::kOk : MessageBoxAnswer::kCancel;
    default:
      return MessageBoxAnswer::kOk;
  }
}

void GtkBackend::ShowScriptError(const ScriptErrorReport& report) {
  std::string text = Cp936ToUtf8(report.message) + "\n\n" + Cp936ToUtf8(report.location);
  if (!report.excerpt.empty()) text += "\n" + Cp936ToUtf8(report.excerpt);
  std::cerr << Cp936ToUtf8(report.caption) << ": " << text << "\n";
  Record("error", report.caption + ": " + report.message);
  Record("at", report.location);
  GtkWindow* parent = state_->window ? GTK_WINDOW(state_->window) : nullptr;
  GtkWidget* dialog = gtk_message_dialog_new(
      parent, static_cast<GtkDialogFlags>(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT),
      GTK_MESSAGE_ERROR, GTK_BUTTONS_OK, "%s", text.c_str());
  gtk_window_set_title(GTK_WINDOW(dialog), Cp936ToUtf8(report.caption).c_str());
  gtk_dialog_run(GTK_DIALOG(dialog));
  gtk_widget_destroy(dialog);
  DispatchPending();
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
