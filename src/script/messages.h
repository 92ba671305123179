// The engine's own texts (captions, messages, fixed words) in code page 936.
#pragma once

#include <string>
#include <string_view>
#include <type_traits>

namespace korv {

enum class Msg : int {
#define KORV_TEXT(id, text) id,
#include "script/messages.inc"
#undef KORV_TEXT
  kCount
};

// The code page 936 bytes of an engine text (converted once, on first use).
const std::string& Text(Msg id);

namespace detail {
std::string FormatText(std::string_view format, const std::string* args, int count);
inline std::string FormatArg(std::string_view s) { return std::string(s); }
inline std::string FormatArg(const std::string& s) { return s; }
inline std::string FormatArg(const char* s) { return s; }
template <typename T>
requires std::is_integral_v<T> std::string FormatArg(T v) { return std::to_string(v); }
}  // namespace detail

// Fills the %s and %d of an engine text in order ("%%" is a percent sign).
template <typename... Args>
std::string Format(Msg id, const Args&... args) {
  const std::string parts[] = {detail::FormatArg(args)..., std::string()};
  return detail::FormatText(Text(id), parts, static_cast<int>(sizeof...(Args)));
}

}  // namespace korv
