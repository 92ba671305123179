// GIF, PNG, JPEG and the other formats gdk-pixbuf reads, for the author utility convgif.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "platform/picture_decoders.h"

namespace korv {

// The first frame of the picture, transparency flattened onto black. Nothing when the bytes
// are no picture gdk-pixbuf knows, are damaged, or the size is refused.
std::optional<DecodedPicture> DecodeWithPixbuf(std::span<const std::uint8_t> bytes,
                                               const PictureSizeCheck& sizeAllowed);

}  // namespace korv
