// The platform's system services: command lines cut as Windows cuts them, the registry file.
#include <gtest/gtest.h>

#include "platform/processes.h"
#include "platform/registry_file.h"

namespace korv {
namespace {

// Runs tables of literal text through the command-line splitter and the registry lookup and
// compares the exact results. Neither test needs a process or a file on disk, since both functions
// take their text as an argument.
struct SplitCase {
  const char* line;
  std::vector<std::string> args;
};

TEST(SplitCommandLine, FollowsTheWindowsRules) {
  // Two backslashes before a quote give one backslash and the quote still groups; one backslash
  // makes the quote literal. Backslashes before other characters stay as they are.
  const SplitCase cases[] = {
      {"", {}},
      {"  prog   a\tb  ", {"prog", "a", "b"}},
      {"prog \"a b\" c", {"prog", "a b", "c"}},
      {"prog a\"b c\"d", {"prog", "ab cd"}},
      {"prog \"\"", {"prog", ""}},
      {"prog \"a\"\"b\"", {"prog", "a\"b"}},
      {"prog a\\\"b", {"prog", "a\"b"}},
      {"prog a\\\\\"b c\"", {"prog", "a\\b c"}},
      {"prog c:\\dir\\file.txt", {"prog", "c:\\dir\\file.txt"}},
      {"prog \"unterminated arg", {"prog", "unterminated arg"}},
      {"prog; rm -rf x", {"prog;", "rm", "-rf", "x"}},
  };
  for (const SplitCase& c : cases) EXPECT_EQ(SplitCommandLine(c.line), c.args) << c.line;
}

TEST(RegistryFile, FindsTheFirstMatchingLine) {
  // The first two entries name the same key and value once case, slash direction and the trailing
  // slash are ignored, so "one" must win over "two".
  const std::string file =
      "# comment\n; comment = x / y\n"
      "HKCU\\Software\\A / Path = one\r\n"
      "hkcu/software/a/ / path = two\n"
      "Software\\B / Name With Spaces =  spaced value  \n"
      "broken line without separator\n";
  EXPECT_EQ(FindRegistryValue(file, "HKCU\\software\\a", "PATH"), "one");
  EXPECT_EQ(FindRegistryValue(file, "software\\b", "name with spaces"), "spaced value");
  EXPECT_EQ(FindRegistryValue(file, "software\\c", "x"), std::nullopt);
  EXPECT_EQ(FindRegistryValue(file, "HKCU\\Software\\A", "other"), std::nullopt);
  EXPECT_EQ(FindRegistryValue("", "a", "b"), std::nullopt);
}

}  // namespace
}  // namespace korv
