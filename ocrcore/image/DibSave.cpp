// DibSave: picks the writer by format code and replaces the target file only
// once the new one is complete; the BMP and PNM writers.
#include <cstring>
#include <string>
#include <vector>

#include "image/DibRows.h"
#include "image/DibWriters.h"
#include "win/atomicfile.h"

namespace ocr {
namespace {

// Saves an image by writing a temporary file and putting it in place of the target only if the
// writer, the close and the commit all succeed. DibSave checks the image and format, then hands an
// open stream to the BMP, JPEG, PNG or PNM writer, or the path itself to the TIFF writer. The BMP
// writer copies the stored table and pixels as they are, while the PNM writer goes through 24-bit
// colour.
void PutLe16(std::vector<uint8_t>& out, uint32_t v) {
  out.push_back(static_cast<uint8_t>(v));
  out.push_back(static_cast<uint8_t>(v >> 8));
}
void PutLe32(std::vector<uint8_t>& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

bool WriteAll(std::FILE* f, const void* data, size_t n) {
  // An empty run counts as written, so an image without a colour table does not fail here.
  return n == 0 || std::fwrite(data, 1, n, f) == n;
}

}  // namespace

bool WriteBmpFile(const DibImage& img, std::FILE* f) {
  const DibStorage& s = img.storage;
  const BITMAPINFOHEADER& h = *s.header;
  std::vector<uint8_t> head;
  head.reserve(54);
  // The pixels follow the 14-byte file header, the info header and the table. With 256 table
  // entries that is 14 + 40 + 1024 = 1078.
  const uint32_t offBits = 14 + s.headerBytes;
  PutLe16(head, kBitmapFileType);
  PutLe32(head, offBits + s.bitsBytes);
  PutLe16(head, 0);
  PutLe16(head, 0);
  PutLe32(head, offBits);
  // The info header goes out field by field, so the byte order in the file does not depend on the
  // machine.
  PutLe32(head, h.biSize);
  PutLe32(head, static_cast<uint32_t>(h.biWidth));
  PutLe32(head, static_cast<uint32_t>(h.biHeight));
  PutLe16(head, h.biPlanes);
  PutLe16(head, h.biBitCount);
  PutLe32(head, h.biCompression);
  PutLe32(head, h.biSizeImage);
  PutLe32(head, static_cast<uint32_t>(h.biXPelsPerMeter));
  PutLe32(head, static_cast<uint32_t>(h.biYPelsPerMeter));
  PutLe32(head, h.biClrUsed);
  PutLe32(head, h.biClrImportant);
  // headerBytes covers header and table together; taking off the 40 bytes already written leaves
  // the table or the bit-field masks.
  return WriteAll(f, head.data(), head.size()) &&
         WriteAll(f, img.Table(), s.headerBytes - sizeof(BITMAPINFOHEADER)) &&
         WriteAll(f, s.bits, s.bitsBytes);
}

bool WritePnmFile(const DibImage& img, std::FILE* f, const DibSaveOptions& options) {
  DibPtr converted;
  const DibImage* rgb = &img;
  if (img.type != kDibRgb24) {
    converted = DibToRgb24(img);
    if (!converted) return false;
    rgb = converted.get();
  }
  const bool text = options.pnmForm == 3;
  if (std::fputs(text ? "P3\n" : "P6\n", f) < 0) return false;
  if (!options.pnmComment.empty()) {
    // One comment line: line breaks inside it would end the comment early.
    std::string comment = options.pnmComment;
    for (char& c : comment)
      if (c == '\n' || c == '\r') c = ' ';
    if (std::fprintf(f, "# %s\n", comment.c_str()) < 0) return false;
  }
  const int32_t w = rgb->Width(), h = rgb->Height();
  if (std::fprintf(f, "%d %d\n255\n", w, h) < 0) return false;
  // PNM rows have no padding: a row 5 pixels wide takes 15 bytes here but 16 in the bitmap.
  std::vector<uint8_t> row(static_cast<size_t>(w) * 3);
  long written = 0;
  for (int32_t y = 0; y < h; ++y) {
    const uint8_t* s = rgb->Row(y);
    for (int32_t x = 0; x < w; ++x) {
      // The bitmap stores blue, green, red; PNM wants red first.
      row[3 * x] = s[3 * x + 2];
      row[3 * x + 1] = s[3 * x + 1];
      row[3 * x + 2] = s[3 * x];
    }
    if (!text) {
      if (!WriteAll(f, row.data(), row.size())) return false;
      continue;
    }
    for (int32_t x = 0; x < w; ++x) {
      if (std::fprintf(f, "%d %d %d ", row[3 * x], row[3 * x + 1], row[3 * x + 2]) < 0)
        return false;
      // The count runs on across rows, so text lines hold six pixels whatever the width. In a
      // picture 4 wide, the first line takes row 0 and two pixels of row 1.
      if (++written % 6 == 0 && std::fputc('\n', f) == EOF) return false;
    }
  }
  // Ends a last line that holds fewer than six pixels.
  if (text && written % 6 != 0 && std::fputc('\n', f) == EOF) return false;
  return true;
}

int DibSave(const DibImage& img, const std::string& path, int format,
            const DibSaveOptions& options) {
  if (!img.valid || img.storage.header == nullptr || path.empty()) return 0;
  // Tested before the replacer exists, so an unknown code never gets as far as a temporary file.
  if (format != kFormatBmp && format != kFormatJpeg && format != kFormatTiff &&
      format != kFormatPng && format != kFormatPnm)
    return 0;
  win::AtomicFileReplacer replacer(path);
  if (replacer.TempPath().empty()) return 0;
  bool ok = false;
  if (format == kFormatTiff) {
    ok = WriteTiffFile(img, replacer.TempPath(), options);
  } else {
    std::FILE* f = std::fopen(replacer.TempPath().c_str(), "wb");
    if (f == nullptr) return 0;
    switch (format) {
      case kFormatBmp:
        ok = WriteBmpFile(img, f);
        break;
      case kFormatJpeg:
        ok = WriteJpegFile(img, f, options);
        break;
      case kFormatPng:
        ok = WritePngFile(img, f, options);
        break;
      default:
        ok = WritePnmFile(img, f, options);
        break;
    }
    // fclose stands first so that it runs even after a failed writer. Its result counts because
    // buffered data may only reach the disk, and fail, at this point.
    ok = std::fclose(f) == 0 && ok;
  }
  // Commit is reached only with a complete file; otherwise the target is not replaced.
  return ok && replacer.Commit().ok ? 1 : 0;
}

}  // namespace ocr
