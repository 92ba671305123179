/*
 * Decodes whatever gdk-pixbuf recognises into bottom-up 24-bit rows without an opacity plane. The
 * bytes go through a loader whose size signal calls OnSizePrepared during decoding; that handler
 * consults the caller's size check and records a refusal in a SizeGate. DecodeWithPixbuf reads the
 * gate after closing the loader and copies the pixels only if nothing was refused.
 */
#include "platform/pixbuf_decoder.h"

#include <gdk-pixbuf/gdk-pixbuf.h>

namespace korv {
namespace {

// Lives on the stack of DecodeWithPixbuf and borrows its size check, so it must outlast every
// write to the loader and its close.
struct SizeGate {
  const PictureSizeCheck* allowed;
  bool refused = false;
};

// Before any pixel memory exists: a refused size is decoded at 1 × 1 and thrown away.
void OnSizePrepared(GdkPixbufLoader* loader, gint width, gint height, gpointer data) {
  SizeGate& gate = *static_cast<SizeGate*>(data);
  if (width > 0 && height > 0 && (*gate.allowed)(width, height)) return;
  gate.refused = true;
  gdk_pixbuf_loader_set_size(loader, 1, 1);
}

}  // namespace

std::optional<DecodedPicture> DecodeWithPixbuf(std::span<const std::uint8_t> bytes,
                                               const PictureSizeCheck& sizeAllowed) {
  if (bytes.empty()) return std::nullopt;
  GdkPixbufLoader* loader = gdk_pixbuf_loader_new();
  SizeGate gate{&sizeAllowed};
  g_signal_connect(loader, "size-prepared", G_CALLBACK(OnSizePrepared), &gate);
  const bool written = gdk_pixbuf_loader_write(loader, bytes.data(), bytes.size(), nullptr);
  // Closed even when the write failed, since a loader must be closed before its last reference is
  // dropped.
  const bool closed = gdk_pixbuf_loader_close(loader, nullptr);
  GdkPixbuf* pixbuf = written && closed ? gdk_pixbuf_loader_get_pixbuf(loader) : nullptr;
  std::optional<DecodedPicture> result;
  if (pixbuf != nullptr && !gate.refused &&
      gdk_pixbuf_get_colorspace(pixbuf) == GDK_COLORSPACE_RGB &&
      gdk_pixbuf_get_bits_per_sample(pixbuf) == 8) {
    const int w = gdk_pixbuf_get_width(pixbuf), h = gdk_pixbuf_get_height(pixbuf);
    const int channels = gdk_pixbuf_get_n_channels(pixbuf);
    const bool alpha = gdk_pixbuf_get_has_alpha(pixbuf);
    if (w > 0 && h > 0 && channels >= (alpha ? 4 : 3) && sizeAllowed(w, h)) {
      DecodedPicture picture;
      picture.width = w;
      picture.height = h;
      picture.stride = ((24 * w + 31) / 32) * 4;
      picture.pixels.assign(std::size_t(picture.stride) * h, 0);
      const guchar* base = gdk_pixbuf_read_pixels(pixbuf);
      const int rowstride = gdk_pixbuf_get_rowstride(pixbuf);
      for (int y = 0; y < h; ++y) {
        // Source rows may be padded, so each starts at a multiple of rowstride, not of w *
        // channels.
        const guchar* in = base + std::size_t(y) * rowstride;
        std::uint8_t* out = picture.pixels.data() + std::size_t(h - 1 - y) * picture.stride;
        for (int x = 0; x < w; ++x, in += channels, out += 3) {
          const int a = alpha ? in[3] : 255;
          // Scaling by opacity blends with black: red 200 at opacity 128 becomes 25600 / 255 =
          // 100.
          out[0] = std::uint8_t(in[2] * a / 255);
          out[1] = std::uint8_t(in[1] * a / 255);
          out[2] = std::uint8_t(in[0] * a / 255);
        }
      }
      result = std::move(picture);
    }
  }
  // The loader owns the pixbuf, so it is released only after the pixels are copied.
  g_object_unref(loader);
  return result;
}

}  // namespace korv
