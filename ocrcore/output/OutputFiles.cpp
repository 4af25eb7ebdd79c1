// Output files (see OutputFiles.h).
#include "output/OutputFiles.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cctype>

#include "DocWriter.h"
#include "docpage/DocPageBuild.h"
#include "image/ImageFile.h"
#include "layout/CTable.h"
#include "text/EscapedText.h"
#include "win/atomicfile.h"
#include "win/codepage.h"

namespace ocr {
namespace {

// A dot counts only after the last slash: "/a.b/page" becomes "/a.b/page.PST", while "/a/page.tif"
// becomes "/a/page.PST".
std::string WithExtension(const std::string& path, const char* extension) {
  const size_t slash = path.rfind('/');
  const size_t dot = path.rfind('.');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return path + extension;
  return path.substr(0, dot) + extension;
}

// Writes the low byte first whatever the machine's byte order. The unsigned copy keeps the shifts
// well defined for negative values; -1 gives four FF bytes.
void Put32(std::string& out, int32_t v) {
  const auto u = static_cast<uint32_t>(v);
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((u >> (8 * i)) & 0xFF));
}

// The file order is left, right, top, bottom, which differs from the order of RECT's members, so
// the struct cannot be copied as a block.
void PutBox(std::string& out, const RECT& r) {
  Put32(out, r.left);
  Put32(out, r.right);
  Put32(out, r.top);
  Put32(out, r.bottom);
}

// Writes rows, columns, the cell count of each row and then 18 values, or 72 bytes, per cell. A
// table without a grid is a single 0 in place of the row count, with no column count after it.
void PutGrid(std::string& out, const CTable& table) {
  const ZonerTable* grid = table.zonerTable;
  if (grid == nullptr) {
    Put32(out, 0);
    return;
  }
  Put32(out, grid->rows);
  Put32(out, grid->columns);
  // The counts of all rows come before the first cell, and rows may differ in length, so a reader
  // needs them to find where each row ends.
  for (int r = 0; r < grid->rows; ++r) Put32(out, grid->cellCounts[r]);
  for (int r = 0; r < grid->rows; ++r)
    for (int k = 0; k < grid->cellCounts[r]; ++k) {
      const ZonerCell& c = grid->cells[r][k];
      for (int32_t v : {c.firstColumn, c.firstRow, c.lastColumn, c.lastRow, c.left, c.top, c.right,
                        c.bottom, c.topBorder, c.topBorderWidth, c.leftBorder, c.leftBorderWidth,
                        c.bottomBorder, c.bottomBorderWidth, c.rightBorder, c.rightBorderWidth,
                        c.rowSpan, c.hasText})
        Put32(out, v);
    }
}

}  // namespace

unsigned CodePageOf(char outputLetter) {
  switch (outputLetter) {
    case 'B': return 950;
    case 'J': return 932;
    case 'H': return 949;
    default: return 936;
  }
}

// The whole extension must match, in either case, so "out.html" is unknown. With 'J', "out.rtf"
// gives 22. Code 0 is a valid PDF type; failure is kTypeUnknown.
int TypeCodeFor(char outputLetter, const std::string& outputPath) {
  // The slash needs no check here: for "/a.b/page" the extension becomes ".B/PAGE", which matches
  // no row.
  const size_t dot = outputPath.rfind('.');
  if (dot == std::string::npos) return kTypeUnknown;
  std::string ext = outputPath.substr(dot);
  // The cast matters for path bytes above 7F, since toupper is undefined for negative values other
  // than EOF.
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

std::string TextFileBytes(const COCREngine& engine) {
  const auto text = TextOf(engine);
  return TextInCode(DecodedBytes(text.data(), text.data() + text.size()),
                    CodePageOf(engine.outputLetter), engine.textCode);
}

std::string TextInCode(std::string plain, unsigned codePage, char textCode) {
  // Other text codes keep the bytes of the code page unchanged, without a round trip through
  // UTF-16.
  if (textCode != 'T' && textCode != 'U') return plain;
  // The conversion substitutes for what the code page cannot decode.
  const std::u16string wide = win::ToUtf16(plain, codePage);
  if (textCode == 'U') return win::FromUtf16(wide, CP_UTF8);
  std::string bytes;
  bytes.reserve(wide.size() * 2);
  for (char16_t u : wide) {
    // Low byte first, to agree with the FF FE mark: U+4E2D is written as 2D 4E. A surrogate pair
    // goes out as its two units in turn.
    bytes.push_back(static_cast<char>(u & 0xFF));
    bytes.push_back(static_cast<char>(u >> 8));
  }
  return bytes;
}

bool WriteTextFile(const COCREngine& engine, std::string& contents) {
  contents += TextFileBytes(engine);
  return true;
}

bool WriteFileReplacing(const std::string& path, const std::string& contents) {
  return win::WriteFileAtomically(path, contents).ok;
}

int WriteOutput(COCREngine& engine, const std::string& outputPath) {
  const int type = TypeCodeFor(engine.outputLetter, outputPath);
  if (type == kTypeUnknown) return 0;
  if (type == kTypeText) {
    // The mark has to be in contents first, because WriteTextFile appends behind it.
    std::string contents = ByteOrderMark(engine.textCode);
    WriteTextFile(engine, contents);
    return WriteFileReplacing(outputPath, contents) ? 1 : 0;
  }
  // The page built here is owned by this function and is freed after DocWriter whether or not the
  // writing worked. A null page, as a blank page gives for RTF, returns 0 with no file written.
  DocPage* page = BuildDocPage(engine, type);
  if (page == nullptr) return 0;
  if (engine.page) page->dpi = engine.page->dpi;
  const int written = DocWriter(page, outputPath.c_str(), type);
  DocPageFree(page);
  return written == 1 ? 1 : 0;
}

// The layout root must exist; WriteLayoutFile checks that first. The three tag bytes come before
// everything else, so the 32-bit values behind them are not aligned in the file.
std::string LayoutFileBytes(const COCREngine& engine, const char tag[3]) {
  std::string out(tag, 3);
  const CImageBound& root = *engine.layoutRoot;
  PutBox(out, root.Rect());
  // The seal is counted as a block although it is no child of the root: two children and a seal
  // give 3. Its entry, of kind 32, must then follow the children below.
  Put32(out, root.GetCount() + (root.sealRect ? 1 : 0));
  for (int i = 0; i < root.GetCount(); ++i) {
    const CRectRoot& b = *root.Child(i);
    PutBox(out, b.Rect());
    Put32(out, b.kind);
    // An entry with the table bit always carries grid data, if only a 0, so that a reader going by
    // the kind stays in step.
    if (b.kind & kKindTable) {
      const auto* table = dynamic_cast<const CTable*>(&b);
      if (table != nullptr) PutGrid(out, *table);
      else Put32(out, 0);
    }
  }
  if (root.sealRect) {
    PutBox(out, *root.sealRect);
    Put32(out, 32);
  }
  if (engine.resultsLoaded) {
    const auto text = TextOf(engine);
    const auto records = RecordsOf(engine);
    Put32(out, static_cast<int32_t>(text.size()));
    out.append(reinterpret_cast<const char*>(text.data()), text.size());
    // The records of the characters and the spare one, zeroed.
    const size_t used = std::min(records.size(), engine.charRecordCursor * kCharRecordBytes);
    out.append(reinterpret_cast<const char*>(records.data()), used);
    out.append(kCharRecordBytes, '\0');
  }
  return out;
}

// Compares device and inode, so different spellings of a path also match. If either path cannot be
// read by stat the answer is false.
bool IsSameFile(const std::string& a, const std::string& b) {
  struct stat sa, sb;
  return ::stat(a.c_str(), &sa) == 0 && ::stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev &&
         sa.st_ino == sb.st_ino;
}

namespace {

// Removes a layout file unless it is the page.
void DeleteUnlessPage(const std::string& layoutPath, const std::string& pagePath) {
  if (!IsSameFile(layoutPath, pagePath)) ::unlink(layoutPath.c_str());
}

}  // namespace

void DeleteLayoutFiles(const std::string& pagePath) {
  DeleteUnlessPage(WithExtension(pagePath, ".PST"), pagePath);
  DeleteUnlessPage(WithExtension(pagePath, ".BKI"), pagePath);
}

int WriteLayoutFile(COCREngine& engine) {
  const std::string pst = WithExtension(engine.pagePath, ".PST");
  const std::string bki = WithExtension(engine.pagePath, ".BKI");
  // With nothing to describe, a layout file from an earlier run is removed so that it cannot be
  // taken for this page's, and that counts as success.
  if (!engine.page || !engine.layoutRoot ||
      (engine.layoutRoot->GetCount() == 0 && !engine.layoutRoot->sealRect)) {
    DeleteUnlessPage(pst, engine.pagePath);
    return 1;
  }
  // Checked before anything is written, since replacing the .PST file would otherwise overwrite
  // the page itself.
  if (IsSameFile(pst, engine.pagePath)) return 0;
  char tag[3] = {0, 0, 0};
  const std::string& path = engine.pagePath;
  // Takes the last three characters of the path, so "/a/page.tif" gives "tif". A shorter path
  // fills from the front: "ab" gives 'a', 'b', 0.
  for (size_t i = 0; i < 3 && i < path.size(); ++i) tag[i] = path[path.size() - std::min<size_t>(3, path.size()) + i];
  if (engine.pageRewritten && !IsSameFile(bki, engine.pagePath)) {
    // The tag names the copy only when the copy was saved.
    CTIFFImageFile copy(bki);
    if (copy.Write(*engine.page) == 1) {
      // Cleared only after a successful save, so a failed copy is tried again on the next call.
      engine.pageRewritten = 0;
      tag[0] = 'B';
      tag[1] = 'K';
      tag[2] = 'I';
    }
  }
  return WriteFileReplacing(pst, LayoutFileBytes(engine, tag)) ? 1 : 0;
}

}  // namespace ocr
