// Script files saved as UTF-8 (with the byte order mark) are read as code page 936.
#pragma once

#include <optional>
#include <string>

namespace korv {

// Where a UTF-8 script holds a character code page 936 cannot: line and column from 1 (the
// column counts characters).
struct Utf8ScriptFault {
  int line = 0;
  int column = 0;
};

// When `bytes` starts with the UTF-8 byte order mark, drops the mark and converts the rest to
// code page 936 in place, line ends as they are, so line numbers stay. Other bytes are left
// alone. On a fault `bytes` is unchanged.
std::optional<Utf8ScriptFault> ConvertUtf8Script(std::string& bytes);

}  // namespace korv
