// Every sound route with the formats real tools write (sox, oggenc and ffmpeg run at test
// time): the mixed samples must not be silent; a file no decoder reads is recorded as such.
#include <cmath>
#include <cstdlib>
#include <sstream>

#include <gtest/gtest.h>

#include "audio_fixture.h"

namespace korv::test {
namespace {

// A 440 Hz tone of a second at half scale in the given file, made by a command line whose
// "IN" is a WAV of the tone and "OUT" the file; false when the tool failed.
bool MakeSound(const std::filesystem::path& folder, const std::string& name,
               const std::string& command) {
  const std::filesystem::path in = folder / "tone-source.wav", out = folder / name;
  std::filesystem::create_directories(out.parent_path());
  const std::string source =
      "sox -n -r 44100 -c 1 -b 16 '" + in.string() + "' synth 1 sine 440 vol 0.5 2>/dev/null";
  if (std::system(source.c_str()) != 0) return false;
  std::string line;
  std::istringstream words(command);
  for (std::string word; words >> word;)
    line += (word == "IN"    ? "'" + in.string() + "'"
             : word == "OUT" ? "'" + out.string() + "'"
                             : word) +
            " ";
  const bool made = std::system((line + " </dev/null >/dev/null 2>&1").c_str()) == 0;
  std::filesystem::remove(in);
  return made && std::filesystem::exists(out);
}

double Rms(AudioFixture& f, int fromMs, int toMs) {
  double sum = 0;
  for (int ms = fromMs; ms < toMs; ++ms) sum += std::pow(f.LeftAt(ms), 2.0);
  return std::sqrt(sum / (toMs - fromMs));
}

struct Format {
  const char* file;
  const char* command;  // empty: written by the test (MIDI)
};

const Format kFormats[] = {
    {"pcm.wav", "sox IN -b 16 OUT"},
    {"adpcm.wav", "sox IN -e ms-adpcm OUT"},
    {"vorbis.ogg", "oggenc -Q -o OUT IN"},
    {"opus.ogg", "ffmpeg -y -i IN -c:a libopus OUT"},
    {"tone.mp3", "ffmpeg -y -i IN -c:a libmp3lame OUT"},
    {"tone.flac", "sox IN OUT"},
    {"tone.m4a", "ffmpeg -y -i IN -c:a aac OUT"},
    {"song.mid", ""},
};

struct Route {
  const char* command;  // %s: the file
  const char* channel;  // as the transcript names it
  bool midi;            // whether MIDI files play here
};

const Route kRoutes[] = {
    {"dwave 1,\"%s\"", "1", false},         {"wave \"%s\"", "wave", false},
    {"bgm \"%s\"", "music", true},          {"mp3 \"%s\"", "music", true},
    {"loopbgm \"%s\",\"%s\"", "50", false},
};

std::string Statement(const Route& route, const std::string& file) {
  std::string s = route.command;
  for (std::size_t at; (at = s.find("%s")) != std::string::npos;) s.replace(at, 2, file);
  return s;
}

TEST(SoundFormats, EveryRoutePlaysWhatItsDecodersRead) {
  for (const Format& format : kFormats) {
    for (const Route& route : kRoutes) {
      const bool midi = std::string(format.command).empty();
      if (midi && !route.midi) continue;
      AudioFixture f;
      if (midi) {
        f.Write(format.file, MakeMidi());
      } else {
        ASSERT_TRUE(MakeSound(f.folder(), format.file, format.command))
            << format.command << " (scripts/install-deps installs the tools)";
      }
      f.engine().platform.files.Refresh();
      const std::string statement = Statement(route, format.file);
      ASSERT_EQ(f.RunForError(statement), "") << statement;
      const int start = f.MixedMs();
      f.Sleep(450);
      EXPECT_GT(Rms(f, start + 50, start + 400), midi ? 50.0 : 2000.0) << statement;
      EXPECT_NE(f.transcript().find(std::string("sound: ") + route.channel + " " + format.file),
                std::string::npos)
          << statement << "\n"
          << f.transcript();
    }
  }
}

TEST(SoundFormats, AFileNoDecoderReadsIsRecordedNotPlayed) {
  for (const Route& route : kRoutes) {
    for (const char* file : {"noise.mp3", "noise.ogg", "noise.wav"}) {
      AudioFixture f;
      f.Write(file, std::string(4000, '\x5A'));
      const std::string statement = Statement(route, file);
      testing::internal::CaptureStderr();
      ASSERT_EQ(f.RunForError(statement), "") << statement;
      const std::string said = testing::internal::GetCapturedStderr();
      const std::string t = f.transcript();
      EXPECT_NE(t.find(std::string("sound-unreadable: ") + route.channel + " " + file),
                std::string::npos)
          << statement << "\n"
          << t;
      EXPECT_EQ(t.find("sound: "), std::string::npos) << statement << "\n" << t;
      EXPECT_NE(said.find(std::string("korv: ") + file + ": no decoder reads this sound"),
                std::string::npos)
          << said;
    }
  }
}

}  // namespace
}  // namespace korv::test
