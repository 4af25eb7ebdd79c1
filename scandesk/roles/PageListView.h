// The page list as the preview, the batch menu, the curves bar, the two-image
// merge and the deskew animation reach it: the union of its roles. The page list
// panel implements it.
#pragma once

#include "roles/ListedPages.h"
#include "roles/PageFiling.h"

class PageListView : public ListedPages, public PageFiling {};
