/*
 * Turns a client rectangle, margins, a scroll position and image sizes into the rectangles the
 * page list draws and hit-tests, and builds row captions. The geometry functions keep no state:
 * the items rectangle comes first, then the visible rows, then each row's rectangle, and last the
 * parts inside that row. The remaining functions look at a page's image files on disk to tell
 * whether its processing was cut short.
 */
#include "controls/core/PageListLayout.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "config/PagePaths.h"
#include "win/paths.h"
#include "win/regularfile.h"
#include "win/strings.h"

namespace controls {

RECT ListBarRect(const RECT& client, int marginX, int marginY, int barWidth) {
  const LONG right = client.right - marginX;
  return RECT{right - barWidth, client.top + marginY, right, client.bottom - marginY};
}

RECT ListItemsRect(const RECT& client, int marginX, int marginY, bool barShown, const RECT& bar) {
  RECT r{client.left + marginX, client.top + marginY, client.right - marginX,
         client.bottom - marginY};
  if (barShown) r.right = bar.left;
  return r;
}

int ListSurfaceRows(int itemsHeight, int itemHeight) {
  // The two extra rows allow for one cut at the top edge and one cut at the bottom. A height of
  // zero or less gives 0 instead of a division by zero.
  return itemHeight > 0 ? itemsHeight / itemHeight + 2 : 0;
}

VisibleRows ListVisibleRows(int itemsHeight, int itemHeight, int scrollPos, int count) {
  // With last below first, a loop from first to last runs no times, so callers need no separate
  // test for an empty list.
  if (itemHeight <= 0 || count <= 0) return {0, -1};
  const int first = scrollPos / itemHeight;
  // With 250 pixels of items, rows of 100, scrollPos 150 and 10 pages, first is 1 and last is
  // min(1 + 4, 9) = 5.
  const int last = std::min(first + ListSurfaceRows(itemsHeight, itemHeight), count - 1);
  return {first, last};
}

RECT ListRowRect(const RECT& items, int index, int first, int itemHeight, int remainder) {
  // The remainder is the part of row `first` scrolled out above the items: at position 150 with
  // rows of 100, row 1 starts 50 pixels above items.top.
  const LONG top = items.top + (index - first) * itemHeight - remainder;
  return RECT{items.left, top, items.right, top + itemHeight};
}

RowLayout LayoutListItem(const RECT& row, bool checkShown, SIZE checkImage, bool barShown,
                         SIZE deleteImage) {
  RowLayout l{};
  if (checkShown && checkImage.cx > 0 && checkImage.cy > 0) {
    const LONG top = row.top + (Height(row) - checkImage.cy) / 2;
    l.check = RECT{row.left + 1, top, row.left + 1 + checkImage.cx, top + checkImage.cy};
  }
  // Without a check box the content starts 4 pixels in; with an image 16 wide it starts at 17 + 4
  // = 21.
  const LONG contentLeft = (IsRectEmpty(l.check) ? row.left : l.check.right) + 4;
  // The 28 pixels hold a gap of 3, the delete button's 20 and 5 to the row's edge; a shown bar
  // adds 8 to that edge.
  LONG contentRight = row.right - 28;
  if (barShown) contentRight -= 8;
  l.content = RECT{contentLeft, row.top + kCaptionStripHeight, contentRight, row.bottom};
  const LONG delTop = row.top + (Height(row) - deleteImage.cy) / 2;
  l.del = RECT{l.content.right + 3, delTop, l.content.right + 3 + 20, delTop + deleteImage.cy};
  return l;
}

std::u16string PageCaption(std::u16string_view prefix, int index, int itemType,
                           const std::u16string* typeTexts) {
  char digits[16];
  std::snprintf(digits, sizeof digits, "%04d", index + 1);
  std::u16string s(prefix);
  for (const char* c = digits; *c; ++c) s.push_back(static_cast<char16_t>(*c));
  s.push_back(u'_');
  // An unknown type or missing texts leave the caption ending in the underscore.
  if (typeTexts && itemType >= 0 && itemType <= 3) s += typeTexts[itemType];
  return s;
}

std::string ProcessingPicturePath() { return win::ResolveProgramPath("resource\\image\\Flat\\Loading.jpg"); }
std::string FlattenFailedPicturePath() { return win::ResolveProgramPath("resource\\image\\Flat\\Fail.jpg"); }

namespace {

// The file starts as a JPEG, PNG, TIFF or BMP image does.
bool LooksLikeImage(const std::string& path) {
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (f == nullptr) return false;
  unsigned char b[4] = {};
  const size_t n = std::fread(b, 1, sizeof b, f);
  std::fclose(f);
  if (n < 4) return false;
  // TIFF keeps its 42 in the low byte, which comes first after II and second after MM.
  return (b[0] == 0xFF && b[1] == 0xD8) || (b[0] == 0x89 && b[1] == 'P' && b[2] == 'N' && b[3] == 'G') ||
         (b[0] == 'I' && b[1] == 'I' && b[2] == 42) || (b[0] == 'M' && b[1] == 'M' && b[3] == 42) ||
         (b[0] == 'B' && b[1] == 'M');
}

}  // namespace

bool PageProcessingUnfinished(const std::u16string& folder, const PageRecord* page,
                              const std::string& picture, bool halvesExpected) {
  if (folder.empty() || !page) return false;
  auto file = [&](bool source, bool left) {
    return win::Utf16ToUtf8(pagepaths::PageImagePath(folder, page, source, left));
  };
  if (!LooksLikeImage(file(true, false))) return false;  // nothing to process from
  const std::string left = file(false, true);
  std::vector<uint8_t> bytes;
  // Sizes are compared before memcmp so that it never reads past the shorter buffer; an empty
  // `picture` skips this test.
  if (!picture.empty() && win::ReadRegularFile(left, &bytes, picture.size()) && bytes.size() == picture.size() &&
      std::memcmp(bytes.data(), picture.data(), bytes.size()) == 0)
    return true;
  if (!halvesExpected) return false;
  // Pages kept whole have no right half.
  return !win::FileExists(left) || (page->ScanPaperType == 0 && !win::FileExists(file(false, false)));
}

}  // namespace controls
