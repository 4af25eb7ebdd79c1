#include "controls/SkinImage.h"

#include <QImageReader>
#include <QString>

#include "win/paths.h"
#include "win/strings.h"

namespace controls {

std::string ResolveSkinPath(std::u16string_view path) {
  std::string p = win::NormalizeSeparators(win::Utf16ToUtf8(path));
  if (p.empty()) return p;
  if (p.front() != '/') return win::ResolveProgramPath(p);
  if (win::FileExists(p)) return p;
  return win::ResolvePath("/", p.substr(1));
}

QImage LoadSkinImage(std::u16string_view path) {
  if (path.empty()) return {};
  const std::string file = ResolveSkinPath(path);
  QImageReader reader(QString::fromStdString(file));
  reader.setDecideFormatFromContent(true);
  QImage img = reader.read();
  if (img.isNull()) return {};
  return img.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

std::u16string SkinPath(std::u16string_view relative) {
  std::u16string s = u"resource\\image\\";
  s.append(relative);
  return s;
}

}  // namespace controls
