// Field location: the anchor line of each side (the number on the front,
// the validity on the back), the fields placed around it from the card's
// reference frames, and their reading through the line engine.
#pragma once

#include <functional>
#include <vector>

#include "card_image.h"
#include "field_assembly.h"
#include "field_images.h"
#include "line_engine.h"

namespace idscanx {

// A recogniser result freed on every path.
struct Reading {
  TextRectResult* out = nullptr;
  RegionDesc work{};
  Reading() = default;
  Reading(const Reading&) = delete;
  Reading& operator=(const Reading&) = delete;
  ~Reading();
  int LineCount() const { return out && out->lines ? out->lineCount : 0; }
  const TextLineResult& Line(int i) const { return out->lines[i]; }
};

// Recognises `r` of the ink image in `mode` (field reading; the number
// mode also drops short characters).
int ReadField(const InkImage& ink, const CardRect& r, int mode, bool singleLine, Reading& rd);
// The same through RecognizeTextRect with the mode held for the call only.
int ReadTextRect(const InkImage& ink, const CardRect& r, int mode, bool singleLine, Reading& rd);

// A line filtered for the number or validity search: low bytes, with the
// index of each kept character in the recognised line.
struct FilteredLine {
  std::vector<uint8_t> chars;
  std::vector<int> index;
  int read = 0;  // characters before the filter
};
FilteredLine FilterNumberLine(const TextLineResult& l);
// The best window of 18 (-1 when fewer); `later` takes the later on ties.
int BestNumberWindow(const FilteredLine& f, bool later, int* start);
// Validity score of 16 characters (0..4).
int ValidityScore(const uint8_t* c16);
// Whether the filtered line reads as a period of validity: two dates of
// eight digits, the second later than the first, or one date from 2004 on
// followed by something that is not a digit (长期 read in the digit mode)
// and no other digit on the line.
bool HasValidityForm(const FilteredLine& f);
// The start of the first date of eight digits when only one to three
// characters (长期 as the digit mode reads it) follow it, else -1.
int LongTermDateAt(const FilteredLine& f);

// The front's number line read in one band.
struct NumberLineResult {
  int score = -1;
  int read = 0;        // characters read before the filter
  int afterStart = 0;  // characters from the window's start on
  CardRect box;        // the band's card estimate
  bool found = false;  // a line was read
  bool validity = false;  // the line reads as a period of validity
};
// `probe`: the side probe's reading (direct recognition, digit-only
// plausibility, the first best window); `turned`: the band's image is read
// turned by 180 degrees. Boxes are in the image's coordinates.
int ReadNumberLine(const GreyImage& g, const CardRect& band, int variant, bool refine, bool turned,
                   bool probe, NumberLineResult& out);
// The number line and card estimate of one recognised line read from
// `rect` of the crop's ink image.
NumberLineResult NumberLineOf(const TextLineResult& line, const FieldCrop& crop, const InkImage& ink, bool turned,
                              const CardRect& rect, bool probe);

// The front's number search over the bands, lowest first, each read by
// `read`: the best-scoring line, else the one that read the most. A window
// scoring 2 ends the search.
struct NumberSearch {
  NumberLineResult best, most;
  bool haveBest = false, haveMost = false;
};
int SearchNumberBands(const std::vector<CardRect>& bands,
                      const std::function<int(const CardRect&, NumberLineResult&)>& read, NumberSearch& out);
// The nation field widened to the right, up to the last column.
CardRect WidenNation(CardRect nation, int width);

// Reference boxes (x, y, width, height in card units) mapped into the image
// by the anchor line box, its skew and the frame's anchor.
struct RefBox {
  int x, y, w, h;
};
CardRect MapReferenceBox(const GreyImage& g, const CardRect& anchor, int skew, const RefBox& anchorRef,
                         const RefBox& box);

// The front's field rectangles (index 8 the photo area): 0 or a code.
int LocateFrontFields(const GreyImage& g, const CardRect& card, CardRect fields[9]);

// Locates, reads and assembles the front; the fields read before a failing
// one stay in `result`.
int ReadFrontSide(const GreyImage& g, const CardRect& card, IdCardResult& result);
int ReadBackSide(const GreyImage& g, const CardRect& card, int variant, IdCardResult& result);

}  // namespace idscanx
