// A line recogniser that reads a rendered card's own characters: every
// drawn character whose centre lies inside a handed line image becomes one
// record of that line (cards not turned by quarter turns; a skewed card's
// characters are turned upright by the scene's skew).
#pragma once

#include <cstdint>

#include "seam/RecognitionSeam.h"
#include "testsupport/CardRenderer.h"

namespace cardtest {

// The card the recogniser answers for; it must outlive the runs.
void SetTruthCard(const RenderedCard* card);

// In place of Card_RecogniseLines: codes in GBK, class 'A', 0x10 at word
// ends, 0x80 on vertical lines, codeWord and digitCode 0; orientation 0.
int32_t TruthRecogniseLines(CardRun&, CharBuffer* result, uint8_t* orientation, int width, int height,
                            LineImage* lines, int count);

}  // namespace cardtest
