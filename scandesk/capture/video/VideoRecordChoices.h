// The choices of the video recording settings (section VideoRecord): the
// container formats and frame sizes the dialog offers, how stored values
// select them, the file-name extension that follows the format, and what
// the recording reads back from them.
#pragma once

#include <array>
#include <string>

#include "config/UiTextKeys.h"

namespace videorec {

inline constexpr std::array<std::u16string_view, 4> kFormats = {u"AVI", u"MP4", u"WMV", u"FLV"};
inline constexpr std::array<std::u16string_view, 4> kSizes = {u"1080P", u"720P", u"600P", u"480P"};

// The entry equal to the stored text in upper case; 0 ("AVI", "1080P") for
// any other text.
int FormatIndex(const std::u16string& stored);
int SizeIndex(const std::u16string& stored);

// The path with its file name's extension replaced by `format`. Only the
// file name counts: a folder's dot is no extension, and a name without an
// extension (or a name that only starts with a dot) keeps its text.
std::u16string ReplaceExtension(const std::u16string& path, std::u16string_view format);

// The description text of a compression position (0 to 4); nullopt-like
// false for other positions.
bool CompressionText(int position, UiTextId* id);

struct FrameSize {
  int width, height;
};
// "1080P" 1920 x 1080, "720P" 1280 x 720, "600P" 1024 x 600, "480P"
// 720 x 480, in any letter case; others 1920 x 1080.
FrameSize FrameSizeOf(const std::u16string& size);

// The container a recording's path asks for, by its extension in any letter
// case ("clip.MP4" -> "mp4"); empty when the path has none.
std::string ContainerOf(const std::u16string& path);

}  // namespace videorec
