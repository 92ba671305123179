#include "archive/simple_archive.h"

#include <string>

namespace korv {

namespace {

bool ReadBigEndian(std::istream& in, int width, std::uint32_t& value) {
  value = 0;
  for (int i = 0; i < width; ++i) {
    const int byte = in.get();
    if (byte == std::char_traits<char>::eof()) return false;
    value = (value << 8) | static_cast<std::uint32_t>(byte);
  }
  return true;
}

constexpr std::size_t kMaxNameLength = 255;

}  // namespace

std::optional<SimpleArchiveEntry> FindInSimpleArchive(std::istream& in, std::string_view request) {
  std::uint32_t count = 0, base = 0;
  if (!ReadBigEndian(in, 2, count) || !ReadBigEndian(in, 4, base)) return std::nullopt;
  std::string name;
  for (std::uint32_t i = 0; i < count; ++i) {
    name.clear();
    for (;;) {
      const int byte = in.get();
      if (byte == std::char_traits<char>::eof()) return std::nullopt;
      if (byte == 0) break;
      if (name.size() == kMaxNameLength) return std::nullopt;  // damaged: no such names
      name.push_back(static_cast<char>(byte));
    }
    std::uint32_t offset = 0, length = 0;
    if (!ReadBigEndian(in, 4, offset) || !ReadBigEndian(in, 4, length)) return std::nullopt;
    if (name == request) return SimpleArchiveEntry{std::uint64_t{base} + offset, length};
  }
  return std::nullopt;
}

}  // namespace korv
