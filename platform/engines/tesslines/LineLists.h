// The line engines' result lists built from Tesseract's reading: the
// segmentation list of the CJK engines (each region keeps its block's
// reading for the recognition call), their _regioninfo result in a code
// page, and the English engine's _regioninfoeng result. Lists are built
// whole or not at all, and freed only through the Free calls here.
#pragma once

#include <string>
#include <vector>

#include "LatinRuns.h"
#include "ScriptForms.h"
#include "ReaderSet.h"
#include "records/linerecords.h"
#include "win/globalmem.h"

namespace tesslines {

// The models of one CJK engine; they may change between calls (simplified
// or traditional Chinese).
struct CjkModels {
  std::string horizontal;
  std::string vertical;
  // Vertical blocks are read cell by cell with the horizontal model (see
  // ColumnCells.h), not with the vertical one.
  bool verticalByCells = false;
  // The other script's horizontal model: cells read by cells are read with
  // it too, for the characters of the page's script (`ownCells`) that the
  // horizontal model lacks.
  std::string otherScript{};
  OwnScript ownCells = nullptr;
  // The page's script's form of the other script's characters.
  ScriptForm ownForm = nullptr;
  // The reference faces whose drawn shapes choose among a cell's readings
  // (see GlyphShapes.h); none for no such choice.
  std::vector<std::string> shapeFaces{};
  // The model that reads the Latin runs inside horizontal lines again, and
  // the script those lines are in (see LatinRuns.h); none when the
  // horizontal model reads Latin well itself.
  std::string latin{};
  OwnScript own = nullptr;
  // ASCII punctuation read between CJK characters of a horizontal line is
  // the full-width mark that CJK text sets (not for Korean, which sets
  // ASCII marks).
  bool fullWidthMarks = false;
};

// Reads every block of `blocks` on the packed page held by `image` and
// returns one region per block, in order, with its line count; null when
// the page or a reading fails.
_seg_regioninfo* SegmentCjk(ReaderSet& readers, const CjkModels& models, HGLOBAL image,
                            int width, int height, const _recblock* blocks);
// Turns a segmentation list into the result list, its codes in `codePage`.
// A block read with another model than `models` names is read again line
// by line with that one, so that every region keeps its line count. CJK
// text runs on without spaces; Latin words inside it keep theirs. Null when
// `seg` is null or a reading fails.
_regioninfo* RecognizeCjk(ReaderSet& readers, const CjkModels& models, const _seg_regioninfo* seg,
                          HGLOBAL image, int width, int height, unsigned codePage);
void FreeSegRegions(_seg_regioninfo* list);
void FreeRegions(_regioninfo* list);

// Reads every block with the English model; null when a reading fails.
_regioninfoeng* RecognizeEnglish(ReaderSet& readers, const unsigned char* bits, int width,
                                 int height, const _recblockeng* blocks);
void FreeEnglishRegions(_regioninfoeng* list);

}  // namespace tesslines
