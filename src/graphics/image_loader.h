// Loading pictures by image tag: plain files, archive entries, extraction, image plug-ins.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "graphics/graphics_state.h"

namespace korv {

struct Engine;

// Loads the picture an image tag names; with jpegmode a failure is retried once with the
// extension rewritten (".bmp" → ".jpg"). True when the Surface then holds pixels.
bool LoadTaggedImage(Engine& engine, Surface& surface, std::string_view tag);
// One attempt, without the retry.
bool LoadTaggedImageOnce(Engine& engine, Surface& surface, std::string_view tag);

// The start values of transmode and spi, for each definition-block pass.
void ResetImageSettings(Engine& engine);

// Marks the loads of the engine's own pictures (wait cursor, lookback buttons).
class BuiltInPictureLoads {
 public:
  explicit BuiltInPictureLoads(Engine& engine);
  ~BuiltInPictureLoads();
  BuiltInPictureLoads(const BuiltInPictureLoads&) = delete;
  BuiltInPictureLoads& operator=(const BuiltInPictureLoads&) = delete;

 private:
  Engine& engine_;
  bool previous_;
};

}  // namespace korv
