#include "kit/media/video_file.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/opt.h>
}

#include <algorithm>
#include <cstring>
#include <functional>
#include <map>
#include <memory>

#include "kit/kit_error.h"
#include "kit/media/show_soundtrack.h"
#include "kit/media/yuv_picture.h"
#include "kit/raster/raster_timeline.h"
#include "platform/audio/tone_renderer.h"

namespace velqua {

namespace {

constexpr AVRational kNominalFrameRate = {30, 1};
constexpr int kKeyframeFrames = 250;
// The show's end, the cursor given back, stays this long after it.
constexpr std::int64_t kEndHeldNanoseconds = 1'000'000'000;

struct ContainerCodecs {
  const char* format;
  const char* video;
  const char* audio;
  std::int64_t audioBitsPerSecond;
  // The pictures' clock. A reader that puts a variable frame rate on a
  // fixed grid takes it from this tick, unless it is finer than about
  // 200 a second: then players go by the average rate instead, which in
  // an MP4 is that of the few changes of a show (some 8 a second), and
  // pictures 100 ms apart fall on one of its slots.
  AVRational pictureTimeBase;
  // What the sound is scaled by before the encoder. AAC rings past the
  // square wave's edges, the more the louder: the tune at its full 0.60
  // decodes with peaks of 1.12, which clip; at 0.36 they stay under 0.7.
  float soundGain;
  // Encoder settings: fast enough to render many times faster than the show
  // plays, sharp enough for the text.
  const char* videoOptions[5][2];
  const char* audioOptions[1][2];
};

// VP9 at its realtime speed and a coarse quality leaves a ghost of blinking
// text in its off phase (luma 18 off on blue); tuned for screen content and
// at a finer quality, flat cells come back within 8 (a file 5 % larger).
constexpr ContainerCodecs kWebM = {"webm",
                                   "libvpx-vp9",
                                   "libopus",
                                   96000,
                                   {1, 1000},  // Matroska's own unit, and it keeps no average rate
                                   1.0f,
                                   {{"deadline", "realtime"},
                                    {"cpu-used", "8"},
                                    {"crf", "20"},
                                    {"tile-columns", "0"},
                                    {"tune-content", "screen"}},
                                   {{"application", "audio"}}};
constexpr ContainerCodecs kMp4 = {
    "mp4",
    "libx264",
    "aac",
    128000,
    {1, 100},
    0.6f,
    {{"preset", "superfast"}, {"crf", "20"}, {"tune", "animation"}, {"threads", "1"}, {"bf", "0"}},
    {{"aac_coder", "fast"}}};

[[noreturn]] void Fail(const std::string& what, int error) {
  char text[AV_ERROR_MAX_STRING_SIZE] = {};
  av_strerror(error, text, sizeof text);
  throw KitFailure("video: " + what + ": " + text);
}

void Check(int result, const std::string& what) {
  if (result < 0) {
    Fail(what, result);
  }
}

struct CodecContextFree {
  void operator()(AVCodecContext* c) const { avcodec_free_context(&c); }
};
struct FrameFree {
  void operator()(AVFrame* f) const { av_frame_free(&f); }
};
struct PacketFree {
  void operator()(AVPacket* p) const { av_packet_free(&p); }
};
using CodecContext = std::unique_ptr<AVCodecContext, CodecContextFree>;
using Frame = std::unique_ptr<AVFrame, FrameFree>;
using Packet = std::unique_ptr<AVPacket, PacketFree>;

// The muxer writes into memory, seeking as the MP4 index needs; the file is
// written whole afterwards.
class MemoryOutput {
 public:
  MemoryOutput() {
    constexpr int kBufferBytes = 1 << 16;
    auto* buffer = static_cast<unsigned char*>(av_malloc(kBufferBytes));
    if (buffer == nullptr) {
      throw KitFailure("video: out of memory");
    }
    io_ = avio_alloc_context(buffer, kBufferBytes, 1, this, nullptr, &Write, &Seek);
    if (io_ == nullptr) {
      av_free(buffer);
      throw KitFailure("video: out of memory");
    }
  }
  ~MemoryOutput() {
    if (io_ != nullptr) {
      av_freep(&io_->buffer);
    }
    avio_context_free(&io_);
  }
  MemoryOutput(const MemoryOutput&) = delete;
  MemoryOutput& operator=(const MemoryOutput&) = delete;

  AVIOContext* io() { return io_; }
  ByteString Take() {
    avio_flush(io_);
    return std::move(bytes_);
  }

 private:
#if LIBAVFORMAT_VERSION_MAJOR >= 61
  using WriteBuffer = const std::uint8_t*;
#else
  using WriteBuffer = std::uint8_t*;
#endif
  static int Write(void* opaque, WriteBuffer data, int size) {
    auto& self = *static_cast<MemoryOutput*>(opaque);
    const auto count = static_cast<std::size_t>(size);
    if (self.position_ + count > self.bytes_.size()) {
      self.bytes_.resize(self.position_ + count);
    }
    std::memcpy(self.bytes_.data() + self.position_, data, count);
    self.position_ += count;
    return size;
  }
  static std::int64_t Seek(void* opaque, std::int64_t offset, int whence) {
    auto& self = *static_cast<MemoryOutput*>(opaque);
    const auto size = static_cast<std::int64_t>(self.bytes_.size());
    std::int64_t to = offset;
    switch (whence & ~AVSEEK_FORCE) {
      case AVSEEK_SIZE:
        return size;
      case SEEK_SET:
        break;
      case SEEK_CUR:
        to += static_cast<std::int64_t>(self.position_);
        break;
      case SEEK_END:
        to += size;
        break;
      default:
        return AVERROR(EINVAL);
    }
    if (to < 0) {
      return AVERROR(EINVAL);
    }
    self.position_ = static_cast<std::size_t>(to);
    return to;
  }

  AVIOContext* io_ = nullptr;
  ByteString bytes_;
  std::size_t position_ = 0;
};

struct Muxer {
  AVFormatContext* format = nullptr;
  ~Muxer() { avformat_free_context(format); }
};

class Encoder {
 public:
  Encoder(AVFormatContext* format, CodecContext context)
      : format_(format), context_(std::move(context)), packet_(av_packet_alloc()) {
    stream_ = avformat_new_stream(format, nullptr);
    if (stream_ == nullptr || packet_ == nullptr) {
      throw KitFailure("video: out of memory");
    }
    Check(avcodec_parameters_from_context(stream_->codecpar, context_.get()), "stream parameters");
    stream_->time_base = context_->time_base;
  }

  AVCodecContext* context() { return context_.get(); }

  // How long the frame of that time stands, in the encoder's time base:
  // its packet carries it, so that the container's last picture has a
  // length and is shown, not cut off at the end of the track.
  void NoteDuration(std::int64_t pts, std::int64_t duration) { durations_[pts] = duration; }

  // A frame, or nothing to drain the encoder at the end.
  void Send(const AVFrame* frame) {
    Check(avcodec_send_frame(context_.get(), frame), "encoding");
    for (;;) {
      const int result = avcodec_receive_packet(context_.get(), packet_.get());
      if (result == AVERROR(EAGAIN) || result == AVERROR_EOF) {
        return;
      }
      Check(result, "encoding");
      if (const auto noted = durations_.find(packet_->pts); noted != durations_.end()) {
        packet_->duration = noted->second;
        durations_.erase(durations_.begin(), std::next(noted));
      }
      av_packet_rescale_ts(packet_.get(), context_->time_base, stream_->time_base);
      packet_->stream_index = stream_->index;
      Check(av_interleaved_write_frame(format_, packet_.get()), "writing");
    }
  }

 private:
  AVFormatContext* format_;
  CodecContext context_;
  Packet packet_;
  AVStream* stream_ = nullptr;
  std::map<std::int64_t, std::int64_t> durations_;
};

CodecContext OpenEncoder(const char* name, AVFormatContext* format,
                         const std::function<void(AVCodecContext*)>& setUp,
                         const char* const (*options)[2], std::size_t optionCount) {
  const AVCodec* codec = avcodec_find_encoder_by_name(name);
  if (codec == nullptr) {
    throw KitFailure(std::string("video: this FFmpeg has no ") + name + " encoder");
  }
  CodecContext context(avcodec_alloc_context3(codec));
  if (!context) {
    throw KitFailure("video: out of memory");
  }
  setUp(context.get());
  if ((format->oformat->flags & AVFMT_GLOBALHEADER) != 0) {
    context->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
  }
  AVDictionary* settings = nullptr;
  for (std::size_t i = 0; i < optionCount; i++) {
    av_dict_set(&settings, options[i][0], options[i][1], 0);
  }
  const int opened = avcodec_open2(context.get(), codec, &settings);
  av_dict_free(&settings);
  Check(opened, std::string("opening the ") + name + " encoder");
  return context;
}

AVSampleFormat FloatFormatOf(const char* name) {
  const AVCodec* codec = avcodec_find_encoder_by_name(name);
  for (const AVSampleFormat* f = codec != nullptr ? codec->sample_fmts : nullptr;
       f != nullptr && *f != AV_SAMPLE_FMT_NONE; f++) {
    // One channel: packed and planar floats are the same bytes.
    if (*f == AV_SAMPLE_FMT_FLT || *f == AV_SAMPLE_FMT_FLTP) {
      return *f;
    }
  }
  throw KitFailure(std::string("video: the ") + name + " encoder takes no float samples");
}

// The pictures, in the encoder's YUV 4:2:0.
class PictureSender {
 public:
  PictureSender(Encoder& encoder, int width, int height)
      : encoder_(encoder), frame_(av_frame_alloc()) {
    if (!frame_) {
      throw KitFailure("video: out of memory");
    }
    frame_->format = AV_PIX_FMT_YUV420P;
    frame_->width = width;
    frame_->height = height;
    Check(av_frame_get_buffer(frame_.get(), 0), "a picture buffer");
  }

  // The picture from the tick on, for `ticks` of the encoder's time base.
  void Send(const IndexedImage& image, std::int64_t tick, std::int64_t ticks) {
    Check(av_frame_make_writable(frame_.get()), "a picture buffer");
    WriteYuv420(image, {frame_->data[0], frame_->data[1], frame_->data[2]},
                {frame_->linesize[0], frame_->linesize[1], frame_->linesize[2]});
    frame_->pts = tick;
    encoder_.NoteDuration(tick, ticks);
    encoder_.Send(frame_.get());
  }

 private:
  Encoder& encoder_;
  Frame frame_;
};

class SoundSender {
 public:
  // Matroska keeps the priming samples in the track's own codec delay, which
  // readers take off again: there the stream's time starts with them.
  SoundSender(Encoder& encoder, std::vector<float> samples, float gain, bool primingInTrack)
      : encoder_(encoder), samples_(std::move(samples)), frame_(av_frame_alloc()) {
    if (!frame_) {
      throw KitFailure("video: out of memory");
    }
    for (float& sample : samples_) {
      sample *= gain;
    }
    AVCodecContext* context = encoder.context();
    frameSamples_ = context->frame_size > 0 ? context->frame_size : 1024;
    ptsOffset_ = primingInTrack ? context->initial_padding : 0;
    frame_->format = context->sample_fmt;
    frame_->nb_samples = frameSamples_;
    frame_->sample_rate = context->sample_rate;
    Check(av_channel_layout_copy(&frame_->ch_layout, &context->ch_layout), "sound layout");
    Check(av_frame_get_buffer(frame_.get(), 0), "a sound buffer");
  }

  // Every frame of sound that begins before the sample.
  void SendUpTo(std::int64_t sample) {
    while (next_ < samples_.size() && static_cast<std::int64_t>(next_) < sample) {
      Check(av_frame_make_writable(frame_.get()), "a sound buffer");
      const std::size_t count =
          std::min(static_cast<std::size_t>(frameSamples_), samples_.size() - next_);
      auto* out = reinterpret_cast<float*>(frame_->data[0]);
      std::fill(out, out + frameSamples_, 0.0f);
      std::copy_n(samples_.begin() + static_cast<std::ptrdiff_t>(next_), count, out);
      frame_->pts = static_cast<std::int64_t>(next_) + ptsOffset_;
      encoder_.Send(frame_.get());
      next_ += count;
    }
  }

 private:
  Encoder& encoder_;
  std::vector<float> samples_;
  Frame frame_;
  int frameSamples_ = 1024;
  std::int64_t ptsOffset_ = 0;
  std::size_t next_ = 0;
};

std::int64_t SampleOf(std::int64_t nanoseconds) {
  return nanoseconds * kToneSampleRateHz / 1'000'000'000;
}

// The picture encoder: YUV 4:2:0 on the container's pictures' clock.
CodecContext OpenPictureEncoder(const ContainerCodecs& codecs, AVFormatContext* format, int width,
                                int height) {
  return OpenEncoder(
      codecs.video, format,
      [&](AVCodecContext* c) {
        c->width = width;
        c->height = height;
        c->pix_fmt = AV_PIX_FMT_YUV420P;
        c->time_base = codecs.pictureTimeBase;
        c->framerate = kNominalFrameRate;  // for the encoder's level and rate control only
        c->gop_size = kKeyframeFrames;
        c->max_b_frames = 0;
        c->thread_count = 1;  // one core: the figure the kit is measured by
        c->colorspace = AVCOL_SPC_SMPTE170M;
        c->color_range = AVCOL_RANGE_MPEG;
        c->flags |= AV_CODEC_FLAG_BITEXACT;
      },
      codecs.videoOptions, std::size(codecs.videoOptions));
}

// The sound encoder: 48 kHz mono floats, a time base of samples.
CodecContext OpenSoundEncoder(const ContainerCodecs& codecs, AVFormatContext* format) {
  const AVSampleFormat sampleFormat = FloatFormatOf(codecs.audio);
  return OpenEncoder(
      codecs.audio, format,
      [&](AVCodecContext* c) {
        c->sample_rate = static_cast<int>(kToneSampleRateHz);
        av_channel_layout_default(&c->ch_layout, 1);
        c->sample_fmt = sampleFormat;
        c->bit_rate = codecs.audioBitsPerSecond;
        c->time_base = {1, static_cast<int>(kToneSampleRateHz)};
        c->flags |= AV_CODEC_FLAG_BITEXACT;
      },
      codecs.audioOptions, std::size(codecs.audioOptions));
}

void OpenMuxer(Muxer& muxer, const ContainerCodecs& codecs, MemoryOutput& output) {
  Check(avformat_alloc_output_context2(&muxer.format, nullptr, codecs.format, nullptr),
        "the container");
  muxer.format->pb = output.io();
  muxer.format->flags |= AVFMT_FLAG_CUSTOM_IO | AVFMT_FLAG_BITEXACT;
  // The sound encoder's priming samples come before time 0 (Opus and AAC
  // both have them); the pictures must not be moved later to make room.
  muxer.format->avoid_negative_ts = AVFMT_AVOID_NEG_TS_DISABLED;
}

// Every change of the screen up to the end, the sound kept up with them,
// each picture from the tick of the pictures' clock it began in. A change
// within the same tick takes the place of the one before: that screen stood
// for less than a tick.
void SendShow(const ShowRecording& recording, std::int64_t end, int scale,
              std::int64_t tickNanoseconds, PictureSender& pictures, SoundSender& samples) {
  RasterTimeline timeline(recording.frames);
  IndexedImage pending;
  std::int64_t pendingTick = -1;
  while (auto picture = timeline.Next(end)) {
    const std::int64_t tick = picture->timeNanoseconds / tickNanoseconds;
    samples.SendUpTo(SampleOf(picture->timeNanoseconds));
    if (pendingTick >= 0 && tick > pendingTick) {
      pictures.Send(pending, pendingTick, tick - pendingTick);
    }
    pending = ScaleImage(picture->image, scale);
    pendingTick = tick;
  }
  // The last picture lasts to the end, so that the video lasts as long.
  const std::int64_t endTick = (end + tickNanoseconds - 1) / tickNanoseconds;
  pictures.Send(pending, pendingTick, std::max<std::int64_t>(1, endTick - pendingTick));
  samples.SendUpTo(SampleOf(end) + 1);
}

}  // namespace

ByteString MakeShowVideo(const ShowRecording& recording, VideoContainer container, int scale) {
  av_log_set_level(AV_LOG_ERROR);  // the encoders' chatter is not the kit's to print
  const ContainerCodecs& codecs = container == VideoContainer::WebM ? kWebM : kMp4;
  const int width = kScreenWidthPixels * scale;
  const int height = kScreenHeightPixels * scale;
  std::vector<float> sound = ShowSoundtrack(recording);
  const std::int64_t soundEnd =
      static_cast<std::int64_t>(sound.size()) * 1'000'000'000 / kToneSampleRateHz;
  const std::int64_t end = std::max(recording.endNanoseconds + kEndHeldNanoseconds, soundEnd);
  const std::int64_t tickNanoseconds =
      1'000'000'000 * codecs.pictureTimeBase.num / codecs.pictureTimeBase.den;

  MemoryOutput output;
  Muxer muxer;
  OpenMuxer(muxer, codecs, output);
  Encoder video(muxer.format, OpenPictureEncoder(codecs, muxer.format, width, height));
  Encoder audio(muxer.format, OpenSoundEncoder(codecs, muxer.format));
  Check(avformat_write_header(muxer.format, nullptr), "the container's header");
  PictureSender pictures(video, width, height);
  SoundSender samples(audio, std::move(sound), codecs.soundGain, container == VideoContainer::WebM);
  SendShow(recording, end, scale, tickNanoseconds, pictures, samples);
  video.Send(nullptr);
  audio.Send(nullptr);
  Check(av_write_trailer(muxer.format), "the container's index");
  return output.Take();
}

}  // namespace velqua
