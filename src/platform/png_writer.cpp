/*
 * Checks a frame's layout, creates the output file and feeds the picture to libpng one converted
 * row at a time. WritePng owns the file and the row buffer while WriteRows owns just the libpng
 * structs, so an error jump out of libpng skips no destructor. Success is reported only once the
 * file has been flushed and closed without error.
 */
#include "platform/png_writer.h"

#include <cstdio>
#include <vector>

#include <png.h>

namespace korv {
namespace {

struct FileCloser {
  std::FILE* file;
  ~FileCloser() {
    if (file) std::fclose(file);
  }
};

// libpng reports errors by longjmp; keep everything that needs a destructor outside the
// function that calls setjmp.
bool WriteRows(std::FILE* file, const FrameView& frame, std::vector<png_byte>& row) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  if (!png) return false;
  png_infop info = png_create_info_struct(png);
  if (!info) {
    png_destroy_write_struct(&png, nullptr);
    return false;
  }
  // A failing libpng call below lands here again. Both pointers were set before this point, so
  // they still hold their values and can be freed.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_init_io(png, file);
  png_set_IHDR(png, info, static_cast<png_uint_32>(frame.width),
               static_cast<png_uint_32>(frame.height), 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  png_bytep out = row.data();
  for (int y = 0; y < frame.height; ++y) {
    // Bottom-up source: the first PNG row is the last stored row.
    const std::uint8_t* in =
        frame.pixels + static_cast<std::ptrdiff_t>(frame.height - 1 - y) * frame.stride;
    for (int x = 0; x < frame.width; ++x) {
      out[x * 3 + 0] = in[x * 3 + 2];
      out[x * 3 + 1] = in[x * 3 + 1];
      out[x * 3 + 2] = in[x * 3 + 0];
    }
    png_write_row(png, out);
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return true;
}

}  // namespace

bool WritePng(const std::filesystem::path& path, const FrameView& frame) {
  if (!frame.pixels || frame.width <= 0 || frame.height <= 0 || frame.stride < frame.width * 3)
    return false;
  FileCloser closer{std::fopen(path.c_str(), "wb")};
  if (!closer.file) return false;
  std::vector<png_byte> row(static_cast<std::size_t>(frame.width) * 3);
  if (!WriteRows(closer.file, frame, row)) return false;
  bool ok = std::fflush(closer.file) == 0;
  // Buffered bytes may fail to reach the disk as late as this, so both results count; fclose
  // stands first so that it runs even after a failed flush.
  ok = std::fclose(closer.file) == 0 && ok;
  // The stream is gone even when fclose fails, so the destructor must not close it again.
  closer.file = nullptr;
  return ok;
}

}  // namespace korv
