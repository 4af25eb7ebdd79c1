// The output files of a recognised page: the document the caller named (a
// text file written here, any other format through DocWriter), the layout
// file beside the page and the deskewed copy of the page.
#pragma once

#include <cstdint>
#include <string>

#include "engine/COCREngine.h"

namespace ocr {

inline constexpr int kTypeText = 99;
inline constexpr int kTypeUnknown = -1;

// The code page of an output letter ('B' 950, 'J' 932, 'H' 949, else 936).
unsigned CodePageOf(char outputLetter);
// The type code of `outputPath` for `outputLetter`: 99 for .TXT, the
// DocWriter codes of .PDF, .HTM, .RTF and .XLS, -1 for anything else.
int TypeCodeFor(char outputLetter, const std::string& outputPath);
// The byte-order mark of a text code ('T' FF FE, 'U' EF BB BF, else none).
std::string ByteOrderMark(char textCode);
// The engine's text as the bytes of a text file in its text code, without
// the byte-order mark: decoded, then UTF-16LE ('T'), UTF-8 ('U') or the
// letter's code page as it is ('S', 'D').
std::string TextFileBytes(const COCREngine& engine);
// Text of `codePage` as the bytes of a text file in `textCode`, without the
// byte-order mark.
std::string TextInCode(std::string plain, unsigned codePage, char textCode);
// Writes the single-file output. 1 when written; 0 when the output could
// not be written (the old file then stays) or there was no page to write.
int WriteOutput(COCREngine& engine, const std::string& outputPath);
// Appends the engine's text to `contents` in its text code.
bool WriteTextFile(const COCREngine& engine, std::string& contents);
// Writes `contents` to `path` through a temporary file renamed over it.
bool WriteFileReplacing(const std::string& path, const std::string& contents);
// The .PST layout file's bytes.
std::string LayoutFileBytes(const COCREngine& engine, const char tag[3]);
// Writes the .PST file beside the page (and the .BKI copy of a rewritten
// page); 0 when it cannot be created or would be the page itself. A .BKI
// name that is the page (page.BKI, or a link to the page) is not written.
int WriteLayoutFile(COCREngine& engine);
// Deletes the page's .PST and .BKI files, except a name that is the page
// itself.
void DeleteLayoutFiles(const std::string& pagePath);
// Whether both paths name one existing file: symlinks followed, hard links
// alike.
bool IsSameFile(const std::string& a, const std::string& b);

}  // namespace ocr
