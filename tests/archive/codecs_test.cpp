// The LZSS and spb decoders against hand-built streams and round trips through the packers.
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "archive/lzss.h"
#include "archive/pack.h"
#include "archive/spb.h"
#include "graphics/picture_fixtures.h"
#include "platform/pixel_buffer.h"

namespace korv {
namespace {

// Builds a bit stream most significant bit first.
class Bits {
 public:
  Bits& Put(std::uint32_t value, int n) {
    for (int i = n - 1; i >= 0; --i) {
      if (count_ % 8 == 0) bytes_.push_back(0);
      if ((value >> i) & 1)
        bytes_.back() = static_cast<char>(bytes_.back() | (0x80 >> (count_ % 8)));
      ++count_;
    }
    return *this;
  }
  const std::string& bytes() const { return bytes_; }

 private:
  std::string bytes_;
  int count_ = 0;
};

std::span<const std::uint8_t> Span(const std::string& s) {
  return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

std::string Lzss(const std::string& stream, LzssWindow& window, std::size_t limit = 1 << 20) {
  std::string out;
  DecodeLzss(Span(stream), window, out, limit);
  return out;
}

TEST(Lzss, HandBuiltStreams) {
  struct Case {
    const char* what;
    Bits stream;
    std::string expected;
  };
  const Case cases[] = {
      {"reference to 0, length code 15: 17 spaces", Bits().Put(0, 1).Put(0, 8).Put(15, 4),
       std::string(17, ' ')},
      {"reference to the byte just written repeats it",
       Bits().Put(1, 1).Put('A', 8).Put(0, 1).Put(239, 8).Put(3, 4), std::string(6, 'A')},
      {"leftover bits give nothing", Bits().Put(1, 1).Put('x', 8), "x"},
      {"a cut literal is dropped", Bits().Put(1, 1).Put('x', 8).Put(1, 1).Put(1, 3), "x"},
      {"a cut reference is dropped", Bits().Put(1, 1).Put('y', 8).Put(0, 1).Put(3, 5), "y"},
  };
  for (const Case& c : cases) {
    LzssWindow window;
    EXPECT_EQ(Lzss(c.stream.bytes(), window), c.expected) << c.what;
  }
  LzssWindow window;
  EXPECT_EQ(Lzss("", window), "");
}

TEST(Lzss, WindowTailCarriesOverToTheNextDecode) {
  LzssWindow window;
  EXPECT_EQ(Lzss(Bits().Put(1, 1).Put('Q', 8).bytes(), window), "Q");
  // Position 239 still holds "Q", 240 and 241 their old zeros.
  EXPECT_EQ(Lzss(Bits().Put(0, 1).Put(239, 8).Put(1, 4).bytes(), window), std::string("Q\0\0", 3));
  // 0 … 238 are spaces again whatever the last decode wrote there.
  EXPECT_EQ(Lzss(Bits().Put(0, 1).Put(10, 8).Put(0, 4).bytes(), window), "  ");
}

TEST(Lzss, OutputStopsAtTheLimit) {
  LzssWindow window;
  EXPECT_EQ(Lzss(Bits().Put(0, 1).Put(0, 8).Put(15, 4).bytes(), window, 5), std::string(5, ' '));
}

TEST(Lzss, PackerRoundTripsWhateverTheWindowHolds) {
  std::mt19937 random(7);
  LzssWindow window;
  for (int round = 0; round < 20; ++round) {
    std::string input;
    const int size = static_cast<int>(random() % 5000);
    for (int i = 0; i < size; ++i)
      input.push_back(round % 2 ? static_cast<char>(random()) : "abcab  c\0"[random() % 9]);
    const std::string packed = EncodeLzss(Span(input));
    EXPECT_EQ(Lzss(packed, window), input) << round;
    if (round % 2 == 0 && size > 100) {
      EXPECT_LT(packed.size(), input.size()) << round;
    }
  }
}

// The decoder as the format describes it, a byte at a time through the 256-byte ring: what the
// fast paths (whole-word match copies, output read back in place of the ring) must equal.
void PlainLzss(std::span<const std::uint8_t> input, LzssWindow& window, std::string& out,
               std::size_t limit) {
  std::uint8_t* w = window.bytes.data();
  for (int i = 0; i < 239; ++i) w[i] = 0x20;
  std::uint8_t r = 239;
  const std::size_t bits = input.size() * 8;
  std::size_t at = 0;
  auto take = [&](int n) {
    std::uint32_t v = 0;
    for (int i = 0; i < n; ++i, ++at) v = v << 1 | ((input[at >> 3] >> (7 - (at & 7))) & 1);
    return v;
  };
  while (out.size() < limit && at < bits) {
    if ((input[at >> 3] >> (7 - (at & 7))) & 1) {
      if (bits - at < 9) break;
      take(1);
      const auto byte = static_cast<std::uint8_t>(take(8));
      out.push_back(static_cast<char>(byte));
      w[r++] = byte;
      continue;
    }
    if (bits - at < 13) break;
    take(1);
    auto p = static_cast<std::uint8_t>(take(8));
    const std::uint32_t length = take(4) + 2;
    for (std::uint32_t k = 0; k < length && out.size() < limit; ++k) {
      const std::uint8_t byte = w[p++];
      out.push_back(static_cast<char>(byte));
      w[r++] = byte;
    }
  }
}

// Random token streams whose matches reach back every distance from 1 to 256 (before the
// output's start too), cut at random places, with random output limits, appended to text
// already in the output, with the window carried from one decode to the next.
TEST(Lzss, EqualsThePlainDecoderOnRandomStreams) {
  std::mt19937 random(21);
  LzssWindow fast, plain;
  for (int round = 0; round < 400; ++round) {
    Bits stream;
    std::size_t o = 0;
    const int tokens = static_cast<int>(random() % 300);
    for (int t = 0; t < tokens; ++t) {
      if (random() % 4 == 0) {
        stream.Put(1, 1).Put(random() % 256, 8);
        ++o;
        continue;
      }
      const std::uint32_t reach[] = {8, 17, 33, 256};
      const std::uint32_t d = 1 + random() % reach[random() % 4];
      const std::uint32_t length = random() % 16;
      stream.Put(0, 1).Put((239 + o - d) & 255, 8).Put(length, 4);
      o += length + 2;
    }
    std::string bytes = stream.bytes();
    if (round % 3 == 1) bytes.resize(random() % (bytes.size() + 1));
    const std::size_t limit = round % 5 == 2 ? random() % (o + 20) : 1 << 20;
    std::string already = round % 7 == 3 ? "kept" : "";
    std::string a = already, b = already;
    DecodeLzss(Span(bytes), fast, a, limit);
    PlainLzss(Span(bytes), plain, b, std::max(limit, already.size()));
    if (limit < already.size()) b = already;
    ASSERT_EQ(a, b) << round;
    ASSERT_EQ(fast.bytes, plain.bytes) << round;
  }
}

TEST(Spb, SinglePlaneValuesAndSerpentineOrder) {
  // 3×2: blue plane first value 10, then a group of code 7 bit 1 (b = 2): m = 1 (+1), 2 (−1),
  // 3 (+2), 0 (−0); then a group of code 6 (b = 8): absolute values. Visit order (0,0) (1,0)
  // (2,0) (2,1) (1,1) (0,1).
  Bits bits;
  bits.Put(3, 16).Put(2, 16);
  bits.Put(10, 8).Put(7, 3).Put(1, 1).Put(1, 2).Put(2, 2).Put(3, 2).Put(0, 2);
  bits.Put(6, 3).Put(200, 8).Put(201, 8).Put(202, 8).Put(203, 8);  // only the first is stored
  for (int plane = 0; plane < 2; ++plane) bits.Put(50, 8).Put(0, 3).Put(0, 3);  // flat planes
  Surface s;
  ASSERT_TRUE(DecodeSpbPicture(Span(bits.bytes()), s));
  ASSERT_EQ(s.width, 3);
  ASSERT_EQ(s.height, 2);
  EXPECT_EQ(s.bitsPerPixel, 24);
  const int blue[2][3] = {{10, 11, 10}, {200, 12, 12}};
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 3; ++x) {
      EXPECT_EQ(test::PixelColour(s, x, y)[0], blue[y][x]) << x << "," << y;
      EXPECT_EQ(test::PixelColour(s, x, y)[1], 50);
      EXPECT_EQ(test::PixelColour(s, x, y)[2], 50);
    }
}

TEST(Spb, PackerRoundTripsPicturesOfEverySize) {
  for (auto [w, h] : {std::pair{1, 1}, {1, 7}, {2, 2}, {3, 2}, {5, 3}, {17, 9}, {64, 33}}) {
    for (unsigned seed = 0; seed < 2; ++seed) {
      const Surface picture = seed ? test::Noise(w, h, w * 31 + h) : test::Pattern(w, h, 3);
      Surface decoded;
      ASSERT_TRUE(DecodeSpbPicture(Span(EncodeSpbPicture(picture)), decoded));
      EXPECT_EQ(decoded.pixels, picture.pixels) << w << "x" << h << " seed " << seed;
    }
  }
}

// The picture decoder as the format describes it, a bit at a time into a walk-order plane
// and then into the rows (bits past the end read as 1): what the table-driven one must equal.
Surface PlainSpb(const std::string& bytes) {
  std::size_t at = 0;
  auto read = [&](int n) {
    std::uint32_t v = 0;
    for (int i = 0; i < n; ++i, ++at) {
      const bool one = at / 8 >= bytes.size() ||
                       ((static_cast<std::uint8_t>(bytes[at / 8]) >> (7 - at % 8)) & 1) != 0;
      v = v << 1 | (one ? 1 : 0);
    }
    return v;
  };
  const int width = static_cast<int>(read(16)), height = static_cast<int>(read(16));
  Surface s;
  if (!MakeBlankPixels(s, width, height, 24)) return s;
  const std::size_t total = static_cast<std::size_t>(width) * height;
  std::vector<std::uint8_t> walk(total);
  for (int channel = 0; channel < 3; ++channel) {
    std::uint8_t v = static_cast<std::uint8_t>(read(8));
    walk[0] = v;
    for (std::size_t i = 1; i < total; i += 4) {
      const std::uint32_t code = read(3);
      const int b = code == 0 ? 0 : code == 7 ? 1 + static_cast<int>(read(1)) : code + 2;
      for (std::size_t k = 0; k < 4; ++k) {
        const std::uint32_t m = read(b);
        if (b == 8)
          v = static_cast<std::uint8_t>(m);
        else
          v = static_cast<std::uint8_t>(m % 2 != 0 ? v + (m + 1) / 2 : v - m / 2);
        if (i + k < total) walk[i + k] = v;
      }
    }
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x)
        s.RowFromTop(y)[(y % 2 == 0 ? x : width - 1 - x) * 3 + channel] = walk[y * width + x];
  }
  return s;
}

// Random bodies (every group shape, widths 0 to 8 at random) under small sizes, pictures
// the packer made, and both cut at random places.
TEST(Spb, EqualsThePlainDecoderOnRandomStreams) {
  std::mt19937 random(5);
  for (int round = 0; round < 600; ++round) {
    const int width = 1 + static_cast<int>(random() % 40),
              height = 1 + static_cast<int>(random() % 12);
    std::string bytes;
    if (round % 2 == 0) {
      bytes = Bits().Put(width, 16).Put(height, 16).bytes();
      const int body = static_cast<int>(random() % (width * height * 4 + 8));
      for (int i = 0; i < body; ++i) bytes.push_back(static_cast<char>(random()));
    } else {
      bytes = EncodeSpbPicture(round % 4 == 1 ? test::Noise(width, height, round)
                                              : test::Pattern(width, height, round));
    }
    if (round % 3 == 0) bytes.resize(4 + random() % (bytes.size() - 3));
    Surface fast;
    ASSERT_TRUE(DecodeSpbPicture(Span(bytes), fast)) << round;
    const Surface plain = PlainSpb(bytes);
    ASSERT_EQ(fast.width, plain.width) << round;
    ASSERT_EQ(fast.height, plain.height) << round;
    ASSERT_EQ(fast.pixels, plain.pixels) << round << ": " << width << "x" << height;
  }
}

TEST(Spb, DamagedStreamsEndInAPictureOrARefusal) {
  Surface s;
  EXPECT_FALSE(DecodeSpbPicture({}, s));  // FF FF × FF FF: refused as too large
  EXPECT_FALSE(DecodeSpbPicture(Span(std::string("\x00\x00\x00\x05", 4)), s));
  const std::string cut = EncodeSpbPicture(test::Noise(40, 30, 1)).substr(0, 100);
  ASSERT_TRUE(DecodeSpbPicture(Span(cut), s));
  EXPECT_EQ(s.width, 40);
  EXPECT_EQ(s.height, 30);
}

}  // namespace
}  // namespace korv
