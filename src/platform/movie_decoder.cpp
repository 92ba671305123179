#include "platform/movie_decoder.h"

#include "platform/ffmpeg_handles.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/dict.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <utility>

namespace korv {
namespace {

constexpr int kRate = 44100;
// The thread rests once this much sound is waiting (unless a taker waits for more).
constexpr std::size_t kMaxQueuedSoundFrames = kRate;
// Decoded pictures queued at most: this much of the movie's time, and never more than these
// bytes (at least two pictures either way). They wait in the decoder's own format, which is
// far smaller than the converted picture, and only the one taken is converted.
constexpr std::int64_t kQueuedPictureMs = 500;
constexpr std::size_t kQueuedPictureBytes = 16u << 20;
// Sound that ends well before the pictures is carried on as silence, so that the mixer
// (and with it the clock) is not held up by pictures piling up beyond this lead.
constexpr std::int64_t kSoundLagLimitMs = 2000;
constexpr int kMaxSide = 4096;

struct ScalerCloser {
  void operator()(SwsContext* context) const { sws_freeContext(context); }
};

CodecHandle OpenCodec(AVFormatContext* format, int stream, const AVCodec* codec) {
  CodecHandle context(avcodec_alloc_context3(codec));
  if (!context) return nullptr;
  if (avcodec_parameters_to_context(context.get(), format->streams[stream]->codecpar) < 0)
    return nullptr;
  // One core for the whole movie: the decoder thread is the only one that works.
  context->thread_count = 1;
  if (avcodec_open2(context.get(), codec, nullptr) < 0) return nullptr;
  return context;
}

// A decoded picture waiting to be taken, in the decoder's format.
struct Decoded {
  FrameHandle frame;
  std::int64_t timeMs = 0;
  std::size_t bytes = 0;
};

// What one step of the thread made, merged into the queues under the lock.
struct Batch {
  std::vector<Decoded> pictures;
  std::vector<std::int16_t> sound;
};

}  // namespace

struct MovieDecoder::Impl {
  // FFmpeg's objects: touched by Open, then only by the thread.
  FormatHandle format;
  CodecHandle video, audio;
  ResamplerHandle resampler;
  PacketHandle packet;
  FrameHandle frame;
  int videoStream = -1, audioStream = -1;
  int width = 1, height = 1;
  AVRational videoBase{1, 1000};
  std::int64_t videoStart = 0;
  std::int64_t frameMs = 40;
  std::int64_t lastPictureMs = -1;
  // The taker's: converts the picture it takes.
  std::unique_ptr<SwsContext, ScalerCloser> scaler;

  // Shared with the takers, under the mutex.
  std::mutex mutex;
  std::condition_variable changed;  // for the takers: the thread got further
  std::condition_variable wake;     // for the thread: room again, a taker waits, a rewind
  bool resting = false;             // the thread waits for room
  std::deque<Decoded> pictures;
  std::size_t pictureBytes = 0;     // of the queued pictures
  std::vector<std::int16_t> sound;  // interleaved stereo; sound[soundRead …] is queued
  std::size_t soundRead = 0;
  std::int64_t soundTaken = 0;    // frames handed to the mixer since the start
  std::int64_t soundWritten = 0;  // frames queued since the start
  std::int64_t endMs = 0;         // where the last picture's time runs out
  bool ended = false;             // the file is read to its end
  bool stopping = false;
  bool seekWanted = false;
  int waiting = 0;  // takers waiting: the thread works past its limits meanwhile
  std::uint64_t generation = 0;
  std::thread thread;

  ~Impl() { Stop(); }

  void Stop() {
    {
      std::lock_guard lock(mutex);
      stopping = true;
    }
    changed.notify_all();
    wake.notify_all();
    if (thread.joinable() && thread.get_id() != std::this_thread::get_id()) thread.join();
  }

  bool Open(const std::filesystem::path& path, int w, int h, bool withSound) {
    av_log_set_level(AV_LOG_QUIET);
    width = std::clamp(w, 1, kMaxSide);
    height = std::clamp(h, 1, kMaxSide);
    // A name is a file, never another protocol ("http:", "pipe:"), and a file cannot make
    // FFmpeg reach beyond local files either (playlists and the like).
    const std::string url = "file:" + std::filesystem::absolute(path).string();
    AVDictionary* options = nullptr;
    av_dict_set(&options, "protocol_whitelist", "file", 0);
    AVFormatContext* opened = nullptr;
    const int result = avformat_open_input(&opened, url.c_str(), nullptr, &options);
    av_dict_free(&options);
    if (result < 0) return false;
    format.reset(opened);
    if (avformat_find_stream_info(opened, nullptr) < 0) return false;
    const AVCodec* codec = nullptr;
    videoStream = av_find_best_stream(opened, AVMEDIA_TYPE_VIDEO, -1, -1, &codec, 0);
    if (videoStream < 0 || codec == nullptr) return false;
    video = OpenCodec(opened, videoStream, codec);
    if (!video) return false;
    const AVStream* stream = opened->streams[videoStream];
    videoBase = stream->time_base;
    videoStart = stream->start_time == AV_NOPTS_VALUE ? 0 : stream->start_time;
    AVRational rate =
        stream->avg_frame_rate.num > 0 ? stream->avg_frame_rate : stream->r_frame_rate;
    if (rate.num > 0 && rate.den > 0)
      frameMs = std::max<std::int64_t>(1, av_rescale(1000, rate.den, rate.num));
    if (withSound) OpenSound();
    packet.reset(av_packet_alloc());
    frame.reset(av_frame_alloc());
    if (!packet || !frame) return false;
    // A file that yields no picture at all is not a movie.
    while (pictures.empty() && !ended) {
      Batch batch;
      const bool more = Step(batch);
      Merge(batch);
      if (!more) ended = true;
    }
    if (pictures.empty()) return false;
    thread = std::thread([this] { Run(); });
    return true;
  }

  void OpenSound() {
    AVFormatContext* opened = format.get();
    const AVCodec* codec = nullptr;
    const int stream = av_find_best_stream(opened, AVMEDIA_TYPE_AUDIO, -1, -1, &codec, 0);
    if (stream < 0 || codec == nullptr) return;
    auto context = OpenCodec(opened, stream, codec);
    if (!context || context->sample_rate <= 0) return;
    if (context->ch_layout.order == AV_CHANNEL_ORDER_UNSPEC ||
        context->ch_layout.nb_channels <= 0) {
      const int channels = context->ch_layout.nb_channels > 0 ? context->ch_layout.nb_channels : 2;
      av_channel_layout_uninit(&context->ch_layout);
      av_channel_layout_default(&context->ch_layout, channels);
    }
    AVChannelLayout stereo = AV_CHANNEL_LAYOUT_STEREO;
    SwrContext* made = nullptr;
    if (swr_alloc_set_opts2(&made, &stereo, AV_SAMPLE_FMT_S16, kRate, &context->ch_layout,
                            context->sample_fmt, context->sample_rate, 0, nullptr) < 0)
      return;
    ResamplerHandle converter(made);
    // A mono sound plays at full level on both sides, not 3 dB down.
    if (context->ch_layout.nb_channels == 1) {
      const double both[2] = {1.0, 1.0};
      swr_set_matrix(made, both, 1);
    }
    if (swr_init(made) < 0) return;
    audio = std::move(context);
    resampler = std::move(converter);
    audioStream = stream;
  }

  std::size_t QueuedSoundFrames() const { return (sound.size() - soundRead) / 2; }

  // ---- the thread

  void Run() {
    std::unique_lock lock(mutex);
    while (!stopping) {
      if (seekWanted) {
        seekWanted = false;
        lock.unlock();
        const bool sought = Seek();
        lock.lock();
        if (!sought) ended = true;
        changed.notify_all();
        continue;
      }
      // Once full, the thread rests until half the queue has gone, so that it is woken once
      // for many pictures rather than once for each.
      resting = resting ? !HalfEmpty() : Full();
      if (ended || (resting && waiting == 0)) {
        wake.wait(lock);
        continue;
      }
      const std::uint64_t before = generation;
      lock.unlock();
      Batch batch;
      const bool more = Step(batch);
      lock.lock();
      if (before != generation) continue;  // made before a rewind
      Merge(batch);
      if (!more) ended = true;
      if (waiting > 0) changed.notify_all();
    }
  }

  std::int64_t QueuedPictureMs() const {
    return pictures.empty() ? 0 : pictures.back().timeMs - pictures.front().timeMs;
  }
  bool Full() const {
    const bool picturesFull = pictures.size() >= 2 && (QueuedPictureMs() >= kQueuedPictureMs ||
                                                       pictureBytes >= kQueuedPictureBytes);
    return picturesFull || QueuedSoundFrames() >= kMaxQueuedSoundFrames;
  }
  bool HalfEmpty() const {
    return QueuedPictureMs() <= kQueuedPictureMs / 2 && pictureBytes <= kQueuedPictureBytes / 2 &&
           QueuedSoundFrames() <= kMaxQueuedSoundFrames / 2;
  }
  // After a taker took something.
  void Taken() {
    if (resting && HalfEmpty()) wake.notify_one();
  }

  // Reads one packet and decodes it (at the end, what the decoders still hold); false once
  // the file has nothing more.
  bool Step(Batch& batch) {
    const int read = av_read_frame(format.get(), packet.get());
    if (read < 0) {
      avcodec_send_packet(video.get(), nullptr);
      ReceivePictures(batch);
      if (audio) {
        avcodec_send_packet(audio.get(), nullptr);
        ReceiveSound(batch);
        ConvertSound(batch, nullptr, 0);  // what the resampler still holds
      }
      return false;
    }
    if (packet->stream_index == videoStream) {
      if (avcodec_send_packet(video.get(), packet.get()) >= 0) ReceivePictures(batch);
    } else if (audio && packet->stream_index == audioStream) {
      if (avcodec_send_packet(audio.get(), packet.get()) >= 0) ReceiveSound(batch);
    }
    av_packet_unref(packet.get());
    return true;
  }

  void ReceivePictures(Batch& batch) {
    while (avcodec_receive_frame(video.get(), frame.get()) >= 0) {
      Keep(batch);
      av_frame_unref(frame.get());
    }
  }

  // The decoded picture joins the batch as it is: its references to the decoder's buffers
  // move over (frame is left empty).
  void Keep(Batch& batch) {
    const AVFrame& f = *frame;
    if (f.width <= 0 || f.height <= 0) return;
    Decoded picture;
    picture.frame.reset(av_frame_alloc());
    if (!picture.frame) return;
    for (const AVBufferRef* buffer : f.buf)
      if (buffer != nullptr) picture.bytes += buffer->size;
    const std::int64_t stamp = f.best_effort_timestamp;
    picture.timeMs = stamp == AV_NOPTS_VALUE
                         ? lastPictureMs + frameMs
                         : av_rescale_q(stamp - videoStart, videoBase, AVRational{1, 1000});
    // Pictures keep their order even where the stamps do not.
    picture.timeMs = std::max<std::int64_t>(picture.timeMs, lastPictureMs + 1);
    lastPictureMs = picture.timeMs;
    av_frame_move_ref(picture.frame.get(), frame.get());
    batch.pictures.push_back(std::move(picture));
  }

  void ReceiveSound(Batch& batch) {
    while (avcodec_receive_frame(audio.get(), frame.get()) >= 0) {
      ConvertSound(batch, const_cast<const std::uint8_t**>(frame->extended_data),
                   frame->nb_samples);
      av_frame_unref(frame.get());
    }
  }

  void ConvertSound(Batch& batch, const std::uint8_t** in, int inFrames) {
    const int room = swr_get_out_samples(resampler.get(), inFrames);
    if (room <= 0) return;
    const std::size_t at = batch.sound.size();
    batch.sound.resize(at + static_cast<std::size_t>(room) * 2);
    auto* target = reinterpret_cast<std::uint8_t*>(batch.sound.data() + at);
    const int got = swr_convert(resampler.get(), &target, room, in, inFrames);
    batch.sound.resize(at + static_cast<std::size_t>(std::max(got, 0)) * 2);
  }

  bool Seek() {
    AVFormatContext* f = format.get();
    const std::int64_t start = f->start_time == AV_NOPTS_VALUE ? 0 : f->start_time;
    if (avformat_seek_file(f, -1, INT64_MIN, start, start, 0) < 0 &&
        av_seek_frame(f, -1, start, AVSEEK_FLAG_BACKWARD) < 0 &&
        av_seek_frame(f, -1, 0, AVSEEK_FLAG_BYTE) < 0)
      return false;
    avcodec_flush_buffers(video.get());
    if (audio) {
      avcodec_flush_buffers(audio.get());
      swr_init(resampler.get());  // drops what it held
    }
    lastPictureMs = -1;
    return true;
  }

  // Under the lock (or before the thread runs).
  void Merge(Batch& batch) {
    if (!batch.sound.empty()) {
      sound.insert(sound.end(), batch.sound.begin(), batch.sound.end());
      soundWritten += static_cast<std::int64_t>(batch.sound.size() / 2);
    }
    for (Decoded& picture : batch.pictures) {
      endMs = std::max(endMs, picture.timeMs + frameMs);
      const std::int64_t lagFrames = (picture.timeMs - kSoundLagLimitMs) * kRate / 1000;
      if (audio && soundWritten < lagFrames) {
        sound.resize(sound.size() + static_cast<std::size_t>(lagFrames - soundWritten) * 2, 0);
        soundWritten = lagFrames;
      }
      pictureBytes += picture.bytes;
      pictures.push_back(std::move(picture));
    }
    // The sound's clock has passed these: none of them can be shown any more.
    if (audio) PassOver(soundTaken * 1000 / kRate);
  }

  void PassOver(std::int64_t timeMs) {
    while (pictures.size() >= 2 && pictures[1].timeMs <= timeMs) PopFront();
  }
  void PopFront() {
    pictureBytes -= pictures.front().bytes;
    pictures.pop_front();
  }
  void ClearPictures() {
    pictures.clear();
    pictureBytes = 0;
  }

  // The taker's, outside the lock: the picture at the shown size into pixels (its buffer
  // reused when it has the size already). False when it cannot be converted.
  bool Convert(const AVFrame& f, std::vector<std::uint8_t>& pixels) {
    scaler.reset(sws_getCachedContext(scaler.release(), f.width, f.height,
                                      static_cast<AVPixelFormat>(f.format), width, height,
                                      AV_PIX_FMT_BGR24, SWS_BILINEAR, nullptr, nullptr, nullptr));
    if (!scaler) return false;
    // Every byte is written below: a new buffer need not be cleared first.
    const std::size_t bytes = static_cast<std::size_t>(width) * height * 3;
    if (pixels.size() != bytes) pixels = std::vector<std::uint8_t>(bytes);
    std::uint8_t* planes[4] = {pixels.data(), nullptr, nullptr, nullptr};
    const int strides[4] = {width * 3, 0, 0, 0};
    return sws_scale(scaler.get(), f.data, f.linesize, 0, f.height, planes, strides) > 0;
  }

  // Waits (holding lock) until ready() holds, the file has ended or the decoder stops.
  template <typename Ready>
  void WaitFor(std::unique_lock<std::mutex>& lock, Ready ready) {
    ++waiting;
    if (!(stopping || ended || ready())) wake.notify_one();
    changed.wait(lock, [&] { return stopping || ended || ready(); });
    --waiting;
  }
};

namespace {

class MovieSound final : public PcmStream {
 public:
  explicit MovieSound(std::shared_ptr<MovieDecoder::Impl> impl) : impl_(std::move(impl)) {}

  int Read(std::int16_t* frames, int frameCount) override {
    MovieDecoder::Impl& d = *impl_;
    std::unique_lock lock(d.mutex);
    const std::size_t wanted = static_cast<std::size_t>(std::max(frameCount, 0));
    d.WaitFor(lock, [&] { return d.QueuedSoundFrames() >= wanted; });
    const std::size_t count = std::min(wanted, d.QueuedSoundFrames());
    std::copy_n(d.sound.begin() + static_cast<std::ptrdiff_t>(d.soundRead), count * 2, frames);
    d.soundRead += count * 2;
    d.soundTaken += static_cast<std::int64_t>(count);
    // Moving the rest to the front is cheap once most of the queue has been read.
    if (d.soundRead * 2 > d.sound.size()) {
      d.sound.erase(d.sound.begin(), d.sound.begin() + static_cast<std::ptrdiff_t>(d.soundRead));
      d.soundRead = 0;
    }
    d.Taken();
    return static_cast<int>(count);
  }

  // The movie rewinds its sound together with its pictures.
  bool Rewind() override { return false; }

 private:
  std::shared_ptr<MovieDecoder::Impl> impl_;
};

}  // namespace

std::shared_ptr<MovieDecoder> MovieDecoder::Open(const std::filesystem::path& path, int width,
                                                 int height, bool withSound) {
  auto impl = std::make_shared<Impl>();
  if (!impl->Open(path, width, height, withSound)) return nullptr;
  return std::make_shared<MovieDecoder>(std::move(impl));
}

MovieDecoder::MovieDecoder(std::shared_ptr<Impl> impl) : impl_(std::move(impl)) {}

// The mixer may hold the sound a little longer; the thread ends now.
MovieDecoder::~MovieDecoder() { impl_->Stop(); }

bool MovieDecoder::HasSound() const { return impl_->audio != nullptr; }

std::shared_ptr<PcmStream> MovieDecoder::Sound() const {
  if (!HasSound()) return nullptr;
  return std::make_shared<MovieSound>(impl_);
}

std::int64_t MovieDecoder::SoundPositionMs() const {
  std::lock_guard lock(impl_->mutex);
  return impl_->soundTaken * 1000 / kRate;
}

bool MovieDecoder::TakePicture(std::int64_t timeMs, MoviePicture& into) {
  Impl& d = *impl_;
  std::unique_lock lock(d.mutex);
  d.WaitFor(lock, [&] { return !d.pictures.empty() && d.pictures.back().timeMs > timeMs; });
  d.PassOver(timeMs);
  if (d.pictures.empty() || d.pictures.front().timeMs > timeMs) {
    d.Taken();
    return false;
  }
  Decoded picture = std::move(d.pictures.front());
  d.PopFront();
  d.Taken();
  lock.unlock();
  // The taker's buffer is filled again: one converted picture for the whole movie.
  if (!d.Convert(*picture.frame, into.pixels)) return false;
  into.width = d.width;
  into.height = d.height;
  into.timeMs = picture.timeMs;
  return true;
}

bool MovieDecoder::PicturesEnded(std::int64_t timeMs) {
  Impl& d = *impl_;
  std::unique_lock lock(d.mutex);
  d.WaitFor(lock, [&] { return !d.pictures.empty(); });
  return d.stopping || (d.ended && d.pictures.empty() && timeMs >= d.endMs);
}

bool MovieDecoder::Rewind() {
  Impl& d = *impl_;
  {
    std::lock_guard lock(d.mutex);
    d.ClearPictures();
    d.sound.clear();
    d.soundRead = 0;
    d.soundTaken = d.soundWritten = 0;
    d.endMs = 0;
    d.ended = false;
    d.seekWanted = true;
    ++d.generation;
  }
  d.wake.notify_all();
  return true;
}

}  // namespace korv
