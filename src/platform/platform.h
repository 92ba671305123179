// The one interface between the engine and the operating system. The engine sees only these
// classes; src/platform/gtk/ and src/platform/headless/ implement them.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace korv {

class GameFiles;
class FileWatch;

// A view of a 24-bit blue-green-red picture with bottom-up rows (the DisplayFrame's layout).
struct FrameView {
  const std::uint8_t* pixels = nullptr;
  int width = 0;
  int height = 0;
  int stride = 0;  // bytes per row, a multiple of 4
};

// A screen rectangle in top-down coordinates. The one convention of the engine: left and
// top lie inside it, right and bottom just outside (a 640 x 480 screen is {0, 0, 640, 480}).
// Records of the file formats and script arguments that are inclusive are converted where
// they are read.
struct Rect {
  int left = 0, top = 0, right = 0, bottom = 0;

  int Width() const { return right - left; }
  int Height() const { return bottom - top; }
  bool Empty() const { return right <= left || bottom <= top; }
};

// Key codes the engine tests. The values are the classic PC virtual-key numbers because
// scripts can observe them.
namespace key {
inline constexpr int kLeftButton = 0x01, kRightButton = 0x02;  // the mouse buttons' state
inline constexpr int kBackspace = 0x08, kTab = 0x09, kReturn = 0x0D, kShift = 0x10, kControl = 0x11,
                     kAlt = 0x12, kEscape = 0x1B, kSpace = 0x20, kPageUp = 0x21, kPageDown = 0x22,
                     kEnd = 0x23, kHome = 0x24, kLeft = 0x25, kUp = 0x26, kRight = 0x27,
                     kDown = 0x28, kInsert = 0x2D, kDelete = 0x2E, kF1 = 0x70, kF10 = 0x79,
                     kF12 = 0x7B;
// Letters and digits are their upper-case ASCII codes ('A' … 'Z', '0' … '9').
}  // namespace key

enum class EventType {
  kKeyDown,    // key = key code
  kKeyUp,      // key = key code
  kCharacter,  // character = the typed character (ASCII or code page 936 double byte)
  kLeftDown,   // x, y = position in game screen coordinates
  kLeftUp,
  kRightDown,
  kRightUp,
  kMouseMove,
  kWheel,          // value = signed delta, positive away from the player (120 per notch)
  kMenuCommand,    // value = menu command identifier (40001 …)
  kTimer,          // value = timer identifier
  kClose,          // the player asked to close the window
  kQuit,           // the run must end now, without a question (a signal, the window gone)
  kRestored,       // the window came back from being minimised
  kDisplayChange,  // the monitor's size changed
};

struct WindowEvent {
  EventType type = EventType::kTimer;
  int x = 0, y = 0;
  int key = 0;
  int character = 0;
  int value = 0;
};

// A choice or a button that headless "choose N" and "button ID" lines point at.
struct PointerTarget {
  enum class Kind { kChoice, kButton };
  Kind kind = Kind::kChoice;
  int id = 0;        // choices from 1, buttons by their id
  int x = 0, y = 0;  // a point inside it
};

// The menu bar: the window shows these items above the picture, and a pick posts the item's id
// as a kMenuCommand event. Texts are code page 936.
struct MenuItem {
  enum class Kind {
    kCommand,
    kCheck,  // a check mark the engine sets
    kRadio,  // one of a group; drawn as a radio mark, still set by the engine
    kPopup,  // opens `children`
  };
  std::string text;
  int id = 0;
  Kind kind = Kind::kCommand;
  bool checked = false;
  bool enabled = true;
  std::vector<MenuItem> children;
};

// How long PumpOneMessage sleeps before it looks for an event.
enum class PumpSleep { kTwoMs, kFiveMs, kNone };

class Window {
 public:
  virtual ~Window() = default;
  // The engine's window procedure; every dispatched event goes through it.
  virtual void SetEventHandler(std::function<void(const WindowEvent&)> handler) = 0;
  // Client area size; the window is centred on the monitor.
  virtual void SetClientSize(int width, int height) = 0;
  virtual void SetCaption(std::string_view cp936Text) = 0;
  virtual void Show() = 0;
  // Copies the rectangle of the frame to the window (a partial update or a full repaint).
  virtual void Present(const FrameView& frame, const Rect& area) = 0;
  // Sleeps as asked, then dispatches at most one pending event; true when one was handled.
  virtual bool PumpOneMessage(PumpSleep sleep) = 0;
  // Removes the first pending event of that type from the queue; true when there was one.
  virtual bool TakePendingEvent(EventType type) = 0;
  // Removes every pending event of that type.
  virtual void DiscardPendingEvents(EventType type) = 0;
  // Queues an event for a later pump (menu commands posted by the engine).
  virtual void PostEvent(const WindowEvent& event) = 0;
  // Whether the key or mouse button is held now (only while the game window has the focus;
  // losing it lets go of everything).
  virtual bool IsKeyDown(int keyCode) = 0;
  // Puts the pointer at a point of the game screen, where the desktop allows it.
  virtual void WarpPointer(int /*x*/, int /*y*/) {}
  // What the wait about to start offers to point at (empty when it ends); the headless
  // backend aims its "choose" and "button" lines with it.
  virtual void SetPointerTargets(std::vector<PointerTarget> /*targets*/) {}
  virtual void StartTimer(int id, int intervalMs) = 0;
  virtual void StopTimer(int id) = 0;
  // The engine starts or stops waiting for the player (click, page, button wait, choice,
  // dialog). The headless backend feeds input and writes frames here.
  virtual void BeginPlayerWait() = 0;
  virtual void EndPlayerWait() = 0;
  // Whether nobody sees the picture but at a wait for the player (headless): skip mode may
  // then hold its presents back until something looks.
  virtual bool SeenOnlyAtWaits() const { return false; }
  // The engine runs a transition of its own (an effect) even inside a wait for the player:
  // input is not meant for it, so the headless backend holds its lines meanwhile. Nested.
  virtual void BeginEngineTransition() {}
  virtual void EndEngineTransition() {}
  // Called now and then while the script computes without waiting (the engine then pumps
  // the pending events), so that a headless run of a busy script uses up virtual time.
  virtual void WhileBusy() = 0;
  virtual void Destroy() = 0;
  // Full screen: the window covers the monitor and the picture is scaled to fit it. False
  // when the desktop refuses; the window then stays as it was. A backend without a monitor
  // has nothing to switch and agrees.
  virtual bool SetFullScreen(bool /*on*/) { return true; }
  virtual void Minimize() {}
  // Attaches (shows) or detaches (hides) the menu bar.
  virtual void SetMenuBarShown(bool /*shown*/) {}
  // The menu bar's items: gives the window a bar, or replaces the one it has (an empty list
  // is an empty bar, which takes no room).
  virtual void SetMenuBar(const std::vector<MenuItem>& /*items*/) {}
  // The window has no menu bar any more.
  virtual void RemoveMenuBar() {}
  // Puts or removes the check mark of every item with this id; never posts the id.
  virtual void SetMenuCheck(int /*id*/, bool /*checked*/) {}
  // Centres the window on the monitor again.
  virtual void Recentre() {}
  // The pointer shows this picture while it is over the client area. Opacity is one byte a
  // pixel (0 clear, 255 opaque), rows in the colour's order, width bytes each; the hot spot
  // is counted from the top-left corner. The name is the script's, for the record.
  virtual void SetCursorPicture(std::string_view /*cp936Name*/, const FrameView& /*colour*/,
                                const std::uint8_t* /*opacity*/, int /*hotX*/, int /*hotY*/) {}
  // Back to the system's arrow.
  virtual void ResetCursor() {}
};

class Clock {
 public:
  virtual ~Clock() = default;
  virtual std::uint32_t NowMs() = 0;  // milliseconds, wraps around
  virtual void SleepMs(int ms) = 0;
};

// The sound output: one stream of 44100 Hz, 16-bit, interleaved stereo frames that the
// engine's own mixer fills when the device asks for more (on the device's thread on the
// desktop, on the virtual clock headless).
class AudioDevice {
 public:
  static constexpr int kRate = 44100;
  static constexpr int kChannels = 2;
  using Fill = std::function<void(std::int16_t* frames, int frameCount)>;
  // One pass of a worker at a time in milliseconds (its own clock); returns how long to sleep.
  using Worker = std::function<int(std::uint32_t nowMs)>;

  virtual ~AudioDevice() = default;
  // Starts the stream; false when there is no device (the engine then runs silent).
  virtual bool Open(Fill fill) = 0;
  // Stops the stream and the worker; fill is not called again.
  virtual void Close() = 0;
  // While held, fill does not run. Recursive.
  virtual void Lock() = 0;
  virtual void Unlock() = 0;
  // Runs worker again and again beside the interpreter until Close (the audio thread).
  virtual void StartWorker(Worker worker) = 0;
};

// A font as the script asks for it. Sizes are the request's: the cell height and the average
// (half-width) character width in pixels, so a full-width character is 2 × width wide. In
// vertical writing the request is measured across the turned text: height is the column's
// width on screen and 2 × width the full-width cell's height on screen.
struct FontRequest {
  std::string cp936Face;  // the script's face name, code page 936 (or 932) bytes
  int height = 0;
  int width = 0;
  bool bold = false;      // weight 700
  bool vertical = false;  // text runs top to bottom: full-width glyphs upright, others turned
  bool antialias = true;  // false: every pixel is 0 or 255
};

// Glyph drawing (FreeType faces found through fontconfig, the same on every backend).
class Fonts {
 public:
  virtual ~Fonts() = default;
  // Draws one cell's text (a double-byte character, or one or two single-byte characters,
  // code page 936) with its cell's top-left corner at (x, y) into an 8-bit coverage buffer
  // (rows top-down, 0 = nothing, 255 = full ink), keeping the larger value at each pixel.
  // Clipped to the buffer. A face the system lacks falls back to an installed CJK face.
  virtual void DrawCell(const FontRequest& font, std::string_view cp936Text, std::uint8_t* coverage,
                        int width, int height, int stride, int x, int y) = 0;
  // The faces the font menu offers: installed, fixed pitch, able to show Chinese (code
  // page 936 names, no duplicates, in a stable order).
  virtual std::vector<std::string> MenuFaces() { return {}; }
};

enum class MessageBoxKind { kOk, kOkError, kYesNo, kOkCancel };
enum class MessageBoxAnswer { kOk, kYes, kNo, kCancel };

// A script fault, ready to show: caption and message in code page 936, the location line
// ("2.txt line:5") and the excerpt of the last lines up to the fault.
struct ScriptErrorReport {
  std::string caption;
  std::string message;
  std::string location;
  std::string excerpt;
};

class Dialogs {
 public:
  virtual ~Dialogs() = default;
  virtual MessageBoxAnswer MessageBox(std::string_view cp936Caption, std::string_view cp936Text,
                                      MessageBoxKind kind) = 0;
  virtual void ShowScriptError(const ScriptErrorReport& report) = 0;

  // The engine's own dialogs, modal over the game window; texts are code page 936. They only
  // report what the player did: every check of it is the engine's.
  struct TextRequest {
    std::string caption, prompt;
    std::string text;      // what the field starts with
    bool closable = true;  // false: closing is refused (recorded "refused: close")
    bool sized = false;    // the four sizes below are given, in points
    int dialogWidth = 0, dialogHeight = 0, fieldWidth = 0, fieldHeight = 0;
  };
  // Each text the player confirms goes to accept; when it refuses one (it has told the player
  // why) the dialog stays open. The text accepted, or nothing when the dialog was closed (or
  // the run is ending).
  virtual std::optional<std::string> AskText(
      const TextRequest& request, const std::function<bool(const std::string&)>& accept) = 0;
  struct Slider {
    std::string label;
    int minimum = 0, maximum = 100, value = 0;
    bool enabled = true;
  };
  struct SliderRequest {
    std::string caption;
    std::vector<Slider> sliders;
    std::string lowLabel, highLabel;  // beside the ends of a horizontal slider
    bool vertical = false;            // vertical sliders have their maximum at the top
    int widthUnits = 0;               // the dialog's width in dialog units; 0: as it needs
  };
  // Reports every move at once through moved(slider, value); returns the values at closing.
  virtual std::vector<int> AskSliders(const SliderRequest& request,
                                      const std::function<void(int, int)>& moved) = 0;
  struct ListRequest {
    std::string caption;
    std::vector<std::string> items;
    int selected = -1;
    std::string okLabel, closeLabel;
  };
  // The item selected when the OK button was pressed, or −1 when closed another way.
  virtual int AskFromList(const ListRequest& request) = 0;
  // The system's CD-ROM devices (their paths), for the CD drive dialog.
  virtual std::vector<std::string> CdDevices() = 0;

  // One edit field laid over the picture (game coordinates; the font's cell in pixels).
  struct TextFieldRequest {
    Rect area;
    int fontWidth = 0, fontHeight = 0;
    std::string text;
  };
  enum class FieldKey { kNone, kTab, kReturn, kEscape };
  virtual void OpenTextField(const TextFieldRequest& request) = 0;
  // The next of Tab, Return and Escape pressed in the field (the field keeps no other key).
  virtual FieldKey TakeTextFieldKey() = 0;
  virtual std::string TextFieldText() = 0;
  virtual void SetTextFieldText(std::string_view cp936Text) = 0;
  virtual void FocusTextField() = 0;
  virtual void CloseTextField() = 0;
};

// What the game shows, one record a line ("kind: details"); written only when asked for.
class Transcript {
 public:
  virtual ~Transcript() = default;
  virtual void Record(std::string_view kind, std::string_view cp936Details) = 0;
  // A record without details ("end", "timeout").
  virtual void Record(std::string_view kind) = 0;
};

// Ends a run from anywhere below the top of the run (platform or engine).
struct RunStop {
  enum class Reason { kEnd, kInputExhausted, kTimeout, kWindowClosed };
  Reason reason;
};

// Programs started for the script and documents opened for it. A started program answers a
// waiting engine through the file named in its environment (see the README).
class Processes {
 public:
  virtual ~Processes() = default;
  // Starts the program of a command line split into arguments as Windows splits it (blanks
  // separate, double quotes group), never through a shell, in the game folder, with
  // KORV_ANSWER=answerFile in its environment. Returns an id, or -1 when it cannot start.
  virtual int Start(std::string_view cp936CommandLine, const std::string& answerFile) = 0;
  // Waits up to ms for the program to end; true once it has ended (or was never started).
  virtual bool WaitForExit(int id, int ms) = 0;
  // Opens a document, folder or address with the desktop's default handler.
  virtual bool Open(std::string_view cp936Target) = 0;
};

// Speaks for players who cannot read the screen (--self-voicing). Text is code page 936; a
// new text or Stop cuts off what is still being said. Nothing fails where speech is missing.
class Speech {
 public:
  virtual ~Speech() = default;
  virtual void Say(std::string_view cp936Text) = 0;
  virtual void Stop() = 0;
};

// The author's debug window: a small window under the game window with a read-only text and
// a step box. Texts in code page 936.
class DebugWindow {
 public:
  virtual ~DebugWindow() = default;
  // Shows it (nothing when it is open) with its left edge at the game window's left and its
  // top `below` pixels under the game window's top.
  virtual void OpenDebugWindow(std::string_view caption, std::string_view stepLabel, int below) = 0;
  // False once the player has closed it (or it was never opened).
  virtual bool DebugWindowOpen() = 0;
  // Replaces what it shows.
  virtual void SetDebugText(std::string_view text) = 0;
  virtual bool DebugStepTicked() = 0;
  // The step's message box (one OK button): returns when the player has answered it.
  virtual void WaitForStep(std::string_view caption, std::string_view text) = 0;
};

struct Platform {
  Window& window;
  Clock& clock;
  Dialogs& dialogs;
  Transcript& transcript;
  GameFiles& files;
  AudioDevice* audio = nullptr;        // nullptr: no sound device
  Processes* processes = nullptr;      // nullptr: no program can be started
  Fonts* fonts = nullptr;              // nullptr: text takes its place but draws no ink
  FileWatch* watch = nullptr;          // the script files, with --watch; the backends poll it
  Speech* speech = nullptr;            // with --self-voicing
  DebugWindow* debugWindow = nullptr;  // nullptr: no debug window
};

}  // namespace korv
