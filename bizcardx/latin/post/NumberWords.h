// Numbers read with letters in them: inside a word made mostly of figures,
// after a number label (Tel, Fax, Room, ...) or beside a group of figures, a
// letter that looks like a digit ('l', 'q', 'z', 't', ...) is read again
// among the digit classes of the models, and kept as the digit when the
// classifier finds the digit about as near as any class; a cell like "n" or
// "u" that splits into two digit-wide stems reads as two digits, a small
// letter (or letters read from one cell) as wide as several figures at the
// line's figure pitch as that many, and a mark between figures as high as
// they are as a figure. A dot cut off a figure through its ink rejoins it.
// E-mail and web addresses and words of the word list are left alone. A letter
// after a figure whose ink is one stroke leaning right is a slash ("12VF"
// for "12/F"), a cell of a figure and such a stroke both. A stop
// between two groups of figures that reaches below them is their comma. A
// word's last letter read with its colon as one cell before a number is
// read apart from the colon.
#pragma once

#include "Records.h"

struct LatinRunContext;

// Every line of every region; the run's field image must be set.
void Latin_ReadNumberWords(LatinRunContext& run, LatinLineResult* regions);
