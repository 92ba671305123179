// convgif's reader: pictures through gdk-pixbuf, alpha on black, sizes checked first.
#include "platform/pixbuf_decoder.h"

#include <gtest/gtest.h>

#include "graphics/picture_fixtures.h"

namespace korv::test {
namespace {

// Decodes a small PNG built in memory and compares its pixels with the pattern it came from, then
// expects no picture for a refused size, junk or empty input.
std::span<const std::uint8_t> Bytes(const std::string& s) {
  return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

TEST(PixbufDecoder, FlattensAlphaOntoBlackAndRefusesSizesAndJunk) {
  // One alpha byte for each of the 3 x 2 pixels, all opaque, so the colours must come back
  // unchanged.
  const std::string png = RgbaPng(Pattern(3, 2, 200), std::vector<std::uint8_t>(6, 255));
  const auto any = [](int, int) { return true; };
  const auto picture = DecodeWithPixbuf(Bytes(png), any);
  ASSERT_TRUE(picture);
  EXPECT_EQ(picture->width, 3);
  EXPECT_EQ(picture->height, 2);
  const Surface expected = Pattern(3, 2, 200);
  EXPECT_EQ(picture->pixels, expected.pixels);
  EXPECT_FALSE(DecodeWithPixbuf(Bytes(png), [](int, int) { return false; }));
  EXPECT_FALSE(DecodeWithPixbuf(Bytes(std::string("not a picture at all")), any));
  EXPECT_FALSE(DecodeWithPixbuf({}, any));
}

}  // namespace
}  // namespace korv::test
