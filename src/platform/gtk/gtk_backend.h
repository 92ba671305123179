// The desktop platform over GTK 3. GTK itself stays behind this header so that the program's
// start-up code does not see it.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <ostream>
#include <vector>

#include "platform/files.h"
#include "platform/fonts/freetype_fonts.h"
#include "platform/platform.h"
#include "platform/processes.h"
#include "platform/sdl/sdl_audio.h"

namespace korv {

class GtkBackend final : public Window,
                         public Clock,
                         public Dialogs,
                         public Transcript,
                         public DebugWindow {
 public:
  // True when GTK could be started (there is a display). Call before constructing.
  static bool Available();
  // Asks the player for a game's folder (a folder chooser); nothing when cancelled.
  static std::optional<std::filesystem::path> ChooseGameFolder();

  explicit GtkBackend(std::filesystem::path gameDir, std::ostream* transcript = nullptr);
  ~GtkBackend() override;
  GtkBackend(const GtkBackend&) = delete;
  GtkBackend& operator=(const GtkBackend&) = delete;

  Platform& platform() { return platform_; }

  // One run of a game folder at a time (two would write the same kept files): false when
  // another run holds its lock (a lock file in the user's runtime folder, held with flock
  // until the process ends).
  bool AcquireInstanceLock();
  // Bits per pixel of the screen.
  int ScreenDepth() const;

  // Window
  void SetEventHandler(std::function<void(const WindowEvent&)> handler) override;
  void SetClientSize(int width, int height) override;
  void SetCaption(std::string_view cp936Text) override;
  void Show() override;
  void Present(const FrameView& frame, const Rect& area) override;
  bool PumpOneMessage(PumpSleep sleep) override;
  bool TakePendingEvent(EventType type) override;
  void DiscardPendingEvents(EventType type) override;
  void PostEvent(const WindowEvent& event) override;
  bool IsKeyDown(int keyCode) override;
  void WarpPointer(int x, int y) override;
  void StartTimer(int id, int intervalMs) override;
  void StopTimer(int id) override;
  void BeginPlayerWait() override;
  void EndPlayerWait() override;
  void WhileBusy() override;
  void Destroy() override;
  bool SetFullScreen(bool on) override;
  void Minimize() override;
  void SetMenuBarShown(bool shown) override;
  void SetMenuBar(const std::vector<MenuItem>& items) override;  // gtk_menubar.cpp
  void RemoveMenuBar() override;
  void SetMenuCheck(int id, bool checked) override;
  void Recentre() override;
  void SetCursorPicture(std::string_view cp936Name, const FrameView& colour,
                        const std::uint8_t* opacity, int hotX,
                        int hotY) override;  // gtk_cursor.cpp
  void ResetCursor() override;

  // Clock
  std::uint32_t NowMs() override;
  void SleepMs(int ms) override;

  // Dialogs
  MessageBoxAnswer MessageBox(std::string_view cp936Caption, std::string_view cp936Text,
                              MessageBoxKind kind) override;
  void ShowScriptError(const ScriptErrorReport& report) override;
  std::optional<std::string> AskText(  // gtk_input_dialogs.cpp
      const TextRequest& request, const std::function<bool(const std::string&)>& accept) override;
  std::vector<int> AskSliders(const SliderRequest& request,
                              const std::function<void(int, int)>& moved) override;
  int AskFromList(const ListRequest& request) override;
  std::vector<std::string> CdDevices() override;
  void OpenTextField(const TextFieldRequest& request) override;  // gtk_text_field.cpp
  FieldKey TakeTextFieldKey() override;
  std::string TextFieldText() override;
  void SetTextFieldText(std::string_view cp936Text) override;
  void FocusTextField() override;
  void CloseTextField() override;

  // Transcript
  void Record(std::string_view kind, std::string_view cp936Details) override;
  void Record(std::string_view kind) override;

  // DebugWindow (gtk_debug_window.cpp)
  void OpenDebugWindow(std::string_view cp936Caption, std::string_view cp936StepLabel,
                       int below) override;
  bool DebugWindowOpen() override;
  void SetDebugText(std::string_view cp936Text) override;
  bool DebugStepTicked() override;
  void WaitForStep(std::string_view cp936Caption, std::string_view cp936Text) override;

  struct State;  // the GTK side, in gtk_backend.cpp

 private:
  // The menu bar's "menubar" record, when it changed since the last one.
  void RecordMenuBar();

  GameFiles files_;
  PosixProcesses processes_{files_};
  Platform platform_;
  SdlAudio audio_;
  FreetypeFonts fonts_;
  std::ostream* transcript_;
  std::unique_ptr<State> state_;
  int lockFd_ = -1;
};

}  // namespace korv
