// A game whose pictures come only from archives made by the packer shows the same frames as
// the same game with plain files.
#include <sstream>

#include <gtest/gtest.h>

#include "archive/pack.h"
#include "graphics/picture_fixtures.h"
#include "support/game_run.h"

namespace korv::test {
namespace {

struct Frame {
  int status = -1;
  std::string transcript;
  std::vector<std::uint8_t> pixels;
};

// Plays the folder's game headlessly to its end. The picture is copied inside the callback, where
// RunGame hands out the engine; if the callback does not run, pixels stays empty, which the test
// checks for.
Frame RunAndCapture(const GameFolder& folder) {
  std::ostringstream transcript;
  HeadlessOptions options;
  options.gameDir = folder.path();
  options.transcript = &transcript;
  options.maxTimeMs = 60000;
  HeadlessBackend backend(options);
  Frame frame;
  frame.status = RunGame(backend.platform(), [&](const Engine& engine) {
    frame.pixels = engine.stage.displayFrame.pixels;
  });
  frame.transcript = transcript.str();
  return frame;
}

TEST(ImageArchiveGame, ArchivedPicturesShowTheSameFrames) {
  const Surface background = Noise(640, 480, 11), character = Pattern(200, 100, 3);
  const std::string script =
      "*define\n%KPA%game\n*start\n"
      "bg \":c;cg\\back.bmp\",1\n"
      "lsp 1,\":a;cg\\chr.bmp\",40,30\n"
      "print 1\n"
      "end\n";
  // The five characters of the placeholder become either a kpa line of their own before game, or
  // nothing, so the two scripts differ in that one command.
  auto withArchives = [&](bool archives) {
    std::string text = script;
    text.replace(text.find("%KPA%"), 5, archives ? "kpa\n" : "");
    return text;
  };
  GameFolder plain, packed;
  plain.WriteText("0.txt", withArchives(false));
  std::filesystem::create_directories(plain.path() / "cg");
  plain.WriteBytes("cg/back.bmp", BmpBytes(background));
  plain.WriteBytes("cg/chr.bmp", BmpBytes(character));
  packed.WriteText("0.txt", withArchives(true));
  const std::string chr = BmpBytes(character);
  // The packed folder holds no loose pictures, so a hit can only come from the archive. The
  // background is stored in the SPB form and the character as LZSS data; the LZSS entry also
  // carries its unpacked size, where the SPB entry passes 0.
  packed.WriteBytes(
      "arc.kpa",
      BuildKpaArchive(
          {PackedEntry{"cg\\back.bmp", 1, EncodeSpbPicture(background), 0},
           PackedEntry{"cg\\chr.bmp", 2,
                       EncodeLzss({reinterpret_cast<const std::uint8_t*>(chr.data()), chr.size()}),
                       static_cast<std::uint32_t>(chr.size())}}));
  const Frame a = RunAndCapture(plain), b = RunAndCapture(packed);
  EXPECT_EQ(a.status, 0) << a.transcript;
  EXPECT_EQ(b.status, 0) << b.transcript;
  EXPECT_EQ(a.transcript, b.transcript);
  // Two empty captures would compare equal, so emptiness is ruled out before the frames are
  // compared.
  ASSERT_FALSE(a.pixels.empty());
  EXPECT_TRUE(a.pixels == b.pixels);
  // The background really is on the screen.
  EXPECT_NE(a.pixels, std::vector<std::uint8_t>(a.pixels.size(), 0));
}

}  // namespace
}  // namespace korv::test
