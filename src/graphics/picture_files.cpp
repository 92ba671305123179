/*
 * Turns picture bytes into a Surface, either through the JPEG and PNG decoders or through an image
 * plug-in. Opaque pictures hand over their pixel buffer as it is, while a PNG with opacity is
 * rebuilt with a mask beside each cell. The plug-in route looks up a library by extension, calls
 * it and copies its bitmap header, palette and pixels. Failures come back as results, so the
 * caller decides what to try next.
 */
#include "graphics/picture_files.h"

#include <cstdlib>
#include <cstring>

#include "core/engine.h"
#include "graphics/surface.h"
#include "korv_plugin.h"
#include "platform/picture_decoders.h"
#include "platform/pixel_buffer.h"
#include "plugin/plugin_cache.h"
#include "plugin/plugin_call.h"

namespace korv {

namespace {

// Given to the decoders as their size check.
bool Allowed24(int width, int height) { return PixelSizeAllowed(width, height, 24); }

// Moves the pixels out, so the decoded picture must not be used afterwards. The rows are taken as
// they lie, together with their stride.
void Adopt(DecodedPicture& picture, Surface& surface) {
  EmptySurface(surface);
  surface.width = picture.width;
  surface.height = picture.height;
  surface.bitsPerPixel = 24;
  surface.fileBitsPerPixel = 24;
  surface.stride = picture.stride;
  surface.pixels = std::move(picture.pixels);
}

}  // namespace

// Transparency becomes the alpha layout: each cell's colour, then its mask (blue, green and
// red all 255 − opacity, so 255 is fully transparent).
bool ToAlphaLayout(DecodedPicture& picture, Surface& surface, int cellCount) {
  // A count below 1 is treated as one cell. Columns left over by the division are dropped: width
  // 100 in 3 cells gives cells of 33 and a surface 198 wide.
  const int cells = std::max(1, cellCount);
  const int cellWidth = picture.width / cells;
  if (cellWidth == 0 || !MakeBlankSurface(surface, cellWidth * 2 * cells, picture.height, 24))
    return false;
  // The colour rows lie bottom first but the opacity rows top first, so the two are indexed in
  // opposite directions.
  for (int y = 0; y < picture.height; ++y) {
    const std::uint8_t* from =
        picture.pixels.data() + static_cast<std::size_t>(picture.height - 1 - y) * picture.stride;
    const std::uint8_t* alpha = picture.alpha.data() + static_cast<std::size_t>(y) * picture.width;
    std::uint8_t* to = surface.RowFromTop(y);
    for (int cell = 0; cell < cells; ++cell) {
      for (int x = 0; x < cellWidth; ++x) {
        const int source = cell * cellWidth + x;
        // Each cell takes two cell widths in the target; with cells of 33, cell 1 has its colour
        // at 66 and its mask at 99.
        std::uint8_t* colour = to + (cell * 2 * cellWidth + x) * 3;
        std::uint8_t* mask = colour + cellWidth * 3;
        std::memcpy(colour, from + source * 3, 3);
        std::memset(mask, 255 - alpha[source], 3);
      }
    }
  }
  return true;
}

// "a.b.PNG" gives "png", "abc" gives "bc", and an empty name or a final dot gives an empty kind.
// Only ASCII letters are lowered.
std::string PictureKind(std::string_view fileName) {
  const std::size_t dot = fileName.find_last_of('.');
  std::string kind(dot == std::string_view::npos
                       ? fileName.substr(std::min<std::size_t>(1, fileName.size()))
                       : fileName.substr(dot + 1));
  for (char& c : kind)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return kind;
}

bool DecodeJpegPicture(std::span<const std::uint8_t> bytes, Surface& surface) {
  auto picture = DecodeJpeg(bytes, Allowed24);
  if (!picture) return false;
  Adopt(*picture, surface);
  return true;
}

// hadAlpha is cleared first, so it is defined on every return; it is true once a PNG with opacity
// was decoded, even if the layout then fails.
bool DecodeBySignature(std::span<const std::uint8_t> bytes, Surface& surface, int cellCount,
                       bool& hadAlpha) {
  hadAlpha = false;
  if (LooksLikeJpeg(bytes)) return DecodeJpegPicture(bytes, surface);
  if (!LooksLikePng(bytes)) return false;
  auto picture = DecodePng(bytes, Allowed24);
  if (!picture) return false;
  if (picture->alpha.empty()) {
    Adopt(*picture, surface);
    return true;
  }
  hadAlpha = true;
  return ToAlphaLayout(*picture, surface, cellCount);
}

PluginFound LoadWithImagePlugin(Engine& engine, std::string_view extension,
                                const std::filesystem::path* file,
                                std::span<const std::uint8_t> bytes, Surface& surface) {
  // The first entry with this extension decides; if it fails, later ones are not tried. The
  // comparison is exact, so letter case counts.
  for (const std::string& entry : engine.images.settings.plugins) {
    const std::size_t bar = entry.find('|');
    if (bar == std::string::npos || std::string_view(entry).substr(bar + 1) != extension) continue;
    auto getPicture = reinterpret_cast<KorvGetPictureEntry>(
        FindPluginEntry(engine, std::string_view(entry).substr(0, bar), "GetPicture"));
    if (getPicture == nullptr) return PluginFound::kFailed;
    void* info = nullptr;
    void* pixels = nullptr;
    // Kept in a local so that the pointer given to the plug-in stays valid during the call.
    const std::string path = file ? file->string() : std::string();
    const int result = CallPlugin(engine, [&] {
      return file ? getPicture(path.c_str(), 0, 0, &info, &pixels, nullptr, 0)
                  : getPicture(reinterpret_cast<const char*>(bytes.data()),
                               static_cast<std::int32_t>(bytes.size()), 1, &info, &pixels, nullptr,
                               0);
    });
    bool loaded = false;
    if (result == 0 && info != nullptr && pixels != nullptr) {
      // The header is what a bitmap file holds after its file header; rebuild one around it.
      const auto* header = static_cast<const std::uint8_t*>(info);
      // These are the BITMAPINFOHEADER fields at their fixed offsets, copied out bytewise so that
      // the block needs no alignment.
      std::int32_t width = 0, height = 0;
      std::uint16_t bits = 0;
      std::uint32_t used = 0;
      std::memcpy(&width, header + 4, 4);
      std::memcpy(&height, header + 8, 4);
      std::memcpy(&bits, header + 14, 2);
      std::memcpy(&used, header + 32, 4);
      // A used count of 0 means the full palette for depths up to 8 bits, so 256 colours at 8
      // bits, and none above that.
      const std::uint32_t paletteCount = used != 0 ? used : (bits <= 8 ? 1u << bits : 0u);
      // A negative height would mean rows stored from the top and is refused; the limit of 256
      // bounds the palette copy that follows.
      if (paletteCount <= 256 && height > 0 && MakeBlankSurface(surface, width, height, bits)) {
        surface.palette.assign(header + 40, header + 40 + paletteCount * 4);
        std::memcpy(surface.pixels.data(), pixels, surface.pixels.size());
        loaded = true;
      }
    }
    // Both blocks belong to the caller once the plug-in returns, and are freed on success and
    // failure alike; they must come from the matching malloc.
    std::free(info);
    std::free(pixels);
    return loaded ? PluginFound::kLoaded : PluginFound::kFailed;
  }
  return PluginFound::kNoEntry;
}

}  // namespace korv
