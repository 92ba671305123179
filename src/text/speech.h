// --self-voicing: what the player would read is said through the platform's speech.
#pragma once

#include <string>
#include <string_view>

namespace korv {

struct Engine;

// The text as it is said: ruby readings, line ends and the click and page markers left out.
std::string SpokenText(std::string_view cp936Text);
// Says the text (code page 936), cutting off what is still being said; nothing without
// --self-voicing or when nothing is left to say.
void Speak(Engine& engine, std::string_view cp936Text);
// The part of the current page not said yet, and from now on counted as said.
std::string TakeUnsaidPage(Engine& engine);

}  // namespace korv
