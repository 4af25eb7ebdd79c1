// Repeated glyphs of a page read alike. Print sets every copy of a character
// in one face and size with the same ink, and a model that misreads one copy
// often reads another right: the cells whose ink matches pixel for pixel
// (within a little noise) pool their readings, and each takes the reading
// with the most confidence summed over the copies.
#pragma once

#include <string>
#include <vector>

#include "TessReader.h"

namespace tesslines {

struct GlyphVote {
  Choice choice;
  float weight = 1.0f;  // how far the reader is trusted
};

struct GlyphVotes {
  Box ink;                       // the cell's ink on the page
  std::vector<GlyphVote> votes;  // each reading of it (one per model)
};

// Whether two ink boxes of `page` hold the same glyph: sizes alike and, at
// the best shift of a pixel or so, few pixels that differ.
bool SameGlyph(const PagePicture& page, const Box& a, const Box& b);

// For each cell, its group of copies on the page, named by one of its
// members (the cell itself when it has no copy, or no votes).
std::vector<size_t> GlyphGroups(const PagePicture& page, const std::vector<GlyphVotes>& cells);

// For each cell, the reading its copies agree on (the most weighted
// confidence summed over the group, its confidence the surest vote's);
// empty for a cell without votes, and, unless `lone`, for a cell without a
// copy elsewhere on the page (with `lone`, such a cell's own votes decide).
std::vector<Choice> AgreedReadings(const PagePicture& page, const std::vector<GlyphVotes>& cells,
                                   bool lone = false);

}  // namespace tesslines
