// The picture between the engine's DisplayFrame and the window: the frame's 24-bit bottom-up
// rows converted into a cairo surface at the game's size, and, in full screen, a copy scaled
// to fit the monitor (nearest-neighbour at whole-number scales, smooth otherwise) that is
// kept up to date rectangle by rectangle, so a repaint is a plain copy.
#pragma once

#include <cairo.h>

#include "platform/gtk/band_workers.h"
#include "platform/gtk/picture_fit.h"
#include "platform/platform.h"

namespace korv {

class WindowPicture {
 public:
  WindowPicture() = default;
  ~WindowPicture();
  WindowPicture(const WindowPicture&) = delete;
  WindowPicture& operator=(const WindowPicture&) = delete;

  // A new black picture at the game's size.
  void Resize(int width, int height);
  int Width() const { return width_; }
  int Height() const { return height_; }

  // Copies the rectangle of the frame (clipped to it) into the picture, and into the scaled
  // copy for an area of that size; returns the rectangle of the area to repaint (empty
  // when nothing changed). The frame must have the picture's size.
  Rect Update(const FrameView& frame, const Rect& rect, int areaWidth, int areaHeight);

  // Paints an area of that size: the picture scaled to fit, black bars around it. A smooth
  // scale painted onto an image surface (RGB24 or ARGB32, moved by whole pixels) is scaled
  // straight into its pixels, which saves copying the scaled picture; the bytes are those
  // cairo's copy gives.
  void Paint(cairo_t* cr, int areaWidth, int areaHeight);

 private:
  Rect UpdateSmooth(const FrameView& frame, const Rect& copied);
  Rect UpdateDeferred(const FrameView& frame, const Rect& copied);
  bool PaintInto(cairo_t* cr, int areaWidth, int areaHeight);
  void Rescale(const Rect& scaledRect);
  void EnsureScaled(int areaWidth, int areaHeight);
  void DropScaled();

  int width_ = 0, height_ = 0;
  cairo_surface_t* picture_ = nullptr;  // CAIRO_FORMAT_RGB24 at the game's size
  cairo_surface_t* scaled_ = nullptr;   // at the placement's size, when that differs
  PicturePlacement placed_;
  int areaWidth_ = 0, areaHeight_ = 0;
  // While paints go straight into the target, updates convert only, and the part of the
  // scaled copy they leave behind is scaled when a paint through cairo needs it.
  bool direct_ = false;
  Rect stale_{};
  BandWorkers workers_;
};

// Scales src (RGB24) into dst over the rectangle of dst: nearest-neighbour when
// dst is a whole multiple of src, else bilinear on pixel centres with the edges clamped. Large
// rectangles are shared out among the workers in bands.
void ScalePicture(cairo_surface_t* src, cairo_surface_t* dst, const Rect& dstRect,
                  BandWorkers& workers);

}  // namespace korv
