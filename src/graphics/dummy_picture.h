// The stand-in picture of createdummy: a picture file that shows its own name.
#pragma once

#include <string_view>

namespace korv {

struct Engine;

// Writes a 640 × 480 24-bit bitmap file of that name: white, with the name drawn in black
// at (0, 180), 50 × 100 pixels a byte. False when the file cannot be written.
bool WriteDummyPicture(Engine& engine, std::string_view name);

}  // namespace korv
