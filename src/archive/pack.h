// The packing side, for the author tool and the tests: the engine itself only unpacks.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/pixel_buffer.h"

namespace korv {

// A stream the LZSS decoder turns back into `input`, whatever window state it starts from.
std::string EncodeLzss(std::span<const std::uint8_t> input);
// A 24-bit picture as an spb picture.
std::string EncodeSpbPicture(const PixelBuffer& picture);

struct PackedEntry {
  std::string name;  // as stored (backslash separators)
  std::uint8_t kind = 0;
  std::string bytes;  // stored bytes
  std::uint32_t unpackedLength = 0;
};

// A whole KPA archive, with `skip` leading bytes of `leadingByte`.
std::string BuildKpaArchive(const std::vector<PackedEntry>& entries, int skip = 0,
                            char leadingByte = '\0');
// An archive of the second format (stored entries only).
std::string BuildSimpleArchive(const std::vector<PackedEntry>& entries);

}  // namespace korv
