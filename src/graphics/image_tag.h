// The image tag: "<filters>" ":option/cells,interval,mode;" then the file name, or a text
// picture ":s…", or "*n" for a layer plug-in.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "graphics/surface.h"

namespace korv {

struct Engine;

struct ImageFilters {
  std::optional<int> brightness;             // x → min(255, x × v / 255)
  std::optional<std::array<int, 3>> colour;  // red, green, blue factors, the same formula
};

struct TextPictureTag {
  bool sized = false;  // the "/" part: width, height, spacing (pitch = width + spacing)
  int width = 0, height = 0, spacing = 0;
  std::optional<int> style;
  std::vector<std::int32_t> colours;  // 1 … 11, one cell each
  std::string text;                   // code page 936 bytes ($n already resolved)
};

struct ImageTag {
  ImageFilters filters;
  std::optional<TransparencyMode> transparency;  // none: the default of transmode
  std::int32_t keyRed = 0, keyGreen = 0, keyBlue = 0, keyIndex = 0;
  std::optional<std::string> maskFile;  // ":m"
  bool animated = false;  // a character was scanned after the option letter (sets animStart)
  std::int32_t cellCount = 1;
  std::int32_t interval = 0;
  std::vector<std::int32_t> cellIntervals;  // with interval −1
  AnimationMode animMode = AnimationMode::kLoop;
  bool layer = false;  // "*n": a 1×1 black picture, nothing is read
  std::optional<TextPictureTag> text;
  std::string fileName;
};

// Parses the tag; a malformed one stops the script ("Tag错误").
ImageTag ParseImageTag(Engine& engine, std::string_view tag);

}  // namespace korv
