// Conversions between the engine's code page 936 bytes and UTF-8. Only platform code and the
// engine's own text table call these.
#pragma once

#include <string>
#include <string_view>

namespace korv {

// Bytes that do not convert become U+FFFD (to UTF-8) or "?" (to code page 936).
std::string Cp936ToUtf8(std::string_view bytes);
std::string Utf8ToCp936(std::string_view utf8);
std::string Cp932ToUtf8(std::string_view bytes);

}  // namespace korv
