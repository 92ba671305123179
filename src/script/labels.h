// Labels: the table built once per pass, jumps by name, and label arguments.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "script/messages.h"

namespace korv {

struct Engine;

void BuildLabelTable(Engine& engine);
// Sets the cursor to the label's offset and logs the name; a missing label is a fault.
void JumpToLabel(Engine& engine, std::string_view name);
// A label argument: "*name", or a string expression whose text starts with "*".
std::string ReadLabel(Engine& engine);
bool LabelExists(const Engine& engine, std::string_view name);

// Return frames for callers that jump with a way back (gosub, hooks, user commands).
void PushReturn(Engine& engine, std::int32_t offset, Msg overflowMessage);
void GosubToLabel(Engine& engine, std::string_view label, Msg overflowMessage);

}  // namespace korv
