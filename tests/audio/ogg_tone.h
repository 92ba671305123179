// Ogg Vorbis tones made by the tests, so that no audio file is committed.
#pragma once

#include <cmath>
#include <cstdint>
#include <string>

#include <vorbis/vorbisenc.h>

namespace korv::test {

// A sine of `hz` at amplitude (0 … 1), stereo, for ms milliseconds at `rate`.
inline std::string MakeOggTone(int ms, double hz = 440.0, double amplitude = 0.5,
                               int rate = 44100) {
  vorbis_info info;
  vorbis_info_init(&info);
  // Two channels in variable bitrate mode at quality 0.4; the call fills info, which the analysis
  // state set up below depends on.
  vorbis_encode_init_vbr(&info, 2, rate, 0.4f);
  vorbis_comment comment;
  vorbis_comment_init(&comment);
  vorbis_dsp_state dsp;
  vorbis_analysis_init(&dsp, &info);
  vorbis_block block;
  vorbis_block_init(&dsp, &block);
  ogg_stream_state stream;
  ogg_stream_init(&stream, 1);
  std::string out;
  // A page is its header followed by its body. Both point into memory the stream owns and reuses,
  // so they are copied out at once.
  auto writePage = [&](const ogg_page& page) {
    out.append(reinterpret_cast<const char*>(page.header),
               static_cast<std::size_t>(page.header_len));
    out.append(reinterpret_cast<const char*>(page.body), static_cast<std::size_t>(page.body_len));
  };
  ogg_packet header, headerComment, headerCode;
  // A Vorbis stream must begin with these three packets in this order, before any audio packet.
  vorbis_analysis_headerout(&dsp, &comment, &header, &headerComment, &headerCode);
  ogg_stream_packetin(&stream, &header);
  ogg_stream_packetin(&stream, &headerComment);
  ogg_stream_packetin(&stream, &headerCode);
  // Flushing forces the headers out even when they don't fill a page, so that audio starts on a
  // fresh one.
  ogg_page page;
  while (ogg_stream_flush(&stream, &page) != 0) writePage(page);
  // Rounded down to whole frames: 300 ms at 44100 is 13230, fed as twelve chunks of 1024 and one
  // of 942.
  const long frames = static_cast<long>(rate) * ms / 1000;
  long done = 0;
  bool ended = false;
  while (!ended) {
    const long chunk = std::min<long>(1024, frames - done);
    if (chunk > 0) {
      float** buffer = vorbis_analysis_buffer(&dsp, static_cast<int>(chunk));
      for (long i = 0; i < chunk; ++i) {
        // The phase comes from the frame's place in the whole tone, so the sine runs on without a
        // jump between chunks.
        const float v = static_cast<float>(amplitude * std::sin(2 * M_PI * hz * (done + i) / rate));
        buffer[0][i] = buffer[1][i] = v;
      }
      vorbis_analysis_wrote(&dsp, static_cast<int>(chunk));
      done += chunk;
    } else {
      // Writing zero frames tells the encoder that the input is over, which lets it mark its last
      // packet as the end of the stream.
      vorbis_analysis_wrote(&dsp, 0);
    }
    while (vorbis_analysis_blockout(&dsp, &block) == 1) {
      vorbis_analysis(&block, nullptr);
      vorbis_bitrate_addblock(&block);
      ogg_packet packet;
      while (vorbis_bitrate_flushpacket(&dsp, &packet) != 0) {
        ogg_stream_packetin(&stream, &packet);
        while (ogg_stream_pageout(&stream, &page) != 0) {
          writePage(page);
          if (ogg_page_eos(&page)) ended = true;
        }
      }
    }
    // After the end of input nothing more will arrive, so a partly filled page is pushed out and
    // the loop is ended by hand.
    if (chunk <= 0 && !ended) {
      while (ogg_stream_flush(&stream, &page) != 0) writePage(page);
      ended = true;
    }
  }
  // The info goes last because the analysis state refers to it while being cleared.
  ogg_stream_clear(&stream);
  vorbis_block_clear(&block);
  vorbis_dsp_clear(&dsp);
  vorbis_comment_clear(&comment);
  vorbis_info_clear(&info);
  return out;
}

}  // namespace korv::test
