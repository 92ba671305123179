// Most-significant-bit-first reading of a byte stream, shared by the two codecs.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>

namespace korv {

// Bits are taken from 0x80 down to 0x01 of each byte; an n-bit field's first bit is its most
// significant. Past the end of the input every byte reads as FF (what the picture codec
// expects of a stream cut short).
class BitReader {
 public:
  explicit BitReader(std::span<const std::uint8_t> input)
      : next_(input.data()), end_(input.data() + input.size()) {}

  // n from 0 to 24.
  std::uint32_t Read(int n) {
    Ensure(n);
    return Take(n);
  }
  // Makes at least n bits (up to 56) ready, so that Take can follow without a check.
  void Ensure(int n) {
    if (count_ < n) Refill();
  }
  // n (up to 24) of the bits made ready.
  std::uint32_t Take(int n) {
    count_ -= n;
    return static_cast<std::uint32_t>(buffer_ >> count_) & ((1u << n) - 1);
  }
  // Whether n more bits of the input itself (not the FF filler) are there.
  bool Has(int n) const { return (end_ - next_) * 8 + count_ - filler_ >= n; }

 private:
  // Holds 57 to 64 bits afterwards. The bits above count_ are left over and never read.
  void Refill() {
    if (end_ - next_ >= 8) {
      std::uint64_t word;
      std::memcpy(&word, next_, 8);
      word = __builtin_bswap64(word);
      const int take = (64 - count_) / 8;
      buffer_ = take == 8 ? word : (buffer_ << (take * 8)) | (word >> (64 - take * 8));
      next_ += take;
      count_ += take * 8;
      return;
    }
    while (count_ <= 56) {
      std::uint64_t byte = 0xFF;
      if (next_ < end_)
        byte = *next_++;
      else
        filler_ += 8;
      buffer_ = (buffer_ << 8) | byte;
      count_ += 8;
    }
  }

  const std::uint8_t* next_;
  const std::uint8_t* end_;
  std::uint64_t buffer_ = 0;
  int count_ = 0;
  std::ptrdiff_t filler_ = 0;  // FF bits added past the end
};

}  // namespace korv
