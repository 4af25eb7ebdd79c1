/*
 * Turns one image file into another format, or collects several images as frames of one TIFF.
 * ExportImage reads the source into memory, then copies the bytes when they already are in the
 * target format, else decodes and encodes them; a non-TIFF source with a TIFF target goes through
 * a one-frame MultiTiffWriter. That writer opens its temporary file at the first readable frame,
 * appends one directory per AddFrame and renames the file in Close. After a write error the writer
 * stays broken. Close must be its last call, since it gives up the TIFF handle.
 */
#include "jobs/ExportFiles.h"

#include <tiffio.h>

#include <QBuffer>
#include <QByteArray>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <QString>
#include <cstring>

#include "win/atomicfile.h"
#include "win/strings.h"

namespace exportfiles {

namespace {

std::u16string Why(const std::u16string& path, const std::string& what) {
  return path + u": " + win::Utf8ToUtf16(what);
}

}  // namespace

bool ExportImage(const std::u16string& from, const std::u16string& to, const std::string& format,
                 std::u16string* error) {
  QFile in(QString::fromStdU16String(from));
  if (!in.open(QIODevice::ReadOnly)) {
    *error = Why(from, "cannot be read");
    return false;
  }
  const QByteArray bytes = in.readAll();
  if (format == "tiff") {
    // TIFF goes through libtiff (the image reader has no TIFF writer here).
    if (bytes.startsWith(QByteArray("II*\0", 4)) || bytes.startsWith(QByteArray("MM\0*", 4))) {
      const win::AtomicWriteResult r = win::WriteFileAtomically(win::Utf16ToUtf8(to), bytes.constData(), bytes.size());
      if (!r.ok) *error = Why(to, r.message.empty() ? "cannot be written" : r.message);
      return r.ok;
    }
    MultiTiffWriter tiff(to);
    return tiff.AddFrame(from, error) && tiff.Close(error);
  }
  QByteArray out;
  QBuffer probe(const_cast<QByteArray*>(&bytes));
  probe.open(QIODevice::ReadOnly);
  // The format is detected from the content, so a PNG named .jpg is still encoded when "jpeg" is
  // asked for.
  if (QImageReader(&probe).format() == QByteArray::fromStdString(format)) {
    out = bytes;  // already in the target format
  } else {
    QImage image = QImage::fromData(bytes);
    if (image.isNull()) {
      *error = Why(from, "is no readable image");
      return false;
    }
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, QByteArray::fromStdString(format));
    if (format == "tiff") writer.setCompression(1);
    if (!writer.write(image)) {
      *error = Why(from, "cannot be encoded");
      return false;
    }
  }
  const win::AtomicWriteResult r = win::WriteFileAtomically(win::Utf16ToUtf8(to), out.constData(), out.size());
  if (!r.ok) {
    *error = Why(to, r.message.empty() ? "cannot be written" : r.message);
    return false;
  }
  return true;
}

struct MultiTiffWriter::State {
  std::unique_ptr<win::AtomicFileReplacer> out;
  TIFF* tiff = nullptr;
  bool broken = false;
};

MultiTiffWriter::MultiTiffWriter(std::u16string path) : path_(std::move(path)), state_(std::make_unique<State>()) {}

MultiTiffWriter::~MultiTiffWriter() {
  // Closing comes before state_ is destroyed, so libtiff has let go of the temporary file when the
  // replacer cleans up.
  if (state_->tiff) TIFFClose(state_->tiff);  // the replacer removes the unfinished file
}

bool MultiTiffWriter::AddFrame(const std::u16string& imagePath, std::u16string* error) {
  // The image is loaded before the output is opened, so an unreadable one neither creates a file
  // nor marks the writer broken; later frames can still be added.
  QImage image(QString::fromStdU16String(imagePath));
  if (image.isNull()) {
    *error = Why(imagePath, "is no readable image");
    return false;
  }
  if (!state_->out) {
    state_->out = std::make_unique<win::AtomicFileReplacer>(win::Utf16ToUtf8(path_));
    if (state_->out->TempPath().empty() ||
        !(state_->tiff = TIFFOpen(state_->out->TempPath().c_str(), "w"))) {
      state_->broken = true;
    }
  }
  if (state_->broken) {
    *error = Why(path_, "cannot be written");
    return false;
  }
  const bool gray = image.isGrayscale();
  image = image.convertToFormat(gray ? QImage::Format_Grayscale8 : QImage::Format_RGB888);
  TIFF* t = state_->tiff;
  // Tags belong to one directory, so they are set again for each frame, before its first row.
  TIFFSetField(t, TIFFTAG_IMAGEWIDTH, static_cast<uint32_t>(image.width()));
  TIFFSetField(t, TIFFTAG_IMAGELENGTH, static_cast<uint32_t>(image.height()));
  TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, gray ? 1 : 3);
  TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, 8);
  TIFFSetField(t, TIFFTAG_PHOTOMETRIC, gray ? PHOTOMETRIC_MINISBLACK : PHOTOMETRIC_RGB);
  TIFFSetField(t, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
  TIFFSetField(t, TIFFTAG_COMPRESSION, COMPRESSION_LZW);
  // The predictor tag belongs to the LZW codec and must follow the compression tag.
  TIFFSetField(t, TIFFTAG_PREDICTOR, PREDICTOR_HORIZONTAL);
  TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, TIFFDefaultStripSize(t, 0));
  TIFFSetField(t, TIFFTAG_SUBFILETYPE, FILETYPE_PAGE);
  if (image.dotsPerMeterX() > 0) {
    TIFFSetField(t, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
    // Dots per metre become dots per inch: 11811 * 0.0254 is about 300.
    TIFFSetField(t, TIFFTAG_XRESOLUTION, static_cast<float>(image.dotsPerMeterX() * 0.0254));
    TIFFSetField(t, TIFFTAG_YRESOLUTION, static_cast<float>(image.dotsPerMeterY() * 0.0254));
  }
  for (int y = 0; y < image.height(); ++y) {
    // The predictor may difference the row in place; image is local and each row is written once,
    // so nothing reads the changed bytes.
    if (TIFFWriteScanline(t, const_cast<uchar*>(image.constScanLine(y)), static_cast<uint32_t>(y), 0) < 0) {
      state_->broken = true;
      *error = Why(path_, "cannot be written");
      return false;
    }
  }
  if (!TIFFWriteDirectory(t)) {
    state_->broken = true;
    *error = Why(path_, "cannot be written");
    return false;
  }
  ++frames_;
  return true;
}

bool MultiTiffWriter::Close(std::u16string* error) {
  if (!state_->tiff) return false;
  TIFFClose(state_->tiff);
  state_->tiff = nullptr;
  // Returns without touching error, which keeps the text of an earlier AddFrame failure.
  if (state_->broken || frames_ == 0) return false;
  const win::AtomicWriteResult r = state_->out->Commit();
  if (!r.ok) *error = Why(path_, r.message.empty() ? "cannot be written" : r.message);
  return r.ok;
}

}  // namespace exportfiles
