// A smooth full-screen paint scaled straight into an image surface's pixels against cairo's
// copy of the scaled picture (the paint drawn inside a group, whose target is not the image),
// byte for byte: after updates of parts, with a move and a clip, in both image formats, and
// when the paints change from one way to the other.
#include <bit>
#include <cstdint>
#include <cstring>
#include <vector>

#include <cairo.h>
#include <gtest/gtest.h>

#include "platform/gtk/gtk_picture.h"

namespace korv {
namespace {

struct Frame {
  std::vector<std::uint8_t> pixels;
  FrameView view;
  Frame(int width, int height, std::uint32_t seed) {
    const int stride = (width * 3 + 3) & ~3;
    pixels.resize(static_cast<std::size_t>(stride) * height);
    Scribble(seed);
    view = FrameView{pixels.data(), width, height, stride};
  }
  void Scribble(std::uint32_t seed) {
    for (auto& p : pixels) {
      seed ^= seed << 13, seed ^= seed >> 17, seed ^= seed << 5;
      p = static_cast<std::uint8_t>(seed);
    }
  }
};

// Where and how a paint lands in its target.
struct Paint {
  int targetWidth, targetHeight;
  int moveX = 0, moveY = 0;
  std::vector<Rect> clip;  // none: unclipped
};

class Screen {
 public:
  Screen(cairo_format_t format, int width, int height)
      : surface_(cairo_image_surface_create(format, width, height)) {
    auto* words = reinterpret_cast<std::uint32_t*>(cairo_image_surface_get_data(surface_));
    const int stride = cairo_image_surface_get_stride(surface_) / 4;
    for (int i = 0; i < stride * height; ++i) words[i] = 0x12345678u + i;  // left alone outside
    cairo_surface_mark_dirty(surface_);
  }
  ~Screen() { cairo_surface_destroy(surface_); }

  void Draw(WindowPicture& picture, const Paint& paint, int areaWidth, int areaHeight,
            bool throughGroup) {
    cairo_t* cr = cairo_create(surface_);
    cairo_translate(cr, paint.moveX, paint.moveY);
    for (const Rect& r : paint.clip) cairo_rectangle(cr, r.left, r.top, r.Width(), r.Height());
    if (!paint.clip.empty()) cairo_clip(cr);
    if (throughGroup) cairo_push_group(cr);
    picture.Paint(cr, areaWidth, areaHeight);
    if (throughGroup) {
      cairo_pop_group_to_source(cr);
      cairo_rectangle(cr, 0, 0, areaWidth, areaHeight);  // the group is black past the area
      cairo_clip(cr);
      cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
      cairo_paint(cr);
    }
    cairo_destroy(cr);
    cairo_surface_flush(surface_);
  }

  std::uint32_t Word(int x, int y) const {
    const auto* data = cairo_image_surface_get_data(surface_);
    std::uint32_t word;
    std::memcpy(&word, data + y * cairo_image_surface_get_stride(surface_) + x * 4, 4);
    return word;
  }

  // The bytes of every word; in RGB24 the unused top byte is left out (cairo's copy out of
  // the group sets it, its copy straight into an image keeps the scaled picture's).
  std::vector<std::uint8_t> Colours(cairo_format_t format) const {
    const auto* data = cairo_image_surface_get_data(surface_);
    std::vector<std::uint8_t> bytes(
        data, data + static_cast<std::size_t>(cairo_image_surface_get_stride(surface_)) *
                         cairo_image_surface_get_height(surface_));
    if (format == CAIRO_FORMAT_RGB24)
      for (std::size_t i = 0; i < bytes.size(); i += 4)
        bytes[i + (std::endian::native == std::endian::little ? 3 : 0)] = 0;
    return bytes;
  }

 private:
  cairo_surface_t* surface_;
};

struct Case {
  const char* name;
  cairo_format_t format;
  int frameWidth, frameHeight, areaWidth, areaHeight;
  Paint paint;
};

TEST(WindowPicturePaint, StraightIntoTheImageGivesCairosBytes) {
  const Case cases[] = {
      {"full screen RGB24", CAIRO_FORMAT_RGB24, 800, 600, 1920, 1080, {1920, 1080}},
      {"full screen ARGB32", CAIRO_FORMAT_ARGB32, 800, 600, 1920, 1080, {1920, 1080}},
      {"moved and clipped",
       CAIRO_FORMAT_RGB24,
       80,
       60,
       192,
       108,
       {200, 120, 5, 7, {Rect{0, 0, 40, 30}, Rect{60, 20, 150, 100}, Rect{180, 100, 199, 119}}}},
      {"tall area, bars above and below",
       CAIRO_FORMAT_ARGB32,
       80,
       60,
       150,
       190,
       {160, 200, 3, 4, {Rect{0, 0, 150, 30}, Rect{20, 120, 140, 196}}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Frame frame(c.frameWidth, c.frameHeight, 7);
    WindowPicture direct, copied;
    direct.Resize(c.frameWidth, c.frameHeight);
    copied.Resize(c.frameWidth, c.frameHeight);
    Screen a(c.format, c.paint.targetWidth, c.paint.targetHeight);
    Screen b(c.format, c.paint.targetWidth, c.paint.targetHeight);
    const Rect whole{0, 0, c.frameWidth, c.frameHeight};
    const Rect parts[] = {whole, Rect{3, 5, c.frameWidth / 3, c.frameHeight / 2},
                          Rect{c.frameWidth / 2, 1, c.frameWidth - 1, c.frameHeight}};
    // Paints straight in, then through cairo (the scaled copy catches up), then straight in.
    const bool directThroughGroup[] = {false, false, false, true, true, false, false};
    int step = 0;
    for (const bool group : directThroughGroup) {
      SCOPED_TRACE(step);
      frame.Scribble(100 + step);
      const Rect& part = parts[step % 3];
      const Rect shownA = direct.Update(frame.view, part, c.areaWidth, c.areaHeight);
      const Rect shownB = copied.Update(frame.view, part, c.areaWidth, c.areaHeight);
      EXPECT_TRUE(shownA.left == shownB.left && shownA.top == shownB.top &&
                  shownA.right == shownB.right && shownA.bottom == shownB.bottom);
      a.Draw(direct, c.paint, c.areaWidth, c.areaHeight, group);
      b.Draw(copied, c.paint, c.areaWidth, c.areaHeight, true);
      ASSERT_TRUE(a.Colours(c.format) == b.Colours(c.format));
      if (c.format == CAIRO_FORMAT_RGB24 && c.paint.clip.empty() && !group) {
        // The unused byte of a picture pixel: cairo sets it copying out of a group, the
        // scaler leaves it 0, so 0 shows that the paint went straight in.
        const PicturePlacement p =
            FitPicture(c.frameWidth, c.frameHeight, c.areaWidth, c.areaHeight);
        EXPECT_EQ(a.Word(p.x, p.y) >> 24, 0u);
      }
      ++step;
    }
  }
}

}  // namespace
}  // namespace korv
