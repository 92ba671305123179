/*
 * Walks the bytes of a KPA index without touching a file, and brings names into the form that
 * look-ups compare. The walk tells input that merely ends early from input that more bytes cannot
 * mend, so a caller knows whether to retry with a longer prefix.
 */
#include "archive/kpa_index.h"

#include <cstring>
#include <string>

namespace korv {

namespace {

std::uint32_t BigEndian(const std::uint8_t* p, int width) {
  std::uint32_t value = 0;
  for (int i = 0; i < width; ++i) value = (value << 8) | p[i];
  return value;
}

constexpr std::size_t kMaxNameLength = 255;

}  // namespace

KpaParse ParseKpaIndex(std::span<const std::uint8_t> bytes,
                       const std::function<bool(const KpaEntryView&)>& visit) {
  if (bytes.size() < 6) return KpaParse::kShort;
  const std::uint32_t count = BigEndian(bytes.data(), 2);
  const std::uint32_t base = BigEndian(bytes.data() + 2, 4);
  std::size_t at = 6;
  for (std::uint32_t i = 0; i < count; ++i) {
    const std::size_t left = bytes.size() - at;
    const void* end = std::memchr(bytes.data() + at, 0, std::min(left, kMaxNameLength + 1));
    // The search covers 256 bytes, the longest name and its zero. With 300 bytes left and no zero
    // found the index is damaged; with 100 left the zero may still follow.
    if (end == nullptr) return left > kMaxNameLength ? KpaParse::kDamaged : KpaParse::kShort;
    const std::size_t nameLength = static_cast<const std::uint8_t*>(end) - (bytes.data() + at);
    if (left < nameLength + 1 + 13) return KpaParse::kShort;
    KpaEntryView entry;
    // The name points into the caller's buffer, so a visitor that keeps it must copy it.
    entry.name = std::string_view(reinterpret_cast<const char*>(bytes.data() + at), nameLength);
    const std::uint8_t* fields = bytes.data() + at + nameLength + 1;
    entry.kind = fields[0];
    entry.offset = base + BigEndian(fields + 1, 4);  // 32-bit, as the format's readers add
    entry.storedLength = BigEndian(fields + 5, 4);
    entry.unpackedLength = BigEndian(fields + 9, 4);
    at += nameLength + 1 + 13;
    // A visitor that has seen enough ends the walk as complete, which keeps the caller from
    // reading more.
    if (!visit(entry)) return KpaParse::kComplete;
  }
  return KpaParse::kComplete;
}

std::string ArchiveSlashes(std::string_view name) {
  std::string out(name);
  for (char& c : out)
    if (c == '/') c = '\\';
  return out;
}

std::string ArchiveLower(std::string_view name) {
  std::string out = ArchiveSlashes(name);
  // Only A to Z change, whatever the locale; other bytes stay as they are.
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

}  // namespace korv
