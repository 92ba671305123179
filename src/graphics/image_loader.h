// Loading pictures by image tag: plain files, archive entries, extraction, image plug-ins.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "graphics/surface.h"

namespace korv {

struct Engine;

// Settings of the definition block (transmode, jpegmode, noloaderror, spi, filelog).
struct ImageSettings {
  TransparencyMode defaultTransparency = TransparencyMode::kLeftUp;  // restored each pass
  bool jpegFallback = false;  // jpegmode: a failed load is retried as ".jpg"
  bool noLoadError = false;   // noloaderror: missing pictures (and sounds, movies) unreported
  bool fileLog = false;       // shown picture names go into the file log
  std::vector<std::string> plugins;  // spi: "library|extension", lower-cased; restored each pass
};

struct Images {
  ImageSettings settings;
  // While the engine loads its own pictures a missing one becomes 2×2 black, silently.
  bool loadingBuiltIn = false;
  // Archived JPEG entries go through a temporary file once decoding them in memory failed.
  bool jpegInMemoryFailed = false;
};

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
