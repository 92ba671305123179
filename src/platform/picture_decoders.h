// JPEG and PNG decoding for the picture loader (the only place that sees libjpeg and libpng).
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <vector>

namespace korv {

// A decoded picture in the engine's layout: 24-bit blue-green-red, rows bottom-up, each row
// padded to 4 bytes. `alpha` is empty, or one opacity byte per pixel (rows top-down, no
// padding; 255 = opaque) for pictures that carry transparency.
struct DecodedPicture {
  int width = 0;
  int height = 0;
  int stride = 0;
  std::vector<std::uint8_t> pixels;
  std::vector<std::uint8_t> alpha;
};

// Whether the caller accepts a picture of that size (checked before any pixel memory exists).
using PictureSizeCheck = std::function<bool(int width, int height)>;

// Nothing when the bytes are no picture of that kind, are damaged, or the size is refused.
std::optional<DecodedPicture> DecodeJpeg(std::span<const std::uint8_t> bytes,
                                         const PictureSizeCheck& sizeAllowed);
std::optional<DecodedPicture> DecodePng(std::span<const std::uint8_t> bytes,
                                        const PictureSizeCheck& sizeAllowed);

bool LooksLikeJpeg(std::span<const std::uint8_t> bytes);
bool LooksLikePng(std::span<const std::uint8_t> bytes);

}  // namespace korv
