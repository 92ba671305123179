// Movies made at test time by the ffmpeg program (none is committed): two-second clips of
// FFmpeg's test picture, bit-exact so that every run decodes the same pixels.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>

namespace korv::test {

struct MovieClip {
  const char* name;
  const char* options;  // ffmpeg's options between the inputs and the output
  int width, height;
  bool sound;
};

// MPEG-1 with MPEG audio, MPEG-4 with PCM in AVI, and MJPEG without sound at an odd size.
inline constexpr MovieClip kMpegClip{"clip.mpg", "-c:v mpeg1video -q:v 4 -c:a mp2 -b:a 128k", 160,
                                     120, true};
inline constexpr MovieClip kAviClip{"clip.avi", "-c:v mpeg4 -q:v 5 -c:a pcm_s16le", 160, 120, true};
inline constexpr MovieClip kOddClip{"odd.avi", "-c:v mjpeg -q:v 5 -an", 161, 121, false};

// Writes the clip into folder/name (seconds long); false when ffmpeg fails.
inline bool MakeMovieClip(const std::filesystem::path& folder, const MovieClip& clip,
                          int seconds = 2, const std::string& name = "") {
  const std::filesystem::path out = folder / (name.empty() ? clip.name : name);
  const std::string size = std::to_string(clip.width) + "x" + std::to_string(clip.height);
  const std::string length = std::to_string(seconds);
  std::string line =
      "ffmpeg -v error -y -f lavfi -i testsrc=size=" + size + ":rate=25:duration=" + length;
  if (clip.sound) line += " -f lavfi -i sine=frequency=440:sample_rate=22050:duration=" + length;
  line += " " + std::string(clip.options) +
          " -threads 1 -fflags +bitexact -flags:v +bitexact -flags:a +bitexact '" + out.string() +
          "' </dev/null >/dev/null 2>&1";
  return std::system(line.c_str()) == 0;
}

}  // namespace korv::test
