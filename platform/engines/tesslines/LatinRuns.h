// Latin words inside the lines of a CJK script that its model reads badly
// (Korean): that model turns Latin letters into digits, signs and jamo,
// now and then into a syllable. Such runs are read again with the English
// model, whose reading of the whole line keeps the Latin words as printed;
// syllables read beside such a run count with it when the English reading
// there shows lower-case letters standing on the x-height.
#pragma once

#include <string>
#include <vector>

#include "TessReader.h"

namespace tesslines {

// Whether a character (UTF-8) is of the line's own script.
using OwnScript = bool (*)(const std::string& utf8);
bool IsHangulSyllable(const std::string& utf8);

// Reads the runs of `line` (horizontal, read with the CJK model) that are
// not of the script again with `latin` and puts its characters, folded to
// ASCII, in their place. False when Tesseract fails.
bool ReadLatinRuns(Reader& latin, const PagePicture& page, Line& line, OwnScript own);

// Mends what the English model misreads in the Latin words of CJK faces
// (`run`: its reading of one stretch of a line): what is not ASCII or was
// read twice goes, a flat dash read as a tilde or a quote becomes a hyphen,
// c o s u v w x z on the x-height are small, and the upright stroke of l
// read as I, |, !, ( or ) is l among small letters and I among capitals.
// `size`: the line's character size, `top`: the top of its syllables.
void MendLatinRun(std::vector<Symbol>& run, const PixBits& bits, int size, int top);

}  // namespace tesslines
