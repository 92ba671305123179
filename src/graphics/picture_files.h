// Decoding picture bytes into a Surface by kind: bitmap, JPEG, PNG (by content), spb and the
// image plug-ins.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>

#include "graphics/surface.h"
#include "platform/picture_decoders.h"

namespace korv {

struct Engine;

// The kind of a file name: the text after its last ".", lower-cased (a name without a dot
// takes everything after its first character).
std::string PictureKind(std::string_view fileName);

// Decodes bytes whose content says JPEG or PNG; false when they are neither or are damaged.
// `cellCount` arranges a PNG's transparency as colour half + mask half per cell.
bool DecodeBySignature(std::span<const std::uint8_t> bytes, Surface& surface, int cellCount,
                       bool& hadAlpha);
// A picture with one opacity per pixel as the alpha layout: each cell's colour, then its
// mask (blue, green and red all 255 − opacity). False when the size is not allowed.
bool ToAlphaLayout(DecodedPicture& picture, Surface& surface, int cellCount);
// A JPEG's bytes; false when they do not decode.
bool DecodeJpegPicture(std::span<const std::uint8_t> bytes, Surface& surface);

// The first image plug-in ("library|extension") for that extension and its "GetPicture":
// false when there is none, the library or entry is missing, or it fails. The source is a
// file (path) or bytes in memory.
enum class PluginFound { kNoEntry, kFailed, kLoaded };
PluginFound LoadWithImagePlugin(Engine& engine, std::string_view extension,
                                const std::filesystem::path* file,
                                std::span<const std::uint8_t> bytes, Surface& surface);

}  // namespace korv
