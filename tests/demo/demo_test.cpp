// The bundled demo game: its script is its UTF-8 source in code page 936, every file it names
// is there under that exact name, and it stays small.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/codepage.h"

namespace fs = std::filesystem;

namespace {

const fs::path kDemo = fs::path(KORV_TEST_GAMES) / ".." / ".." / "demo";

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

// The quoted strings of the script that name files: image tags lose their options, "\" is "/".
std::vector<std::string> NamedFiles(const std::string& script) {
  std::vector<std::string> names;
  for (std::size_t open = script.find('"'); open != std::string::npos;
       open = script.find('"', open + 1)) {
    const std::size_t close = script.find('"', open + 1);
    if (close == std::string::npos) break;
    std::string text = script.substr(open + 1, close - open - 1);
    open = close;
    if (!text.empty() && (text[0] == ':' || text[0] == '<')) text = text.substr(text.rfind(';') + 1);
    if (text.find('.') == std::string::npos || text.find(' ') != std::string::npos) continue;
    for (char& c : text)
      if (c == '\\') c = '/';
    names.push_back(text);
  }
  return names;
}

TEST(DemoGame, ScriptIsItsSourceInCodePage936) {
  std::string source = ReadFile(kDemo / "src" / "0.utf8.txt");
  ASSERT_FALSE(source.empty());
  std::string crlf;
  for (char c : source) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
  EXPECT_EQ(ReadFile(kDemo / "0.txt"), korv::Utf8ToCp936(crlf))
      << "demo/0.txt is out of date: run scripts/make-demo-assets";
}

TEST(DemoGame, EveryFileItNamesExists) {
  std::vector<std::string> names = NamedFiles(ReadFile(kDemo / "src" / "0.utf8.txt"));
  EXPECT_GE(names.size(), 15u);
  // What the engine loads by itself: the wait cursors and the lookback buttons.
  for (const char* name : {"cursor0.bmp", "cursor1.bmp", "uoncur.bmp", "uoffcur.bmp",
                           "doncur.bmp", "doffcur.bmp"})
    names.push_back(name);
  for (const std::string& name : names)
    EXPECT_TRUE(fs::is_regular_file(kDemo / name)) << name;
}

TEST(DemoGame, StaysUnderTwoMegabytes) {
  std::uintmax_t total = 0;
  for (const auto& entry : fs::recursive_directory_iterator(kDemo))
    if (entry.is_regular_file()) total += entry.file_size();
  EXPECT_LT(total, 2u * 1024 * 1024);
}

}  // namespace
