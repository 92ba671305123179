// The records of the plug-ins: the library cache every entry point is looked up in, and the
// layer plug-ins bound by setlayer.
#pragma once

#include <array>
#include <string>

namespace korv {

// A layer plug-in bound by setlayer; the plug-in subsystem looks its entry points up.
struct LayerDefinition {
  bool defined = false;
  int intervalMs = 0;
  std::string library;   // before the first "/"
  std::string argument;  // after it
};
inline constexpr int kLayerCount = 32;

// 256 slots of (library name as the script wrote it, loaded library). A name is stored even
// when loading fails, so a failed load is not retried; libraries stay loaded until the
// engine goes.
struct PluginLibraryCache {
  static constexpr int kSlots = 256;
  struct Slot {
    std::string name;  // empty = free
    void* library = nullptr;
  };
  std::array<Slot, kSlots> slots;

  PluginLibraryCache() = default;
  PluginLibraryCache(const PluginLibraryCache&) = delete;
  PluginLibraryCache& operator=(const PluginLibraryCache&) = delete;
  ~PluginLibraryCache();
};

struct Plugins {
  PluginLibraryCache libraries;
  std::array<LayerDefinition, kLayerCount> layers;
};

}  // namespace korv
