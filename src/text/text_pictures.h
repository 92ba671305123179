// Text as pictures: a block of text laid out like a page (the text sprites) and one line of
// text (the ":s" image tag), both in the alpha layout, one cell per colour.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "graphics/graphics_state.h"

namespace korv {

struct Engine;
struct TextPictureTag;

// The most colours (cells) of a text sprite.
inline constexpr int kMaxTextSpriteColours = 64;

// Lays the text out with the message window's current settings (face, sizes, pitches,
// charsPerLine × lines, bold, shadow, vertical, ruby, kinsoku) into the Surface: straight
// colour with a mask, alpha 255. Byte 10 and "\" start a new line.
void RenderTextBlock(Engine& engine, std::string_view text, Surface& surface,
                     const std::vector<std::int32_t>& colours);

// The ":s" picture of the tag: one line of text, colour × coverage over black with a mask.
// The sprite font is used when forSprite and it is set (and the tag gives no size).
void RenderTextPicture(Engine& engine, Surface& surface, const TextPictureTag& tag, bool forSprite);

}  // namespace korv
