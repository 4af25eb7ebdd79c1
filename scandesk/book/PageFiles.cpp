/*
 * Derives the file names of a page's halves, copies files and rewrites image resolution. Writes go
 * through win::WriteFileAtomically, except for a format that must be decoded, which
 * pageview::SaveImageFile writes. StampResolution first tries StampJpegDensity on the bytes in
 * memory and decodes the picture only when that refuses them. Failures come back as false, with no
 * exception thrown by this code itself.
 */
#include "book/PageFiles.h"

#include "config/PagePaths.h"
#include "pageview/passes/ImageFile.h"
#include "win/atomicfile.h"
#include "win/paths.h"
#include "win/strings.h"

namespace pagefiles {

bool MakeHalfPaths(const std::u16string& source, const std::u16string& processedDir,
                   const std::u16string& sourceDir, HalfPaths* out) {
  const size_t slash = source.find_last_of(u"/\\");
  const std::u16string name = slash == std::u16string::npos ? source : source.substr(slash + 1);
  // Split at the last dot, as the page's base name is.
  const size_t dot = name.rfind(u'.');
  // Refuses "page" (no dot), ".jpg" (empty base) and "page." (empty extension); "a.b.jpg" passes
  // with base "a.b".
  if (name.empty() || dot == 0 || dot == std::u16string::npos || dot + 1 == name.size()) return false;
  HalfPaths h;
  h.base = name.substr(0, dot);
  h.extension = name.substr(dot + 1);
  const std::u16string leftName = pagepaths::HalfName(h.base, true, u"." + h.extension);
  const std::u16string rightName = pagepaths::HalfName(h.base, false, u"." + h.extension);
  h.left = processedDir + leftName;
  h.right = processedDir + rightName;
  h.sourceLeft = sourceDir + leftName;
  h.sourceRight = sourceDir + rightName;
  h.thumbLeft = processedDir + u"KelvoThumbnail/" + leftName;
  h.thumbRight = processedDir + u"KelvoThumbnail/" + rightName;
  *out = std::move(h);
  return true;
}

bool CopyFileOver(const std::string& from, const std::string& to, std::string* why) {
  if (!win::FileExists(from)) {
    if (why) *why = "missing: " + from;
    return false;
  }
  const std::string bytes = pageview::ReadFileBytes(from);
  // An empty source counts as unreadable, so it never replaces a target that has content.
  if (bytes.empty()) {
    if (why) *why = "unreadable: " + from;
    return false;
  }
  const win::AtomicWriteResult r = win::WriteFileAtomically(to, bytes);
  if (!r.ok && why) *why = r.message + ": " + to;
  return r.ok;
}

int FlattenThreshold(const std::u16string& setting) {
  const int value = win::ParseInt(setting);
  // So 1 and 100 are kept, while 0 and 101 both give 51.
  return value < 1 || value > 100 ? 51 : value;
}

namespace {

// JPEG stores numbers high byte first: 300 (0x012C) becomes 01 2C.
void PutBigEndian16(std::string& s, size_t at, int value) {
  s[at] = static_cast<char>((value >> 8) & 0xFF);
  s[at + 1] = static_cast<char>(value & 0xFF);
}

unsigned char Byte(const std::string& s, size_t at) { return static_cast<unsigned char>(s[at]); }

}  // namespace

bool StampJpegDensity(std::string* jpeg, int dpiX, int dpiY) {
  std::string& s = *jpeg;
  if (s.size() < 4 || Byte(s, 0) != 0xFF || Byte(s, 1) != 0xD8) return false;
  dpiX = std::clamp(dpiX, 1, 0xFFFF);
  dpiY = std::clamp(dpiY, 1, 0xFFFF);
  // Walk the header segments up to the first frame or scan marker.
  size_t at = 2;
  // Each step needs four bytes, the marker and its length, to be present before they are read.
  while (at + 4 <= s.size() && Byte(s, at) == 0xFF) {
    const unsigned char marker = Byte(s, at + 1);
    // C4, C8 and CC lie in the frame marker range but start no frame, so the walk goes on past
    // them.
    if (marker == 0xDA || (marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 &&
                           marker != 0xCC))
      break;
    // The length counts its own two bytes but not the marker: 00 10 means 16, so the next segment
    // starts 18 bytes on.
    const size_t length = (size_t{Byte(s, at + 2)} << 8) | Byte(s, at + 3);
    if (length < 2 || at + 2 + length > s.size()) return false;
    // The explicit count of 5 keeps the zero byte after JFIF in the comparison; 16 is the length
    // that covers the density fields written below.
    if (marker == 0xE0 && length >= 16 && s.compare(at + 4, 5, std::string("JFIF\0", 5)) == 0) {
      s[at + 11] = 1;  // dots per inch
      PutBigEndian16(s, at + 12, dpiX);
      PutBigEndian16(s, at + 14, dpiY);
      return true;
    }
    at += 2 + length;
  }
  // No JFIF header: insert one right after the start marker.
  std::string app0("\xFF\xE0\x00\x10JFIF\x00\x01\x01\x01\x00\x00\x00\x00\x00\x00", 18);
  PutBigEndian16(app0, 12, dpiX);
  PutBigEndian16(app0, 14, dpiY);
  // The 18 bytes are the marker's two plus the stated length of 16, and offset 2 is just past FF
  // D8.
  s.insert(2, app0);
  return true;
}

bool StampResolution(const std::string& path, int dpiX, int dpiY) {
  std::string bytes = pageview::ReadFileBytes(path);
  if (bytes.empty()) return false;
  // The stamp goes into a copy so that the original bytes remain for the comparison and for
  // decoding.
  std::string stamped = bytes;
  // A JPEG that holds the density already (a copy of a capture) stays as it is.
  if (StampJpegDensity(&stamped, dpiX, dpiY)) return stamped == bytes || win::WriteFileAtomically(path, stamped).ok;
  pageview::LoadedImage image = pageview::DecodeImage(bytes);
  if (image.image.empty()) return false;
  return pageview::SaveImageFile(path, image.image, {double(dpiX), double(dpiY)});
}

}  // namespace pagefiles
