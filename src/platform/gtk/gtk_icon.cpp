// The window's icon: a small picture drawn here, so no file has to ship with the program.
#include "platform/gtk/gtk_state.h"

namespace korv {

GdkPixbuf* MakeWindowIcon() {
  constexpr int kSize = 48;
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kSize, kSize);
  cairo_t* cr = cairo_create(surface);
  // A dark page with a speech balloon: a story that talks.
  cairo_set_source_rgb(cr, 0.13, 0.15, 0.28);
  cairo_arc(cr, 24, 24, 23, 0, 2 * G_PI);
  cairo_fill(cr);
  cairo_set_source_rgb(cr, 0.98, 0.93, 0.80);
  cairo_save(cr);
  cairo_translate(cr, 24, 21);
  cairo_scale(cr, 15, 10);
  cairo_arc(cr, 0, 0, 1, 0, 2 * G_PI);
  cairo_restore(cr);
  cairo_fill(cr);
  cairo_move_to(cr, 16, 27);
  cairo_line_to(cr, 12, 37);
  cairo_line_to(cr, 23, 30);
  cairo_close_path(cr);
  cairo_fill(cr);
  cairo_set_source_rgb(cr, 0.85, 0.25, 0.30);
  for (int i = 0; i < 3; ++i) {
    cairo_arc(cr, 17 + i * 7, 21, 2.2, 0, 2 * G_PI);
    cairo_fill(cr);
  }
  cairo_destroy(cr);
  GdkPixbuf* icon = gdk_pixbuf_get_from_surface(surface, 0, 0, kSize, kSize);
  cairo_surface_destroy(surface);
  return icon;
}

}  // namespace korv
