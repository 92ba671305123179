// Conversions between the engine's code page 936 bytes and UTF-8. Only platform code and the
// engine's own text table call these.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace korv {

// Bytes that do not convert become U+FFFD (to UTF-8) or "?" (to code page 936).
std::string Cp936ToUtf8(std::string_view bytes);
std::string Utf8ToCp936(std::string_view utf8);
std::string Cp932ToUtf8(std::string_view bytes);
// UTF-8 → code page 936 without replacing anything: appends to `out` and returns the offset in
// `utf8` of the first character that is not UTF-8 or has no code page 936 form, or npos.
std::size_t Utf8ToCp936Exact(std::string_view utf8, std::string& out);

}  // namespace korv
