/*
 * Scans the registry text line by line and returns the value of the first line whose key path and
 * value name both match. The request and each candidate line go through the same Trim and Fold, so
 * blanks, ASCII letter case and separator style cannot make equal names differ.
 */
#include "platform/registry_file.h"

namespace korv {
namespace {

std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
    s.remove_suffix(1);
  return s;
}

// Folds ASCII letters and makes "/" and "\" one separator; double-byte characters stay whole.
std::string Fold(std::string_view s, bool keyPath) {
  std::string out;
  for (std::size_t i = 0; i < s.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    // The second byte of a double-byte character can equal an ASCII letter or a backslash, so the
    // pair is copied unchanged; folding it would turn it into another character.
    if (c >= 0x81 && c <= 0xFE && i + 1 < s.size()) {
      out += s[i];
      out += s[++i];
      continue;
    }
    if (c >= 'A' && c <= 'Z')
      out += static_cast<char>(c - 'A' + 'a');
    else if (keyPath && c == '/')
      out += '\\';
    else
      out += static_cast<char>(c);
  }
  while (keyPath && !out.empty() && out.back() == '\\') out.pop_back();
  return out;
}

}  // namespace

std::optional<std::string> FindRegistryValue(std::string_view fileText, std::string_view keyPath,
                                             std::string_view valueName) {
  const std::string wantedKey = Fold(Trim(keyPath), true);
  const std::string wantedName = Fold(Trim(valueName), false);
  while (!fileText.empty()) {
    const std::size_t end = fileText.find('\n');
    std::string_view line = fileText.substr(0, end);
    fileText = end == std::string_view::npos ? std::string_view() : fileText.substr(end + 1);
    line = Trim(line);
    if (line.empty() || line.front() == ';' || line.front() == '#') continue;
    // The key path ends at " / ", so a path written with "/" separators still reads.
    const std::size_t slash = line.find(" / ");
    if (slash == std::string_view::npos) continue;
    // The search starts after the separator and stops at the first equals sign, so a\b / name =
    // x=y gives the value x=y.
    const std::size_t equals = line.find('=', slash + 3);
    if (equals == std::string_view::npos) continue;
    if (Fold(Trim(line.substr(0, slash)), true) != wantedKey) continue;
    if (Fold(Trim(line.substr(slash + 3, equals - slash - 3)), false) != wantedName) continue;
    // A line with nothing after the equals sign yields an empty string, which callers can tell
    // from the nullopt of a missing value.
    return std::string(Trim(line.substr(equals + 1)));
  }
  return std::nullopt;
}

}  // namespace korv
