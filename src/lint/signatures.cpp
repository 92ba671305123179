#include "lint/signatures.h"

#include <unordered_map>

namespace korv {

const CommandSignature* FindSignature(std::string_view name) {
  // Every statement looks its command up: one hash lookup, the map built once.
  static const std::unordered_map<std::string_view, const CommandSignature*> kByName = [] {
    std::unordered_map<std::string_view, const CommandSignature*> map;
    for (const CommandSignature& entry : kCommandSignatures) map.emplace(entry.name, &entry);
    return map;
  }();
  const auto found = kByName.find(name);
  return found == kByName.end() ? nullptr : found->second;
}

}  // namespace korv
