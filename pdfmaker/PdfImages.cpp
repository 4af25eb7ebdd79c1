// Image items: bilevel pictures become a CCITT G4 strip (written by libtiff,
// read back raw), colour pictures a JPEG file (imgconv's HDIB2Jpg, or the
// source JPEG as it is when libjpeg decodes it cleanly, else decoded and
// written anew). Both are embedded unchanged at save time.
#include <climits>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include <jpeglib.h>
#include <tiffio.h>

#include "PdfDocument.h"
#include "win/dib.h"
#include "win/globalmem.h"
#include "win/imagelimits.h"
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

struct JpegCheck {
  jpeg_error_mgr mgr;
  std::jmp_buf jump;
};

[[noreturn]] void OnJpegError(j_common_ptr cinfo) {
  std::longjmp(reinterpret_cast<JpegCheck*>(cinfo->err)->jump, 1);
}

// Every warning is corrupt data (a bad code, scan data that stops early).
void OnJpegMessage(j_common_ptr cinfo, int level) {
  if (level < 0) ++cinfo->err->num_warnings;
}

// The component count (1 or 3) of a JPEG that libjpeg decodes whole, every
// scan to its end, without a warning; 0 for anything else (tables or data
// the library refuses, a cut file, CMYK, a picture past the decoded-size
// limit), which a PDF reader could not show as its DCT stream. Decoded at
// the smallest scale: every code of the entropy data is still read, the
// inverse transform costs next to nothing. No object with a destructor
// lives in this frame.
int DecodableJpegComponents(const std::vector<uint8_t>& f) {
  if (f.empty() || f.size() > ULONG_MAX) return 0;
  jpeg_decompress_struct cinfo{};
  JpegCheck err;
  cinfo.err = jpeg_std_error(&err.mgr);
  err.mgr.error_exit = OnJpegError;
  err.mgr.emit_message = OnJpegMessage;
  if (setjmp(err.jump)) {
    jpeg_destroy_decompress(&cinfo);
    return 0;
  }
  jpeg_create_decompress(&cinfo);
  jpeg_mem_src(&cinfo, f.data(), static_cast<unsigned long>(f.size()));
  jpeg_read_header(&cinfo, TRUE);
  if (!win::DecodedSizeAllowed(cinfo.image_width, cinfo.image_height) ||
      (cinfo.num_components != 1 && cinfo.num_components != 3) ||
      cinfo.jpeg_color_space == JCS_CMYK || cinfo.jpeg_color_space == JCS_YCCK) {
    jpeg_destroy_decompress(&cinfo);
    return 0;
  }
  cinfo.scale_num = 1;
  cinfo.scale_denom = 8;
  cinfo.dct_method = JDCT_IFAST;
  cinfo.do_fancy_upsampling = FALSE;
  jpeg_start_decompress(&cinfo);
  JSAMPARRAY row = (*cinfo.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&cinfo), JPOOL_IMAGE,
                                               cinfo.output_width * cinfo.output_components, 1);
  while (cinfo.output_scanline < cinfo.output_height) jpeg_read_scanlines(&cinfo, row, 1);
  jpeg_finish_decompress(&cinfo);
  const int components = err.mgr.num_warnings == 0 ? cinfo.num_components : 0;
  jpeg_destroy_decompress(&cinfo);
  return components;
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
      // Embedded as it is only when it decodes; its own frame says grey or
      // colour.
      const char* file = static_cast<const char*>(image.data);
      std::vector<uint8_t> bytes;
      components = win::ReadRegularFile(file, &bytes) ? DecodableJpegComponents(bytes) : 0;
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
