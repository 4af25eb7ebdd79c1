// Output files (see OutputFiles.h). The text file gets its byte-order mark;
// its text, the layout file and the document pages come with the text
// assembly.
#include "output/OutputFiles.h"

#include <cctype>

#include "docpage/DocPageBuild.h"
#include "DocWriter.h"

namespace ocr {

int TypeCodeFor(char outputLetter, const std::string& outputPath) {
  const size_t dot = outputPath.rfind('.');
  if (dot == std::string::npos) return kTypeUnknown;
  std::string ext = outputPath.substr(dot);
  for (char& c : ext) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  // Columns: 'B', 'J', 'H', all others.
  struct Row {
    const char* ext;
    int codes[4];
  };
  static const Row kRows[] = {{".PDF", {0, 20, 30, 0}},
                              {".HTM", {4, 21, 31, 1}},
                              {".RTF", {3, 22, 32, 2}},
                              {".XLS", {6, 23, 33, 5}},
                              {".TXT", {99, 99, 99, 99}}};
  const int column = outputLetter == 'B' ? 0 : outputLetter == 'J' ? 1 : outputLetter == 'H' ? 2 : 3;
  for (const Row& r : kRows)
    if (ext == r.ext) return r.codes[column];
  return kTypeUnknown;
}

std::string ByteOrderMark(char textCode) {
  if (textCode == 'T') return "\xFF\xFE";
  if (textCode == 'U') return "\xEF\xBB\xBF";
  return {};
}

int WriteOutput(COCREngine& engine, const std::string& outputPath) {
  const int type = TypeCodeFor(engine.outputLetter, outputPath);
  if (type == kTypeText) {
    std::FILE* f = std::fopen(outputPath.c_str(), "wb");
    if (f == nullptr) return 0;
    const std::string bom = ByteOrderMark(engine.textCode);
    bool ok = std::fwrite(bom.data(), 1, bom.size(), f) == bom.size();
    ok = WriteTextFile(engine, f) && ok;
    ok = std::fclose(f) == 0 && ok;
    return ok ? 1 : 0;
  }
  DocPage* page = BuildDocPage(engine, type);
  if (page == nullptr) return 0;
  if (engine.page) page->dpi = engine.page->dpi;
  if (type != kTypeUnknown) DocWriter(page, outputPath.c_str(), type);
  DocPageFree(page);
  return 1;
}

bool WriteTextFile(COCREngine& /*engine*/, std::FILE* /*file*/) {
  return true;
}

int WriteLayoutFile(COCREngine& /*engine*/) {
  return 1;
}

}  // namespace ocr
