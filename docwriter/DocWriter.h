// DocWriter: the export dispatcher. One export: a type code picks a format
// library and a language letter; the library is loaded by bare name from
// this library's folder, its one entry called with the page list, the file
// name and the letter, and unloaded again before the call returns.
#pragma once

#include <cstdint>

#include "records/docpage.h"
#include "win/types.h"

extern "C" {
// The format library's result (1 written, 0 not), or 0 after one of the
// dispatcher's own messages. The page list stays the caller's.
VX_EXPORT int32_t DocWriter(DocPage* pages, const char* fileName, uint32_t typeCode);
using DocWriterProc = int32_t (*)(DocPage*, const char*, uint32_t);

// Every format library's entry.
using FormatEntryProc = int32_t (*)(DocPage*, const char*, int32_t);
}

namespace docwriter {

struct FormatTarget {
  const char* library;  // bare file name
  const char* entry;
  int32_t letter;
};

// The table entry of a type code; false for an unsupported code.
bool LookUpFormat(uint32_t typeCode, FormatTarget* out);

}  // namespace docwriter
