// The records of the plug-ins: the library cache every entry point is looked up in, the
// layer plug-ins bound by setlayer, and what a running plug-in call needs.
#pragma once

#include <array>
#include <cstdint>
#include <exception>
#include <string>

#include "korv_plugin.h"

namespace korv {

// A layer plug-in bound by setlayer, with the entry points found in its library.
struct LayerDefinition {
  bool defined = false;
  int intervalMs = 0;    // 0: no Timer calls
  std::string library;   // before the first "/"
  std::string argument;  // after it
  KorvLayerInitializeEntry initialize = nullptr;
  KorvLayerFinalizeEntry finalize = nullptr;
  KorvLayerDrawEntry draw = nullptr;
  KorvLayerTimerEntry timer = nullptr;
  KorvLayerMessageEntry message = nullptr;
  bool initialized = false;       // Initialize ran and Finalize has not yet
  std::uint32_t lastTimerMs = 0;  // the clock when Timer was last called
};
inline constexpr int kLayerCount = 32;

// 256 slots of (library name as the script wrote it, loaded library). A name is stored even
// when loading fails, so a failed load is not retried. Libraries are never unloaded: their
// destructors would run after the window and the sound are gone.
struct PluginLibraryCache {
  static constexpr int kSlots = 256;
  struct Slot {
    std::string name;  // empty = free
    void* library = nullptr;
  };
  std::array<Slot, kSlots> slots;
};

// What plug-ins may write for getret: a scratch far larger than what is kept.
inline constexpr std::size_t kPluginReturnScratch = 4096;
inline constexpr std::size_t kPluginReturnKept = 255;

struct Plugins {
  PluginLibraryCache libraries;
  std::array<LayerDefinition, kLayerCount> layers;
  int callDepth = 0;             // calls into plug-in code now running
  std::exception_ptr heldFault;  // raised by an export, raised again when the call returns
  bool windowHeld = false;       // exec_dll runs: the plug-in owns the window's picture
  KorvDC displayContext{}, workContext{};  // what KorvGetDestDC and KorvGetSrcDC hand out
};

}  // namespace korv
