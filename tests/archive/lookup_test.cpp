// FindInArchive before and after the index exists, in the order the archives are searched.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "archive/archive_fixture.h"
#include "archive/kpa_index.h"

namespace korv::test {
namespace {

class Lookup : public ArchiveFixture {
 protected:
  Lookup() { settings().enabled = true; }

  // The archive number an entry was found in, from the name of its file.
  std::string Where(const std::string& name) {
    const auto hit = FindInArchive(engine(), name);
    return hit ? hit->archiveName : "-";
  }
};

TEST_F(Lookup, SlashesAndLetterCaseBeforeAndAfterTheIndex) {
  WriteKpa("arc.kpa", {Stored("bg\\one.bmp", "1"), Stored("BG\\Two.bmp", "2")});
  for (bool built : {false, true}) {
    if (built) BuildArchiveIndex(engine());
    EXPECT_EQ(Where("bg\\one.bmp"), "arc.kpa") << built;
    EXPECT_EQ(Where("bg/one.bmp"), "arc.kpa") << built;
    EXPECT_EQ(Where("BG/ONE.BMP"), "arc.kpa") << built;
    // An entry stored with capitals is found only through the index.
    EXPECT_EQ(Where("bg\\two.bmp"), built ? "arc.kpa" : "-") << built;
    EXPECT_EQ(Where("bg\\three.bmp"), "-") << built;
  }
}

TEST_F(Lookup, ReportsOffsetsWithoutTheSkipAndTheLengths) {
  const std::vector<PackedEntry> entries = {Stored("a.txt", "hello"), Lzss("b.txt", "world world")};
  WriteKpa("arc.kpa", entries, 1);
  settings().oneLeadingByte = true;
  for (bool built : {false, true}) {
    if (built) BuildArchiveIndex(engine());
    const auto b = FindInArchive(engine(), "b.txt");
    ASSERT_TRUE(b);
    EXPECT_EQ(b->kind, 2);
    EXPECT_EQ(b->offset, 6 + (5 + 14) + (5 + 14) + 5u);  // data base + offset of the 2nd entry
    EXPECT_EQ(b->storedLength, entries[1].bytes.size());
    EXPECT_EQ(b->unpackedLength, 11u);
    const auto a = FindInArchive(engine(), "a.txt");
    ASSERT_TRUE(a);
    EXPECT_EQ(ReadArchiveEntry(engine(), *a), "hello");
  }
}

TEST_F(Lookup, ArchiveOrderAndTheFirstMissingNumber) {
  WriteKpa("arc.kpa", {Stored("same.txt", "0"), Stored("zero.txt", "0")});
  WriteKpa("arc2.kpa", {Stored("same.txt", "2"), Stored("two.txt", "2")});
  WriteKpa("extra/arc.kpa",
           {Stored("same.txt", "x"), Stored("zero.txt", "x"), Stored("x.txt", "x")});
  settings().extraFolder = "extra";
  for (bool built : {false, true}) {
    if (built) BuildArchiveIndex(engine());
    EXPECT_EQ(Where("same.txt"), "arc.kpa") << built;
    EXPECT_EQ(Where("zero.txt"), "arc.kpa") << built;
    EXPECT_EQ(Where("two.txt"), "-") << built;  // arc1.kpa is missing
    // The index build stops at the missing number too, so the extra archive is only read
    // before the index exists.
    EXPECT_EQ(Where("x.txt"), built ? "-" : "extra\\arc.kpa") << built;
  }
}

TEST_F(Lookup, WithoutAMissingNumberLaterArchivesCount) {
  WriteKpa("pack/arc.kpa", {Stored("a.txt", "0")});
  WriteKpa("pack/arc1.kpa", {Stored("a.txt", "1"), Stored("b.txt", "1")});
  settings().folder = "pack";
  BuildArchiveIndex(engine());
  EXPECT_EQ(Where("a.txt"), "pack\\arc.kpa");
  EXPECT_EQ(Where("b.txt"), "pack\\arc1.kpa");
}

TEST_F(Lookup, LeadingBytesAreSkipped) {
  for (auto [one, two] : {std::pair{true, false}, {false, true}, {true, true}}) {
    const int skip = (one ? 1 : 0) + (two ? 2 : 0);
    WriteKpa("arc.kpa", {Stored("a.txt", "payload")}, skip);
    settings().oneLeadingByte = one;
    settings().twoLeadingBytes = two;
    const auto hit = FindInArchive(engine(), "a.txt");
    ASSERT_TRUE(hit) << skip;
    EXPECT_EQ(ReadArchiveEntry(engine(), *hit), "payload") << skip;
  }
}

TEST_F(Lookup, EmptyAndDamagedIndexes) {
  WriteKpa("arc.kpa", {});
  EXPECT_EQ(Where("a.txt"), "-");
  // Cut inside the second entry: the build keeps the first; later archives are left out.
  const std::string whole = BuildKpaArchive({Stored("a.txt", "A"), Stored("b.txt", "B")});
  Write("arc.kpa", whole.substr(0, 6 + 19 + 8));
  WriteKpa("arc1.kpa", {Stored("c.txt", "C")});
  EXPECT_EQ(Where("a.txt"), "arc.kpa");  // found before the cut
  EXPECT_EQ(Where("c.txt"), "-");        // the cut ends the whole search
  BuildArchiveIndex(engine());
  EXPECT_EQ(Where("a.txt"), "arc.kpa");
  EXPECT_EQ(Where("b.txt"), "-");
  EXPECT_EQ(Where("c.txt"), "-");
}

TEST_F(Lookup, FiftyThousandEntriesAreIndexedOnce) {
  std::vector<PackedEntry> entries;
  for (int i = 0; i < 50000; ++i)
    entries.push_back(Stored("f\\" + std::to_string(i) + ".txt", "x"));
  WriteKpa("arc.kpa", entries);
  BuildArchiveIndex(engine());
  EXPECT_EQ(engine().archives.index.count, 50000u);
  EXPECT_EQ(Where("F/49999.TXT"), "arc.kpa");
  EXPECT_EQ(Where("F/50000.TXT"), "-");
}

// Names of every length up to the longest an index holds (records that span cache lines),
// names that differ only in letter case (the first one stored wins), and names that are not
// there, against what each entry holds.
TEST_F(Lookup, LongNamesAndNamesThatDifferOnlyInCase) {
  std::vector<PackedEntry> entries;
  for (int length = 1; length <= 255; ++length)
    entries.push_back(Stored(std::string(length - 1, 'n') + "x", std::to_string(length)));
  entries.push_back(Stored("Case.TXT", "first"));
  entries.push_back(Stored("case.txt", "second"));
  WriteKpa("arc.kpa", entries);
  BuildArchiveIndex(engine());
  EXPECT_EQ(engine().archives.index.count, 256u);
  for (int length = 1; length <= 255; ++length) {
    const auto hit = FindInArchive(engine(), std::string(length - 1, 'N') + "X");
    ASSERT_TRUE(hit) << length;
    EXPECT_EQ(ReadArchiveEntry(engine(), *hit), std::to_string(length)) << length;
    EXPECT_FALSE(FindInArchive(engine(), std::string(length, 'n'))) << length;
  }
  EXPECT_FALSE(FindInArchive(engine(), std::string(256, 'n') + "x"));
  const auto hit = FindInArchive(engine(), "CASE.txt");
  ASSERT_TRUE(hit);
  EXPECT_EQ(ReadArchiveEntry(engine(), *hit), "first");
}

TEST(KpaIndex, ParserNeverReadsPastItsInput) {
  const std::string whole = BuildKpaArchive({Stored("name.bmp", "1234"), Stored("two", "5")});
  for (std::size_t cut = 0; cut < whole.size(); ++cut) {
    const std::vector<std::uint8_t> bytes(whole.begin(), whole.begin() + cut);  // exact size
    int seen = 0;
    const KpaParse result = ParseKpaIndex(bytes, [&](const KpaEntryView&) { return ++seen > 0; });
    if (cut < 6 + 22 + 17)
      EXPECT_EQ(result, KpaParse::kShort) << cut;
    else
      EXPECT_EQ(result, KpaParse::kComplete) << cut;
  }
  std::string longName = BuildKpaArchive({Stored(std::string(256, 'n'), "1")});
  EXPECT_EQ(ParseKpaIndex({reinterpret_cast<const std::uint8_t*>(longName.data()), longName.size()},
                          [](const KpaEntryView&) { return true; }),
            KpaParse::kDamaged);
}

}  // namespace
}  // namespace korv::test
