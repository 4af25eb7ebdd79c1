// Spaces between the words of Korean lines, by the gaps the page shows:
// Hangul runs on inside a word and stands apart between words, Latin words
// inside the lines too. The reader's own word breaks fall between most
// syllables and its character boxes are loose, so each gap is the widest
// paper between neighbouring characters, measured on the page's ink; the
// gaps of a page fall into those inside words and the wider ones between
// words, and the split between the two decides.
#pragma once

#include "records/linerecords.h"

namespace rowsplitk {

// Rewrites the spaces before the characters of every line of `regions`
// (codes in code page 949) from the packed 1-bit page they were read from
// (rows of (width + 7) / 8 bytes, bit 1 black, leftmost pixel in the top
// bit): one space at a word gap, none elsewhere and before a line's first
// character. Between two ASCII characters the reader's own break stands
// where the page shows some paper. Vertical regions are measured down
// their columns.
void SetWordSpaces(_regioninfo* regions, const unsigned char* bits, int width, int height);

}  // namespace rowsplitk
