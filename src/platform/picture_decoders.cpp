/*
 * Turns JPEG and PNG bytes in memory into bottom-up 24-bit rows, with a separate opacity plane for
 * PNGs that carry transparency. For both formats an outer function creates the library's objects
 * and the buffers, and an inner one sets the jump target and does the reading. A library error
 * during reading jumps back into the inner function, which returns false; the outer one then
 * releases the library's objects on success and failure alike. The caller's size check runs once
 * the header is read and before the pixel buffers are allocated.
 */
#include "platform/picture_decoders.h"

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstring>

#include <jpeglib.h>
#include <png.h>

namespace korv {

namespace {

// Rounds the bytes of a row up to a multiple of 4: width 5 needs 15, and (15 + 3) & ~3 gives 16.
int Stride24(int width) { return (width * 3 + 3) & ~3; }

// The manager must stay the first member: libjpeg hands back only a pointer to it, which JpegFail
// casts to the whole struct to reach the jump.
struct JpegError {
  jpeg_error_mgr manager;
  std::jmp_buf jump;
};

void JpegFail(j_common_ptr info) { std::longjmp(reinterpret_cast<JpegError*>(info->err)->jump, 1); }
void JpegQuiet(j_common_ptr) {}

// Kept out of the function that calls setjmp, so that no C++ object lives across the jump.
bool DecodeJpegInto(jpeg_decompress_struct& info, JpegError& error,
                    std::span<const std::uint8_t> bytes, const PictureSizeCheck& sizeAllowed,
                    DecodedPicture& out, std::vector<std::uint8_t>& row) {
  if (setjmp(error.jump)) return false;
  jpeg_mem_src(&info, bytes.data(), static_cast<unsigned long>(bytes.size()));
  if (jpeg_read_header(&info, TRUE) != JPEG_HEADER_OK) return false;
  // libjpeg turns YCCK into CMYK but neither into RGB, so both are read as four channels and
  // reduced to colour below.
  const bool cmyk = info.jpeg_color_space == JCS_CMYK || info.jpeg_color_space == JCS_YCCK;
  info.out_color_space = cmyk ? JCS_CMYK : JCS_EXT_BGR;
  const int width = static_cast<int>(info.image_width);
  const int height = static_cast<int>(info.image_height);
  if (!sizeAllowed(width, height)) return false;
  jpeg_start_decompress(&info);
  if (info.output_components != (cmyk ? 4 : 3)) return false;
  out.width = width;
  out.height = height;
  out.stride = Stride24(width);
  out.pixels.assign(static_cast<std::size_t>(out.stride) * height, 0);
  if (cmyk) {
    // Adobe's files store the inks inverted (255 = no ink), as the system loader reads them.
    const bool inverted = info.saw_Adobe_marker != 0;
    row.assign(static_cast<std::size_t>(width) * 4, 0);
    while (info.output_scanline < info.output_height) {
      JSAMPROW source = row.data();
      const int y = static_cast<int>(info.output_scanline);
      // Zero rows read would leave output_scanline unchanged and the loop would never end, so it
      // counts as failure.
      if (jpeg_read_scanlines(&info, &source, 1) == 0) return false;
      std::uint8_t* to = out.pixels.data() + static_cast<std::size_t>(height - 1 - y) * out.stride;
      for (int x = 0; x < width; ++x, to += 3) {
        const std::uint8_t* p = row.data() + x * 4;
        // What each ink lets through: 255 - ink.
        auto light = [&](int i) { return inverted ? p[i] : 255 - p[i]; };
        const int k = light(3);
        // Ink light times black light, with 127 added to round to nearest: 200 and 128 give (25600
        // + 127) / 255 = 100. Yellow holds back blue, so channel 2 goes to the first byte.
        to[0] = static_cast<std::uint8_t>((light(2) * k + 127) / 255);
        to[1] = static_cast<std::uint8_t>((light(1) * k + 127) / 255);
        to[2] = static_cast<std::uint8_t>((light(0) * k + 127) / 255);
      }
    }
    jpeg_finish_decompress(&info);
    return true;
  }
  // Straight into the bottom-up rows, several at a time (the library's own row group).
  constexpr int kBatch = 16;
  JSAMPROW rows[kBatch];
  while (info.output_scanline < info.output_height) {
    // Taken from the library each round, because a call may deliver fewer rows than asked for.
    // With height 40 and first 16, rows[0] points at stored row 23.
    const int first = static_cast<int>(info.output_scanline);
    const int count = std::min(kBatch, height - first);
    for (int i = 0; i < count; ++i)
      rows[i] = out.pixels.data() + static_cast<std::size_t>(height - 1 - first - i) * out.stride;
    if (jpeg_read_scanlines(&info, rows, static_cast<JDIMENSION>(count)) == 0) return false;
  }
  jpeg_finish_decompress(&info);
  return true;
}

struct PngSource {
  std::span<const std::uint8_t> bytes;
  std::size_t at = 0;
};

void PngRead(png_structp png, png_bytep data, png_size_t length) {
  auto* source = static_cast<PngSource*>(png_get_io_ptr(png));
  // Compared with what is left rather than by adding to at, so a huge length cannot wrap around.
  // png_error does not return, so the copy below never runs past the end.
  if (length > source->bytes.size() - source->at) png_error(png, "truncated");
  std::memcpy(data, source->bytes.data() + source->at, length);
  source->at += length;
}

void PngQuiet(png_structp, png_const_charp) {}
// libpng requires that its error handler never return; the jump lands in DecodePngInto.
[[noreturn]] void PngFail(png_structp png, png_const_charp) { png_longjmp(png, 1); }

bool DecodePngInto(png_structp png, png_infop info, PngSource& source,
                   const PictureSizeCheck& sizeAllowed, DecodedPicture& out,
                   std::vector<std::uint8_t>& row, std::vector<png_bytep>& rows) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_set_read_fn(png, &source, PngRead);
  png_set_user_limits(png, 32767, 32767);
  png_read_info(png, info);
  const int width = static_cast<int>(png_get_image_width(png, info));
  const int height = static_cast<int>(png_get_image_height(png, info));
  if (!sizeAllowed(width, height)) return false;
  const int colourType = png_get_color_type(png, info);
  // A palette or grey picture can be transparent through a tRNS chunk alone, without the alpha bit
  // in its colour type; png_set_expand turns that chunk into a fourth channel.
  const bool hasAlpha =
      (colourType & PNG_COLOR_MASK_ALPHA) != 0 || png_get_valid(png, info, PNG_INFO_tRNS) != 0;
  png_set_expand(png);
  png_set_strip_16(png);
  png_set_gray_to_rgb(png);
  png_set_bgr(png);
  if (!hasAlpha) png_set_strip_alpha(png);
  const int passes = png_set_interlace_handling(png);
  // Applies the transformations requested above, so they must all come before it; only afterwards
  // does the channel count describe the rows that will be delivered.
  png_read_update_info(png, info);
  const int channels = png_get_channels(png, info);
  if (channels != (hasAlpha ? 4 : 3)) return false;
  out.width = width;
  out.height = height;
  out.stride = Stride24(width);
  out.pixels.assign(static_cast<std::size_t>(out.stride) * height, 0);
  // Rows can go straight to their final place only when one pass completes them; an interlaced
  // picture fills in over several passes and needs all its rows kept.
  if (!hasAlpha && passes == 1) {
    for (int y = 0; y < height; ++y)
      png_read_row(png, out.pixels.data() + static_cast<std::size_t>(height - 1 - y) * out.stride,
                   nullptr);
  } else {
    // Interlaced or with transparency: the whole picture first, then split into the layout.
    const std::size_t rowBytes = static_cast<std::size_t>(width) * channels;
    row.assign(rowBytes * height, 0);
    rows.assign(static_cast<std::size_t>(height), nullptr);
    for (int y = 0; y < height; ++y) rows[y] = row.data() + rowBytes * y;
    png_read_image(png, rows.data());
    if (hasAlpha) out.alpha.assign(static_cast<std::size_t>(width) * height, 0);
    for (int y = 0; y < height; ++y) {
      const std::uint8_t* from = rows[y];
      std::uint8_t* to = out.pixels.data() + static_cast<std::size_t>(height - 1 - y) * out.stride;
      for (int x = 0; x < width; ++x, from += channels) {
        to[x * 3] = from[0];
        to[x * 3 + 1] = from[1];
        to[x * 3 + 2] = from[2];
        // Opacity keeps the top-down order of the source, while the colours above go to the
        // flipped row.
        if (hasAlpha) out.alpha[static_cast<std::size_t>(y) * width + x] = from[3];
      }
    }
  }
  // Reads on to the end chunk, so a file cut off after its pixel data still fails.
  png_read_end(png, nullptr);
  return true;
}

}  // namespace

bool LooksLikeJpeg(std::span<const std::uint8_t> bytes) {
  return bytes.size() >= 3 && bytes[0] == 0xFF && bytes[1] == 0xD8 && bytes[2] == 0xFF;
}

bool LooksLikePng(std::span<const std::uint8_t> bytes) {
  return bytes.size() >= 8 && png_sig_cmp(bytes.data(), 0, 8) == 0;
}

std::optional<DecodedPicture> DecodeJpeg(std::span<const std::uint8_t> bytes,
                                         const PictureSizeCheck& sizeAllowed) {
  if (bytes.empty()) return std::nullopt;
  jpeg_decompress_struct info;
  JpegError error;
  info.err = jpeg_std_error(&error.manager);
  // Set after jpeg_std_error, which fills in the default handlers; the default error_exit would
  // end the process.
  error.manager.error_exit = JpegFail;
  error.manager.output_message = JpegQuiet;
  jpeg_create_decompress(&info);
  DecodedPicture out;
  std::vector<std::uint8_t> row;  // CMYK rows; outside the function that calls setjmp
  const bool ok = DecodeJpegInto(info, error, bytes, sizeAllowed, out, row);
  jpeg_destroy_decompress(&info);
  if (!ok) return std::nullopt;
  return out;
}

std::optional<DecodedPicture> DecodePng(std::span<const std::uint8_t> bytes,
                                        const PictureSizeCheck& sizeAllowed) {
  if (!LooksLikePng(bytes)) return std::nullopt;
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, PngFail, PngQuiet);
  if (png == nullptr) return std::nullopt;
  png_infop info = png_create_info_struct(png);
  if (info == nullptr) {
    png_destroy_read_struct(&png, nullptr, nullptr);
    return std::nullopt;
  }
  PngSource source{bytes, 0};
  DecodedPicture out;
  std::vector<std::uint8_t> scratch;
  std::vector<png_bytep> rows;
  const bool ok = DecodePngInto(png, info, source, sizeAllowed, out, scratch, rows);
  png_destroy_read_struct(&png, &info, nullptr);
  if (!ok) return std::nullopt;
  return out;
}

}  // namespace korv
