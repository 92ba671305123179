// The page log: committing pages, the bounded list, the text access and its records.
#include <memory>

#include <gtest/gtest.h>

#include "core/engine.h"
#include "platform/codepage.h"
#include "support/null_platform.h"
#include "text/page_log.h"

namespace korv::test {
namespace {

// Each test gets a platform and an engine of its own, so no pages, tags or records carry over.
// Page writes and commits in one step; tests that need an open page call AppendPageLog alone.
class PageLogTest : public ::testing::Test {
 protected:
  PageLogTest() : engine_(std::make_unique<Engine>(platform_.platform())) {}
  Engine& engine() { return *engine_; }
  std::vector<std::string>& records() { return platform_.transcript().records; }
  void Page(std::string_view text) {
    AppendPageLog(engine(), text);
    CommitPage(engine());
  }

 private:
  // Must stay declared before engine_: the engine is built from this platform and has to be
  // destroyed before it.
  NullPlatform platform_;
  std::unique_ptr<Engine> engine_;
};

TEST_F(PageLogTest, CommitKeepsEachPageOnceAndRecordsIt) {
  AppendPageLog(engine(), "ab");
  AppendPageLogLineEnd(engine());
  AppendPageLog(engine(), "c\\d");
  CommitPage(engine());
  CommitPage(engine());  // nothing written since: nothing more
  AppendPageLog(engine(), "");
  CommitPage(engine());  // an empty page is not kept
  ASSERT_EQ(engine().log.pages.size(), 1u);
  EXPECT_EQ(engine().log.pages[0], "ab\nc\\d");
  // The page holds a real line end and one backslash. The record writes them as backslash-n and as
  // two backslashes, which keeps a page on one line of the transcript.
  EXPECT_EQ(records(), std::vector<std::string>{"page: ab\\nc\\\\d"});
}

TEST_F(PageLogTest, RecordKeepsDoubleByteCharactersWhoseSecondByteIsABackslash) {
  // The second byte has the value of an ASCII backslash. Escaping byte by byte would double it and
  // split the character; only the separate backslash appended below is doubled.
  const std::string character = "\x81\x5C";
  Page(character + "\\");
  EXPECT_EQ(records(), std::vector<std::string>{"page: " + Cp936ToUtf8(character) + "\\\\"});
}

TEST_F(PageLogTest, LoggingOffNeitherAppendsNorCommits) {
  engine().log.logging = false;
  Page("ab");
  EXPECT_TRUE(engine().log.pages.empty());
  // Text written while logging is off is dropped, not held back, so the later commit adds "cd"
  // alone.
  EXPECT_TRUE(engine().log.current.empty());
  engine().log.logging = true;
  Page("cd");
  EXPECT_EQ(engine().log.pages.size(), 1u);
}

TEST_F(PageLogTest, OnlyTheNewestPagesAreKeptAndTheOldestTagGoesWithTheOldestPage) {
  engine().text.settings.lookbackPages = 2;
  for (const char* tag : {"t1", "t2", "t3"}) AppendPageLogTag(engine(), tag);
  Page("p1");
  Page("p2");
  Page("p3");
  // With a limit of 2 the third commit pushes out p1, and t1 goes with it.
  EXPECT_EQ(engine().log.pages, (std::deque<std::string>{"p2", "p3"}));
  EXPECT_EQ(engine().log.tags, (std::deque<std::string>{"t2", "t3"}));
}

TEST_F(PageLogTest, PageTextAndTagTextCountFromTheNewest) {
  EXPECT_EQ(PageText(engine(), 1), "");  // an empty log
  Page("p1");
  Page("p2");
  AppendPageLog(engine(), "now");
  AppendPageLogTag(engine(), "t1");
  AppendPageLogTag(engine(), "t2");
  struct Case {
    int n;
    const char* page;
    const char* tag;
  };
  // Number 0 is the page still being written, which has no tag, and 1 is the newest committed one.
  // Numbers past the oldest, such as 7, give the oldest; negative ones give nothing.
  for (const Case& c : {Case{0, "now", ""}, Case{1, "p2", "t2"}, Case{2, "p1", "t1"},
                        Case{7, "p1", "t1"}, Case{-1, "", ""}}) {
    EXPECT_EQ(PageText(engine(), c.n), c.page) << c.n;
    EXPECT_EQ(TagText(engine(), c.n), c.tag) << c.n;
  }
}

TEST_F(PageLogTest, AnOverlongPageKeepsItsBeginning) {
  AppendPageLog(engine(), std::string(4990, 'a'));
  AppendPageLog(engine(), std::string(100, 'b'));
  EXPECT_EQ(engine().log.current.size(), static_cast<std::size_t>(kPageLogCapacity));
  // The second append is cut, not refused: positions 4988 and 4989 are the last of the 4990 a's,
  // and the b's follow until the capacity is reached.
  EXPECT_EQ(engine().log.current.substr(4988, 4), "aabb");
}

TEST_F(PageLogTest, FlushEmptiesEverything) {
  Page("p1");
  AppendPageLogTag(engine(), "t");
  AppendPageLog(engine(), "x");
  FlushPageLog(engine());
  EXPECT_TRUE(engine().log.pages.empty());
  EXPECT_TRUE(engine().log.tags.empty());
  // The flush drops the unfinished page too, not just the committed ones.
  EXPECT_EQ(PageText(engine(), 0), "");
}

}  // namespace
}  // namespace korv::test
