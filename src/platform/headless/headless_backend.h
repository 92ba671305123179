// The headless platform: no display, a virtual clock, input from an input file, frames to
// PNG files. Every run of the same game and input gives the same results.
#pragma once

#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "platform/files.h"
#include "platform/fonts/freetype_fonts.h"
#include "platform/headless/headless_audio.h"
#include "platform/headless/headless_input.h"
#include "platform/menu_bar_model.h"
#include "platform/platform.h"
#include "platform/processes.h"

namespace korv {

struct HeadlessOptions {
  std::filesystem::path gameDir;
  std::string inputText;  // contents of the input file
  std::ostream* transcript = nullptr;
  std::optional<std::filesystem::path> framesDir;
  std::uint32_t maxTimeMs = 600000;
  // The faces the font menu offers (code page 936); none unless a test asks for some, so a
  // transcript never depends on the machine's fonts.
  std::vector<std::string> menuFaces;
  bool selfVoicing = false;  // what would be spoken is recorded as "speak: TEXT"
  // The mixed sound is kept for tests to read (the last minute of it); a run of the program
  // mixes it just the same and lets it go.
  bool keepSound = true;
  // For tests: called with an input line's number just before the line is fed.
  std::function<void(int)> beforeInputLine;
};

class HeadlessBackend final : public Window,
                              public Clock,
                              public Dialogs,
                              public Transcript,
                              public Processes,
                              public Speech,
                              public DebugWindow {
 public:
  // Throws std::runtime_error when the input cannot be read.
  explicit HeadlessBackend(HeadlessOptions options);
  HeadlessBackend(const HeadlessBackend&) = delete;
  HeadlessBackend& operator=(const HeadlessBackend&) = delete;

  Platform& platform() { return platform_; }
  HeadlessAudio& audio() { return audio_; }

  // Window
  void SetEventHandler(std::function<void(const WindowEvent&)> handler) override;
  void SetClientSize(int width, int height) override;
  void SetCaption(std::string_view cp936Text) override;
  void Show() override {}
  void Present(const FrameView& frame, const Rect& area) override;
  bool PumpOneMessage(PumpSleep sleep) override;
  bool TakePendingEvent(EventType type) override;
  void DiscardPendingEvents(EventType type) override;
  void PostEvent(const WindowEvent& event) override;
  bool IsKeyDown(int keyCode) override;
  void WarpPointer(int x, int y) override;
  void SetPointerTargets(std::vector<PointerTarget> targets) override;
  void StartTimer(int id, int intervalMs) override;
  void StopTimer(int id) override;
  void BeginPlayerWait() override;
  void EndPlayerWait() override;
  bool SeenOnlyAtWaits() const override { return true; }
  void BeginEngineTransition() override;
  void EndEngineTransition() override;
  void WhileBusy() override;
  void Destroy() override {}
  void SetCursorPicture(std::string_view cp936Name, const FrameView&, const std::uint8_t*, int,
                        int) override {
    Record("cursor", cp936Name);
  }
  void ResetCursor() override { Record("cursor", "default"); }
  void SetMenuBar(const std::vector<MenuItem>& items) override { menuBar_.Set(items); }
  void RemoveMenuBar() override { menuBar_.Remove(); }
  void SetMenuCheck(int id, bool checked) override { menuBar_.SetCheck(id, checked); }

  // Clock
  std::uint32_t NowMs() override;
  void SleepMs(int ms) override;

  // Dialogs
  MessageBoxAnswer MessageBox(std::string_view cp936Caption, std::string_view cp936Text,
                              MessageBoxKind kind) override;
  void ShowScriptError(const ScriptErrorReport& report) override;
  // Answered by the next "answer" line; "cancel" or the Escape key closes them.
  std::optional<std::string> AskText(
      const TextRequest& request, const std::function<bool(const std::string&)>& accept) override;
  std::vector<int> AskSliders(const SliderRequest& request,
                              const std::function<void(int, int)>& moved) override;
  int AskFromList(const ListRequest& request) override;
  std::vector<std::string> CdDevices() override { return {}; }  // none, on every machine
  // "answer" lines fill the field; Tab, Return and Escape key lines go to it.
  void OpenTextField(const TextFieldRequest& request) override;
  FieldKey TakeTextFieldKey() override;
  std::string TextFieldText() override { return fieldText_; }
  void SetTextFieldText(std::string_view cp936Text) override { fieldText_ = cp936Text; }
  void FocusTextField() override {}
  void CloseTextField() override { fieldOpen_ = false; }

  // Transcript
  void Record(std::string_view kind, std::string_view cp936Details) override;
  void Record(std::string_view kind) override;

  // Processes: programs really start (recorded as "winexec: LINE"); waiting for them uses up
  // virtual time as well. Documents are only recorded ("shell: TARGET").
  int Start(std::string_view cp936CommandLine, const std::string& answerFile) override;
  bool WaitForExit(int id, int ms) override;
  bool Open(std::string_view cp936Target) override;

  // Speech
  void Say(std::string_view cp936Text) override { Record("speak", cp936Text); }
  void Stop() override {}
  // DebugWindow (headless_debug_window.cpp): it shows nothing; the engine records its lines,
  // a "debugstep on|off" input line ticks the step box, "debugclose" closes it as its
  // close box does, and the step's box is answered by a key line (Return or Escape) as a
  // question box is.
  void OpenDebugWindow(std::string_view caption, std::string_view stepLabel, int below) override;
  bool DebugWindowOpen() override { return debugWindowOpen_; }
  void SetDebugText(std::string_view text) override { debugText_ = text; }
  bool DebugStepTicked() override { return debugStepTicked_; }
  void WaitForStep(std::string_view caption, std::string_view text) override;
  const std::string& DebugText() const { return debugText_; }

  // For tests and tools.
  std::uint64_t ElapsedMs() const { return elapsedMs_; }
  int FramesWritten() const { return framesWritten_; }
  // Waiting for the player, and not inside a transition of the engine's own.
  bool InPlayerWait() const { return waitDepth_ > 0 && transitionDepth_ == 0; }
  const std::string& Caption() const { return caption_; }
  FrameView HeldFrame() const;

 private:
  struct Timer {
    int intervalMs;
    std::uint64_t dueMs;
  };

  void Advance(std::uint64_t ms);
  // Moves the next input line into the queue when it is due; throws RunStop when the engine
  // waits for the player and nothing is left.
  void FeedInput();
  void StartSleeps();
  void Expand(const InputLine& line);
  void UpdateKeyState(const WindowEvent& event);
  void Deliver(const WindowEvent& event);
  void WriteFrame();
  // The next line that answers a dialog: its text, or nothing for a cancel.
  std::optional<std::string> NextAnswer();
  // A key line typed into the open edit field; false when the field does not take it.
  bool TypeIntoField(const InputLine& line);
  // The menu bar's record, when it changed since the last: after menu commands and when a
  // wait for the player starts.
  void RecordMenuBar();
  void RecordMenuBarAfterCommands();

  HeadlessOptions options_;
  GameFiles files_;
  PosixProcesses processes_{files_};
  Platform platform_;
  HeadlessAudio audio_{*this};
  FreetypeFonts fonts_;
  std::function<void(const WindowEvent&)> handler_;
  std::string caption_;

  std::uint64_t elapsedMs_ = 0;

  std::vector<InputLine> input_;
  std::size_t nextLine_ = 0;
  std::optional<std::uint64_t> lineDueMs_;  // set by a sleep line until it has passed
  std::deque<WindowEvent> queue_;
  int waitDepth_ = 0;
  int transitionDepth_ = 0;
  int pointerX_ = 0, pointerY_ = 0;
  std::vector<PointerTarget> targets_;  // of the current choice or button wait
  std::set<int> keysDown_;
  std::map<int, Timer> timers_;
  MenuBarModel menuBar_;  // recorded when the engine next waits for the player

  std::vector<std::uint8_t> held_;  // the window's picture, same layout as the frame
  int heldWidth_ = 0, heldHeight_ = 0, heldStride_ = 0;
  int framesWritten_ = 0;

  bool debugWindowOpen_ = false;
  bool debugStepTicked_ = false;
  std::string debugText_;
  bool fieldOpen_ = false;
  std::string fieldText_;
  std::deque<FieldKey> fieldKeys_;
};

}  // namespace korv
