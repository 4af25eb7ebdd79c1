// The page list's roles together: its pages and its files. The page list
// panel implements it; the hosts pass both roles on to the preview, the batch
// menu, the curves bar, the two-image merge and the deskew animation
// (book/BookPanelActions.h).
#pragma once

#include "roles/ListedPages.h"
#include "roles/PageFiling.h"

class PageListView : public ListedPages, public PageFiling {};
