// --self-voicing: pages, choices and text buttons are said; headless records what is said.
#include "text/speech.h"

#include <sstream>
#include <string>
#include <utility>

#include <gtest/gtest.h>

#include "platform/headless/headless_backend.h"
#include "platform/speech_dispatcher.h"
#include "support/game_run.h"

namespace korv::test {
namespace {

// Runs the script with self-voicing on and returns just the speech records, in order, each ended
// by a line break. Text shown and waits met do not appear in the result.
std::string Spoken(const std::string& utf8Script, const std::string& input) {
  GameFolder folder;
  folder.WriteText("0.txt", utf8Script);
  HeadlessOptions options;
  options.inputText = input;
  options.maxTimeMs = 60000;
  options.selfVoicing = true;
  std::istringstream lines(RunGameWith(folder, std::move(options)).transcript);
  std::string kept;
  for (std::string line; std::getline(lines, line);)
    if (line.rfind("speak: ", 0) == 0) kept += line + "\n";
  return kept;
}

TEST(SelfVoicing, SaysPagesChoicesAndTextButtons) {
  const std::string script =
      "*define\ngame\n*start\n"
      "有人敲门。@要开门吗？\\\n"
      "select \"开门\",*open,\"不开\",*stay\n"
      "*open\nbtndef \"\"\n<调查>　<离开>\ntextbtnwait %0\nprint 1\nbtndef \"\"\n"
      "textbtnwait %1\nend\n*stay\nend\n";
  // The page is said in two parts, split at its click wait. The line with the text buttons is said
  // first as plain text without its angle brackets, then as a list when textbtnwait starts. The
  // second textbtnwait comes after btndef "" and adds nothing.
  EXPECT_EQ(Spoken(script, "click\nclick\nchoose 1\nclick\nclick\n"),
            "speak: 有人敲门。\nspeak: 要开门吗？\nspeak: 开门, 不开\n"
            "speak: 调查　离开\nspeak: 调查, 离开\n");
}

TEST(SelfVoicing, WithoutTheOptionNothingIsSaid) {
  GameFolder folder;
  folder.WriteText("0.txt", "*define\ngame\n*start\n有人敲门。\\\nend\n");
  const GameResult result = RunGameIn(folder, "click\n");
  // The search leaves out the space after the colon, so a record with empty speech would be found
  // as well.
  EXPECT_EQ(result.transcript.find("speak:"), std::string::npos);
}

struct SpokenCase {
  const char* text;  // UTF-8
  const char* said;
};

// Ruby keeps its base text and loses the reading. Brackets without a slash are ordinary text and
// stay, line breaks vanish, and a page of nothing but spaces and its wait mark yields an empty
// string.
TEST(SelfVoicing, MarkersAndRubyAreLeftOut) {
  for (const SpokenCase& c :
       {SpokenCase{"甲乙@丙\\", "甲乙丙"}, SpokenCase{"(汉字/hanzi)好", "汉字好"},
        SpokenCase{"a(b)c", "a(b)c"}, SpokenCase{"一\n二", "一二"}, SpokenCase{"  \\", ""}})
    EXPECT_EQ(Cp936ToUtf8(SpokenText(Utf8ToCp936(c.text))), c.said) << c.text;
}

// Where the speech service's library is missing, speaking does nothing and fails nowhere.
TEST(SpeechDispatcherLoader, MissingLibraryIsQuiet) {
  SpeechDispatcher speech("libkorv-no-such-speech-library.so.9");
  speech.Say("\xC4\xE3\xBA\xC3");
  // Stop is called without a connection as well, so both calls have to cope with the library's
  // absence.
  speech.Stop();
  EXPECT_FALSE(speech.Connected());
}

}  // namespace
}  // namespace korv::test
