/*
 * Turns the best audio stream of a file into 44100 Hz 16-bit stereo samples. A packet goes from
 * the demuxer to the codec, the frames it yields go through the resampler, and the samples are
 * appended to a vector the caller owns, two per frame. DecodeMediaFile repeats this up to the end
 * or a frame limit, while MediaStream repeats it just far enough to fill each Read and keeps the
 * surplus for the next one. Open has to succeed before a Decoder is used further, because the
 * other methods use its handles unchecked.
 */
#include "platform/media_decode.h"

#include "platform/ffmpeg_handles.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
}

#include <algorithm>
#include <cstdint>
#include <memory>

namespace korv {
namespace {

constexpr int kRate = 44100;

class Decoder {
 public:
  bool Open(const std::filesystem::path& path) {
    av_log_set_level(AV_LOG_QUIET);
    AVFormatContext* format = nullptr;
    if (avformat_open_input(&format, path.c_str(), nullptr, nullptr) < 0) return false;
    format_.reset(format);
    if (avformat_find_stream_info(format, nullptr) < 0) return false;
    const AVCodec* codec = nullptr;
    stream_ = av_find_best_stream(format, AVMEDIA_TYPE_AUDIO, -1, -1, &codec, 0);
    if (stream_ < 0 || codec == nullptr) return false;
    codec_.reset(avcodec_alloc_context3(codec));
    if (!codec_ ||
        avcodec_parameters_to_context(codec_.get(), format->streams[stream_]->codecpar) < 0 ||
        avcodec_open2(codec_.get(), codec, nullptr) < 0)
      return false;
    // The resampler needs a definite channel layout, but some files give only a count, or not even
    // that. The default layout for the count is used then (1 gives mono, 2 gives stereo), and a
    // missing count is taken as 2.
    if (codec_->ch_layout.order == AV_CHANNEL_ORDER_UNSPEC || codec_->ch_layout.nb_channels <= 0) {
      const int channels = codec_->ch_layout.nb_channels > 0 ? codec_->ch_layout.nb_channels : 2;
      av_channel_layout_uninit(&codec_->ch_layout);
      av_channel_layout_default(&codec_->ch_layout, channels);
    }
    if (codec_->sample_rate <= 0) return false;
    AVChannelLayout stereo = AV_CHANNEL_LAYOUT_STEREO;
    SwrContext* resampler = nullptr;
    if (swr_alloc_set_opts2(&resampler, &stereo, AV_SAMPLE_FMT_S16, kRate, &codec_->ch_layout,
                            codec_->sample_fmt, codec_->sample_rate, 0, nullptr) < 0)
      return false;
    // A mono sound plays at full level on both sides, not 3 dB down.
    if (codec_->ch_layout.nb_channels == 1) {
      // One weight per output side for the single input channel, so left and right each get the
      // sample times 1.0. The matrix has to be set before swr_init, which builds the mixing from
      // it.
      const double both[2] = {1.0, 1.0};
      swr_set_matrix(resampler, both, 1);
    }
    resampler_.reset(resampler);
    return swr_init(resampler) >= 0;
  }

  void DecodeAll(std::vector<std::int16_t>& out, std::size_t maxFrames) {
    while (out.size() / 2 < maxFrames && DecodeSome(out, maxFrames)) {
    }
    // The last step may overshoot: with a limit of 1000 frames, 900 held and 1152 more decoded,
    // the 2052 frames are cut back to 1000.
    if (out.size() / 2 > maxFrames) out.resize(maxFrames * 2);
  }

  // Appends what the next packet yields (at the end, what the decoder and resampler still
  // hold); false once nothing more will come.
  bool DecodeSome(std::vector<std::int16_t>& out, std::size_t maxFrames) {
    if (finished_) return false;
    if (!packet_) packet_.reset(av_packet_alloc());
    if (!frame_) frame_.reset(av_frame_alloc());
    if (!packet_ || !frame_) return false;
    const int read = av_read_frame(format_.get(), packet_.get());
    if (read < 0) {
      // A null packet tells the codec that the input is over, so the receive loop below also gets
      // the frames it was holding back.
      avcodec_send_packet(codec_.get(), nullptr);  // drain
      finished_ = true;
    } else {
      const bool ours = packet_->stream_index == stream_;
      const bool accepted = ours && avcodec_send_packet(codec_.get(), packet_.get()) >= 0;
      // The packet is released before the early return, so a skipped one does not keep its data.
      // That return is true because the file may still have more, even though nothing was
      // appended.
      av_packet_unref(packet_.get());
      if (!accepted) return true;  // another stream, or a damaged packet passed over
    }
    while (avcodec_receive_frame(codec_.get(), frame_.get()) >= 0) {
      Convert(out, maxFrames, const_cast<const std::uint8_t**>(frame_->extended_data),
              frame_->nb_samples);
      av_frame_unref(frame_.get());
    }
    if (finished_) Convert(out, maxFrames, nullptr, 0);  // what the resampler still holds
    return !finished_;
  }

  // Seeks in the audio stream first and, if that fails, in the file as a whole. The codec must be
  // flushed afterwards: once drained, it refuses packets until then. When both seeks fail, the
  // decoder keeps its state.
  bool Rewind() {
    if (av_seek_frame(format_.get(), stream_, 0, AVSEEK_FLAG_BACKWARD) < 0 &&
        avformat_seek_file(format_.get(), -1, INT64_MIN, 0, 0, 0) < 0)
      return false;
    avcodec_flush_buffers(codec_.get());
    swr_init(resampler_.get());  // drops what it held
    finished_ = false;
    return true;
  }

 private:
  void Convert(std::vector<std::int16_t>& out, std::size_t maxFrames, const std::uint8_t** in,
               int inFrames) {
    if (out.size() / 2 >= maxFrames) return;
    // This is an upper bound, so the vector grows to it and is then cut to what really came. A
    // null input with 0 frames asks for the resampler's remaining samples.
    const int room = swr_get_out_samples(resampler_.get(), inFrames);
    if (room <= 0) return;
    const std::size_t at = out.size();
    out.resize(at + static_cast<std::size_t>(room) * 2);
    auto* target = reinterpret_cast<std::uint8_t*>(out.data() + at);
    const int got = swr_convert(resampler_.get(), &target, room, in, inFrames);
    out.resize(at + static_cast<std::size_t>(got > 0 ? got : 0) * 2);
  }

  FormatHandle format_;
  CodecHandle codec_;
  ResamplerHandle resampler_;
  PacketHandle packet_;
  FrameHandle frame_;
  int stream_ = -1;
  // Set when av_read_frame fails, be it at the end or on an error; DecodeSome then returns false
  // until Rewind succeeds.
  bool finished_ = false;
};

// Decodes ahead only as far as the mixer has asked.
class MediaStream final : public PcmStream {
 public:
  bool Open(const std::filesystem::path& path) { return decoder_.Open(path); }

  // Counts are in samples inside and in frames outside. Returns fewer frames than asked when the
  // decoder runs out or the packet bound is reached.
  int Read(std::int16_t* frames, int frameCount) override {
    const std::size_t wanted = static_cast<std::size_t>(frameCount) * 2;
    // Bounded work per call: a stream of packets that decode to nothing cannot stall a fill.
    for (int packets = 0; pending_.size() - taken_ < wanted && packets < 256; ++packets)
      if (!decoder_.DecodeSome(pending_, SIZE_MAX / 4)) break;
    // Clearing the lowest bit keeps the count even, so a left sample is never handed out without
    // its right one.
    const std::size_t available = std::min(wanted, pending_.size() - taken_) & ~std::size_t{1};
    std::copy_n(pending_.begin() + static_cast<std::ptrdiff_t>(taken_), available, frames);
    // What is left over is less than one packet's worth: cheap to move to the front.
    pending_.erase(pending_.begin(),
                   pending_.begin() + static_cast<std::ptrdiff_t>(taken_ + available));
    taken_ = 0;
    return static_cast<int>(available / 2);
  }

  // Samples decoded ahead belong to the old position and are dropped first, or they would play
  // before the restart.
  bool Rewind() override {
    pending_.clear();
    taken_ = 0;
    return decoder_.Rewind();
  }

 private:
  Decoder decoder_;
  std::vector<std::int16_t> pending_;
  std::size_t taken_ = 0;
};

}  // namespace

std::unique_ptr<PcmStream> OpenMediaStream(const std::filesystem::path& path) {
  auto stream = std::make_unique<MediaStream>();
  if (!stream->Open(path)) return nullptr;
  return stream;
}

std::optional<std::vector<std::int16_t>> DecodeMediaFile(const std::filesystem::path& path,
                                                         std::size_t maxFrames) {
  Decoder decoder;
  if (!decoder.Open(path)) return std::nullopt;
  std::vector<std::int16_t> out;
  decoder.DecodeAll(out, maxFrames);
  if (out.empty()) return std::nullopt;
  return out;
}

}  // namespace korv
