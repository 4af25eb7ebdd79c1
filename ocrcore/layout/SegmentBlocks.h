// Block segmentation of a page into its layout root through blockcut, and
// the cells of a table block through zoner.
#pragma once

#include <string>

#include "image/OcrPageImage.h"
#include "layout/BlockcutLibrary.h"
#include "layout/CImageBound.h"
#include "layout/CTable.h"

namespace ocr {

struct SegmentOptions {
  // Seal mode: a 24-bit page is binarised with red seals kept apart, and
  // the seal region found goes to the root.
  bool sealMode = false;
  // blockcut's layout flag: 1 for the recognition modes 1 and 2, else 0.
  int layoutFlag = 1;
  // The data folder given at initialisation.
  std::string dataFolder;
};

// Fills an empty root with the page's blocks in blockcut's order: text
// blocks (kind 1 or 2), pictures (4) and tables (8). 1 when segmented, 0
// when the root already has children, the page has no bitonal copy or
// blockcut has no segPath.
int SegmentBlocks(CImageBound& root, OcrPageImage& page, const BlockcutLibrary& blockcut,
                  const SegmentOptions& options);

// Gives a table its zoner grid and a kind-1 cell block for every cell (a
// merged cell reaching down over the rows it covers); the table's rules are
// erased from the page's bitonal copy. 1 on success; 0 leaves the table
// without grid and cells.
int BuildTable(CTable& table, OcrPageImage& page);

}  // namespace ocr
