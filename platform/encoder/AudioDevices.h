// Microphones a recording can take its sound from: the PulseAudio sources
// that are not monitors of an output, else the ALSA capture devices.
//
// VX_MICROPHONE=test lists one generated tone alone (for tests),
// VX_MICROPHONE=none nothing.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace encoder {

struct AudioDevice {
  enum class Kind { Pulse, Alsa, Tone };
  Kind kind = Kind::Pulse;
  std::string id;    // PulseAudio source name or ALSA device ("plughw:1,0")
  std::string name;  // what the operator sees, UTF-8
};

std::vector<AudioDevice> ListAudioDevices();

// A running capture: blocking reads of interleaved signed 16-bit samples.
class AudioCapture {
 public:
  virtual ~AudioCapture() = default;
  int rate() const { return rate_; }
  int channels() const { return channels_; }
  // Fills `samples` with about `frames` frames; false when the device failed.
  virtual bool Read(std::vector<int16_t>& samples, int frames) = 0;

 protected:
  int rate_ = 44100;
  int channels_ = 2;
};

std::unique_ptr<AudioCapture> OpenAudioCapture(const AudioDevice& device, std::string& error);

}  // namespace encoder
