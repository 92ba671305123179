// The games printed in docs/guide.md and README.md are the games in tests/games/ that the
// game tests run: a game written from the guide runs as the guide says.
#include <filesystem>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "platform/codepage.h"
#include "support/read_file.h"

namespace fs = std::filesystem;

namespace korv {
namespace {

using korv::test::ReadFile;

std::string WithoutCarriageReturns(std::string text) {
  std::erase(text, '\r');
  return text;
}

std::string GameFile(const std::string& game, const std::string& file) {
  return WithoutCarriageReturns(ReadFile(fs::path(KORV_TEST_GAMES) / game / file));
}

// The fenced block after the line "<!-- tutorial: FILE -->" of the guide.
std::string GuideListing(const std::string& file) {
  const std::string guide = ReadFile(fs::path(KORV_DOCS) / "guide.md");
  const std::string marker = "<!-- tutorial: " + file + " -->\n```\n";
  const std::size_t start = guide.find(marker);
  if (start == std::string::npos) return "(no listing of " + file + " in docs/guide.md)";
  const std::size_t body = start + marker.size();
  return guide.substr(body, guide.find("```\n", body) - body);
}

// The indented block after the line "<!-- tests/games/GAME/FILE -->" of the README.
std::string ReadmeListing(const std::string& path) {
  std::istringstream lines(ReadFile(fs::path(KORV_SOURCE) / "README.md"));
  const std::string marker = "<!-- " + path + " -->";
  std::string listing;
  bool inside = false;
  for (std::string line; std::getline(lines, line);) {
    if (inside && line.rfind("    ", 0) != 0) break;
    if (inside) listing += line.substr(4) + "\n";
    if (line == marker) inside = true;
  }
  return inside ? listing : "(no listing of " + path + " in README.md)";
}

TEST(Tutorial, TheGuidePrintsTheTestedScript) {
  EXPECT_EQ(Utf8ToCp936(GuideListing("0.txt")), GameFile("tutorial", "0.txt"));
}

TEST(Tutorial, TheGuidePrintsTheTestedInput) {
  EXPECT_EQ(GuideListing("input.txt"), GameFile("tutorial", "input.txt"));
}

TEST(Tutorial, TheReadmePrintsTheTestedGameInputAndTranscript) {
  EXPECT_EQ(Utf8ToCp936(ReadmeListing("tests/games/hello/0.txt")), GameFile("hello", "0.txt"));
  EXPECT_EQ(ReadmeListing("tests/games/hello/input.txt"), GameFile("hello", "input.txt"));
  EXPECT_EQ(ReadmeListing("tests/games/hello/expect.transcript"),
            GameFile("hello", "expect.transcript"));
}

}  // namespace
}  // namespace korv
