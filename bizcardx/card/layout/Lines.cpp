// Text lines of a card from its blocks on the recognition image: sparse
// blocks dropped, undecided directions decided, each block cut into lines
// across its direction, bad lines split, then merging, clean-up and pieces.
#include <algorithm>
#include <new>
#include <vector>

#include "CardStages.h"
#include "Profiles.h"
#include "layout/Layout.h"
#include "layout/RegionLists.h"

using namespace layout;

namespace {

// The box is copied out, shrunk and stored back through SetBox. A region without ink keeps its
// box, because TightenToInk then leaves the copy alone.
void Tighten(const LineCanvas& img, LayoutRegion* r) {
  CardBox b = r->Box();
  TightenToInk(img.bits, img.width, &b);
  r->SetBox(b);
}

}  // namespace

// Each survivor needs both sides above 3 pixels and ink on at least a twentieth of its area: a 100
// by 40 block stays with 200 ink pixels and goes with 199. The count is lowered with each drop so
// that it keeps matching the list, and next is read before the region can be freed.
void Layout_DropSparseBlocks(LayoutRegion** list, int16_t* count) {
  for (LayoutRegion* b = *list; b != nullptr;) {
    LayoutRegion* next = b->next;
    const int w = Width1(b->Box());
    const int h = Height1(b->Box());
    if (w <= 3 || h <= 3 || b->inkCount < w * h / 20) {
      Layout_DropRegion(list, b);
      --*count;
    }
    b = next;
  }
}

namespace {

// The lines of one part of a block (direction d), split where too tall.
int32_t LinesOfPart(const LineCanvas& img, LayoutRegion* part, int d, RegionChain* result) {
  LayoutRegion* head = nullptr;
  int16_t n = 0;
  int16_t t = 0;
  int32_t rc = Layout_LinesByProjection(img, part, d, &head, &n, &t);
  RegionChain lines;
  // The list is adopted before rc is tested, so whatever a failed projection left in head is freed
  // by the chain.
  lines.Adopt(head);
  if (rc != 0) return rc;
  const int extent = d == 1 ? img.height : img.width;
  for (LayoutRegion* line = lines.head; line != nullptr;) {
    LayoutRegion* next = line->next;
    Tighten(img, line);
    line->direction = d;
    const int thick = Across(line->Box(), d);
    const int along = Along(line->Box(), d);
    // The limit follows the typical thickness t but stops at 80: t = 30 gives 52, while t = 50
    // would give 92 and is cut to 80.
    const int T = std::min(2 * t - 8, 80);
    const bool only = n == 1;
    // A part that gave a single line has no reliable typical thickness to compare with, so fixed
    // limits apply as well: 61 pixels thick, or 51 when the line is also more than twice as long
    // as it is thick.
    const bool tall = (thick > T && along >= 161) ||
                      (only && (2 * thick >= 121 || (4 * thick >= 201 && along > 2 * thick)));
    RegionChain split;
    if (tall) {
      LayoutRegion* pieces = nullptr;
      int16_t k = 0;
      const int r = t > 0 ? thick % t : 0;
      // Cutting at a fixed pitch needs at least four lines, t from 20 to 59, and a thickness close
      // to a multiple of t. With t = 30 and thick = 92 the remainder is 2, and 4 * 2 < 30 passes;
      // with thick = 105 it is 15, and 60 fails.
      if (n >= 4 && 2 * t >= 40 && 2 * t <= 119 && 4 * std::min(r, t - r) < t) {
        if ((rc = Layout_SplitAtPitch(img, t, line, d, &pieces, &k)) != 0) return rc;
      }
      // The methods are tried in turn, and a later one runs only when the earlier ones returned no
      // pieces. Tracking in strips also asks for a line long enough for its thickness or for the
      // image.
      if (pieces == nullptr) {
        if ((rc = Layout_SplitTallLine(img, line, d, &pieces, &k)) != 0) return rc;
      }
      if (pieces == nullptr && along > std::min(extent / 2, 5 * thick)) {
        if ((rc = Layout_TrackLinesInStrips(img, line, d, &pieces, &k)) != 0) return rc;
      }
      split.Adopt(pieces);
    }
    // A line not split so far that covers more than three quarters of the image along its
    // direction may hold separate texts side by side, so it is tried at its wide gaps.
    if (split.head == nullptr && 4 * along > 3 * extent) {
      LayoutRegion* parts = nullptr;
      int16_t k = 0;
      if ((rc = Layout_SplitAtWideGaps(img, d, line->Box(), &parts, &k)) != 0) return rc;
      split.Adopt(parts);
    }
    if (split.head != nullptr) {
      for (LayoutRegion* s = split.head; s != nullptr; s = s->next) s->direction = d;
      // The new pieces take the line's place but are not examined again, since next was read
      // before the replacement.
      ReplaceRegion(&lines.head, line, &split);
    }
    line = next;
  }
  // ReplaceRegion gets just the address of head, which leaves tail and count stale; adopting the
  // list again recomputes both.
  lines.Adopt(lines.Release());  // the splits changed the list in place
  result->TakeAll(&lines);
  return 0;
}

// Settles the block's direction, divides a very wide block at its wide gaps, and collects the
// lines of each part in result. The block itself stays in the list; the caller replaces it.
int32_t SplitBlockIntoLines(const LineCanvas& img, LayoutRegion** list, LayoutRegion* block,
                            int def, RegionChain* result) {
  int32_t rc = 0;
  if (block->direction != 0 && block->direction != 1) {
    block->direction = Layout_DecideBlockDirection(img, *list, block, def, &rc);
    if (rc != 0) return rc;
  }
  const int d = block->direction == 1 ? 1 : 0;
  const int w = Width1(block->Box());
  const int h = Height1(block->Box());
  RegionChain parts;
  // For an image 1200 wide, a horizontal block qualifies from 901 pixels, or from 801 if it was
  // cut on axis 0 and is more than 160 high. Vertical blocks follow the same rule with the axes
  // exchanged.
  const bool wide = d == 0 ? (4 * w > 3 * img.width || (3 * w > 2 * img.width && block->cutAxis == 0 && h > 160))
                           : (4 * h > 3 * img.height || (3 * h > 2 * img.height && block->cutAxis == 1 && w > 160));
  if (wide) {
    LayoutRegion* head = nullptr;
    int16_t k = 0;
    if ((rc = Layout_SplitAtWideGaps(img, d, block->Box(), &head, &k)) != 0) return rc;
    parts.Adopt(head);
  }
  // Without a split, a copy of the block becomes the sole part, so the loop below serves both
  // cases.
  if (parts.head == nullptr) {
    LayoutRegion* copy = parts.Add(block->Box(), d);
    if (copy == nullptr) return kCardNoMemory;
    copy->cutAxis = block->cutAxis;
  }
  for (LayoutRegion* p = parts.head; p != nullptr; p = p->next) {
    // The part sees the block's neighbours for its run checks.
    LayoutRegion view = *p;
    // The view is a local copy, so changing its links relinks neither p nor the block's
    // neighbours.
    view.prev = block->prev;
    view.next = block->next;
    view.direction = d;
    if ((rc = LinesOfPart(img, &view, d, result)) != 0) return rc;
  }
  for (LayoutRegion* r = result->head; r != nullptr; r = r->next) {
    // Regions still marked 2 take the block's direction. Those that already carry pieces keep
    // their box, the others are shrunk to their ink.
    r->direction = r->direction == 2 ? d : r->direction;
    if (r->pieces == nullptr) Tighten(img, r);
  }
  return 0;
}

}  // namespace

int32_t Layout_SplitBlocksIntoLines(const LineCanvas& img, int hint, LayoutRegion** list,
                                    int16_t* count) {
  // The fallback direction is taken from the whole list before any block is replaced, so lines cut
  // later do not sway it.
  const int def = Layout_MajorityDirection(*list, hint);
  for (LayoutRegion* b = *list; b != nullptr;) {
    // L is the expected line thickness: the smaller side of the region before, if that lies from
    // 25 to 40, otherwise 40.
    int L = 40;
    if (b->prev != nullptr) {
      L = std::min(Width1(b->prev->Box()), Height1(b->prev->Box()));
      if (L > 40 || L < 25) L = 40;
    }
    const bool horizontal = b->direction == 0 || (b->direction == 2 && def == 0);
    const int along = horizontal ? Width1(b->Box()) : Height1(b->Box());
    const int across = horizontal ? Height1(b->Box()) : Width1(b->Box());
    // With L = 40, a 60 by 60 block passes the first test (60 > 42) but fails each part of the
    // second and stays whole. A block 120 along and 30 across passes both and is cut.
    const bool cut = (2 * along > 5 * L || across > L + 2) &&
                     (along > 2 * L + 1 || across >= 2 * L + 2 || 13 * across <= 10 * along ||
                      10 * along <= 7 * across);
    if (!cut) {
      if (b->direction == 2) b->direction = def == 1 ? 1 : 0;
      b = b->next;
      continue;
    }
    RegionChain lines;
    const int32_t rc = SplitBlockIntoLines(img, list, b, def, &lines);
    if (rc != 0) return rc;
    *count = static_cast<int16_t>(*count - 1 + lines.count);
    // A block that gave no lines is dropped here, and the count above has already fallen by one.
    // The count must be updated first, because the replacement empties the chain.
    b = ReplaceRegion(list, b, &lines);
  }
  return 0;
}

int32_t Layout_BuildTextLines(const uint8_t* rec, int width, int height, int hint,
                              LayoutRegion** list, int16_t* count) {
  if (rec == nullptr || list == nullptr || count == nullptr || width < 1 || height < 1)
    return kCardBadArgument;
  *count = static_cast<int16_t>(CountRegions(*list));
  const LineCanvas img{rec, width, height};
  Layout_TightenRegions(rec, width, *list, 0);
  Layout_DropSparseBlocks(list, count);
  // Each stage works on the list the one before it left, and the first error skips the rest. The
  // list then stays as far as it got, still owned by the caller.
  int32_t rc = Layout_SplitBlocksIntoLines(img, hint, list, count);
  if (rc == 0) rc = Layout_SplitWideSingleLines(img, list, count);
  if (rc == 0) rc = Layout_MergeAndOrderLines(img, hint, list, count);
  if (rc == 0) rc = Layout_SplitLongLines(img, list, count);
  if (rc == 0) rc = Layout_FilterLines(img, list, count);
  if (rc != 0) return rc;
  for (LayoutRegion* r = *list; r != nullptr; r = r->next)
    if (r->direction == 1) ExchangeBox(r);
  Layout_RefineLineEdges(img, *list);
  return Layout_AddDefaultPieces(*list);
}
