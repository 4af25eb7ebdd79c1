// Container and codecs of a recording, chosen by the file's extension in any
// letter case: mp4 and flv hold H.264 with AAC, avi MPEG-4 with MP3, wmv
// (an ASF file) WMV2 with WMA2.
#pragma once

#include <optional>
#include <string_view>

namespace encoder {

struct Format {
  const char* extension;  // lower case, no dot
  const char* muxer;      // libavformat's short name
  const char* videoCodec;  // libavcodec encoder names
  const char* audioCodec;
};

// The format of a path's extension; none for any other extension.
std::optional<Format> FormatForPath(std::string_view path);

// True when libavformat and libavcodec have what every format needs.
bool FormatsAvailable();

}  // namespace encoder
