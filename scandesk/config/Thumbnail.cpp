// Page thumbnails: the image scaled to a longer side of 200 pixels, in the
// KelvoThumbnail folder beside it. The only Qt use of the store (QImage).
#include <QImage>
#include <QImageWriter>

#include "config/CAppData.h"
#include "win/atomicfile.h"
#include "win/strings.h"

namespace {

QString ToQString(const std::u16string& text) { return QString::fromStdU16String(text); }

}  // namespace

// Matches the trimmed, upper-cased name against a fixed table. writerFormat may be null and is set
// only on success.
bool CAppData::GetEncoderClsid(const std::u16string& formatName, std::string* writerFormat) {
  std::string name = win::Utf16ToUtf8(formatName);
  const size_t from = name.find_first_not_of(" \t\r\n");
  const size_t to = name.find_last_not_of(" \t\r\n");
  // A blank name has no first character to cut from, so it becomes empty and matches no encoder.
  name = from == std::string::npos ? std::string() : name.substr(from, to - from + 1);
  for (char& c : name)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  if (name == "JPG") name = "JPEG";
  if (name == "TIF") name = "TIFF";
  // The encoders the system knew: BMP, JPEG, GIF, TIFF, PNG.
  static constexpr struct {
    const char* description;
    const char* format;
  } kEncoders[] = {{"BMP", "bmp"}, {"JPEG", "jpeg"}, {"GIF", "gif"}, {"TIFF", "tiff"}, {"PNG", "png"}};
  for (const auto& e : kEncoders) {
    if (name != e.description) continue;
    // Which formats Qt can write depends on the image plugins found at run time, so a known name
    // can still fail.
    if (!QImageWriter::supportedImageFormats().contains(e.format)) return false;
    if (writerFormat) *writerFormat = e.format;
    return true;
  }
  return false;
}

bool CAppData::WriteThumbnail(const std::u16string& imagePath) {
  const size_t slash = imagePath.rfind(u'/');
  const std::u16string folder = slash == std::u16string::npos ? u"./" : imagePath.substr(0, slash + 1);
  const std::u16string fileName = slash == std::u16string::npos ? imagePath : imagePath.substr(slash + 1);
  const size_t dot = imagePath.rfind(u'.');
  // Without a dot the whole path stands in as the extension, which no encoder matches, so the call
  // fails before the image is read.
  const std::u16string extension = dot == std::u16string::npos ? imagePath : imagePath.substr(dot + 1);
  std::string format;
  if (!GetEncoderClsid(extension, &format)) return false;

  QImage image(ToQString(imagePath));
  if (image.isNull() || image.width() <= 0 || image.height() <= 0) return false;
  // The longer side becomes 200 in both directions: 4000x3000 gives 0.05 and 200x150, while 100x50
  // is enlarged.
  const double scale = 200.0 / std::max(image.width(), image.height());
  // The cast truncates, so a 1x1000 image would get width 0 (0.2) without the lower bound of 1.
  const int width = std::max(1, static_cast<int>(image.width() * scale));
  const int height = std::max(1, static_cast<int>(image.height() * scale));
  const QImage thumbnail =
      image.scaled(width, height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);

  win::AtomicFileReplacer file(win::Utf16ToUtf8(folder + u"KelvoThumbnail/" + fileName));
  if (file.TempPath().empty()) return false;
  // The format is passed explicitly, so it does not hang on how the temporary name ends.
  QImageWriter writer(QString::fromStdString(file.TempPath()), QByteArray(format.c_str()));
  // Commit is reached only after a complete write.
  if (!writer.write(thumbnail)) return false;
  return file.Commit().ok;
}

bool CAppData::MakeThumbnail(const std::u16string& imagePath) { return WriteThumbnail(imagePath); }

// Node, position and book name have no effect here; the image path alone decides.
bool CAppData::MakeThumbnail(const std::u16string& imagePath, BookNode*, int, const std::u16string&) {
  return WriteThumbnail(imagePath);
}
