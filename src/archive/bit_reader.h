// Most-significant-bit-first reading of a byte stream, shared by the two codecs.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace korv {

// Bits are taken from 0x80 down to 0x01 of each byte; an n-bit field's first bit is its most
// significant. Past the end of the input every byte reads as FF (what the picture codec
// expects of a stream cut short); Exhausted() tells whether that happened.
class BitReader {
 public:
  explicit BitReader(std::span<const std::uint8_t> input) : input_(input) {}

  // n from 0 to 24.
  std::uint32_t Read(int n) {
    if (count_ < n) Refill();
    count_ -= n;
    consumed_ += static_cast<std::size_t>(n);
    return static_cast<std::uint32_t>(buffer_ >> count_) & ((1u << n) - 1);
  }

  // Whether n more bits exist before the end of the input.
  bool Has(int n) const { return consumed_ + static_cast<std::size_t>(n) <= input_.size() * 8; }
  bool Exhausted() const { return pastEnd_; }

 private:
  void Refill() {
    // Whole bytes up to a full buffer at once where the input has them.
    if (input_.size() - next_ >= 8) {
      const int take = (64 - count_) / 8;
      for (int i = 0; i < take; ++i) buffer_ = (buffer_ << 8) | input_[next_ + i];
      next_ += static_cast<std::size_t>(take);
      count_ += take * 8;
      return;
    }
    while (count_ <= 56) {
      std::uint64_t byte = 0xFF;
      if (next_ < input_.size())
        byte = input_[next_++];
      else
        pastEnd_ = true;
      buffer_ = (buffer_ << 8) | byte;
      count_ += 8;
    }
  }

  std::span<const std::uint8_t> input_;
  std::size_t next_ = 0;
  std::uint64_t buffer_ = 0;
  int count_ = 0;
  std::size_t consumed_ = 0;
  bool pastEnd_ = false;
};

}  // namespace korv
