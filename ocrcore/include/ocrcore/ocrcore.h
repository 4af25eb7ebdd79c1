// ocrcore's public face: the exported calls, their result codes, the
// callback types and the ordinal table that scandesk imports by. Strings are
// 8-bit strings in the system code page (UTF-8). The library keeps one engine
// per process and serves one caller thread at a time.
#pragma once

#include "records/linerecords.h"
#include "win/types.h"

// Progress of the multi-file and card calls, 0 to 100.
using OcrProgressProc = void (*)(int percent);
// Polled after each file of the multi-file and card calls; 1 stops the call.
using OcrCancelProc = int (*)();

// Result codes of the exports.
inline constexpr int kOcrOk = 0;
inline constexpr int kOcrNotReady = 1;          // no engine, or a start-up step failed
inline constexpr int kOcrBadInputType = 2;      // input extension not supported
inline constexpr int kOcrInputUnreadable = 3;   // missing, corrupt or oversized input
inline constexpr int kOcrLayoutFileFailed = 4;  // the .PST file cannot be created
inline constexpr int kOcrOutputNotWritten = 5;  // the output file cannot be written
inline constexpr int kOcrNothingRecognised = 6;
inline constexpr int kOcrCancelled = 11;        // cancel callback, or an exception
inline constexpr int kOcrBadArgument = 13;
inline constexpr int kOcrUnknownOutput = -1;    // output extension not a known format

extern "C" {

// 1: data folder (shorter than 255 characters), output index 0-5, recognition
// index 0-4, text code index 0-3.
VX_EXPORT int TQOCRInit70(char* dataFolder, unsigned outputIndex, int recognitionIndex,
                          unsigned textCodeIndex);
// 2
VX_EXPORT int TQOCRTerm70();
// 3: mode 1 and 2 lay the page out without blockcut's layout flag; 2 also
// keeps red seals apart.
VX_EXPORT int TQOCRRecognizeFile70(char* imageFile, char* outputFile, int deskew, int mode);
// 4
VX_EXPORT int TQOCRSetAttr70(unsigned outputIndex, unsigned recognitionIndex,
                             unsigned textCodeIndex);
// 5: clamped to 1..100.
VX_EXPORT int TQOCRSetPdfPressRatio70(int ratio);
// 6: 1 or 2.
VX_EXPORT int TQOCRSetPdfImageType70(int type);
// 7: -1 inverts every bilevel page, 0 when it reads as negative, 1 never.
VX_EXPORT int TQOCRSetImageColorInvert70(int invert);
// 23: the orientation probe.
VX_EXPORT int TQOCRGetImageOrientation70(char* imageFile);
// 26
VX_EXPORT int TQOCRRecognizeMultiFile70(int count, char** imageFiles, char* outputFile,
                                        int deskew, int mode);
// 27
VX_EXPORT int TQOCRMultiIDCard70(int count, char** imageFiles, char* outputFile);
// 28
VX_EXPORT int TQOCRMultiNameCard70(int count, char** imageFiles, char* outputFile);
// 29: either callback may be null.
VX_EXPORT int TQOCRSetCallBack70(OcrCancelProc cancel, OcrProgressProc progress);

}  // extern "C"

// 8: the window procedure of the line engines' window classes; C++ linkage,
// as a window procedure is exported under its decorated name.
VX_EXPORT LRESULT WndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// The ordinal table: ELF has no ordinals, so the exports go by name and the
// numbers scandesk imports by are kept here.
struct OcrcoreOrdinal {
  int ordinal;
  const char* name;
};
inline constexpr OcrcoreOrdinal kOcrcoreOrdinals[] = {
    {1, "TQOCRInit70"},
    {2, "TQOCRTerm70"},
    {3, "TQOCRRecognizeFile70"},
    {4, "TQOCRSetAttr70"},
    {5, "TQOCRSetPdfPressRatio70"},
    {6, "TQOCRSetPdfImageType70"},
    {7, "TQOCRSetImageColorInvert70"},
    {8, "WndProc"},
    {23, "TQOCRGetImageOrientation70"},
    {26, "TQOCRRecognizeMultiFile70"},
    {27, "TQOCRMultiIDCard70"},
    {28, "TQOCRMultiNameCard70"},
    {29, "TQOCRSetCallBack70"},
};
