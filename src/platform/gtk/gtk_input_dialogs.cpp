// The engine's dialogs built in code: the text input, the sliders and the lists. Texts come
// in as code page 936 and go back as it; what the code page lacks becomes "?".
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/codepage.h"
#include "platform/gtk/gtk_state.h"

namespace korv {
namespace {

using State = GtkBackend::State;

constexpr const char* kOkLabel = "确定";
constexpr double kPointsPerInch = 72.0;
// GTK lays the sliders out tighter than dialog units would; one pixel a unit keeps a narrowed
// dialog narrower than the full one.
constexpr int kPixelsPerDialogUnit = 1;
constexpr int kVerticalSliderHeight = 160;
constexpr int kHorizontalSliderWidth = 280;

// A point is 1/72 inch, so 90 points at 96 dpi are 90 * 96 / 72 = 120 pixels.
int PointsToPixels(GtkWidget* widget, int points) {
  double dpi = gdk_screen_get_resolution(gtk_widget_get_screen(widget));
  // GDK reports -1 when no resolution has been set.
  if (dpi <= 0) dpi = 96.0;
  return static_cast<int>(std::lround(points * dpi / kPointsPerInch));
}

GtkWidget* Content(GtkWidget* dialog) { return gtk_dialog_get_content_area(GTK_DIALOG(dialog)); }

GtkWidget* NewLabel(const std::string& cp936Text) {
  return gtk_label_new(Cp936ToUtf8(cp936Text).c_str());
}

// A slider's moves wait here for the engine, which hears them between GTK's events.
struct SliderMoves {
  // Slider index and new value, in the order the moves happened, not yet told to the engine.
  std::vector<std::pair<int, int>> pending;
  // The last whole value of each slider, starting from the request's; AskSliders returns this
  // list.
  std::vector<int> values;
};

// What one slider's signal handler gets as its data. GTK keeps the bare address, so a link must
// not move while its slider lives.
struct SliderLink {
  SliderMoves* moves;
  int index;
};

// Only notes the move; the engine is called later, outside the signal handler. A change that
// rounds to the stored value is dropped: with 4 stored, 4.3 does nothing and 4.6 queues 5.
void OnSliderMoved(GtkRange* range, gpointer data) {
  auto* link = static_cast<SliderLink*>(data);
  const int value = static_cast<int>(std::lround(gtk_range_get_value(range)));
  if (link->moves->values[link->index] == value) return;
  link->moves->values[link->index] = value;
  link->moves->pending.emplace_back(link->index, value);
}

// Destroys the dialog however its function is left (an engine callback may end the run).
class DialogOwner {
 public:
  explicit DialogOwner(GtkWidget* dialog) : dialog_(dialog) {}
  ~DialogOwner() {
    gtk_widget_destroy(dialog_);
    DispatchPending();
  }
  // A copy would destroy the same dialog twice.
  DialogOwner(const DialogOwner&) = delete;
  DialogOwner& operator=(const DialogOwner&) = delete;

 private:
  GtkWidget* dialog_;
};

}  // namespace

// Runs the same dialog until accept takes the text, a permitted close or a quit. The text reaches
// accept in code page 936, at a moment when RunEngineDialog has returned and state.dialog is null,
// so accept can show a message box of its own.
std::optional<std::string> GtkBackend::AskText(
    const TextRequest& request, const std::function<bool(const std::string&)>& accept) {
  State& s = *state_;
  // A quit that came before the dialog opened had no dialog to answer, so without this check the
  // run would wait here for the user.
  if (QuitPending(s)) return std::nullopt;
  GtkWidget* dialog = NewEngineDialog(s, Cp936ToUtf8(request.caption));
  GtkWidget* box = gtk_box_new(GTK_ORIENTATION_VERTICAL, 6);
  gtk_box_pack_start(GTK_BOX(box), NewLabel(request.prompt), FALSE, FALSE, 0);
  // A plain entry: it takes whatever input method the desktop offers.
  GtkWidget* entry = gtk_entry_new();
  gtk_entry_set_text(GTK_ENTRY(entry), Cp936ToUtf8(request.text).c_str());
  // Enter in the field presses the default button, which is set to OK below.
  gtk_entry_set_activates_default(GTK_ENTRY(entry), TRUE);
  gtk_box_pack_start(GTK_BOX(box), entry, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(Content(dialog)), box, TRUE, TRUE, 0);
  GtkWidget* ok = gtk_dialog_add_button(GTK_DIALOG(dialog), kOkLabel, GTK_RESPONSE_OK);
  // The button's parent is the dialog's button row; aligning the row puts OK at the right end.
  gtk_widget_set_halign(gtk_widget_get_parent(ok), GTK_ALIGN_END);
  gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_OK);
  // The sizes come in points. NewEngineDialog made the dialog fixed, and a fixed window ignores
  // its default size, so it has to become resizable first.
  if (request.sized) {
    gtk_window_set_resizable(GTK_WINDOW(dialog), TRUE);
    gtk_window_set_default_size(GTK_WINDOW(dialog), PointsToPixels(dialog, request.dialogWidth),
                                PointsToPixels(dialog, request.dialogHeight));
    gtk_widget_set_size_request(entry, PointsToPixels(dialog, request.fieldWidth),
                                PointsToPixels(dialog, request.fieldHeight));
  }
  const DialogOwner owner(dialog);
  for (;;) {
    const gint response = RunEngineDialog(s, dialog);
    // Must come before the response is judged: a quit signal answers with the delete response, and
    // a request that may not be closed would take it for a refused close and open again.
    if (QuitPending(s)) return std::nullopt;
    if (response == GTK_RESPONSE_OK) {
      // A refused text stays in the field, the dialog open behind the engine's message.
      std::string text = Utf8ToCp936(gtk_entry_get_text(GTK_ENTRY(entry)));
      if (accept(text)) return text;
      gtk_widget_grab_focus(entry);
      continue;
    }
    // A dialog that may not be closed records the attempt and goes round the loop, with the
    // field's text untouched.
    if (request.closable) return std::nullopt;
    Record("refused", "close");
  }
}

// Returns one value for each slider in the request's order, however the dialog was closed; there
// is no cancelling. The moved callback hears each change while the dialog is still open.
std::vector<int> GtkBackend::AskSliders(const SliderRequest& request,
                                        const std::function<void(int, int)>& moved) {
  State& s = *state_;
  SliderMoves moves;
  for (const Slider& slider : request.sliders) moves.values.push_back(slider.value);
  if (QuitPending(s)) return moves.values;
  GtkWidget* dialog = NewEngineDialog(s, Cp936ToUtf8(request.caption));
  GtkWidget* row = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 12);
  // Sized in full before the loop, because each signal handler keeps the address of its element;
  // growing the vector later would leave those addresses dangling.
  std::vector<SliderLink> links(request.sliders.size());
  for (std::size_t i = 0; i < request.sliders.size(); ++i) {
    const Slider& slider = request.sliders[i];
    // The request may give its bounds in either order. GTK refuses an empty range, so bounds of 5
    // and 5 become a scale from 5 to 6.
    const double low = std::min(slider.minimum, slider.maximum);
    const double high = std::max(slider.minimum, slider.maximum);
    GtkWidget* scale = gtk_scale_new_with_range(
        request.vertical ? GTK_ORIENTATION_VERTICAL : GTK_ORIENTATION_HORIZONTAL, low,
        std::max(high, low + 1), 1);
    // Set before the handler is connected, so that the starting value is not reported as a move.
    gtk_range_set_value(GTK_RANGE(scale), slider.value);
    gtk_scale_set_digits(GTK_SCALE(scale), 0);
    gtk_widget_set_sensitive(scale, slider.enabled);
    links[i] = SliderLink{&moves, static_cast<int>(i)};
    g_signal_connect(scale, "value-changed", G_CALLBACK(OnSliderMoved), &links[i]);
    // The vertical layout puts each slider over its own label; the horizontal one ignores that
    // label and sets the request's low and high labels at the two ends. RunEngineDialog shows
    // everything with show_all, so a column that should stay hidden has to opt out of that call.
    if (request.vertical) {
      gtk_range_set_inverted(GTK_RANGE(scale), TRUE);  // loud at the top
      gtk_widget_set_size_request(scale, -1, kVerticalSliderHeight);
      GtkWidget* column = gtk_box_new(GTK_ORIENTATION_VERTICAL, 4);
      gtk_box_pack_start(GTK_BOX(column), scale, TRUE, TRUE, 0);
      GtkWidget* label = NewLabel(slider.label);
      gtk_widget_set_sensitive(label, slider.enabled);
      gtk_box_pack_start(GTK_BOX(column), label, FALSE, FALSE, 0);
      gtk_box_pack_start(GTK_BOX(row), column, TRUE, TRUE, 0);
      // A narrow dialog leaves the disabled slider out of sight.
      if (!slider.enabled && request.widthUnits > 0) gtk_widget_set_no_show_all(column, TRUE);
    } else {
      gtk_widget_set_size_request(scale, kHorizontalSliderWidth, -1);
      gtk_box_pack_start(GTK_BOX(row), NewLabel(request.lowLabel), FALSE, FALSE, 0);
      gtk_box_pack_start(GTK_BOX(row), scale, TRUE, TRUE, 0);
      gtk_box_pack_start(GTK_BOX(row), NewLabel(request.highLabel), FALSE, FALSE, 0);
    }
  }
  gtk_box_pack_start(GTK_BOX(Content(dialog)), row, TRUE, TRUE, 0);
  gtk_dialog_add_button(GTK_DIALOG(dialog), kOkLabel, GTK_RESPONSE_OK);
  gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_OK);
  if (request.widthUnits > 0)
    gtk_widget_set_size_request(dialog, request.widthUnits * kPixelsPerDialogUnit, -1);
  // Declared after moves and links, so it is destroyed first: the sliders are gone before the data
  // their handlers point to.
  const DialogOwner owner(dialog);
  RunEngineDialog(s, dialog, [&] {
    std::vector<std::pair<int, int>> now;
    // The list is emptied before the engine is called. If a callback lets GTK run, new moves go
    // into the fresh list and do not disturb this loop.
    now.swap(moves.pending);
    for (const auto& [index, value] : now) moved(index, value);
  });
  // Delivers moves that were queued while the last round's callbacks were running.
  for (const auto& [index, value] : moves.pending) moved(index, value);
  return moves.values;
}

// Returns the index of the chosen item in request.items, or -1 when the dialog is closed, a quit
// is pending or no row is selected.
int GtkBackend::AskFromList(const ListRequest& request) {
  State& s = *state_;
  if (QuitPending(s)) return -1;
  GtkWidget* dialog = NewEngineDialog(s, Cp936ToUtf8(request.caption));
  GtkWidget* list = gtk_list_box_new();
  // In browse mode a click cannot clear the selection, so once a row is selected one stays
  // selected.
  gtk_list_box_set_selection_mode(GTK_LIST_BOX(list), GTK_SELECTION_BROWSE);
  for (const std::string& item : request.items) {
    GtkWidget* label = NewLabel(item);
    gtk_widget_set_halign(label, GTK_ALIGN_START);
    // Position -1 appends, which keeps row numbers equal to item numbers; the result relies on
    // that.
    gtk_list_box_insert(GTK_LIST_BOX(list), label, -1);
  }
  // An index outside the list yields no row, and the dialog then opens without this preselection.
  if (GtkListBoxRow* row = gtk_list_box_get_row_at_index(GTK_LIST_BOX(list), request.selected))
    gtk_list_box_select_row(GTK_LIST_BOX(list), row);
  GtkWidget* frame = gtk_scrolled_window_new(nullptr, nullptr);
  gtk_widget_set_size_request(frame, 240, 140);
  gtk_container_add(GTK_CONTAINER(frame), list);
  gtk_box_pack_start(GTK_BOX(Content(dialog)), frame, TRUE, TRUE, 0);
  gtk_dialog_add_buttons(GTK_DIALOG(dialog), Cp936ToUtf8(request.okLabel).c_str(), GTK_RESPONSE_OK,
                         Cp936ToUtf8(request.closeLabel).c_str(), GTK_RESPONSE_CLOSE, nullptr);
  gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_OK);
  const DialogOwner owner(dialog);
  // A quit signal gives the delete response, so it ends here as -1 without a check of its own.
  if (RunEngineDialog(s, dialog) != GTK_RESPONSE_OK) return -1;
  GtkListBoxRow* row = gtk_list_box_get_selected_row(GTK_LIST_BOX(list));
  return row ? gtk_list_box_row_get_index(row) : -1;
}

// The kernel names optical drives sr0, sr1, …
std::vector<std::string> GtkBackend::CdDevices() {
  std::vector<std::string> devices;
  std::error_code error;
  std::filesystem::directory_iterator it("/dev", error);
  // The error-code forms are used so that an unreadable directory does not throw: the list is then
  // empty, or holds what was found before the failure.
  for (; !error && it != std::filesystem::directory_iterator(); it.increment(error)) {
    const std::string name = it->path().filename().string();
    // The length test shuts out a bare "sr", whose empty rest would pass all_of. So "sr0" and
    // "sr12" match, "sr0x" does not.
    if (name.size() > 2 && name.compare(0, 2, "sr") == 0 &&
        std::all_of(name.begin() + 2, name.end(), [](char c) { return c >= '0' && c <= '9'; }))
      devices.push_back(it->path().string());
  }
  // A directory has no fixed order; sorting makes the result repeatable. The order is that of
  // text, so sr10 comes before sr2.
  std::sort(devices.begin(), devices.end());
  return devices;
}

}  // namespace korv
