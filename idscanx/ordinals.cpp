// The export table by ordinal, as the library's callers number it. ELF
// binds by name; the array documents the numbering and keeps it checked.
#include "idscanx/idscanx.h"

namespace idscanx {

struct OrdinalEntry {
  int ordinal;
  const char* name;
  const void* address;
};

extern const OrdinalEntry kOrdinals[9];
const OrdinalEntry kOrdinals[9] = {
    {1, "TQOCR_IdScanXInit", reinterpret_cast<const void*>(&TQOCR_IdScanXInit)},
    {2, "TQOCR_IdScanX", reinterpret_cast<const void*>(&TQOCR_IdScanX)},
    {3, "TQOCR_IdScanXExit", reinterpret_cast<const void*>(&TQOCR_IdScanXExit)},
    {4, "TQOCR_IDNumberRcg", reinterpret_cast<const void*>(&TQOCR_IDNumberRcg)},
    {5, "TQOCR_IdScanXBoth", reinterpret_cast<const void*>(&TQOCR_IdScanXBoth)},
    {6, "JpegFileToRawFile", reinterpret_cast<const void*>(&JpegFileToRawFile)},
    {7, "JpegConvert_ReadImageData", reinterpret_cast<const void*>(&JpegConvert_ReadImageData)},
    {8, "JpegConvert_WriteImageData", reinterpret_cast<const void*>(&JpegConvert_WriteImageData)},
    {9, "JpegConvert_FreeImage", reinterpret_cast<const void*>(&JpegConvert_FreeImage)},
};

}  // namespace idscanx
