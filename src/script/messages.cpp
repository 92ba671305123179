/*
 * Keeps the engine's texts, converted from UTF-8 to code page 936 in one go on the first call of
 * Text, and fills in their placeholders.
 */
#include "script/messages.h"

#include <array>

#include "platform/codepage.h"

namespace korv {
namespace {

// Expanded from the same list as the Msg enum, so a Msg value is the index of its text.
constexpr const char* kUtf8Texts[] = {
#define KORV_TEXT(id, text) text,
#include "script/messages.inc"
#undef KORV_TEXT
};

struct TextTable {
  std::array<std::string, static_cast<int>(Msg::kCount)> cp936;
  TextTable() {
    for (int i = 0; i < static_cast<int>(Msg::kCount); ++i) cp936[i] = Utf8ToCp936(kUtf8Texts[i]);
  }
};

}  // namespace

const std::string& Text(Msg id) {
  static const TextTable table;  // immutable once built
  return table.cp936[static_cast<int>(id)];
}

namespace detail {
std::string FormatText(std::string_view format, const std::string* args, int count) {
  std::string out;
  int next = 0;
  for (std::size_t i = 0; i < format.size(); ++i) {
    char c = format[i];
    if (c == '%' && i + 1 < format.size()) {
      char spec = format[i + 1];
      if (spec == '%') {
        out += '%';
        ++i;
        continue;
      }
      // Inserted text is not scanned again, so a "%" in it stays; a specifier with no argument
      // left is copied as it stands.
      if ((spec == 's' || spec == 'd') && next < count) {
        out += args[next++];
        ++i;
        continue;
      }
    }
    out += c;
  }
  return out;
}
}  // namespace detail

}  // namespace korv
