// Splits the gaps between neighbouring characters of a line into letter gaps
// and word spaces from their widths alone.
#pragma once

// gaps holds n + 1 entries (entry n is written); kinds n entries, where 2
// marks a gap fixed by the caller (never changed, never counted); the others
// become 1 (word space) or 0 (letter gap). 1; with n < 1 nothing is
// written.
int Latin_ClassifyGaps(int* gaps, int* kinds, int n, int threshold);
