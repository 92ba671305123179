/*
 * Converts a marked script through a separate buffer, which replaces the caller's bytes only on
 * full success.
 */
#include "script/utf8_script.h"

#include <string_view>

#include "platform/codepage.h"

namespace korv {

std::optional<Utf8ScriptFault> ConvertUtf8Script(std::string& bytes) {
  constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
  if (std::string_view(bytes).substr(0, kByteOrderMark.size()) != kByteOrderMark)
    return std::nullopt;
  const std::string_view utf8 = std::string_view(bytes).substr(kByteOrderMark.size());
  std::string converted;
  converted.reserve(utf8.size());
  const std::size_t fault = Utf8ToCp936Exact(utf8, converted);
  if (fault == std::string_view::npos) {
    bytes = std::move(converted);
    return std::nullopt;
  }
  Utf8ScriptFault where{1, 1};
  for (std::size_t i = 0; i < fault; ++i) {
    const unsigned char c = static_cast<unsigned char>(utf8[i]);
    if (c == '\n') {
      ++where.line;
      where.column = 1;
    } else if ((c & 0xC0) != 0x80) {
      ++where.column;  // a continuation byte adds no character
    }
  }
  return where;
}

}  // namespace korv
