// What the real-window tests share: whether a desktop tool is installed, and reading
// xwininfo's report.
#pragma once

#include <cstdlib>
#include <string>

namespace korv::test {

inline bool HaveTool(const std::string& name) {
  return std::system(("command -v " + name + " >/dev/null 2>&1").c_str()) == 0;
}

// xwininfo's "Absolute upper-left X:  12" lines; −1 when the field is missing.
inline int XwininfoField(const std::string& text, const std::string& name) {
  const std::size_t at = text.find(name);
  if (at == std::string::npos) return -1;
  return std::atoi(text.c_str() + at + name.size());
}

}  // namespace korv::test
