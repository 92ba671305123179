/*
 * Holds a copy of a window's menu tree and detects changes by comparing text: the tree is written
 * out as one line and set against the line recorded last. Set and Remove replace the tree,
 * SetCheck edits marks in place, and TakeRecord makes the comparison. Whichever of Set and Remove
 * comes first fixes the starting line.
 */
#include "platform/menu_bar_model.h"

#include "host/host_state.h"

namespace korv {
namespace {

// A popup File holding Open and a disabled Save, followed by a plain item Help, gives "File [Open
// | Save~] | Help".
void Describe(const std::vector<MenuItem>& items, std::string& out) {
  for (std::size_t i = 0; i < items.size(); ++i) {
    const MenuItem& item = items[i];
    if (i > 0) out += " | ";
    out += item.text;
    if (item.checked) out += '*';
    if (!item.enabled) out += '~';
    if (item.kind == MenuItem::Kind::kPopup) {
      out += " [";
      Describe(item.children, out);
      out += ']';
    }
  }
}

bool SetCheckIn(std::vector<MenuItem>& items, int id, bool checked) {
  bool changed = false;
  for (MenuItem& item : items) {
    if (item.kind == MenuItem::Kind::kPopup) {
      // The recursive call stands before the || so that it still runs once changed is true; all
      // items with the id get the mark.
      changed = SetCheckIn(item.children, id, checked) || changed;
    } else if (item.id == id && item.checked != checked) {
      item.checked = checked;
      changed = true;
    }
  }
  return changed;
}

// Depth first, and a popup's own id does not count. The pointer refers into the given list and is
// invalid once that list is replaced.
const MenuItem* FindIn(const std::vector<MenuItem>& items, int id) {
  for (const MenuItem& item : items) {
    if (item.kind != MenuItem::Kind::kPopup && item.id == id) return &item;
    if (const MenuItem* inner = FindIn(item.children, id)) return inner;
  }
  return nullptr;
}

}  // namespace

std::string MenuCommandName(int id) {
  for (const menu::MenuKeyword& entry : menu::kMenuKeywords)
    if (entry.id == id) return entry.keyword;
  return std::to_string(id);
}

std::string DescribeMenuBar(const std::vector<MenuItem>* items) {
  if (items == nullptr) return "none";
  std::string out;
  Describe(*items, out);
  return out;
}

void MenuBarModel::Set(const std::vector<MenuItem>& items) {
  items_ = items;
  present_ = true;
  if (!started_) recorded_ = DescribeMenuBar(&items_);
  started_ = true;
}

void MenuBarModel::Remove() {
  items_.clear();
  present_ = false;
  if (!started_) recorded_ = DescribeMenuBar(nullptr);
  started_ = true;
}

bool MenuBarModel::SetCheck(int id, bool checked) { return SetCheckIn(items_, id, checked); }

const MenuItem* MenuBarModel::Find(int id) const { return FindIn(items_, id); }

std::optional<std::string> MenuBarModel::TakeRecord() {
  if (!started_) return std::nullopt;
  // Several changes between two calls give one record, and a change undone in between gives none.
  std::string now = DescribeMenuBar(Items());
  if (now == recorded_) return std::nullopt;
  recorded_ = now;
  return now;
}

}  // namespace korv
