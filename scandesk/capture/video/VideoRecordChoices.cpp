/*
 * Turns stored setting texts into list positions, frame sizes and description ids, and works on
 * the extension of a recording's path. The text lookups share one search that ignores ASCII letter
 * case and falls back to entry 0, so FrameSizeOf can index its table without a range check.
 * ReplaceExtension and ContainerOf share one dot finder and so agree on what an extension is.
 */
#include "capture/video/VideoRecordChoices.h"

namespace videorec {
namespace {

// Folds a to z only, which is enough because the list entries are plain ASCII; other characters
// pass through.
std::u16string Upper(std::u16string s) {
  for (char16_t& c : s)
    if (c >= u'a' && c <= u'z') c = static_cast<char16_t>(c - u'a' + u'A');
  return s;
}

template <size_t N>
int IndexOf(const std::array<std::u16string_view, N>& list, const std::u16string& stored) {
  const std::u16string upper = Upper(stored);
  for (size_t i = 0; i < N; ++i)
    if (list[i] == upper) return static_cast<int>(i);
  return 0;
}

// The index of the file name's extension dot, or npos.
size_t ExtensionDot(const std::u16string& path) {
  // Both slash kinds end a folder, so Windows and POSIX paths work alike.
  const size_t slash = path.find_last_of(u"/\\");
  const size_t nameStart = slash == std::u16string::npos ? 0 : slash + 1;
  const size_t dot = path.rfind(u'.');
  // A dot opening the name is no extension: in "/home/op/.hidden" nameStart and dot are both 9.
  if (dot == std::u16string::npos || dot == 0 || dot <= nameStart) return std::u16string::npos;
  return dot;
}

}  // namespace

int FormatIndex(const std::u16string& stored) { return IndexOf(kFormats, stored); }
int SizeIndex(const std::u16string& stored) { return IndexOf(kSizes, stored); }

std::u16string ReplaceExtension(const std::u16string& path, std::u16string_view format) {
  const size_t dot = ExtensionDot(path);
  if (dot == std::u16string::npos) return path;
  return path.substr(0, dot + 1) + std::u16string(format);
}

bool CompressionText(int position, UiTextId* id) {
  static constexpr UiTextId kTexts[5] = {UiTextId::Setting_CompressRatioDesc_high,
                                         UiTextId::Setting_CompressRatioDesc_highLess,
                                         UiTextId::Setting_CompressRatioDesc_middle,
                                         UiTextId::Setting_CompressRatioDesc_middleLess,
                                         UiTextId::Setting_CompressRatioDesc_low};
  if (position < 0 || position > 4) return false;
  *id = kTexts[position];
  return true;
}

FrameSize FrameSizeOf(const std::u16string& size) {
  // The order must match kSizes, since SizeIndex picks the row.
  static constexpr FrameSize kFrames[4] = {{1920, 1080}, {1280, 720}, {1024, 600}, {720, 480}};
  return kFrames[SizeIndex(size)];
}

std::string ContainerOf(const std::u16string& path) {
  const size_t dot = ExtensionDot(path);
  if (dot == std::u16string::npos) return {};
  std::string ext;
  for (size_t i = dot + 1; i < path.size(); ++i) {
    const char16_t c = path[i];
    // One non-ASCII character discards the whole extension, not just that character.
    if (c > 0x7F) return {};
    ext.push_back(static_cast<char>(c >= u'A' && c <= u'Z' ? c - u'A' + u'a' : c));
  }
  return ext;
}

}  // namespace videorec
