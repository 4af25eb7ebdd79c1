// Image items: bilevel pictures become a CCITT G4 strip (written by libtiff,
// read back raw), colour pictures a JPEG file (imgconv's HDIB2Jpg, or the
// source JPEG as it is when whole, else decoded and written anew). Both are
// embedded unchanged at save time.
#include <tiffio.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "PdfDocument.h"
#include "win/dib.h"
#include "win/globalmem.h"
#include "win/messagebox.h"
#include "win/regularfile.h"

namespace pdfmaker {
namespace {

void ErrorBox(const char* text) { MessageBoxA(nullptr, text, "Error", MB_OK); }

struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

struct TiffCloser {
  void operator()(TIFF* t) const { TIFFClose(t); }
};
using Tiff = std::unique_ptr<TIFF, TiffCloser>;

bool WriteAll(const std::string& path, const void* data, size_t size) {
  File f(std::fopen(path.c_str(), "wb"));
  if (!f) return false;
  const bool ok = std::fwrite(data, 1, size, f.get()) == size;
  return std::fclose(f.release()) == 0 && ok;
}

// Writes the G4 strip of a bilevel picture into jpegName; false (after its
// message) when the picture is skipped.
bool MakeCcittStrip(PdfDocument& doc, const DocImage& image, const std::string& jpegName) {
  const size_t rowBytes = (static_cast<size_t>(image.width) + 7) / 8;
  const auto height = static_cast<size_t>(image.height);
  const unsigned char* rows = nullptr;
  std::vector<unsigned char> fileRows;
  if (image.source == 1) {
    File in(std::fopen(static_cast<const char*>(image.data), "rb"));
    if (!in) {
      ErrorBox("打开临时文件失败");
      return false;
    }
    try {
      fileRows.resize(rowBytes * height);
    } catch (const std::bad_alloc&) {
      ErrorBox("图像内存分配失败");
      return false;
    }
    // The file starts with 8 bytes that are not pixels.
    if (std::fseek(in.get(), 8, SEEK_SET) != 0 ||
        std::fread(fileRows.data(), 1, fileRows.size(), in.get()) != fileRows.size()) {
      ErrorBox("读取数据失败");
      return false;
    }
    rows = fileRows.data();
  } else {
    rows = static_cast<const unsigned char*>(image.data);
  }

  const std::string tiffName = doc.TiffName();
  {
    Tiff t(tiffName.empty() ? nullptr : TIFFOpen(tiffName.c_str(), "wl"));
    if (!t) {
      ErrorBox("打开临时文件失败");
      return false;
    }
    TIFF* tif = t.get();
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, static_cast<uint32_t>(image.width));
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, static_cast<uint32_t>(image.height));
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 1);
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 1);
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISWHITE);
    TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tif, TIFFTAG_ORIENTATION, ORIENTATION_TOPLEFT);
    TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, static_cast<uint32_t>(image.height));
    TIFFSetField(tif, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
    TIFFSetField(tif, TIFFTAG_XRESOLUTION, 0.0f);
    TIFFSetField(tif, TIFFTAG_YRESOLUTION, 0.0f);
    TIFFSetField(tif, TIFFTAG_SUBFILETYPE, 0);
    TIFFSetField(tif, TIFFTAG_COMPRESSION, COMPRESSION_CCITTFAX4);
    std::vector<unsigned char> row(rowBytes);  // libtiff may scribble on the row it encodes
    for (size_t y = 0; y < height; ++y) {
      std::memcpy(row.data(), rows + y * rowBytes, rowBytes);
      if (TIFFWriteScanline(tif, row.data(), static_cast<uint32_t>(y), 0) < 0) {
        ErrorBox("图像转换失败");
        return false;
      }
    }
    TIFF* raw = t.release();
    TIFFClose(raw);
  }
  Tiff r(TIFFOpen(tiffName.c_str(), "rc"));
  if (!r) {
    ErrorBox("读取数据失败");
    return false;
  }
  uint64_t* counts = nullptr;
  if (TIFFGetField(r.get(), TIFFTAG_STRIPBYTECOUNTS, &counts) != 1 || counts == nullptr ||
      counts[0] == 0) {
    ErrorBox("读取数据失败");
    return false;
  }
  std::vector<unsigned char> strip(static_cast<size_t>(counts[0]));
  if (TIFFReadRawStrip(r.get(), 0, strip.data(), static_cast<tmsize_t>(strip.size())) !=
      static_cast<tmsize_t>(strip.size())) {
    ErrorBox("读取数据失败");
    return false;
  }
  if (!WriteAll(jpegName, strip.data(), strip.size())) {
    ErrorBox("打开临时文件失败！");
    return false;
  }
  return true;
}

// Size of a packed bitmap in memory: header, colour table and rows.
size_t PackedDibSize(const BITMAPINFOHEADER& h) {
  size_t colours = h.biClrUsed;
  if (colours == 0 && h.biBitCount <= 8) colours = size_t{1} << h.biBitCount;
  size_t image = h.biSizeImage;
  if (image == 0 || h.biCompression == BI_RGB) {
    const size_t stride =
        ((static_cast<size_t>(h.biWidth < 0 ? -h.biWidth : h.biWidth) * h.biBitCount + 31) / 32) *
        4;
    const size_t rows = static_cast<size_t>(h.biHeight < 0 ? -h.biHeight : h.biHeight);
    image = stride * rows;
  }
  const size_t header = h.biSize >= sizeof(BITMAPINFOHEADER) ? h.biSize : sizeof(BITMAPINFOHEADER);
  return header + 4 * colours + image;
}

// The component count (1 or 3) of a JPEG whose markers are whole: SOI, a
// frame header with a size, a scan and, after its entropy-coded data, EOI.
// 0 for anything else, which a PDF reader could not decode.
int WholeJpegComponents(const std::vector<uint8_t>& f) {
  const size_t n = f.size();
  if (n < 4 || f[0] != 0xFF || f[1] != 0xD8) return 0;
  size_t at = 2;
  int components = 0;
  bool scanned = false;
  while (at < n) {
    if (f[at] != 0xFF) return 0;
    while (at < n && f[at] == 0xFF) ++at;  // fill bytes
    if (at >= n) return 0;
    const uint8_t marker = f[at++];
    if (marker == 0xD9) return scanned ? components : 0;       // EOI
    if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) continue;  // no length
    if (marker == 0x00 || marker == 0xD8 || n - at < 2) return 0;
    const size_t length = static_cast<size_t>(f[at]) << 8 | f[at + 1];
    if (length < 2 || n - at < length) return 0;
    const uint8_t* segment = f.data() + at + 2;
    if (marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC) {
      if (length < 8) return 0;
      const int height = segment[1] << 8 | segment[2];
      const int width = segment[3] << 8 | segment[4];
      const int count = segment[5];
      if (height == 0 || width == 0 || (count != 1 && count != 3) ||
          length < 8 + 3 * static_cast<size_t>(count))
        return 0;
      components = count;
    }
    at += length;
    if (marker == 0xDA) {
      if (components == 0) return 0;  // a scan before its frame
      scanned = true;
      // The coded data runs to the next marker that is neither a stuffed
      // zero, a restart nor a fill byte.
      for (; n - at >= 2; ++at)
        if (f[at] == 0xFF && f[at + 1] != 0x00 && f[at + 1] != 0xFF &&
            !(f[at + 1] >= 0xD0 && f[at + 1] <= 0xD7))
          break;
      if (n - at < 2) return 0;
    }
  }
  return 0;
}

bool LoadImgconv(PdfDocument& doc) {
  if (!doc.imgconv) {
    doc.imgconv = win::Library(LoadLibraryA("imgconv"));
    if (!doc.imgconv) return false;
    doc.hdib2jpg = doc.imgconv.Symbol<HDIB2JpgProc>("HDIB2Jpg");
    doc.bmp2hdib = doc.imgconv.Symbol<Bmp2HDIBProc>("Bmp2HDIB");
  }
  return true;
}

// A picture file that is no whole JPEG, decoded and written as one into
// jpegName. Its component count, or 0 when it cannot be decoded.
int ReencodePicture(PdfDocument& doc, const char* file, const std::string& jpegName) {
  if (jpegName.empty() || !LoadImgconv(doc) || doc.bmp2hdib == nullptr || doc.hdib2jpg == nullptr)
    return 0;
  win::GlobalHandle dib(doc.bmp2hdib(0, file, 0));
  if (!dib) return 0;
  int bits = 0;
  {
    win::GlobalLockGuard lock(dib.get());
    if (!lock) return 0;
    bits = static_cast<const BITMAPINFOHEADER*>(lock.get())->biBitCount;
  }
  if (doc.hdib2jpg(0, dib.get(), jpegName.c_str()) != 1) return 0;
  return bits <= 8 ? 1 : 3;
}

// A picture the document goes on without: said with the message of a
// missing picture, and counted for the result.
void LeaveOut(PdfDocument& doc) {
  ErrorBox("打开临时文件失败");
  ++doc.picturesLeftOut;
}

}  // namespace

bool DrawImage(PdfDocument& doc, DocImage& image, int backgroundMode) {
  const int original = image.kind;
  if (backgroundMode != 0 && original != kDocImageBilevelBackground &&
      original != kDocImageColourBackground)
    return true;
  int kind = original == kDocImageBilevelBackground  ? kDocImageBilevel
             : original == kDocImageColourBackground ? kDocImageColour
                                                     : original;
  if (kind == kDocImageColour && image.source == 0 && !LoadImgconv(doc)) {
    MessageBoxA(nullptr, "Load imgconv failed.", nullptr, MB_OK);
    return false;
  }
  const int pageHeight = doc.page->height;
  image.top = pageHeight - image.height - image.top;
  if (image.top < 0) image.top = 0;
  if (image.width <= 0 || image.height <= 0 || image.data == nullptr) return true;

  const std::string jpegName = doc.NextJpegName();
  struct KindRestore {
    DocImage& image;
    int mode;
    ~KindRestore() {
      if (mode != 0) image.kind = mode;
    }
  } restore{image, backgroundMode};
  image.kind = kind;

  std::string embedded;
  int components = 0;
  if (kind == kDocImageBilevel) {
    if (jpegName.empty()) {
      ErrorBox("打开临时文件失败");
      return true;
    }
    if (!MakeCcittStrip(doc, image, jpegName)) return true;
    embedded = jpegName;
  } else if (kind == kDocImageColour) {
    if (image.source == 0) {
      const auto* header = static_cast<const BITMAPINFOHEADER*>(image.data);
      const size_t size = PackedDibSize(*header);
      win::GlobalHandle copy(GlobalAlloc(GHND, size));
      {
        win::GlobalLockGuard lock(copy.get());
        if (!lock) return true;  // a failed copy is skipped silently
        std::memcpy(lock.get(), image.data, size);
      }
      if (doc.hdib2jpg == nullptr) {
        MessageBoxA(nullptr, "GetProcAddress in imgconv failed.", nullptr, MB_OK);
        return true;
      }
      if (jpegName.empty()) {
        ErrorBox("打开临时文件失败！");
        return true;
      }
      // A failed conversion leaves no picture to embed: skip it.
      if (doc.hdib2jpg(0, copy.get(), jpegName.c_str()) != 1) return true;
      components = header->biBitCount <= 8 ? 1 : 3;
      embedded = jpegName;
    } else {
      // Embedded as it is only when whole; its own frame says grey or colour.
      const char* file = static_cast<const char*>(image.data);
      std::vector<uint8_t> bytes;
      components = win::ReadRegularFile(file, &bytes) ? WholeJpegComponents(bytes) : 0;
      if (components != 0) {
        embedded = file;
      } else {
        components = ReencodePicture(doc, file, jpegName);
        if (components == 0) {
          LeaveOut(doc);
          return true;
        }
        embedded = jpegName;
      }
    }
  } else {
    return true;  // no other kind has a picture this writer can embed
  }
  if (doc.writer.ImportImage(embedded, image.left, image.top, 0, image.width, image.height, true,
                             image.width, image.height, kind, components) == 2)
    LeaveOut(doc);  // the picture's file is gone or empty
  return true;
}

}  // namespace pdfmaker
