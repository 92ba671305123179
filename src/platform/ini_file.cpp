/*
 * Looks up one value in a profile file by first reshaping the file into something GLib's key-file
 * parser accepts. The bytes go from code page 936 to UTF-8, Normalise rewrites them line by line,
 * and GLib parses the result. Section and key are then matched by folded name against the lists
 * GLib returns, because GLib's own lookup is case-sensitive. The value goes back to code page 936
 * and is cut to the caller's limit. Nothing is kept between calls, so each lookup reads and parses
 * the file again.
 */
#include "platform/ini_file.h"

#include <fstream>
#include <memory>
#include <sstream>

#include <glib.h>

#include "platform/codepage.h"
#include "platform/files.h"

namespace korv {
namespace {

struct KeyFileDeleter {
  void operator()(GKeyFile* file) const { g_key_file_free(file); }
};
struct StrvDeleter {
  void operator()(gchar** list) const { g_strfreev(list); }
};

std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
    s.remove_suffix(1);
  return s;
}

std::string Fold(std::string_view s) {
  std::string out(s);
  // Only ASCII letters change. The bytes of a multi-byte UTF-8 character are 0x80 or above and
  // pass through, so Chinese names must match exactly.
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

// Only what the Windows reader understands reaches the key-file reader: sections and
// key=value lines after the first section. Comments, stray lines and keys before any section
// would otherwise make it refuse the whole file; a repeated key keeps its first value.
std::string Normalise(std::string_view utf8) {
  std::ostringstream out;
  bool inSection = false;
  std::string section;
  std::string seenKeys;  // "\n"-separated folded keys of the current section
  std::istringstream lines{std::string(utf8)};
  for (std::string raw; std::getline(lines, raw);) {
    std::string_view line = Trim(raw);
    if (line.empty() || line.front() == ';' || line.front() == '#') continue;
    if (line.front() == '[') {
      const std::size_t close = line.find(']');
      // A header without a closing bracket is dropped, and the keys after it still belong to the
      // section before.
      if (close == std::string_view::npos) continue;
      section = std::string(Trim(line.substr(1, close - 1)));
      out << '[' << section << "]\n";
      seenKeys.clear();
      inSection = true;
      continue;
    }
    const std::size_t equals = line.find('=');
    if (!inSection || equals == std::string_view::npos) continue;
    const std::string_view key = Trim(line.substr(0, equals));
    // GLib reads brackets in a key as a locale suffix, as in name[de], so such keys are left out.
    if (key.empty() || key.find_first_of("[]") != std::string_view::npos) continue;
    // The newline on both sides makes the search match whole keys: with "\nvolume\n" stored, a
    // later "vol" looks for "\nvol\n" and is not taken for a repeat.
    const std::string marker = "\n" + Fold(key) + "\n";
    if (seenKeys.find(marker) != std::string::npos) continue;
    seenKeys += marker;
    out << key << '=' << Trim(line.substr(equals + 1)) << '\n';
  }
  return out.str();
}

// The first name in the list equal to wanted in any ASCII letter case.
const gchar* FindFolded(gchar** names, std::string_view wanted) {
  const std::string folded = Fold(wanted);
  for (gchar** name = names; name != nullptr && *name != nullptr; ++name)
    if (Fold(*name) == folded) return *name;
  return nullptr;
}

}  // namespace

std::optional<std::string> ReadIniValue(const std::filesystem::path& file,
                                        std::string_view cp936Section, std::string_view cp936Key,
                                        std::size_t maxBytes) {
  const FileRead read = ReadRegularFile(file, kDefaultReadCap);
  if (!read.ok()) return std::nullopt;
  const std::string text = Normalise(Cp936ToUtf8(read.bytes));

  std::unique_ptr<GKeyFile, KeyFileDeleter> keyFile(g_key_file_new());
  if (!g_key_file_load_from_data(keyFile.get(), text.data(), text.size(), G_KEY_FILE_NONE, nullptr))
    return std::nullopt;
  std::unique_ptr<gchar*, StrvDeleter> groups(g_key_file_get_groups(keyFile.get(), nullptr));
  // The name found points into the list, so groups has to stay alive as long as group is used.
  const gchar* group = FindFolded(groups.get(), Trim(Cp936ToUtf8(cp936Section)));
  if (group == nullptr) return std::nullopt;
  std::unique_ptr<gchar*, StrvDeleter> keys(
      g_key_file_get_keys(keyFile.get(), group, nullptr, nullptr));
  const gchar* key = FindFolded(keys.get(), Trim(Cp936ToUtf8(cp936Key)));
  if (key == nullptr) return std::nullopt;
  // The raw value is read rather than the string form, which would treat the backslashes in a
  // Windows path as escapes.
  gchar* raw = g_key_file_get_value(keyFile.get(), group, key, nullptr);
  if (raw == nullptr) return std::nullopt;
  std::string value(Trim(raw));
  g_free(raw);
  // Blanks were trimmed before this, so those inside the quotes survive. A lone quote character is
  // too short to be a pair and stays.
  if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
      value.back() == value.front())
    value = value.substr(1, value.size() - 2);

  std::string out = Utf8ToCp936(value);
  if (out.size() > maxBytes) {
    // Walks whole characters, two bytes for a lead byte and one otherwise. With maxBytes 5 and
    // three two-byte characters, cut goes 0, 2, 4 and stops because 6 is over the limit, so 4
    // bytes remain.
    std::size_t cut = 0;
    while (cut < out.size()) {
      const unsigned char c = static_cast<unsigned char>(out[cut]);
      const std::size_t width = (c >= 0x81 && c <= 0xFE) ? 2 : 1;
      if (cut + width > maxBytes) break;
      cut += width;
    }
    out.resize(cut);
  }
  return out;
}

}  // namespace korv
