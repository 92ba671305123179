// Message boxes and the script-error box, as GTK message dialogs.
#include <iostream>
#include <string>

#include "platform/codepage.h"
#include "platform/gtk/gtk_state.h"

namespace korv {
namespace {

// A dialog is owned by the main window once that is on the screen; before (the start-up
// refusals) it stands alone.
GtkWindow* DialogParent(const GtkBackend::State& state) {
  if (!state.window || !gtk_widget_get_visible(state.window)) return nullptr;
  return GTK_WINDOW(state.window);
}

gint RunMessageDialog(GtkBackend::State& state, GtkMessageType type, GtkButtonsType buttons,
                      gint defaultResponse, const std::string& caption, const std::string& text) {
  GtkWindow* parent = DialogParent(state);
  GtkWidget* dialog = gtk_message_dialog_new(
      parent, static_cast<GtkDialogFlags>(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT), type,
      buttons, "%s", text.c_str());
  gtk_window_set_title(GTK_WINDOW(dialog), caption.c_str());
  gtk_window_set_position(GTK_WINDOW(dialog),
                          parent ? GTK_WIN_POS_CENTER_ON_PARENT : GTK_WIN_POS_CENTER);
  gtk_window_set_keep_above(GTK_WINDOW(dialog), TRUE);  // above a full-screen window too
  if (defaultResponse != GTK_RESPONSE_NONE)
    gtk_dialog_set_default_response(GTK_DIALOG(dialog), defaultResponse);
  state.dialog = dialog;
  gint response = gtk_dialog_run(GTK_DIALOG(dialog));
  state.dialog = nullptr;
  gtk_widget_destroy(dialog);
  DispatchPending();
  return response;
}

}  // namespace

std::optional<std::filesystem::path> GtkBackend::ChooseGameFolder() {
  GtkWidget* dialog = gtk_file_chooser_dialog_new(
      "korv: choose a game's folder", nullptr, GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER, "_Cancel",
      GTK_RESPONSE_CANCEL, "_Open", GTK_RESPONSE_ACCEPT, nullptr);
  // It opens where korv was started, not on the recent files.
  gchar* here = g_get_current_dir();
  gtk_file_chooser_set_current_folder(GTK_FILE_CHOOSER(dialog), here);
  g_free(here);
  std::optional<std::filesystem::path> folder;
  if (gtk_dialog_run(GTK_DIALOG(dialog)) == GTK_RESPONSE_ACCEPT) {
    if (gchar* name = gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(dialog))) {
      folder = std::filesystem::path(name);
      g_free(name);
    }
  }
  gtk_widget_destroy(dialog);
  DispatchPending();
  return folder;
}

MessageBoxAnswer GtkBackend::MessageBox(std::string_view cp936Caption, std::string_view cp936Text,
                                        MessageBoxKind kind) {
  GtkMessageType type = GTK_MESSAGE_INFO;
  GtkButtonsType buttons = GTK_BUTTONS_OK;
  // The first button is the default, as the desktop's own boxes have it.
  gint defaultResponse = GTK_RESPONSE_OK;
  if (kind == MessageBoxKind::kOkError) type = GTK_MESSAGE_ERROR;
  if (kind == MessageBoxKind::kYesNo)
    type = GTK_MESSAGE_QUESTION, buttons = GTK_BUTTONS_YES_NO, defaultResponse = GTK_RESPONSE_YES;
  if (kind == MessageBoxKind::kOkCancel)
    type = GTK_MESSAGE_QUESTION, buttons = GTK_BUTTONS_OK_CANCEL;
  const gint response = RunMessageDialog(*state_, type, buttons, defaultResponse,
                                         Cp936ToUtf8(cp936Caption), Cp936ToUtf8(cp936Text));
  switch (kind) {
    case MessageBoxKind::kYesNo:
      return response == GTK_RESPONSE_YES ? MessageBoxAnswer::kYes : MessageBoxAnswer::kNo;
    case MessageBoxKind::kOkCancel:
      return response == GTK_RESPONSE_OK ? MessageBoxAnswer::kOk : MessageBoxAnswer::kCancel;
    default: return MessageBoxAnswer::kOk;
  }
}

void GtkBackend::ShowScriptError(const ScriptErrorReport& report) {
  std::string text = Cp936ToUtf8(report.message) + "\n\n" + Cp936ToUtf8(report.location);
  if (!report.excerpt.empty()) text += "\n" + Cp936ToUtf8(report.excerpt);
  std::cerr << Cp936ToUtf8(report.caption) << ": " << text << "\n";
  Record("error", report.caption + ": " + report.message);
  Record("at", report.location);
  RunMessageDialog(*state_, GTK_MESSAGE_ERROR, GTK_BUTTONS_OK, GTK_RESPONSE_OK,
                   Cp936ToUtf8(report.caption), text);
}

}  // namespace korv
