// Scores of a reading against the text a page prints, beside the character
// error rate of TextPages.h: where the spaces fall, whether the Latin words
// inside CJK text come out as printed, and middle dots in any of their forms.
#pragma once

#include <QString>

namespace textpages {

// Word breaks inside lines: the pairs of neighbouring characters both texts
// hold (aligned by edit distance, white space left out), and whether each
// text has a space between them. Pairs across a line end of `want` are not
// counted; a line end in `got` counts as a space.
struct SpaceScore {
  int both = 0;       // a space in both
  int gotOnly = 0;    // a space read where the page has none
  int wantOnly = 0;   // a space of the page not read
  double Precision() const { return both + gotOnly ? double(both) / (both + gotOnly) : 1.0; }
  double Recall() const { return both + wantOnly ? double(both) / (both + wantOnly) : 1.0; }
};
SpaceScore ScoreSpaces(const QString& got, const QString& want);

// The runs of ASCII (no white space) holding a letter that `want` prints,
// and how many of them `got` gives back whole and in order, as runs of their
// own (not inside a longer run of ASCII).
struct WordScore {
  int found = 0;
  int total = 0;
  double Share() const { return total ? double(found) / total : 1.0; }
};
WordScore ScoreLatinWords(const QString& got, const QString& want);

// How many runs of `n` characters (white space left out) `got` holds more
// often than `want` does: a line, or part of one, read twice.
int RepeatedRuns(const QString& got, const QString& want, int n);

// `text` with every middle dot as U+00B7.
QString FoldMiddleDots(const QString& text);
// How many middle dots `text` holds, in any form.
int CountMiddleDots(const QString& text);

}  // namespace textpages
