// DocWriter: the export dispatcher that writes a chain of document pages in
// the format of a type code. 1 on success, 0 when nothing was written.
#pragma once

#include "ocrcore/docpage.h"
#include "win/types.h"

extern "C" VX_EXPORT int DocWriter(DocPage* pages, const char* outputPath, int typeCode);

// Ordinal table: ocrcore imports the export by ordinal 1; ELF binds by name.
inline constexpr struct {
  int ordinal;
  const char* name;
} kDocWriterOrdinals[] = {{1, "DocWriter"}};
