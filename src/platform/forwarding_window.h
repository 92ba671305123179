// A window that hands every call to another one: tests and benchmarks derive from it to watch
// or change a few calls of the headless window and keep the rest as they are.
#pragma once

#include <cstdint>
#include <functional>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/platform.h"

namespace korv {

// Each override makes one call on the wrapped window and passes its result back unchanged, so a
// derived class overrides just the calls it watches and calls the base version to keep the effect.
// Calls the inner window makes on itself don't come back through here: when GtkBackend::Present
// resizes through SetClientSize, an override of SetClientSize in a derived class doesn't see it.
class ForwardingWindow : public Window {
 public:
  explicit ForwardingWindow(Window& inner) : inner_(inner) {}

  // The handler is stored by the inner window, so events reach it directly from the inner pump; to
  // see them, a derived class must wrap the handler here.
  void SetEventHandler(std::function<void(const WindowEvent&)> h) override {
    inner_.SetEventHandler(std::move(h));
  }
  void SetClientSize(int w, int h) override { inner_.SetClientSize(w, h); }
  void SetCaption(std::string_view t) override { inner_.SetCaption(t); }
  void Show() override { inner_.Show(); }
  void Present(const FrameView& f, const Rect& r) override { inner_.Present(f, r); }
  bool PumpOneMessage(PumpSleep s) override { return inner_.PumpOneMessage(s); }
  bool TakePendingEvent(EventType t) override { return inner_.TakePendingEvent(t); }
  void DiscardPendingEvents(EventType t) override { inner_.DiscardPendingEvents(t); }
  void PostEvent(const WindowEvent& e) override { inner_.PostEvent(e); }
  bool IsKeyDown(int k) override { return inner_.IsKeyDown(k); }
  void WarpPointer(int x, int y) override { inner_.WarpPointer(x, y); }
  void SetPointerTargets(std::vector<PointerTarget> t) override {
    inner_.SetPointerTargets(std::move(t));
  }
  void StartTimer(int id, int ms) override { inner_.StartTimer(id, ms); }
  void StopTimer(int id) override { inner_.StopTimer(id); }
  // Forward this and EndPlayerWait as a pair: GtkBackend counts open waits, and a lost end would
  // leave its pumps on the longer player-wait sleep.
  void BeginPlayerWait() override { inner_.BeginPlayerWait(); }
  void EndPlayerWait() override { inner_.EndPlayerWait(); }
  // GtkBackend compiles without overriding this, so dropping the forward would silently give the
  // base class's answer instead of the inner window's.
  bool SeenOnlyAtWaits() const override { return inner_.SeenOnlyAtWaits(); }
  void BeginEngineTransition() override { inner_.BeginEngineTransition(); }
  void EndEngineTransition() override { inner_.EndEngineTransition(); }
  void WhileBusy() override { inner_.WhileBusy(); }
  void Destroy() override { inner_.Destroy(); }
  bool SetFullScreen(bool on) override { return inner_.SetFullScreen(on); }
  void Minimize() override { inner_.Minimize(); }
  void SetMenuBarShown(bool shown) override { inner_.SetMenuBarShown(shown); }
  void SetMenuBar(const std::vector<MenuItem>& items) override { inner_.SetMenuBar(items); }
  void RemoveMenuBar() override { inner_.RemoveMenuBar(); }
  void SetMenuCheck(int id, bool checked) override { inner_.SetMenuCheck(id, checked); }
  void Recentre() override { inner_.Recentre(); }
  void SetCursorPicture(std::string_view name, const FrameView& colour, const std::uint8_t* opacity,
                        int hotX, int hotY) override {
    inner_.SetCursorPicture(name, colour, opacity, hotX, hotY);
  }
  void ResetCursor() override { inner_.ResetCursor(); }

 private:
  // Not owned: the inner window must outlive this object, whose destruction doesn't call Destroy
  // on it.
  Window& inner_;
};

}  // namespace korv
