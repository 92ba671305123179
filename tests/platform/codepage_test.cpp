#include "platform/codepage.h"

#include <string>

#include <gtest/gtest.h>

namespace korv {
namespace {

const std::string kOkUtf8 = "确定";
const std::string kOkCp936 = "\xC8\xB7\xB6\xA8";
const std::string kReplacement = "\xEF\xBF\xBD";

TEST(CodePage, ConfirmWordRoundTrips) {
  EXPECT_EQ(Utf8ToCp936(kOkUtf8), kOkCp936);
  EXPECT_EQ(Cp936ToUtf8(kOkCp936), kOkUtf8);
  EXPECT_EQ(Cp936ToUtf8("ok " + kOkCp936 + "!"), "ok " + kOkUtf8 + "!");
}

TEST(CodePage, LongTextCrossesBufferBoundaries) {
  std::string utf8, cp936;
  for (int i = 0; i < 3000; ++i) {
    utf8 += kOkUtf8 + "a";
    cp936 += kOkCp936 + "a";
  }
  EXPECT_EQ(Utf8ToCp936(utf8), cp936);
  EXPECT_EQ(Cp936ToUtf8(cp936), utf8);
}

TEST(CodePage, InvalidCp936BytesBecomeReplacementCharacters) {
  EXPECT_EQ(Cp936ToUtf8(std::string("a\xFF"
                                    "b")),
            "a" + kReplacement + "b");
  // A lead byte whose second byte is no trail byte: the second byte stands alone.
  EXPECT_EQ(Cp936ToUtf8(std::string("\x81 x")), kReplacement + " x");
  // A lead byte cut off at the end is never read past.
  EXPECT_EQ(Cp936ToUtf8(std::string("ab\x81")), "ab" + kReplacement);
  EXPECT_EQ(Cp936ToUtf8(std::string("\xC8")), kReplacement);
  std::string withNul("a\0b", 3);
  EXPECT_EQ(Cp936ToUtf8(withNul), withNul);
}

TEST(CodePage, UnconvertibleUtf8BecomesQuestionMarks) {
  EXPECT_EQ(Utf8ToCp936("a\xF0\x9F\x98\x80"
                        "b"),
            "a?b");                                         // a character GBK lacks
  EXPECT_EQ(Utf8ToCp936(std::string("\xC0\x80x")), "??x");  // malformed bytes, one each
  EXPECT_EQ(Utf8ToCp936(std::string("x\xE7\xA1")), "x?");   // cut off at the end
  EXPECT_EQ(Utf8ToCp936(std::string("\xE7\xA1x") + kOkUtf8), "?x" + kOkCp936);
}

TEST(CodePage, EmptyInput) {
  EXPECT_EQ(Cp936ToUtf8(""), "");
  EXPECT_EQ(Utf8ToCp936(""), "");
  EXPECT_EQ(Cp932ToUtf8(""), "");
}

TEST(CodePage, Cp932) {
  EXPECT_EQ(Cp932ToUtf8("\x82\xA0\x83\x41"), "あア");
  EXPECT_EQ(Cp932ToUtf8(std::string("\x82")), kReplacement);
}

}  // namespace
}  // namespace korv
