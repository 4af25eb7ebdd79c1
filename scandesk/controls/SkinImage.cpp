/*
 * Resolves skin paths to files, reads them as images and keeps a list of those that failed.
 * LoadSkinImage resolves the path, decodes the file and, on failure, hands the resolved name to
 * NoteMissing. The list is shared by all callers, so g_missingLock guards both writing and reading
 * it.
 */
#include "controls/SkinImage.h"

#include <QImageReader>
#include <QString>
#include <algorithm>
#include <cstdio>
#include <mutex>
#include <vector>

#include "controls/MissingSkinImages.h"
#include "win/paths.h"
#include "win/strings.h"

namespace controls {
namespace {

std::mutex g_missingLock;
std::vector<std::string> g_missing;

void NoteMissing(const std::string& file) {
  // A folder is asked for on purpose where nothing is to be drawn.
  if (win::DirectoryExists(file)) return;
  // Held over both the search and the append, so two threads cannot add the same file twice.
  std::lock_guard lock(g_missingLock);
  if (std::find(g_missing.begin(), g_missing.end(), file) != g_missing.end()) return;
  g_missing.push_back(file);
  std::fprintf(stderr, "skin image missing: %s\n", file.c_str());
}

}  // namespace

std::vector<std::string> MissingSkinImages() {
  std::lock_guard lock(g_missingLock);
  return g_missing;
}

std::string ResolveSkinPath(std::u16string_view path) {
  std::string p = win::NormalizeSeparators(win::Utf16ToUtf8(path));
  if (p.empty()) return p;
  if (p.front() != '/') return win::ResolveProgramPath(p);
  // An exact match wins; otherwise the path is looked up from the root without its leading slash.
  if (win::FileExists(p)) return p;
  return win::ResolvePath("/", p.substr(1));
}

QImage LoadSkinImage(std::u16string_view path) {
  if (path.empty()) return {};
  const std::string file = ResolveSkinPath(path);
  QImageReader reader(QString::fromStdString(file));
  // The content decides the format, so a misleading file extension does no harm.
  reader.setDecideFormatFromContent(true);
  QImage img = reader.read();
  if (img.isNull()) {
    NoteMissing(file);
    return {};
  }
  return img.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

std::u16string SkinPath(std::u16string_view relative) {
  std::u16string s = u"resource\\image\\";
  s.append(relative);
  return s;
}

}  // namespace controls
