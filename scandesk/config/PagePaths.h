// Where a page's files lie below its book folder ('/'-separated): the
// Source image, the Processed halves, the halves of a split Source, and the
// thumbnails of each in a "KelvoThumbnail" sub-folder of the image's folder.
// A page's base name and extension split its file name at the last ".".
#pragma once

#include <string>
#include <string_view>

struct PageRecord;

namespace pagepaths {

// The extension of a page: its file name from the last "." on; the whole
// file name when it has no ".".
std::u16string PageExtension(const std::u16string& filePath);
// A half's file name: the base name, "_left" or "_right", the extension
// (with its dot).
std::u16string HalfName(std::u16string_view baseName, bool left, std::u16string_view extension);

// Page files below a book folder; empty without a folder (no page lives at
// the file-system root) or without a page.
std::u16string PageImagePath(const std::u16string& folder, const PageRecord* page, bool source, bool left);
std::u16string PageThumbnailPath(const std::u16string& folder, const PageRecord* page, bool source, bool left);
std::u16string PageSplitSourcePath(const std::u16string& folder, const PageRecord* page, bool left);

}  // namespace pagepaths
