// The menu bar as a window holds it, for the backends: its items, their check marks, and the
// transcript's "menubar" record of it.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace korv {

// One line for the transcript (code page 936): top-level items separated by " | ", a popup's
// items in brackets after its text, "*" after a checked item, "~" after a disabled one;
// "none" when the window has no bar.
std::string DescribeMenuBar(const std::vector<MenuItem>* items);

// A menu command's keyword, or its id as a number when it has none (the "menu" record of a
// player's pick).
std::string MenuCommandName(int id);

class MenuBarModel {
 public:
  void Set(const std::vector<MenuItem>& items);
  void Remove();
  // False when no item has that id or the mark is already so.
  bool SetCheck(int id, bool checked);
  // Nullptr when the window has no bar.
  const std::vector<MenuItem>* Items() const { return present_ ? &items_ : nullptr; }
  const MenuItem* Find(int id) const;
  // The record to write now: the bar as it is, when it differs from the one recorded last.
  // The first bar a window gets is where it starts, not a change, and is not recorded.
  std::optional<std::string> TakeRecord();

 private:
  std::vector<MenuItem> items_;
  bool present_ = false;
  bool started_ = false;
  std::string recorded_;
};

}  // namespace korv
