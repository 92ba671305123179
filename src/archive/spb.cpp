#include "archive/spb.h"

#include <array>
#include <cstdint>
#include <cstring>
#include <span>

#include "platform/pixel_buffer.h"

namespace korv {

namespace {

// 64 bits of the stream from byte `byte` on, the first one highest, near or past its end:
// bytes past the end read as FF (what the codec expects of a stream cut short).
[[gnu::noinline]] std::uint64_t StreamEnd(std::span<const std::uint8_t> input, std::size_t byte) {
  std::uint64_t word = 0;
  for (std::size_t k = 0; k < 8; ++k)
    word = (word << 8) | (byte + k < input.size() ? input[byte + k] : 0xFF);
  return word;
}

// The stream as a 64-bit buffer whose first `count` bits are the next ones of the stream.
// A refill tops it up to 56 or more without waiting for what the group before took: the bytes
// it loads are addressed from the count before that group, so the load is under way while
// the group is decoded and only a shift and an or wait for it.
struct BitStream {
  std::span<const std::uint8_t> input;
  std::size_t next = 0;  // the first byte not yet wholly in the buffer
  std::uint64_t buffer = 0;
  int count = 0;

  BitStream(std::span<const std::uint8_t> bytes, std::size_t at) : input(bytes), next(at >> 3) {
    Refill();
    Take(static_cast<int>(at & 7));
  }
  void Refill() {
    std::uint64_t word;
    if (next + 8 <= input.size()) [[likely]] {
      std::memcpy(&word, input.data() + next, 8);
      word = __builtin_bswap64(word);
    } else {
      word = StreamEnd(input, next);
    }
    buffer |= word >> count;
    next += static_cast<std::size_t>((63 - count) >> 3);
    count |= 56;
  }
  void Take(int n) {
    buffer <<= n;
    count -= n;
  }
};

// What the first four bits of a group say: a 3-bit code and, for code 7, one more bit give the
// delta width b (code 0: 0, codes 1 to 6: code + 2, code 7: 1 or 2); the group takes the
// header and four b-bit fields. Here: the bits it takes, the mask of a field and, for each
// field, the shift that brings it to the bottom of the 64-bit window.
struct GroupShape {
  std::uint8_t used;
  std::uint8_t mask;
  std::uint8_t shift[4];
  std::uint8_t unused[2];  // eight bytes an entry: one scaled index
};

constexpr std::array<GroupShape, 16> kShapes = [] {
  std::array<GroupShape, 16> shapes{};
  for (int top = 0; top < 16; ++top) {
    const int code = top >> 1;
    const int b = code == 0 ? 0 : code == 7 ? 1 + (top & 1) : code + 2;
    const int header = code == 7 ? 4 : 3;
    GroupShape& shape = shapes[top];
    shape.used = static_cast<std::uint8_t>(header + 4 * b);
    shape.mask = static_cast<std::uint8_t>((1 << b) - 1);
    for (int k = 0; k < 4; ++k)
      shape.shift[k] = static_cast<std::uint8_t>(64 - header - (k + 1) * b);
  }
  return shapes;
}();

// What a field m adds: an odd m (m + 1) / 2, an even one −m / 2 (as an unsigned wrap).
constexpr std::array<std::uint32_t, 256> kSteps = [] {
  std::array<std::uint32_t, 256> steps{};
  for (std::uint32_t m = 0; m < 256; ++m) steps[m] = (m & 1) != 0 ? (m + 1) / 2 : 0u - m / 2;
  return steps;
}();

// One group of four values: `shape` is what its first four bits say, `w` holds its bits from
// the top (a group takes at most 4 + 4 × 8 bits). Value k goes to to[k × kStep]. Width 8 gives
// the values themselves, width 0 four repeats (a field of mask 0 reads 0, a delta of 0); only
// the low byte of v counts.
template <int kStep>
[[gnu::always_inline]] inline void Group(const GroupShape& shape, std::uint64_t w, std::uint32_t& v,
                                         std::uint8_t* to) {
  const std::uint32_t mask = shape.mask;
  const auto field = [&](int k) { return static_cast<std::uint32_t>(w >> shape.shift[k]) & mask; };
  if (mask == 255) [[unlikely]] {
    to[0] = static_cast<std::uint8_t>(field(0));
    to[kStep] = static_cast<std::uint8_t>(field(1));
    to[2 * kStep] = static_cast<std::uint8_t>(field(2));
    v = field(3);
  } else {
    to[0] = static_cast<std::uint8_t>(v += kSteps[field(0)]);
    to[kStep] = static_cast<std::uint8_t>(v += kSteps[field(1)]);
    to[2 * kStep] = static_cast<std::uint8_t>(v += kSteps[field(2)]);
    v += kSteps[field(3)];
  }
  to[3 * kStep] = static_cast<std::uint8_t>(v);
}

// Decodes the next group into to[k × kStep]. Its shape is read before the refill: at least 20
// bits are there before one, so the refill's load does not hold up the next group's start.
template <int kStep>
[[gnu::always_inline]] inline void NextGroup(BitStream& bits, std::uint32_t& v, std::uint8_t* to) {
  const GroupShape& shape = kShapes[bits.buffer >> 60];
  bits.Refill();
  Group<kStep>(shape, bits.buffer, v, to);
  bits.Take(shape.used);
}

// Where walk position i of a plane goes: the walk is serpentine (rows left to right, then
// right to left, and so on), the planes are the bytes of the 24-bit pixels.
struct PlaneLayout {
  PixelBuffer& picture;
  int channel;
  std::uint8_t* At(std::size_t i) const {
    const auto y = static_cast<int>(i / picture.width);
    int x = static_cast<int>(i % picture.width);
    if (y % 2 != 0) x = picture.width - 1 - x;
    return picture.RowFromTop(y) + x * 3 + channel;
  }
};

// The groups that lie whole in one row, written straight into the pixels `step` bytes apart.
template <int kStep>
[[gnu::always_inline]] inline void RowGroups(BitStream& bits, std::uint32_t& v, std::uint8_t* to,
                                             int groups) {
  for (int g = 0; g < groups; ++g, to += 4 * kStep) NextGroup<kStep>(bits, v, to);
}

// One colour plane: the top-left value, then groups of four deltas in walk order. A group
// that runs past a row's end is laid out value by value, and past the last pixel is cut.
void DecodePlane(BitStream& bits, const PlaneLayout& layout) {
  const int width = layout.picture.width;
  const std::size_t total = static_cast<std::size_t>(width) * layout.picture.height;
  bits.Refill();
  std::uint32_t v = static_cast<std::uint32_t>(bits.buffer >> 56);
  bits.Take(8);  // at least 48 bits are left for the first group's shape
  *layout.At(0) = static_cast<std::uint8_t>(v);
  std::size_t i = 1;
  while (i < total) {
    const std::size_t y = i / width, rowEnd = (y + 1) * width;
    const int groups = static_cast<int>((rowEnd - i) / 4);
    if (y % 2 == 0)
      RowGroups<3>(bits, v, layout.At(i), groups);
    else
      RowGroups<-3>(bits, v, layout.At(i), groups);
    i += static_cast<std::size_t>(groups) * 4;
    if (i >= total) break;
    std::uint8_t out[4];
    NextGroup<1>(bits, v, out);
    for (int k = 0; k < 4 && i < total; ++k, ++i) *layout.At(i) = out[k];
  }
}

}  // namespace

bool DecodeSpbPicture(std::span<const std::uint8_t> input, PixelBuffer& picture) {
  BitStream bits(input, 0);
  const int width = static_cast<int>(bits.buffer >> 48);
  const int height = static_cast<int>((bits.buffer >> 32) & 0xFFFF);
  if (!MakeBlankPixels(picture, width, height, 24)) return false;
  bits.Take(32);
  for (int channel = 0; channel < 3; ++channel) DecodePlane(bits, {picture, channel});
  return true;
}

}  // namespace korv
