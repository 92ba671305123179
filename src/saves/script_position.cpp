// The save point's place in the script as a line and a colon count.
#include <algorithm>
#include <cstring>

#include "saves/snapshot.h"
#include "script/script_state.h"

namespace korv {

// Turns a script offset into a line and colon count and back by counting from the start of the
// text. A colon at the offset itself is counted, so in "a:b" offsets 1 and 2 both give one colon,
// and one colon leads back to offset 2, the statement after it.
ScriptPosition ScriptPositionOf(const ScriptBuffer& buffer, std::int32_t offset) {
  ScriptPosition position;
  const char* text = buffer.text.data();
  offset = std::clamp(offset, 0, buffer.length);
  std::int32_t lineStart = 0;
  for (std::int32_t i = 0; i < offset; ++i)
    if (text[i] == '\n') {
      ++position.line;
      lineStart = i + 1;
    }
  for (std::int32_t i = lineStart; i <= offset && i < buffer.length; ++i)
    if (text[i] == ':') ++position.colons;
  return position;
}

std::optional<std::int32_t> ScriptOffsetOf(const ScriptBuffer& buffer, ScriptPosition position) {
  const char* text = buffer.text.data();
  const std::int32_t length = buffer.length;
  std::int32_t at = 0;
  for (std::int32_t lines = 0; lines < position.line; ++lines) {
    const void* feed = std::memchr(text + at, '\n', static_cast<std::size_t>(length - at));
    if (feed == nullptr) return std::nullopt;
    at = static_cast<std::int32_t>(static_cast<const char*>(feed) - text) + 1;
  }
  for (std::int32_t colons = 0; colons < position.colons; ++colons) {
    while (at < length && text[at] != ':' && text[at] != '\n') ++at;
    // The search stops at the line's end, so a line with too few colons fails instead of borrowing
    // colons from the next one.
    if (at >= length || text[at] != ':') return std::nullopt;
    ++at;
  }
  if (at >= length) return std::nullopt;
  return at;
}

}  // namespace korv
