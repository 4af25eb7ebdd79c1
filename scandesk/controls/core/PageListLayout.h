// Geometry and texts of the thumbnail page list (FListBox): the items and
// bar rectangles, the visible rows, each row's check box, content and
// delete button, row captions and the page file paths a row stands for.
#pragma once

#include <string>
#include <string_view>

#include "config/BookModel.h"
#include "controls/core/Geometry.h"
#include "win/types.h"

namespace controls {

inline constexpr int kCaptionStripHeight = 20;

// The client rectangle less the margins, and less the bar while it is shown.
RECT ListItemsRect(const RECT& client, int marginX, int marginY, bool barShown, const RECT& bar);
RECT ListBarRect(const RECT& client, int marginX, int marginY, int barWidth);

// Rows drawn and hit-tested: first .. last (last < first when none).
struct VisibleRows {
  int first;
  int last;
};
VisibleRows ListVisibleRows(int itemsHeight, int itemHeight, int scrollPos, int count);
// Rows the row surface holds: items height / item height + 2.
int ListSurfaceRows(int itemsHeight, int itemHeight);

// Row i in client coordinates.
RECT ListRowRect(const RECT& items, int index, int first, int itemHeight, int remainder);

struct RowLayout {
  RECT check;    // empty unless check boxes are shown with an image
  RECT content;  // thumbnails
  RECT del;      // delete button
};
RowLayout LayoutListItem(const RECT& row, bool checkShown, SIZE checkImage, bool barShown,
                         SIZE deleteImage);

// Caption prefix, the row number from 1 as "%04d", "_" and the type text
// (texts[ItemType] for 0..3, none otherwise).
std::u16string PageCaption(std::u16string_view prefix, int index, int itemType,
                           const std::u16string* typeTexts);

// The picture a page's left half holds while its flatten runs, and the one
// its right half gets when the flatten fails.
std::string ProcessingPicturePath();
std::string FlattenFailedPicturePath();
// A page whose processing did not end (the program was killed meanwhile):
// its Source image is there and its left half still holds the processing
// picture (`picture`, its bytes), or, when halves are expected, a half is
// missing.
bool PageProcessingUnfinished(const std::u16string& folder, const PageRecord* page,
                              const std::string& picture, bool halvesExpected);

}  // namespace controls
