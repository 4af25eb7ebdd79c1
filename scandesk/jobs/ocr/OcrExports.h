// The ocrcore calls the local OCR worker makes, as a table of function
// pointers: the real library's exports, or a test's stand-in.
#pragma once

#include "ocrcore/ocrcore.h"

struct OcrExports {
  int (*init)(char* dataFolder, unsigned outputIndex, int recognitionIndex, unsigned textCodeIndex);
  int (*term)();
  int (*recognizeFile)(char* imageFile, char* outputFile, int deskew, int mode);
  int (*recognizeMultiFile)(int count, char** imageFiles, char* outputFile, int deskew, int mode);
  int (*multiIdCard)(int count, char** imageFiles, char* outputFile);
  int (*multiNameCard)(int count, char** imageFiles, char* outputFile);
  int (*setCallBack)(OcrCancelProc cancel, OcrProgressProc progress);
};

// ocrcore's own exports (ordinals 1, 2, 3, 26, 27, 28 and 29), bound at
// load time.
OcrExports OcrcoreExports();
