// JPEG helpers for test fixtures and benchmarks (the engine itself only reads JPEG files).
#pragma once

#include <string>
#include <vector>

#include "platform/platform.h"

namespace korv {

// A baseline JPEG of a 24-bit bottom-up frame; empty when encoding fails.
std::string EncodeJpeg(const FrameView& frame, int quality);

// The library's plain decode of the same bytes, top-down RGB into one buffer: the reference
// the picture loader's own decode is measured against. False when the bytes do not decode.
bool DecodeJpegPlain(const std::string& bytes, std::vector<unsigned char>& rgb);

}  // namespace korv
