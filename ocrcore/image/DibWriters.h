// The file writers behind DibSave; each writes a finished file to `path`
// (a temporary file the caller renames) and returns true on success.
#pragma once

#include <cstdio>
#include <string>

#include "image/DibImage.h"

namespace ocr {

bool WriteBmpFile(const DibImage& image, std::FILE* file);
bool WritePnmFile(const DibImage& image, std::FILE* file, const DibSaveOptions& options);
bool WriteTiffFile(const DibImage& image, const std::string& path, const DibSaveOptions& options);
bool WriteJpegFile(const DibImage& image, std::FILE* file, const DibSaveOptions& options);
bool WritePngFile(const DibImage& image, std::FILE* file, const DibSaveOptions& options);

}  // namespace ocr
