// The pointer over the picture: a cursor made from the engine's picture, set on the drawing
// area's own window so that it shows only over the client area.
#include <cstring>

#include "platform/gtk/gtk_state.h"

namespace korv {
namespace {

GdkWindow* AreaWindow(GtkWidget* area) {
  if (!area) return nullptr;
  if (!gtk_widget_get_realized(area)) gtk_widget_realize(area);
  return gtk_widget_get_window(area);
}

}  // namespace

void GtkBackend::SetCursorPicture(std::string_view /*cp936Name*/, const FrameView& colour,
                                  const std::uint8_t* opacity, int hotX, int hotY) {
  GdkWindow* window = AreaWindow(state_->area);
  if (!window || !colour.pixels || !opacity || colour.width <= 0 || colour.height <= 0) return;
  GdkPixbuf* pixbuf = gdk_pixbuf_new(GDK_COLORSPACE_RGB, TRUE, 8, colour.width, colour.height);
  if (!pixbuf) return;
  guchar* out = gdk_pixbuf_get_pixels(pixbuf);
  const int outStride = gdk_pixbuf_get_rowstride(pixbuf);
  for (int y = 0; y < colour.height; ++y) {
    // The engine's rows are bottom-up, the pixbuf's top-down.
    const int from = colour.height - 1 - y;
    const std::uint8_t* s = colour.pixels + std::size_t(from) * colour.stride;
    const std::uint8_t* a = opacity + std::size_t(from) * colour.width;
    guchar* d = out + std::size_t(y) * outStride;
    for (int x = 0; x < colour.width; ++x, s += 3, d += 4) {
      d[0] = s[2], d[1] = s[1], d[2] = s[0], d[3] = a[x];
    }
  }
  GdkCursor* cursor =
      gdk_cursor_new_from_pixbuf(gdk_window_get_display(window), pixbuf, hotX, hotY);
  g_object_unref(pixbuf);
  if (!cursor) return;
  gdk_window_set_cursor(window, cursor);  // the window keeps its own reference
  g_object_unref(cursor);
}

void GtkBackend::ResetCursor() {
  if (GdkWindow* window = AreaWindow(state_->area)) gdk_window_set_cursor(window, nullptr);
}

}  // namespace korv
