// Page files around the flatten and the per-page passes, without Qt: the
// half and thumbnail paths of a page, copies that replace their target in
// one step, the resolution stamp and the black-and-white threshold.
#pragma once

#include <string>

namespace pagefiles {

// The files of one page, from its Source file's name (base name up to the
// last dot, extension after it, as config/PagePaths.h names them) and the
// book's Processed and Source folders (each ending with '/').
struct HalfPaths {
  std::u16string base, extension;
  std::u16string left, right;              // Processed halves
  std::u16string sourceLeft, sourceRight;  // Source halves
  std::u16string thumbLeft, thumbRight;    // thumbnails of the Processed halves
};
// False when the path names no file with a base name and an extension.
bool MakeHalfPaths(const std::u16string& source, const std::u16string& processedDir,
                   const std::u16string& sourceDir, HalfPaths* out);

// Copies `from` over `to` (written beside it, then renamed over it), so a
// failed copy leaves `to` as it was. `why` gets the reason of a failure.
bool CopyFileOver(const std::string& from, const std::string& to, std::string* why = nullptr);

// The black-and-white threshold setting: a value outside 1..100 is 51.
int FlattenThreshold(const std::u16string& setting);

// Stamps the resolution into the image file. A JPEG gets its JFIF density
// rewritten (or a JFIF header inserted) without decoding the picture; other
// formats are decoded and written again. The file is replaced in one step,
// and a JPEG that holds the density already is not written at all; false
// (file untouched) when it cannot be read or written.
bool StampResolution(const std::string& path, int dpiX, int dpiY);
// The same on encoded JPEG bytes; false when they are no JPEG.
bool StampJpegDensity(std::string* jpeg, int dpiX, int dpiY);

}  // namespace pagefiles
