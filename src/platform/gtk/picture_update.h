// A frame's rectangle converted into the picture at the game's size and smoothly scaled into
// the full-screen copy in one pass, shared out in bands: waking the workers twice (once to
// convert, once to scale) costs more than converting takes. No toolkit, so that the tests can
// run the bands in any order against the two passes.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/gtk/picture_scale.h"
#include "platform/platform.h"

namespace korv {

// Row y of the picture (top-down) in the frame (bottom-up), from column x.
inline const std::uint8_t* FrameRow(const FrameView& frame, int y, int x) {
  return frame.pixels + static_cast<std::ptrdiff_t>(frame.height - 1 - y) * frame.stride +
         static_cast<std::ptrdiff_t>(x) * 3;
}

// Converts the rows top … bottom − 1 of the frame's columns left … right − 1.
inline void WidenFrameRows(const FrameView& frame, const PixelRows& picture, const Rect& copied,
                           int top, int bottom) {
  const std::size_t span = static_cast<std::size_t>(copied.right - copied.left);
  for (int y = top; y < bottom; ++y)
    WidenBgrRow(FrameRow(frame, y, copied.left), picture.Row(y) + copied.left, span);
}

class SmoothUpdate {
 public:
  // copied lies inside the frame, which has the picture's size; scaledRect is the part of
  // the scaled copy it reaches (clipped here).
  SmoothUpdate(const FrameView& frame, const PixelRows& picture, const PixelRows& scaled,
               const Rect& copied, const Rect& scaledRect)
      : frame_(frame),
        picture_(picture),
        scaled_(scaled),
        copied_(copied),
        left_(std::max(scaledRect.left, 0)),
        right_(std::min(scaledRect.right, scaled.width) - 1),
        top_(std::max(scaledRect.top, 0)),
        bottom_(std::min(scaledRect.bottom, scaled.height) - 1),
        columns_(picture.width, scaled.width, left_, right_),
        rows_(picture.height, scaled.height, top_, bottom_) {
    if (left_ > right_ || top_ > bottom_) right_ = left_ - 1, bottom_ = top_ - 1;
  }

  // The scaled rectangle, clipped; empty when the scaled copy is not reached.
  Rect Scaled() const { return Rect{left_, top_, right_ + 1, bottom_ + 1}; }
  std::size_t Pixels() const {
    return static_cast<std::size_t>(right_ - left_ + 1) *
           static_cast<std::size_t>(bottom_ - top_ + 1);
  }

  // Band band of bands: converts the source rows its output rows start on and scales its
  // output rows. A source row that another band converts is widened again from the frame
  // into a row of this band's own, so that no band reads what another is writing.
  void Run(int band, int bands) const {
    const int ownTop = OwnFrom(band, bands), ownBottom = OwnFrom(band + 1, bands);
    WidenFrameRows(frame_, picture_, copied_, ownTop, ownBottom);
    if (Pixels() == 0) return;
    const int width = picture_.width;
    const std::size_t span = static_cast<std::size_t>(copied_.right - copied_.left);
    std::vector<std::uint32_t> own(static_cast<std::size_t>(width));
    auto source = [&](int y) -> const std::uint32_t* {
      const std::uint32_t* row = picture_.Row(y);
      if (y < copied_.top || y >= copied_.bottom || (y >= ownTop && y < ownBottom)) return row;
      std::copy(row, row + copied_.left, own.begin());
      WidenBgrRow(FrameRow(frame_, y, copied_.left), own.data() + copied_.left, span);
      std::copy(row + copied_.right, row + width, own.begin() + copied_.right);
      return own.data();
    };
    const int height = bottom_ - top_ + 1;
    ScaleRowsSmoothFrom(source, width, scaled_, columns_, rows_, left_, right_, top_,
                        top_ + height * band / bands, top_ + height * (band + 1) / bands - 1);
  }

 private:
  // The first source row band converts: every row of the copied rectangle goes to one band.
  int OwnFrom(int band, int bands) const {
    if (band <= 0) return copied_.top;
    const int height = bottom_ - top_ + 1;
    const int firstRow = top_ + height * band / bands;
    if (band >= bands || height <= 0 || firstRow > bottom_) return copied_.bottom;
    return std::clamp<int>(rows_.first[static_cast<std::size_t>(firstRow - top_)], copied_.top,
                           copied_.bottom);
  }

  FrameView frame_;
  PixelRows picture_, scaled_;
  Rect copied_;
  int left_, right_, top_, bottom_;  // inclusive
  ScaleTaps columns_, rows_;
};

}  // namespace korv
