// Scripts that are wrong in every way end with a script error (or run out of time), never
// with a crash.
#include <gtest/gtest.h>

#include "support/game_run.h"

namespace korv::test {
namespace {

// One script and the exit status it must give. HugeComment also uses 0, a normal end.
struct BadScript {
  const char* name;
  std::string bytes;  // written to 0.txt as they are
  int status;         // 1: a script error, 3: out of time
};

// googletest finds this by argument-dependent lookup and prints the name where it would otherwise
// dump the struct's raw bytes.
void PrintTo(const BadScript& c, std::ostream* os) { *os << c.name; }

// Three rounds of 0x80 to 0xFF, 384 bytes in all, so 0xFF also meets 0x80 at the seams.
std::string AllHighBytes() {
  std::string bytes;
  // b is an int because an unsigned char can't exceed 0xFF, so the loop would never end.
  for (int round = 0; round < 3; ++round)
    for (int b = 0x80; b <= 0xFF; ++b) bytes += static_cast<char>(b);
  return bytes;
}

// Must stay above kBadScripts, whose entries are built from it; objects in one source file are
// initialized in order of definition.
const std::string kHead = "*define\ngame\n*start\n";

// ZeroBytes passes its length, 11, because a plain literal would be cut at the zero. The huge
// cases hold 10 << 20 filler bytes, 10 MiB.
const BadScript kBadScripts[] = {
    {"UnbalancedParentheses", kHead + "mov %1,(1 + 2\nend\n", 1},
    {"ClosingParenthesis", kHead + "mov %1,1 + 2)\nend\n", 1},
    {"UnclosedSubscript", kHead + "mov %1,?1[2\nend\n", 1},
    {"UnclosedString", kHead + "mov $1,\"abc\nend\n", 1},
    {"MissingLabel", kHead + "gosub *gone\n", 1},
    {"NoDefine", "*start\nend\n", 1},
    {"RunawayFor", kHead + "*a\nfor %1 = 1 to 2\ngoto *a\n", 1},
    {"EndlessLoop", kHead + "*a\ngoto *a\n", 3},
    {"HighBytesEverywhere", kHead + "textspeed 0\n" + AllHighBytes() + "\n" + AllHighBytes(), 1},
    {"HighBytesInCommands", kHead + "mov %1," + AllHighBytes() + "\n", 1},
    {"TruncatedDoubleByteAtEnd", kHead + "\xB0", 1},
    {"TruncatedDoubleByteInText", kHead + "\xB0\n\xB0", 1},
    {"ZeroBytes", kHead + std::string("mov %1,\0 1\n", 11), 1},
    {"HugeTextLine", kHead + "\xA1\xA1" + std::string(10 << 20, 'x') + "\nend\n", 1},
    {"HugeName", kHead + std::string(10 << 20, 'x') + "\n", 1},
    {"HugeNumber", kHead + "mov %1," + std::string(1000, '9') + "\n", 1},
    {"HugeComment", kHead + ";" + std::string(10 << 20, 'x') + "\nend\n", 0},
    {"DeepParentheses", kHead + "mov %1," + std::string(100000, '(') + "1\n", 1},
    {"DeepIndirection", kHead + "mov %1," + std::string(100000, '%') + "1\n", 1},
    {"VariableOutOfRange", kHead + "mov %4096,1\n", 1},
    {"NegativeVariable", kHead + "mov %-1,1\n", 1},
    {"EmptyLabelLoops", kHead + "*\ngoto *\n", 3},
    {"TabsAndCarriageReturns", kHead + "\t\r\n\r\r\n", 1},
};

class BadScriptTest : public testing::TestWithParam<BadScript> {};

TEST_P(BadScriptTest, EndsWithAnErrorNotACrash) {
  GameFolder folder;
  folder.WriteBytes("0.txt", GetParam().bytes);
  const GameResult result = RunGameIn(folder, "", 3000);
  EXPECT_EQ(result.status, GetParam().status) << result.transcript;
  // Only a script error has to leave a message and a position in the transcript; the other endings
  // are checked by status alone.
  if (GetParam().status == 1) {
    EXPECT_NE(result.transcript.find("error: "), std::string::npos);
    EXPECT_NE(result.transcript.find("\nat: 0.txt line:"), std::string::npos);
  }
}

// The names become parts of test names, so they must be unique and hold only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Scripts, BadScriptTest, testing::ValuesIn(kBadScripts),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace korv::test
