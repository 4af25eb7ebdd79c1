// The output files of a recognised page: the document the caller named (a
// text file written here, any other format through DocWriter) and the
// layout file beside the page.
#pragma once

#include <cstdio>
#include <string>

#include "engine/COCREngine.h"

namespace ocr {

inline constexpr int kTypeText = 99;
inline constexpr int kTypeUnknown = -1;

// The type code of `outputPath` for `outputLetter`: 99 for .TXT, the
// DocWriter codes of .PDF, .HTM, .RTF and .XLS, -1 for anything else.
int TypeCodeFor(char outputLetter, const std::string& outputPath);
// The byte-order mark of a text code ('T' FF FE, 'U' EF BB BF, else none).
std::string ByteOrderMark(char textCode);
// Writes the single-file output. 1 when written, 0 when the text file
// cannot be opened or written, or there is no page to hand to DocWriter.
int WriteOutput(COCREngine& engine, const std::string& outputPath);
// Appends the engine's text to `file` in its text code; false when the
// write fails.
bool WriteTextFile(COCREngine& engine, std::FILE* file);
// Writes the .PST file beside the page; 0 when it cannot be created.
int WriteLayoutFile(COCREngine& engine);

}  // namespace ocr
