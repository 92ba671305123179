// An Engine over the null platform with archives written into its game folder.
#pragma once

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "archive/archive.h"
#include "archive/pack.h"
#include "graphics/picture_fixtures.h"
#include "support/script_fixture.h"

namespace korv::test {

// Builds archive entries from plain bytes or pictures and places finished archives in the game
// folder for an Engine to open. The three entry builders set the kind and lengths, WriteKpa joins
// entries into one archive, and Write puts it on disk and then refreshes the file listing.
inline PackedEntry Stored(std::string name, std::string bytes) {
  PackedEntry e{std::move(name), 0, std::move(bytes), 0};
  // Measured on e.bytes, because the parameter was moved from in the line above.
  e.unpackedLength = static_cast<std::uint32_t>(e.bytes.size());
  return e;
}

inline PackedEntry Lzss(std::string name, const std::string& bytes) {
  PackedEntry e{std::move(name), 2,
                EncodeLzss({reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()}),
                static_cast<std::uint32_t>(bytes.size())};
  return e;
}

inline PackedEntry Spb(std::string name, const Surface& picture) {
  return PackedEntry{std::move(name), 1, EncodeSpbPicture(picture), 0};
}

class ArchiveFixture : public testing::Test, public ScriptFixture {
 public:
  void Write(const std::string& name, const std::string& bytes) {
    WriteFile(nullPlatform().gameFolder() / name, bytes);
    nullPlatform().files().Refresh();
  }
  // The skip has to match the leading-byte settings the test turns on.
  void WriteKpa(const std::string& name, const std::vector<PackedEntry>& entries, int skip = 0) {
    Write(name, BuildKpaArchive(entries, skip, '\x5A'));
  }
  ArchiveSettings& settings() { return engine().archives.settings; }
};

}  // namespace korv::test
