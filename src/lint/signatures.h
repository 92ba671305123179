// The argument signature of every command, generated at build time from docs/reference/ by
// scripts/command-signatures, so the reference and the lint read the same forms.
#pragma once

#include <span>
#include <string_view>

namespace korv {

struct CommandSignature {
  const char* name;
  // One letter an argument: 'l' a label, 'L' a label in one of the forms, '%' a numeric
  // variable, '$' a string variable, 'x' an expression or keyword.
  const char* kinds;
  int minArgs;
  int maxArgs;   // -1: any number
  int period;    // with any number: how many of the last kinds repeat
  bool checked;  // false: the reference's line has no form the lint can read
};

// Sorted by name.
extern const std::span<const CommandSignature> kCommandSignatures;

// The signature of that command, or nullptr.
const CommandSignature* FindSignature(std::string_view name);

}  // namespace korv
