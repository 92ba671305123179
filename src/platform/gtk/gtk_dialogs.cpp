// Message boxes and the script-error box, as GTK message dialogs, and what the engine's other
// dialogs share.
#include <functional>
#include <iostream>
#include <string>

#include "platform/codepage.h"
#include "platform/gtk/gtk_state.h"

namespace korv {
namespace {

// A dialog is owned by the main window once that is on the screen; before (the start-up
// refusals) it stands alone.
GtkWindow* DialogParent(const GtkBackend::State& state) {
  // A null parent also tells both callers to centre the dialog on the screen instead of over the
  // game window.
  if (!state.window || !gtk_widget_get_visible(state.window)) return nullptr;
  return GTK_WINDOW(state.window);
}

// The buttons speak the game's language, whatever the desktop's is.
constexpr const char* kOkLabel = "确定";
constexpr const char* kCancelLabel = "取消";
constexpr const char* kYesLabel = "是";
constexpr const char* kNoLabel = "否";

// The response ids given here are the ones MessageBox compares afterwards, so the two must change
// together. A kind without a case of its own, such as kOkError, gets the single OK button.
void AddButtons(GtkWidget* dialog, MessageBoxKind kind) {
  switch (kind) {
    case MessageBoxKind::kYesNo:
      gtk_dialog_add_buttons(GTK_DIALOG(dialog), kYesLabel, GTK_RESPONSE_YES, kNoLabel,
                             GTK_RESPONSE_NO, nullptr);
      break;
    case MessageBoxKind::kOkCancel:
      gtk_dialog_add_buttons(GTK_DIALOG(dialog), kOkLabel, GTK_RESPONSE_OK, kCancelLabel,
                             GTK_RESPONSE_CANCEL, nullptr);
      break;
    default: gtk_dialog_add_button(GTK_DIALOG(dialog), kOkLabel, GTK_RESPONSE_OK); break;
  }
}

// The data pointer is the local response variable of RunEngineDialog, which polls it; the handler
// must not stay connected after that function returns.
void OnEngineDialogResponse(GtkDialog*, gint response, gpointer data) {
  *static_cast<gint*>(data) = response;
}

// The close button and Escape answer the dialog (with the delete response) but leave it to
// the caller, which may keep it open.
gboolean KeepOnDelete(GtkWidget*, GdkEvent*, gpointer) { return TRUE; }

gint RunMessageDialog(GtkBackend::State& state, GtkMessageType type, MessageBoxKind kind,
                      gint defaultResponse, const std::string& caption, const std::string& text) {
  GtkWindow* parent = DialogParent(state);
  // The text goes through "%s" so that a percent sign in a script's message is printed as it is
  // and not read as a format.
  GtkWidget* dialog = gtk_message_dialog_new(
      parent, static_cast<GtkDialogFlags>(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT), type,
      GTK_BUTTONS_NONE, "%s", text.c_str());
  AddButtons(dialog, kind);
  gtk_window_set_title(GTK_WINDOW(dialog), caption.c_str());
  gtk_window_set_position(GTK_WINDOW(dialog),
                          parent ? GTK_WIN_POS_CENTER_ON_PARENT : GTK_WIN_POS_CENTER);
  gtk_window_set_keep_above(GTK_WINDOW(dialog), TRUE);  // above a full-screen window too
  if (defaultResponse != GTK_RESPONSE_NONE)
    gtk_dialog_set_default_response(GTK_DIALOG(dialog), defaultResponse);
  // While the box is up, OnQuitSignal finds it here and answers it with the delete response. The
  // pointer is cleared before the widget is destroyed, so a later signal cannot reach a dead
  // dialog.
  state.dialog = dialog;
  gint response = gtk_dialog_run(GTK_DIALOG(dialog));
  state.dialog = nullptr;
  gtk_widget_destroy(dialog);
  DispatchPending();
  return response;
}

}  // namespace

// Builds an empty modal dialog and does not show it. The caller fills it, passes it to
// RunEngineDialog and has to destroy it, since neither function does.
GtkWidget* NewEngineDialog(GtkBackend::State& state, const std::string& utf8Title) {
  GtkWindow* parent = DialogParent(state);
  GtkWidget* dialog = gtk_dialog_new();
  gtk_window_set_title(GTK_WINDOW(dialog), utf8Title.c_str());
  gtk_window_set_modal(GTK_WINDOW(dialog), TRUE);
  gtk_window_set_resizable(GTK_WINDOW(dialog), FALSE);
  if (parent) {
    gtk_window_set_transient_for(GTK_WINDOW(dialog), parent);
    gtk_window_set_destroy_with_parent(GTK_WINDOW(dialog), TRUE);
  }
  gtk_window_set_position(GTK_WINDOW(dialog),
                          parent ? GTK_WIN_POS_CENTER_ON_PARENT : GTK_WIN_POS_CENTER);
  gtk_window_set_keep_above(GTK_WINDOW(dialog), TRUE);  // above a full-screen window too
  gtk_container_set_border_width(GTK_CONTAINER(dialog), 8);
  g_signal_connect(dialog, "delete-event", G_CALLBACK(KeepOnDelete), nullptr);
  return dialog;
}

// Shows the dialog and runs the main loop until a response arrives, then returns with the dialog
// still open. The same dialog can therefore be run again, as AskText does after a refused text.
gint RunEngineDialog(GtkBackend::State& state, GtkWidget* dialog,
                     const std::function<void()>& afterEach) {
  gint response = GTK_RESPONSE_NONE;
  const gulong handler =
      g_signal_connect(dialog, "response", G_CALLBACK(OnEngineDialogResponse), &response);
  gtk_widget_show_all(dialog);
  gtk_window_present(GTK_WINDOW(dialog));
  state.dialog = dialog;
  while (response == GTK_RESPONSE_NONE) {
    // Blocks until GTK has something to do. The callback also runs after the round that brought
    // the answer, so what changed in that last round is still heard.
    g_main_context_iteration(nullptr, TRUE);
    if (afterEach) afterEach();
  }
  state.dialog = nullptr;
  // The handler writes to a local variable of this call; left connected, it would write to a dead
  // stack slot when the dialog is run again.
  g_signal_handler_disconnect(dialog, handler);
  return response;
}

// Only looks for the quit event and leaves it in the queue, so the next pump still gets it.
bool QuitPending(const GtkBackend::State& state) {
  for (const WindowEvent& event : state.queue)
    if (event.type == EventType::kQuit) return true;
  return false;
}

// Gives no folder when the user cancels or closes the chooser, or when the choice has no local
// file name.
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
    // GTK hands over a newly allocated string; the path copies it before it is freed.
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
  // The first button is the default, as the desktop's own boxes have it.
  gint defaultResponse = GTK_RESPONSE_OK;
  if (kind == MessageBoxKind::kOkError) type = GTK_MESSAGE_ERROR;
  if (kind == MessageBoxKind::kYesNo)
    type = GTK_MESSAGE_QUESTION, defaultResponse = GTK_RESPONSE_YES;
  if (kind == MessageBoxKind::kOkCancel) type = GTK_MESSAGE_QUESTION;
  // The same record as a headless run writes, line ends as "\n".
  std::string record;
  for (char c : std::string(cp936Caption) + ": " + std::string(cp936Text))
    record += c == '\n' ? std::string("\\n") : std::string(1, c);
  // Each line break became a backslash and an n, so a box stays one record: caption "A" with the
  // text "b", a line break and "c" gives A: b\nc. Going byte by byte is enough, because the second
  // byte of a code page 936 character is never a line feed.
  Record("mesbox", record);
  const gint response = RunMessageDialog(*state_, type, kind, defaultResponse,
                                         Cp936ToUtf8(cp936Caption), Cp936ToUtf8(cp936Text));
  // Any response but the affirmative one counts as the negative answer, which covers the close
  // button, Escape and a quit signal. A box with one button answers kOk however it was closed.
  switch (kind) {
    case MessageBoxKind::kYesNo:
      return response == GTK_RESPONSE_YES ? MessageBoxAnswer::kYes : MessageBoxAnswer::kNo;
    case MessageBoxKind::kOkCancel:
      return response == GTK_RESPONSE_OK ? MessageBoxAnswer::kOk : MessageBoxAnswer::kCancel;
    default: return MessageBoxAnswer::kOk;
  }
}

// Writes the report to the error stream and the record before the box opens, so both have it while
// the box still waits. The records keep the code page 936 bytes and leave out the excerpt; the
// stream and the box get UTF-8.
void GtkBackend::ShowScriptError(const ScriptErrorReport& report) {
  std::string text = Cp936ToUtf8(report.message) + "\n\n" + Cp936ToUtf8(report.location);
  if (!report.excerpt.empty()) text += "\n" + Cp936ToUtf8(report.excerpt);
  std::cerr << Cp936ToUtf8(report.caption) << ": " << text << "\n";
  Record("error", report.caption + ": " + report.message);
  Record("at", report.location);
  RunMessageDialog(*state_, GTK_MESSAGE_ERROR, MessageBoxKind::kOkError, GTK_RESPONSE_OK,
                   Cp936ToUtf8(report.caption), text);
}

}  // namespace korv
