/*
 * Passes a document to the format library that its type code selects. LookUpFormat finds the
 * library, entry name and language letter in a fixed table, and DocWriter loads, resolves and
 * calls in that order. A failed step shows one message and returns 0 before the next is tried;
 * once the entry runs, its result is handed on unchanged.
 */
#include "DocWriter.h"

#include <string>

#include "win/dynlib.h"
#include "win/messagebox.h"

namespace docwriter {
namespace {

struct Row {
  uint32_t code;
  FormatTarget target;
};

// Searched from the top, so gaps such as 8, 9 or 18 need no rows. Three RTF libraries share the
// entry name RtfOut with RtfOut.dll, so the library name tells them apart: 11 gives RtfPlain.dll,
// RtfOut, 'B'.
constexpr Row kFormats[] = {
    {0, {"pdfmaker.dll", "PdfMaker", 'G'}},  {1, {"HtmlOut.dll", "HtmlOut", 'G'}},
    {2, {"RtfOut.dll", "RtfOut", 'G'}},      {3, {"RtfOut.dll", "RtfOut", 'B'}},
    {4, {"HtmlOut.dll", "HtmlOut", 'B'}},    {5, {"XlsOut.dll", "XlsOut", 'G'}},
    {6, {"XlsOut.dll", "XlsOut", 'B'}},      {7, {"DocxOut.dll", "DocxOut", 'G'}},
    {10, {"RtfPlain.dll", "RtfOut", 'G'}},   {11, {"RtfPlain.dll", "RtfOut", 'B'}},
    {12, {"RtfFlow.dll", "RtfOut", 'G'}},    {13, {"RtfFlow.dll", "RtfOut", 'B'}},
    {14, {"RtfA4.dll", "RtfOut", 'G'}},      {15, {"RtfA4.dll", "RtfOut", 'B'}},
    {16, {"pdfmaker.dll", "PdfMaker", 'B'}}, {17, {"DocxOut.dll", "DocxOut", 'B'}},
    {20, {"pdfmaker.dll", "PdfMaker", 'J'}}, {21, {"HtmlOut.dll", "HtmlOut", 'J'}},
    {22, {"RtfOut.dll", "RtfOut", 'J'}},     {23, {"XlsOut.dll", "XlsOut", 'J'}},
    {24, {"DocxOut.dll", "DocxOut", 'J'}},   {30, {"pdfmaker.dll", "PdfMaker", 'K'}},
    {31, {"HtmlOut.dll", "HtmlOut", 'K'}},   {32, {"RtfOut.dll", "RtfOut", 'K'}},
    {33, {"XlsOut.dll", "XlsOut", 'K'}},     {34, {"DocxOut.dll", "DocxOut", 'K'}},
    {40, {"UomlOut.dll", "UomlOut", 'G'}},   {41, {"DolOut.dll", "DolOut", 'B'}},
    {42, {"DolOut.dll", "DolOut", 'J'}},     {43, {"DolOut.dll", "DolOut", 'K'}},
};

}  // namespace

// Leaves *out untouched when the code is not found.
bool LookUpFormat(uint32_t typeCode, FormatTarget* out) {
  for (const Row& r : kFormats) {
    if (r.code == typeCode) {
      *out = r.target;
      return true;
    }
  }
  return false;
}

}  // namespace docwriter

// The try block spans the whole body so that no C++ exception crosses the C interface; a caught
// one gives 0 without a message from here.
extern "C" VX_EXPORT int32_t DocWriter(DocPage* pages, const char* fileName, uint32_t typeCode) try {
  docwriter::FormatTarget target{};
  if (!docwriter::LookUpFormat(typeCode, &target)) {
    MessageBoxA(nullptr, "不支持此格式的文件!", "DocWriter", MB_OK);
    return 0;
  }
  // Loaded from this library's own folder, never the current directory.
  win::Library library(LoadLibraryA(target.library));
  if (!library) {
    const std::string text = std::string("DocWriter.dll调用") + target.library + "失败！";
    MessageBoxA(nullptr, text.c_str(), nullptr, MB_OK);
    return 0;
  }
  // The pointer is valid only while library is in scope, so the call must be made before this
  // function returns.
  auto entry = library.Symbol<FormatEntryProc>(target.entry);
  if (entry == nullptr) {
    const std::string text =
        std::string("DocWriter.dll调用") + target.library + "时GetProcAddress失败！";
    MessageBoxA(nullptr, text.c_str(), nullptr, MB_OK);
    return 0;
  }
  return entry(pages, fileName, target.letter);
} catch (...) {
  return 0;
}
