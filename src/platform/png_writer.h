// Writes display frames as PNG files (the headless backend's frames, golden-frame tests).
#pragma once

#include <filesystem>

#include "platform/platform.h"

namespace korv {

// An ordinary top-down 8-bit RGB PNG of the frame; false when the file cannot be written.
bool WritePng(const std::filesystem::path& path, const FrameView& frame);

}  // namespace korv
