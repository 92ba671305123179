// The tutorial game printed in docs/guide.md is the game in tests/games/tutorial/, which the
// game tests run: a game written from the guide runs as the guide says.
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "platform/codepage.h"

namespace fs = std::filesystem;

namespace korv {
namespace {

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

std::string WithoutCarriageReturns(std::string text) {
  std::erase(text, '\r');
  return text;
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

TEST(Tutorial, TheGuidePrintsTheTestedScript) {
  const fs::path game = fs::path(KORV_TEST_GAMES) / "tutorial";
  EXPECT_EQ(Utf8ToCp936(GuideListing("0.txt")), WithoutCarriageReturns(ReadFile(game / "0.txt")));
}

TEST(Tutorial, TheGuidePrintsTheTestedInput) {
  const fs::path game = fs::path(KORV_TEST_GAMES) / "tutorial";
  EXPECT_EQ(GuideListing("input.txt"), ReadFile(game / "input.txt"));
}

}  // namespace
}  // namespace korv
