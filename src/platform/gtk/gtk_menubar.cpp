// The menu bar: GTK menus built from the engine's items. A pick queues the item's id as a menu
// command; the marks stay as the engine last set them, since the engine may refuse a command.
#include <string>
#include <string_view>
#include <vector>

#include <gtk/gtk.h>

#include "platform/codepage.h"
#include "platform/gtk/gtk_backend.h"
#include "platform/gtk/gtk_state.h"
#include "platform/menu_bar_model.h"

namespace korv {
namespace {

using State = GtkBackend::State;

struct ItemData {
  GtkBackend* backend;
  State* state;
  int id;
};

void FreeItemData(gpointer data, GClosure*) { delete static_cast<ItemData*>(data); }

// "&x" marks x as the item's key, "&&" is an ampersand; GTK writes these "_x" and "&".
std::string MnemonicLabel(std::string_view cp936Text) {
  const std::string utf8 = Cp936ToUtf8(cp936Text);
  std::string label;
  for (std::size_t i = 0; i < utf8.size(); ++i) {
    if (utf8[i] == '&') {
      const bool doubled = i + 1 < utf8.size() && utf8[i + 1] == '&';
      label += doubled ? '&' : '_';
      if (doubled) ++i;
    } else if (utf8[i] == '_') {
      label += "__";
    } else {
      label += utf8[i];
    }
  }
  return label;
}

void SetMark(State& s, GtkWidget* widget, bool checked) {
  s.settingMarks = true;
  gtk_check_menu_item_set_active(GTK_CHECK_MENU_ITEM(widget), checked ? TRUE : FALSE);
  s.settingMarks = false;
}

void OnActivate(GtkMenuItem* item, gpointer data) {
  auto* picked = static_cast<ItemData*>(data);
  State& s = *picked->state;
  if (s.settingMarks) return;
  picked->backend->Record("menu", MenuCommandName(picked->id));
  s.queue.push_back(WindowEvent{.type = EventType::kMenuCommand, .value = picked->id});
  // GTK has toggled the mark already; it shows the engine's again until the engine sets it.
  if (GTK_IS_CHECK_MENU_ITEM(item)) {
    const MenuItem* model = s.menuModel.Find(picked->id);
    SetMark(s, GTK_WIDGET(item), model != nullptr && model->checked);
  }
}

void AddItems(GtkBackend& backend, State& s, GtkWidget* shell, const std::vector<MenuItem>& items) {
  for (const MenuItem& item : items) {
    const std::string label = MnemonicLabel(item.text);
    GtkWidget* widget = nullptr;
    switch (item.kind) {
      case MenuItem::Kind::kPopup: {
        widget = gtk_menu_item_new_with_mnemonic(label.c_str());
        GtkWidget* submenu = gtk_menu_new();
        AddItems(backend, s, submenu, item.children);
        gtk_menu_item_set_submenu(GTK_MENU_ITEM(widget), submenu);
        break;
      }
      case MenuItem::Kind::kCheck:
      case MenuItem::Kind::kRadio:
        widget = gtk_check_menu_item_new_with_mnemonic(label.c_str());
        // A radio look, not a GTK radio group: a group always holds one mark, and the engine
        // may have none set yet.
        gtk_check_menu_item_set_draw_as_radio(GTK_CHECK_MENU_ITEM(widget),
                                              item.kind == MenuItem::Kind::kRadio);
        SetMark(s, widget, item.checked);
        s.menuMarks.emplace(item.id, widget);
        break;
      case MenuItem::Kind::kCommand: widget = gtk_menu_item_new_with_mnemonic(label.c_str()); break;
    }
    gtk_widget_set_sensitive(widget, item.enabled ? TRUE : FALSE);
    if (item.kind != MenuItem::Kind::kPopup)
      g_signal_connect_data(widget, "activate", G_CALLBACK(OnActivate),
                            new ItemData{&backend, &s, item.id}, FreeItemData, GConnectFlags{});
    gtk_menu_shell_append(GTK_MENU_SHELL(shell), widget);
    gtk_widget_show(widget);
  }
}

void ClearBar(State& s) {
  s.menuMarks.clear();
  GList* children = gtk_container_get_children(GTK_CONTAINER(s.menuBar));
  for (GList* child = children; child != nullptr; child = child->next)
    gtk_widget_destroy(GTK_WIDGET(child->data));
  g_list_free(children);
}

// The window grows or shrinks by the bar; a shown window keeps its picture centred.
void KeepPictureCentred(GtkBackend& backend, State& s, bool barWasShown) {
  if (gtk_widget_get_visible(s.menuBar) != barWasShown && gtk_widget_get_visible(s.window))
    backend.Recentre();
}

}  // namespace

void GtkBackend::SetMenuBar(const std::vector<MenuItem>& items) {
  State& s = *state_;
  s.menuModel.Set(items);
  if (!s.menuBar) return;
  const bool shown = gtk_widget_get_visible(s.menuBar);
  ClearBar(s);
  AddItems(*this, s, s.menuBar, items);
  s.UpdateMenuBar();
  KeepPictureCentred(*this, s, shown);
}

void GtkBackend::RemoveMenuBar() {
  State& s = *state_;
  s.menuModel.Remove();
  if (!s.menuBar) return;
  const bool shown = gtk_widget_get_visible(s.menuBar);
  ClearBar(s);
  s.UpdateMenuBar();
  KeepPictureCentred(*this, s, shown);
}

void GtkBackend::SetMenuCheck(int id, bool checked) {
  State& s = *state_;
  s.menuModel.SetCheck(id, checked);
  const auto [first, last] = s.menuMarks.equal_range(id);
  for (auto it = first; it != last; ++it) SetMark(s, it->second, checked);
}

}  // namespace korv
