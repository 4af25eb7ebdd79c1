// One output file through libavformat: a video stream (yuv420p at a
// constant frame rate, time base 1/fps) and an optional audio stream
// (44.1 kHz stereo), each with the encoder of the file's format. Used from
// one thread.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

struct AVFrame;
struct AVFormatContext;
struct AVCodecContext;
struct AVStream;
struct AVPacket;
struct SwrContext;
struct AVAudioFifo;

namespace encoder {

struct MuxerOptions {
  std::string path;
  int width = 0;  // even
  int height = 0;
  int fps = 10;
  int quality = 2;  // 0 smallest file .. 4 best picture
  int threads = 0;  // the video encoder's; 0 for its own choice
  bool audio = false;
  int audioRate = 44100;     // of the samples handed to WriteAudio
  int audioChannels = 2;
};

class Muxer {
 public:
  // Opens the file and writes its header; on failure the file is removed
  // and null returned with the cause.
  static std::unique_ptr<Muxer> Open(const MuxerOptions& options, std::string& error);
  ~Muxer();  // an unfinished file is removed
  Muxer(const Muxer&) = delete;
  Muxer& operator=(const Muxer&) = delete;

  // The picture to fill before WriteVideo; writable.
  AVFrame* Picture();
  bool WriteVideo(int64_t pts);
  // Interleaved signed 16-bit samples; their time follows on from the
  // samples written before.
  bool WriteAudio(const int16_t* samples, int frames);
  // Flushes the encoders and writes the trailer.
  bool Finish();

  const std::string& error() const { return error_; }
  int64_t videoFrames() const { return videoFrames_; }

 private:
  Muxer() = default;
  bool Fail(const std::string& what, int code = 0);
  bool Drain(AVCodecContext* codec, AVStream* stream);
  bool EncodeAudioFrames(bool flush);

  std::string path_;
  std::string error_;
  AVFormatContext* format_ = nullptr;
  AVCodecContext* video_ = nullptr;
  AVCodecContext* audio_ = nullptr;
  AVStream* videoStream_ = nullptr;
  AVStream* audioStream_ = nullptr;
  AVFrame* picture_ = nullptr;
  AVFrame* audioFrame_ = nullptr;
  AVPacket* packet_ = nullptr;
  SwrContext* resampler_ = nullptr;
  AVAudioFifo* fifo_ = nullptr;
  int64_t audioPts_ = 0;
  int64_t videoFrames_ = 0;
  bool finished_ = false;
};

}  // namespace encoder
