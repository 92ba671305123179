/*
 * Compresses and decompresses JPEG data in memory with libjpeg. Each public function installs the
 * error handler, creates the library object, hands it to a helper that does the work, and destroys
 * the object whether or not that worked. An error inside the library jumps back into the helper,
 * which then returns false.
 */
#include "platform/jpeg_writer.h"

#include <csetjmp>
#include <cstdio>
#include <cstdlib>

#include <jpeglib.h>

namespace korv {

namespace {

struct WriterError {
  // Must stay the first member: the library only knows a pointer to the manager, and WriterFail
  // casts it back to the whole struct.
  jpeg_error_mgr manager;
  std::jmp_buf jump;
};

// Replaces the library's default handler, which would end the process. An error_exit handler must
// not return to the library, hence the jump.
void WriterFail(j_common_ptr info) {
  std::longjmp(reinterpret_cast<WriterError*>(info->err)->jump, 1);
}

bool Encode(jpeg_compress_struct& info, WriterError& error, const FrameView& frame, int quality,
            unsigned char** buffer, unsigned long* size) {
  // Set before the first library call that can fail here, since WriterFail jumps to this point.
  if (setjmp(error.jump)) return false;
  jpeg_mem_dest(&info, buffer, size);
  info.image_width = static_cast<JDIMENSION>(frame.width);
  info.image_height = static_cast<JDIMENSION>(frame.height);
  info.input_components = 3;
  info.in_color_space = JCS_EXT_BGR;
  jpeg_set_defaults(&info);
  jpeg_set_quality(&info, quality, TRUE);
  jpeg_start_compress(&info, TRUE);
  while (info.next_scanline < info.image_height) {
    // The library wants the top row first while the frame stores the bottom row first: at height
    // 3, scanlines 0, 1, 2 read stored rows 2, 1, 0.
    JSAMPROW row = const_cast<JSAMPROW>(
        frame.pixels +
        static_cast<std::size_t>(frame.height - 1 - static_cast<int>(info.next_scanline)) *
            frame.stride);
    jpeg_write_scanlines(&info, &row, 1);
  }
  jpeg_finish_compress(&info);
  return true;
}

bool DecodePlain(jpeg_decompress_struct& info, WriterError& error, const std::string& bytes,
                 std::vector<unsigned char>& rgb) {
  if (setjmp(error.jump)) return false;
  jpeg_mem_src(&info, reinterpret_cast<const unsigned char*>(bytes.data()),
               static_cast<unsigned long>(bytes.size()));
  jpeg_read_header(&info, TRUE);
  jpeg_start_decompress(&info);
  const std::size_t rowBytes = static_cast<std::size_t>(info.output_width) * info.output_components;
  rgb.resize(rowBytes * info.output_height);
  while (info.output_scanline < info.output_height) {
    JSAMPROW row = rgb.data() + rowBytes * info.output_scanline;
    jpeg_read_scanlines(&info, &row, 1);
  }
  jpeg_finish_decompress(&info);
  return true;
}

}  // namespace

bool DecodeJpegPlain(const std::string& bytes, std::vector<unsigned char>& rgb) {
  jpeg_decompress_struct info;
  WriterError error;
  info.err = jpeg_std_error(&error.manager);
  error.manager.error_exit = WriterFail;
  jpeg_create_decompress(&info);
  const bool ok = DecodePlain(info, error, bytes, rgb);
  jpeg_destroy_decompress(&info);
  return ok;
}

std::string EncodeJpeg(const FrameView& frame, int quality) {
  if (frame.width <= 0 || frame.height <= 0 || frame.pixels == nullptr) return {};
  jpeg_compress_struct info;
  WriterError error;
  info.err = jpeg_std_error(&error.manager);
  error.manager.error_exit = WriterFail;
  jpeg_create_compress(&info);
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  const bool ok = Encode(info, error, frame, quality, &buffer, &size);
  jpeg_destroy_compress(&info);
  std::string out;
  if (ok && buffer != nullptr) out.assign(reinterpret_cast<const char*>(buffer), size);
  // The library allocates this buffer with malloc, so it is released with free and not delete.
  std::free(buffer);
  return out;
}

}  // namespace korv
