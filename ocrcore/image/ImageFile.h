// The CImageFile family: one reader object per page file. Raster files are
// decoded by imgconv, PDF pages rendered by pdfraster; both libraries are
// loaded by bare name for the one read. Write puts a page (the deskewed
// copy) back into a file of the reader's kind.
#pragma once

#include <string>

#include "image/OcrPageImage.h"

namespace ocr {

class CImageFile {
 public:
  explicit CImageFile(std::string fileName) : fileName_(std::move(fileName)) {}
  CImageFile(const CImageFile&) = delete;
  CImageFile& operator=(const CImageFile&) = delete;
  virtual ~CImageFile() = default;

  // Fills `page`; 1 on success, 0 on failure (the page is then left empty).
  virtual int Read(OcrPageImage& page) = 0;
  // Writes `page` to the file; 1 on success, 0 on failure.
  virtual int Write(const OcrPageImage& page) = 0;

  const std::string& FileName() const { return fileName_; }

 protected:
  // Decodes the file through imgconv and fills the page.
  int ReadThroughImgconv(OcrPageImage& page) const;

 private:
  std::string fileName_;
};

// BMP pages; writes the bilevel page as a 1-bit BMP.
class CDIBImageFile : public CImageFile {
 public:
  using CImageFile::CImageFile;
  int Read(OcrPageImage& page) override { return ReadThroughImgconv(page); }
  int Write(const OcrPageImage& page) override;
};

// TIFF pages and the deskewed .BKI copies; writes TIFF.
class CTIFFImageFile : public CImageFile {
 public:
  using CImageFile::CImageFile;
  int Read(OcrPageImage& page) override { return ReadThroughImgconv(page); }
  int Write(const OcrPageImage& page) override;
};

// JPEG and PNG pages; writes JPEG (grey and colour pages only).
class CJPGImageFile : public CImageFile {
 public:
  using CImageFile::CImageFile;
  int Read(OcrPageImage& page) override { return ReadThroughImgconv(page); }
  int Write(const OcrPageImage& page) override;
};

// The first page of a PDF; writes JPEG (grey and colour pages only).
class CPDFImageFile : public CImageFile {
 public:
  using CImageFile::CImageFile;
  int Read(OcrPageImage& page) override;
  int Write(const OcrPageImage& page) override;
};

}  // namespace ocr
