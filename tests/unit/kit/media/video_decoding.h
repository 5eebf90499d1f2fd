// A video file read back through the FFmpeg libraries: its streams, the
// luma plane of every picture with its time, and its sound as mono floats
// on the file's clock.
#pragma once

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

namespace velqua::testing {

// Luma rows are packed without padding, so pixel (x, y) is at y * width + x, whatever line size
// the decoder used.
struct DecodedPicture {
  double seconds = 0;
  std::vector<std::uint8_t> luma;  // width x height
};

struct DecodedVideo {
  std::string videoCodec, audioCodec;
  int width = 0, height = 0;
  double durationSeconds = 0;
  std::vector<DecodedPicture> pictures;
  double soundStartSeconds = 0;
  std::vector<float> sound;  // 48 kHz mono from soundStartSeconds

  // The picture on the screen at the time: the last one begun by then.
  const DecodedPicture* PictureAt(double seconds) const {
    // The search runs to the end, so the last match in decoding order wins: with pictures at 0,
    // 0.5 and 1.0, asking for 0.7 gives the one at 0.5. A time before the first picture gives
    // null. The pointer is into `pictures` and lasts no longer than that vector's contents.
    const DecodedPicture* shown = nullptr;
    for (const DecodedPicture& picture : pictures) {
      if (picture.seconds <= seconds) {
        shown = &picture;
      }
    }
    return shown;
  }
};

// Owns a temporary folder with the one file in it, because libavformat is given a path here and
// not bytes; both go when the object does.
class VideoDecoding {
 public:
  explicit VideoDecoding(const std::string& bytes, const std::string& suffix) {
    // mkdtemp writes the unique name over the X's, so this must be a writable array and not a
    // pointer to a literal.
    char folder[] = "/tmp/velqua-video-XXXXXX";
    folder_ = mkdtemp(folder) != nullptr ? folder : "";
    path_ = folder_ + "/show" + suffix;
    // The unnamed stream closes at the end of the statement, so the bytes are flushed before
    // Decode opens the path.
    std::ofstream(path_, std::ios::binary) << bytes;
  }
  ~VideoDecoding() {
    unlink(path_.c_str());
    // rmdir removes only an empty folder, so the file has to go first.
    rmdir(folder_.c_str());
  }
  VideoDecoding(const VideoDecoding&) = delete;
  VideoDecoding& operator=(const VideoDecoding&) = delete;

  // Empty codec names when the file cannot be opened.
  DecodedVideo Decode() const {
    DecodedVideo video;
    AVFormatContext* format = nullptr;
    if (avformat_open_input(&format, path_.c_str(), nullptr, nullptr) < 0) {
      return video;
    }
    avformat_find_stream_info(format, nullptr);
    video.durationSeconds = static_cast<double>(format->duration) / AV_TIME_BASE;
    std::vector<AVCodecContext*> decoders(format->nb_streams, nullptr);
    for (unsigned i = 0; i < format->nb_streams; i++) {
      const AVCodecParameters* parameters = format->streams[i]->codecpar;
      const AVCodec* codec = avcodec_find_decoder(parameters->codec_id);
      decoders[i] = avcodec_alloc_context3(codec);
      avcodec_parameters_to_context(decoders[i], parameters);
      // With the time base known, the decoder can move a sound frame's timestamp on when it drops
      // the encoder's leading samples; soundStartSeconds relies on that.
      decoders[i]->pkt_timebase = format->streams[i]->time_base;
      avcodec_open2(decoders[i], codec, nullptr);
      if (parameters->codec_type == AVMEDIA_TYPE_VIDEO) {
        video.videoCodec = avcodec_get_name(parameters->codec_id);
        video.width = parameters->width;
        video.height = parameters->height;
      } else {
        video.audioCodec = avcodec_get_name(parameters->codec_id);
      }
    }
    AVPacket* packet = av_packet_alloc();
    AVFrame* frame = av_frame_alloc();
    bool soundBegun = false;
    auto drain = [&](unsigned stream) {
      // Receives until the decoder wants more input or has ended, since one packet may yield no
      // frame or several. The frame is reused, so its data is copied out each time.
      while (avcodec_receive_frame(decoders[stream], frame) == 0) {
        const double seconds = static_cast<double>(frame->best_effort_timestamp) *
                               av_q2d(format->streams[stream]->time_base);
        if (decoders[stream]->codec_type == AVMEDIA_TYPE_VIDEO) {
          DecodedPicture picture{seconds, {}};
          for (int y = 0; y < frame->height; y++) {
            // A line in the decoder's buffer may be longer than the picture is wide, hence the
            // copy row by row.
            const std::uint8_t* row = frame->data[0] + y * frame->linesize[0];
            picture.luma.insert(picture.luma.end(), row, row + frame->width);
          }
          video.pictures.push_back(std::move(picture));
        } else {
          // Only the first sound frame's time is kept; later samples are appended end to end, so
          // sample i sounds at soundStartSeconds + i / 48000.
          if (!soundBegun) {
            video.soundStartSeconds = seconds;
            soundBegun = true;
          }
          const auto* samples = reinterpret_cast<const float*>(frame->data[0]);
          video.sound.insert(video.sound.end(), samples, samples + frame->nb_samples);
        }
      }
    };
    while (av_read_frame(format, packet) >= 0) {
      const auto stream = static_cast<unsigned>(packet->stream_index);
      avcodec_send_packet(decoders[stream], packet);
      drain(stream);
      av_packet_unref(packet);
    }
    for (unsigned i = 0; i < format->nb_streams; i++) {
      // A null packet starts the flush: frames the decoder still holds back come out now, and
      // without it the last pictures or sounds would be lost.
      avcodec_send_packet(decoders[i], nullptr);
      drain(i);
      avcodec_free_context(&decoders[i]);
    }
    av_frame_free(&frame);
    av_packet_free(&packet);
    avformat_close_input(&format);
    return video;
  }

 private:
  std::string folder_;
  std::string path_;
};

}  // namespace velqua::testing
