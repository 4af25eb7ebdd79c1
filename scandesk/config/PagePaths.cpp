/*
 * Composes page file paths from text alone and does not look at the disk. The public functions
 * first turn a missing folder or page into an empty path, then join folder, sub-folder and file
 * name. The base name comes from the record, while the extension is cut from its filePath on each
 * call.
 */
#include "config/PagePaths.h"

#include "config/BookModel.h"

namespace pagepaths {

std::u16string PageExtension(const std::u16string& filePath) {
  // Cutting at the last separator first keeps dots in folder names out: "/a.b/c" yields "c", not
  // ".b/c".
  const size_t sep = filePath.find_last_of(u"/\\");
  const std::u16string name = sep == std::u16string::npos ? filePath : filePath.substr(sep + 1);
  const size_t dot = name.rfind(u'.');
  return dot == std::u16string::npos ? name : name.substr(dot);
}

std::u16string HalfName(std::u16string_view baseName, bool left, std::u16string_view extension) {
  std::u16string s(baseName);
  s += left ? u"_left" : u"_right";
  s += extension;
  return s;
}

namespace {

std::u16string WithSeparator(const std::u16string& folder) {
  // An existing separator of either kind is kept, so "/b" and "/b/" both lead to "/b/Source/".
  if (folder.empty() || folder.back() == u'/' || folder.back() == u'\\') return folder;
  return folder + u'/';
}

std::u16string PagePath(const std::u16string& folder, const PageRecord& page, bool source, bool left,
                        bool thumbnail) {
  std::u16string s = WithSeparator(folder);
  s += source ? u"Source/" : u"Processed/";
  if (thumbnail) s += u"KelvoThumbnail/";
  const std::u16string extension = PageExtension(page.filePath);
  s += source ? page.baseName + extension : HalfName(page.baseName, left, extension);
  return s;
}

}  // namespace

std::u16string PageImagePath(const std::u16string& folder, const PageRecord* page, bool source, bool left) {
  if (folder.empty() || !page) return {};
  return PagePath(folder, *page, source, left, false);
}

std::u16string PageThumbnailPath(const std::u16string& folder, const PageRecord* page, bool source, bool left) {
  if (folder.empty() || !page) return {};
  return PagePath(folder, *page, source, left, true);
}

// For base name "x", "/b/x.jpg" and the left half this gives "/b/Source/x_left.jpg".
std::u16string PageSplitSourcePath(const std::u16string& folder, const PageRecord* page, bool left) {
  if (folder.empty() || !page) return {};
  return WithSeparator(folder) + u"Source/" + HalfName(page->baseName, left, PageExtension(page->filePath));
}

}  // namespace pagepaths
