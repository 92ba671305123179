/*
 * Renders a file name into an eight-bit coverage buffer, turns that into grey pixels and saves
 * them as a bitmap under the same name. Without a font service the coverage stays zero, and a
 * plain white picture is still written.
 */
#include "graphics/dummy_picture.h"

#include <vector>

#include "core/engine.h"
#include "graphics/bmp_writer.h"
#include "graphics/surface.h"
#include "script/lead_byte.h"
#include "script/messages.h"

namespace korv {
namespace {

constexpr int kWidth = 640, kHeight = 480;
constexpr int kTop = 180, kCellWidth = 50, kCellHeight = 100;

}  // namespace

bool WriteDummyPicture(Engine& engine, std::string_view name) {
  // Ink coverage of the whole picture; a fixed-pitch face gives each byte one cell width.
  std::vector<std::uint8_t> coverage(std::size_t{kWidth} * kHeight, 0);
  if (Fonts* fonts = engine.platform.fonts) {
    FontRequest font;
    font.cp936Face = Text(Msg::kGothicFace);
    font.width = kCellWidth;
    font.height = kCellHeight;
    font.bold = true;
    int x = 0;
    for (std::size_t i = 0; i < name.size() && x < kWidth;) {
      // A lead byte and its follower are drawn together and advance x by 100; a lead byte at the
      // very end counts as one byte. With single bytes, thirteen cells start before x reaches 640,
      // the last one at 600 and cut by the edge.
      const std::size_t length =
          IsLeadByte(static_cast<unsigned char>(name[i])) && i + 1 < name.size() ? 2 : 1;
      fonts->DrawCell(font, name.substr(i, length), coverage.data(), kWidth, kHeight, kWidth, x,
                      kTop);
      x += kCellWidth * static_cast<int>(length);
      i += length;
    }
  }
  Surface picture = MakeBlankSurface(kWidth, kHeight);
  for (int y = 0; y < kHeight; ++y) {
    std::uint8_t* p = picture.RowFromTop(y);
    const std::uint8_t* ink = coverage.data() + std::size_t(y) * kWidth;
    for (int x = 0; x < kWidth; ++x, p += 3) p[0] = p[1] = p[2] = std::uint8_t(255 - ink[x]);
  }
  return WriteBmpFile(engine, picture, name);
}

}  // namespace korv
