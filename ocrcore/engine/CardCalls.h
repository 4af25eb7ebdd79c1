// The card calls: business cards through bizcardx, ID cards through idscanx,
// each card's fields into one table written as a single document page.
#pragma once

namespace ocr {

// 0; 1 without a card model folder or when the engine does not start; 3
// when none of the files gave a card image (nothing is written; files left
// out of a batch are named on stderr); 5 when the output cannot be written;
// 11 cancelled; 13 bad arguments; -1 an output no writer serves. Exceptions
// pass through, the engine released.
int RunNameCards(int count, char** imageFiles, const char* outputFile);
int RunIdCards(int count, char** imageFiles, const char* outputFile);

}  // namespace ocr
