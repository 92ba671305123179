// Argument shapes shared by the definition-block settings.
#pragma once

#include <array>
#include <string>

#include "script/readers.h"

namespace korv {

inline constexpr int kSettingListCapacity = 50;   // soundpressplgin entries
inline constexpr int kSettingTextCapacity = 255;  // fixed 256-byte text fields

// Comma-separated numbers into every element.
template <std::size_t N>
void ReadNumbers(Engine& engine, std::array<int, N>& out) {
  std::array<int, N> values{};
  for (std::size_t i = 0; i < N; ++i) {
    if (i > 0) ExpectComma(engine);
    values[i] = EvalNumber(engine);
  }
  out = values;
}

// A volume 0 … 100 read as an attenuation (100 − volume); outside the range stops the script.
int ReadAttenuation(Engine& engine);

// A text cut to its fixed 256-byte field.
std::string FixedText(std::string text);

// ASCII letters lowered, double-byte characters left whole.
std::string LowerCase(std::string text);

// Comma-separated strings into every element, each held to its 256-byte field.
template <std::size_t N>
void ReadTexts(Engine& engine, std::array<std::string, N>& out) {
  std::array<std::string, N> values;
  for (std::size_t i = 0; i < N; ++i) {
    if (i > 0) ExpectComma(engine);
    values[i] = FixedText(EvalString(engine));
  }
  out = std::move(values);
}

// "#rrggbb" colours into every element; an argument without "#" stops with the message.
template <std::size_t N>
void ReadColours(Engine& engine, std::array<std::int32_t, N>& out, Msg notColour) {
  std::array<std::int32_t, N> values{};
  for (std::size_t i = 0; i < N; ++i) {
    if (i > 0) ExpectComma(engine);
    values[i] = ReadColourArgument(engine, Msg::kCaptionError, notColour);
  }
  out = values;
}

}  // namespace korv
