#include "archive/pack.h"

#include <array>

namespace korv {

namespace {

class BitWriter {
 public:
  void Write(std::uint32_t value, int n) {
    for (int i = n - 1; i >= 0; --i) {
      current_ = static_cast<std::uint8_t>((current_ << 1) | ((value >> i) & 1));
      if (++count_ == 8) {
        out_.push_back(static_cast<char>(current_));
        current_ = 0;
        count_ = 0;
      }
    }
  }
  std::string Finish() {
    if (count_ > 0) out_.push_back(static_cast<char>(current_ << (8 - count_)));
    count_ = 0;
    return std::move(out_);
  }

 private:
  std::string out_;
  std::uint8_t current_ = 0;
  int count_ = 0;
};

void PutBig(std::string& out, std::uint32_t value, int width) {
  for (int i = width - 1; i >= 0; --i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

}  // namespace

std::string EncodeLzss(std::span<const std::uint8_t> input) {
  // The decoder's window as far as it is known: spaces, then what this stream wrote. Bytes it
  // carries over from an earlier decode are never referred to.
  std::array<std::uint8_t, 256> window{};
  std::array<bool, 256> known{};
  for (int i = 0; i < 239; ++i) {
    window[i] = 0x20;
    known[i] = true;
  }
  int r = 239;
  BitWriter bits;
  std::size_t i = 0;
  while (i < input.size()) {
    int bestLength = 0, bestPosition = 0;
    const int limit = static_cast<int>(std::min<std::size_t>(17, input.size() - i));
    for (int p = 0; p < 256 && bestLength < limit; ++p) {
      int length = 0;
      for (; length < limit; ++length) {
        const int from = (p + length) & 255;
        const int sinceWrite = (from - r) & 255;
        std::uint8_t byte;
        if (sinceWrite < length)
          byte = input[i + sinceWrite];  // written by this match
        else if (known[from])
          byte = window[from];
        else
          break;
        if (byte != input[i + length]) break;
      }
      if (length > bestLength) {
        bestLength = length;
        bestPosition = p;
      }
    }
    const int take = bestLength >= 2 ? bestLength : 1;
    if (take == 1) {
      bits.Write(1, 1);
      bits.Write(input[i], 8);
    } else {
      bits.Write(0, 1);
      bits.Write(static_cast<std::uint32_t>(bestPosition), 8);
      bits.Write(static_cast<std::uint32_t>(take - 2), 4);
    }
    for (int k = 0; k < take; ++k) {
      window[r] = input[i + k];
      known[r] = true;
      r = (r + 1) & 255;
    }
    i += static_cast<std::size_t>(take);
  }
  return bits.Finish();
}

std::string EncodeSpbPicture(const PixelBuffer& picture) {
  BitWriter bits;
  const int width = picture.width, height = picture.height;
  bits.Write(static_cast<std::uint32_t>(width), 16);
  bits.Write(static_cast<std::uint32_t>(height), 16);
  std::vector<std::uint8_t> walk;
  walk.reserve(static_cast<std::size_t>(width) * height);
  for (int channel = 0; channel < 3; ++channel) {
    walk.clear();
    for (int y = 0; y < height; ++y) {
      const std::uint8_t* row = picture.RowFromTop(y);
      for (int k = 0; k < width; ++k) {
        const int x = y % 2 == 0 ? k : width - 1 - k;
        walk.push_back(row[x * 3 + channel]);
      }
    }
    std::uint8_t v = walk.empty() ? 0 : walk[0];
    bits.Write(v, 8);
    for (std::size_t at = 1; at < walk.size(); at += 4) {
      std::uint32_t codes[4] = {};
      int b = 0;
      std::uint8_t running = v;
      for (int k = 0; k < 4; ++k) {
        const std::uint8_t next = at + k < walk.size() ? walk[at + k] : running;
        const int delta = static_cast<std::int8_t>(static_cast<std::uint8_t>(next - running));
        codes[k] = delta > 0 ? static_cast<std::uint32_t>(2 * delta - 1)
                             : static_cast<std::uint32_t>(-2 * delta);
        running = next;
        int need = 0;
        while (need < 8 && (codes[k] >> need) != 0) ++need;
        b = std::max(b, need);
      }
      if (b == 0 && codes[0] + codes[1] + codes[2] + codes[3] != 0) b = 1;
      if (b == 0) {
        bits.Write(0, 3);
      } else if (b <= 2) {
        bits.Write(7, 3);
        bits.Write(b == 1 ? 0 : 1, 1);
      } else {
        bits.Write(static_cast<std::uint32_t>(b - 2), 3);
      }
      for (int k = 0; k < 4; ++k) {
        const std::uint8_t next = at + k < walk.size() ? walk[at + k] : v;
        if (b == 8)
          bits.Write(next, 8);
        else if (b > 0)
          bits.Write(codes[k], b);
        v = next;
      }
    }
  }
  return bits.Finish();
}

std::string BuildKpaArchive(const std::vector<PackedEntry>& entries, int skip, char leadingByte) {
  std::uint32_t indexSize = 6;
  for (const PackedEntry& e : entries) indexSize += static_cast<std::uint32_t>(e.name.size()) + 14;
  std::string out(static_cast<std::size_t>(skip), leadingByte);
  PutBig(out, static_cast<std::uint32_t>(entries.size()), 2);
  PutBig(out, indexSize, 4);
  std::uint32_t offset = 0;
  for (const PackedEntry& e : entries) {
    out += e.name;
    out.push_back('\0');
    out.push_back(static_cast<char>(e.kind));
    PutBig(out, offset, 4);
    PutBig(out, static_cast<std::uint32_t>(e.bytes.size()), 4);
    PutBig(out, e.unpackedLength, 4);
    offset += static_cast<std::uint32_t>(e.bytes.size());
  }
  for (const PackedEntry& e : entries) out += e.bytes;
  return out;
}

std::string BuildSimpleArchive(const std::vector<PackedEntry>& entries) {
  std::uint32_t indexSize = 6;
  for (const PackedEntry& e : entries) indexSize += static_cast<std::uint32_t>(e.name.size()) + 9;
  std::string out;
  PutBig(out, static_cast<std::uint32_t>(entries.size()), 2);
  PutBig(out, indexSize, 4);
  std::uint32_t offset = 0;
  for (const PackedEntry& e : entries) {
    out += e.name;
    out.push_back('\0');
    PutBig(out, offset, 4);
    PutBig(out, static_cast<std::uint32_t>(e.bytes.size()), 4);
    offset += static_cast<std::uint32_t>(e.bytes.size());
  }
  for (const PackedEntry& e : entries) out += e.bytes;
  return out;
}

}  // namespace korv
