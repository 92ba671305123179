// A platform that does nothing, for unit tests that need an Engine: a virtual clock that
// advances only when slept, a transcript kept in memory and a game folder in a fresh
// temporary directory (removed again with the platform).
#pragma once

#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include <stdlib.h>

#include "platform/codepage.h"
#include "platform/files.h"
#include "platform/fonts/freetype_fonts.h"
#include "platform/platform.h"

namespace korv::test {

class VirtualClock : public Clock {
 public:
  std::uint32_t NowMs() override { return now; }
  void SleepMs(int ms) override {
    if (ms > 0) now += static_cast<std::uint32_t>(ms);
  }
  std::uint32_t now = 0;
};

// No events ever arrive; a pump still lets the virtual time pass, so waits end.
class NullWindow : public Window {
 public:
  void SetEventHandler(std::function<void(const WindowEvent&)>) override {}
  void SetClientSize(int, int) override {}
  void SetCaption(std::string_view) override {}
  void Show() override {}
  void Present(const FrameView&, const Rect&) override {}
  bool PumpOneMessage(PumpSleep sleep) override {
    if (clock != nullptr)
      clock->SleepMs(sleep == PumpSleep::kTwoMs ? 2 : sleep == PumpSleep::kFiveMs ? 5 : 0);
    return false;
  }
  bool TakePendingEvent(EventType) override { return false; }
  void DiscardPendingEvents(EventType) override {}
  void PostEvent(const WindowEvent&) override {}
  bool IsKeyDown(int) override { return false; }
  void StartTimer(int, int) override {}
  void StopTimer(int) override {}
  void BeginPlayerWait() override {}
  void EndPlayerWait() override {}
  void WhileBusy() override {}
  void Destroy() override {}
  VirtualClock* clock = nullptr;
};

class NullDialogs : public Dialogs {
 public:
  MessageBoxAnswer MessageBox(std::string_view, std::string_view, MessageBoxKind) override {
    return MessageBoxAnswer::kOk;
  }
  void ShowScriptError(const ScriptErrorReport& report) override { shownErrors.push_back(report); }
  // No player: every dialog is closed at once and the field gets no key.
  std::optional<std::string> AskText(const TextRequest&,
                                     const std::function<bool(const std::string&)>&) override {
    return std::nullopt;
  }
  std::vector<int> AskSliders(const SliderRequest& request,
                              const std::function<void(int, int)>&) override {
    std::vector<int> values;
    for (const Slider& slider : request.sliders) values.push_back(slider.value);
    return values;
  }
  int AskFromList(const ListRequest&) override { return -1; }
  std::vector<std::string> CdDevices() override { return {}; }
  void OpenTextField(const TextFieldRequest&) override {}
  FieldKey TakeTextFieldKey() override { return FieldKey::kNone; }
  std::string TextFieldText() override { return {}; }
  void SetTextFieldText(std::string_view) override {}
  void FocusTextField() override {}
  void CloseTextField() override {}
  std::vector<ScriptErrorReport> shownErrors;
};

// Records as the transcript file writes them: "kind: details" in UTF-8.
class MemoryTranscript : public Transcript {
 public:
  void Record(std::string_view kind, std::string_view cp936Details) override {
    records.push_back(std::string(kind) + ": " + Cp936ToUtf8(cp936Details));
  }
  void Record(std::string_view kind) override { records.emplace_back(kind); }
  std::vector<std::string> records;
};

// A fresh private folder under $TMPDIR (or /tmp).
inline std::filesystem::path MakeTestFolder() {
  std::string pattern = (std::filesystem::temp_directory_path() / "korv-test-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  return pattern;
}

class NullPlatform {
 public:
  NullPlatform()
      : gameFolder_(MakeTestFolder()),
        files_(gameFolder_),
        platform_{window_, clock_, dialogs_, transcript_, files_} {
    window_.clock = &clock_;
    platform_.fonts = &fonts_;  // real glyphs; faces load on the first one drawn
  }
  ~NullPlatform() {
    std::error_code ignored;
    std::filesystem::remove_all(gameFolder_, ignored);
  }
  NullPlatform(const NullPlatform&) = delete;
  NullPlatform& operator=(const NullPlatform&) = delete;

  Platform& platform() { return platform_; }
  const std::filesystem::path& gameFolder() const { return gameFolder_; }
  GameFiles& files() { return files_; }
  VirtualClock& clock() { return clock_; }
  NullDialogs& dialogs() { return dialogs_; }
  MemoryTranscript& transcript() { return transcript_; }

 private:
  std::filesystem::path gameFolder_;  // before files_: GameFiles is built over it
  NullWindow window_;
  VirtualClock clock_;
  NullDialogs dialogs_;
  MemoryTranscript transcript_;
  GameFiles files_;
  FreetypeFonts fonts_;
  Platform platform_;
};

}  // namespace korv::test
