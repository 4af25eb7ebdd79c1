// Result text assembly (see ResultText.h).
#include "text/ResultText.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "layout/CTable.h"
#include "table/TableText.h"

namespace ocr {
namespace {

// A distance equal to a limit still gets the better letter. The unsure limit is tested first, so
// 'D' is left for distances above doubtful but not above unsure.
char Certainty(int distance, CertaintyLimits limits) {
  if (distance > limits.unsure) return 'E';
  if (distance > limits.doubtful) return 'D';
  return 'A';
}

// The two bits are mapped one by one, not shifted, and the rest are dropped: 0x300 becomes 0x202.
int32_t CharFlags(uint32_t attributes) {
  int32_t flags = 0;
  if (attributes & 0x100) flags |= 0x200;
  if (attributes & 0x200) flags |= 0x2;
  return flags;
}

// A code below 256 is stored in the high byte.
uint16_t CandidateCode(uint16_t code) {
  // 'A' (0x41) becomes 0x4100, so its low byte is 0, like the zero first byte of a one-byte
  // character's escape.
  return code < 256 ? static_cast<uint16_t>(code << 8) : code;
}

void AppendRecord(Bytes& records, const DocCharBox& box) {
  const auto* p = reinterpret_cast<const uint8_t*>(&box);
  records.insert(records.end(), p, p + kCharRecordBytes);
}

// The zeroed record that closes the list; callers subtract it when they count characters.
void AppendSpare(Bytes& records) { records.insert(records.end(), kCharRecordBytes, 0); }

void AppendSpaces(Bytes& text, int spaces) {
  // The test also keeps a negative count from turning into a huge size_t.
  if (spaces > 0) text.insert(text.end(), static_cast<size_t>(spaces), ' ');
}

void AppendLineEnd(Bytes& text) {
  text.push_back('\r');
  text.push_back('\n');
}

// Values out of range stick at the limit instead of wrapping: 40000 becomes 32767, and in ClampU16
// below -5 becomes 0.
int16_t Clamp16(long v) { return static_cast<int16_t>(std::clamp<long>(v, INT16_MIN, INT16_MAX)); }
uint16_t ClampU16(long v) { return static_cast<uint16_t>(std::clamp<long>(v, 0, UINT16_MAX)); }

// English codes above 128 cannot be shown in GBK text.
uint16_t EnglishCode(uint16_t code, bool keepHigh) { return code > 128 && !keepHigh ? '~' : code; }

// Walks regions, lines, words and characters, growing text and records in step so that the index
// in an escape is the position of its record. Spaces and line ends go into the text alone.
void FillEnglish(const _regioninfoeng* regions, CertaintyLimits limits, bool keepHigh, Bytes& text,
                 Bytes& records) {
  size_t index = 0;
  int block = -1;
  for (const _regioninfoeng* r = regions; r != nullptr; r = r->next) {
    bool counted = false;
    int lineNo = 0;
    for (const ResultLineEng* l = r->first; l != nullptr; l = l->next, ++lineNo) {
      int charNo = 0;
      for (const ResultWordEng* w = l->first; w != nullptr; w = w->next) {
        AppendSpaces(text, w->spaces);
        for (const ResultCharEng* c = w->first; c != nullptr; c = c->next, ++charNo) {
          // The block number moves on at a region's first character, so a region without
          // characters uses none and the numbers stay consecutive from 0.
          if (!counted) {
            ++block;
            counted = true;
          }
          DocCharBox box{};
          box.lineLeft = l->left;
          box.lineTop = l->top;
          box.lineHeight = Clamp16(l->bottom - l->top + 1);
          box.lineWidth = Clamp16(l->right - l->left + 1);
          box.block = Clamp16(block);
          // One byte each for the line and character numbers: they start again at 0 after 255.
          box.line = static_cast<uint8_t>(lineNo);
          box.lineAttribute = 0;
          box.character = static_cast<uint8_t>(charNo);
          box.fontClass = static_cast<uint8_t>(c->flags & 0x7F);
          box.top = ClampU16(c->top);
          box.left = ClampU16(c->left);
          // Edges are inclusive: top 10 and bottom 19 make a height of 10. Reversed edges still
          // give 1.
          box.height = Clamp16(std::max(1, c->bottom - c->top + 1));
          box.width = Clamp16(c->right - c->left + 1);
          box.certainty = Certainty(c->distance, limits);
          const int n = std::clamp<int>(c->candidateCount, 0, 10);
          for (int k = 0; k < n; ++k) box.codes[k] = CandidateCode(EnglishCode(c->codes[k], keepHigh));
          box.flags = CharFlags(c->flags);
          // The record is added only if the text took an escape for it. The index goes on counting
          // either way, so once past the limit the characters that follow stay plain text.
          if (AppendCharacter(text, EnglishCode(c->codes[0], keepHigh), index)) AppendRecord(records, box);
          ++index;
        }
      }
      // A line without characters gets its CR LF too. Assembly deals text out by line counts, so a
      // missing end would shift the blocks after it.
      AppendLineEnd(text);
    }
  }
  AppendSpare(records);
}

// Takes up to `count` whole lines from `from` at `*cursor`.
void TakeLines(const Bytes& from, size_t* cursor, int count, Bytes& to) {
  // The cursor moves past what was taken, so successive calls deal the text out in order. A count
  // of 0 takes nothing, and too few remaining lines give just what is left.
  const uint8_t* base = from.data();
  const uint8_t* end = base + from.size();
  const uint8_t* p = base + *cursor;
  for (int taken = 0; taken < count && p < end;) {
    const size_t n = ItemLength(p, end);
    to.insert(to.end(), p, p + n);
    if (n == 1 && p[0] == '\n') ++taken;
    p += n;
  }
  *cursor = static_cast<size_t>(p - base);
}

// Splits lines taken for a cell into its lines without CR LF.
std::vector<CellLine> CellLines(const COCREditor& editor, const Bytes& lines) {
  // A line gets its top and height from the record of its first escape; one made of plain
  // characters alone keeps the defaults of CellLine.
  std::vector<CellLine> out;
  const uint8_t* end = lines.data() + lines.size();
  CellLine current;
  bool positioned = false;
  for (const uint8_t* p = lines.data(); p < end;) {
    const size_t n = ItemLength(p, end);
    if (n == 1 && (p[0] == '\r' || p[0] == '\n')) {
      // CR is dropped and LF closes the line, even an empty one. The reset is needed because
      // `current` has just been moved from.
      if (p[0] == '\n') {
        out.push_back(std::move(current));
        current = {};
        positioned = false;
      }
    } else {
      if (!positioned && IsEscape(p, end)) {
        const DocCharBox box = RecordAt(editor, EscapeIndex(p));
        current.top = box.lineTop;
        current.height = box.lineHeight;
        positioned = true;
      }
      current.text.insert(current.text.end(), p, p + n);
    }
    p += n;
  }
  // Text after the last LF still counts as a line; an empty remainder does not.
  if (!current.text.empty()) out.push_back(std::move(current));
  return out;
}

bool IsText(const CRectRoot& n) { return (n.kind & kKindTextBits) != 0; }

// Deals the loaded lines out to the layout's blocks in order, drawing tables as grids. It needs
// freshly loaded text: the cells keep their recognised line counts, so a second run would take
// grid rules for cell text.
bool Assemble(COCREngine& engine) {
  // Without a layout the text stays as loaded, which counts as success.
  if (!engine.layoutRoot) return true;
  try {
    const auto current = TextOf(engine);
    // The source is a copy that the cursor runs through once. The records are left alone, as
    // CellLines still reads line positions from them.
    const Bytes copy(current.begin(), current.end());
    Bytes text;
    // Rules and padding make the result longer than the source; the vector can still grow beyond
    // this reserve.
    text.reserve(copy.size() + copy.size() / 2);
    size_t cursor = 0;
    const BoxSet& set = BoxSetFor(engine.outputLetter, engine.textCode);
    CImageBound& root = *engine.layoutRoot;
    for (int i = 0; i < root.GetCount(); ++i) {
      CRectRoot* block = root.Child(i);
      if (auto* table = dynamic_cast<CTable*>(block)) {
        if (table->zonerTable == nullptr) continue;
        const ZonerTable& grid = *table->zonerTable;
        std::vector<CellText> cells;
        for (int c = 0; c < table->GetCount(); ++c) {
          const ZonerCell* z = TableCellBox(grid, c);
          if (z == nullptr) break;
          Bytes lines;
          TakeLines(copy, &cursor, std::max(0, table->Child(c)->textLines), lines);
          // The last row is kept from falling above the first, so a cell covers at least one row.
          cells.push_back({z->firstColumn, z->lastColumn, z->firstRow,
                           std::max(z->firstRow, z->lastRow), CellLines(engine, lines)});
        }
        const RECT r = table->Rect();
        // The table's own count becomes the number of lines drawn, such as 5 for a 2 x 2 table
        // with one line per row.
        table->textLines = RenderTableText(cells, grid.columns, grid.rows,
                                           TableRowTops(grid, std::max<LONG>(r.top, 0)), text, set);
      } else if (IsText(*block) && block->textLines > 0) {
        TakeLines(copy, &cursor, block->textLines, text);
      }
    }
    // StoreText frees the old text first, so if it fails the text is empty, whereas running out of
    // memory earlier leaves the old text in place.
    return StoreText(engine, text);
  } catch (const std::bad_alloc&) {
    return false;
  }
}

}  // namespace

void FillFromRegions(const _regioninfo* regions, Bytes& text, Bytes& records) {
  size_t index = 0;
  int block = -1;
  for (const _regioninfo* r = regions; r != nullptr; r = r->next) {
    // Bit 0 of the region's flags selects vertical writing, where the record's axes are swapped.
    const bool vertical = (r->flags & 1) != 0;
    bool counted = false;
    int lineNo = 0;
    for (const ResultLine* l = r->first; l != nullptr; l = l->next, ++lineNo) {
      int charNo = 0;
      for (const ResultChar* c = l->first; c != nullptr; c = c->next, ++charNo) {
        if (!counted) {
          ++block;
          counted = true;
        }
        DocCharBox box{};
        if (vertical) {
          // A vertical line is placed by its right edge, and its height is the extent across the
          // column.
          box.lineLeft = Clamp16(l->right);
          box.lineHeight = Clamp16(l->right - l->left + 1);
        } else {
          box.lineLeft = Clamp16(l->left);
          box.lineHeight = Clamp16(l->bottom - l->top + 1);
        }
        box.lineTop = Clamp16(l->top);
        box.block = Clamp16(block);
        box.line = static_cast<uint8_t>(lineNo);
        box.lineAttribute = static_cast<uint8_t>(l->charCount & 0xFF);
        box.character = static_cast<uint8_t>(charNo);
        // The top bit marks vertical writing, so the class itself keeps seven bits.
        box.fontClass = static_cast<uint8_t>((vertical ? 0x80 : 0) | (c->flags & 0x7F));
        if (vertical) {
          // A character from left 50 to right 79 and top 10 to bottom 29 is stored with top 79,
          // left 10, height 30 and width 20.
          box.top = ClampU16(c->right);
          box.left = ClampU16(c->top);
          box.height = Clamp16(c->right - c->left + 1);
          box.width = Clamp16(std::max(1, c->bottom - c->top + 1));
        } else {
          box.top = ClampU16(c->top);
          box.left = ClampU16(c->left);
          box.height = Clamp16(c->bottom - c->top + 1);
          box.width = Clamp16(c->right - c->left + 1);
        }
        box.certainty = Certainty(c->distance, kCjkCertainty);
        const int n = std::clamp<int>(c->candidateCount, 0, 10);
        for (int k = 0; k < n; ++k) box.codes[k] = CandidateCode(c->codes[k]);
        box.flags = CharFlags(c->flags);
        // Spaces go in front of their character and take no record or index.
        AppendSpaces(text, c->spaces);
        if (AppendCharacter(text, c->codes[0], index)) AppendRecord(records, box);
        ++index;
      }
      AppendLineEnd(text);
    }
  }
  // A page without lines still gets one CR LF, so the text is not empty.
  if (text.empty()) AppendLineEnd(text);
  AppendSpare(records);
}

void FillFromEnglishRegions(const _regioninfoeng* regions, CertaintyLimits limits, Bytes& text,
                            Bytes& records) {
  // Codes above 128 appear as '~' here, in the text and in the candidates alike.
  FillEnglish(regions, limits, false, text, records);
}

bool LoadLineResults(COCREngine& engine, const _regioninfo* regions) {
  engine.FreeResults();
  try {
    Bytes text, records;
    FillFromRegions(regions, text, records);
    // The spare is not a character: three characters make four records, and 4 - 1 = 3 is passed
    // on.
    if (!StoreResults(engine, text, records, records.size() / kCharRecordBytes - 1)) return false;
  } catch (const std::bad_alloc&) {
    engine.FreeResults();
    return false;
  }
  // Set only once both buffers are in place, since MergeEnglishResults goes by it to decide
  // whether there are old results to keep.
  engine.resultsLoaded = true;
  return true;
}

bool LoadEnglishResults(COCREngine& engine, const _regioninfoeng* regions) {
  engine.FreeResults();
  try {
    Bytes text, records;
    FillEnglish(regions, kEnglishCertainty, engine.KeepsHighEnglishCodes(), text, records);
    if (!StoreResults(engine, text, records, records.size() / kCharRecordBytes - 1)) return false;
  } catch (const std::bad_alloc&) {
    engine.FreeResults();
    return false;
  }
  engine.resultsLoaded = true;
  return true;
}

// Renumbers the English blocks and indexes to follow the existing ones. `records` comes back
// without a spare, which the caller adds, and `englishText` is rewritten to match.
void AppendEnglishRecords(Bytes& records, size_t characters, Bytes& englishRecords,
                          Bytes& englishText) {
  int lastBlock = -1;
  for (size_t i = 0; i < characters; ++i) {
    int16_t b = 0;
    // The field lies inside a 55-byte record at no guaranteed alignment, so it is copied out and
    // back with memcpy.
    std::memcpy(&b, records.data() + i * kCharRecordBytes + offsetof(DocCharBox, block), sizeof b);
    lastBlock = std::max<int>(lastBlock, b);
  }
  const size_t englishCount = englishRecords.size() / kCharRecordBytes;
  for (size_t i = 0; i < englishCount; ++i) {
    uint8_t* p = englishRecords.data() + i * kCharRecordBytes + offsetof(DocCharBox, block);
    int16_t b = 0;
    std::memcpy(&b, p, sizeof b);
    // With existing blocks up to 2, English block 0 becomes 3. With no existing characters
    // lastBlock is -1 and the numbers stay as they are.
    b = Clamp16(b + lastBlock + 1);
    std::memcpy(p, &b, sizeof b);
  }
  records.resize(characters * kCharRecordBytes);
  // Records past the 16-bit index are not kept; their characters become
  // plain text.
  const size_t room = characters > kMaxRecordIndex ? 0 : kMaxRecordIndex + 1 - characters;
  const size_t kept = std::min(englishCount, room);
  records.insert(records.end(), englishRecords.begin(), englishRecords.begin() + kept * kCharRecordBytes);
  Bytes text;
  text.reserve(englishText.size());
  const uint8_t* end = englishText.data() + englishText.size();
  for (const uint8_t* p = englishText.data(); p < end;) {
    const size_t n = ItemLength(p, end);
    if (IsEscape(p, end)) {
      // Joins the two bytes as AppendCharacter split them, so the character can be written afresh.
      const uint16_t code = p[1] == 0 ? p[2] : static_cast<uint16_t>(p[1] | (p[2] << 8));
      // The sum is a size_t and does not wrap at 16 bits. The text is rebuilt rather than patched
      // because a character past the limit shrinks from six bytes to one or two.
      AppendCharacter(text, code, EscapeIndex(p) + characters);
    } else {
      text.insert(text.end(), p, p + n);
    }
    p += n;
  }
  englishText.swap(text);
}

bool MergeEnglishResults(const _regioninfoeng* regions, COCREngine& engine) {
  try {
    Bytes englishText, englishRecords;
    FillEnglish(regions, kCjkCertainty, engine.KeepsHighEnglishCodes(), englishText, englishRecords);
    // Left in, the spare would be counted as an English character by AppendEnglishRecords.
    englishRecords.resize(englishRecords.size() - kCharRecordBytes);  // its spare record
    const size_t characters = engine.resultsLoaded ? engine.charRecordCursor : 0;
    const auto oldRecords = RecordsOf(engine);
    Bytes records(oldRecords.begin(), oldRecords.end());
    records.resize(characters * kCharRecordBytes);
    AppendEnglishRecords(records, characters, englishRecords, englishText);
    AppendSpare(records);

    const auto oldText = TextOf(engine);
    // Copied because StoreResults frees the engine's buffers before it fills the new ones.
    const Bytes existing = engine.resultsLoaded ? Bytes(oldText.begin(), oldText.end()) : Bytes{};
    Bytes text;
    // Each source has its own cursor, so English blocks can lie anywhere among the others without
    // disturbing either sequence.
    size_t cursor = 0, englishCursor = 0;
    if (engine.layoutRoot) {
      CImageBound& root = *engine.layoutRoot;
      for (int i = 0; i < root.GetCount(); ++i) {
        CRectRoot* block = root.Child(i);
        // Table cells take their recognised lines from the existing text, so merging belongs
        // before AssembleText, which replaces those lines with a grid.
        if (block->kind == kKindTable) {
          for (int c = 0; c < block->GetCount(); ++c)
            TakeLines(existing, &cursor, std::max(0, block->Child(c)->textLines), text);
        } else if ((block->kind & kKindEnglishText) != 0) {
          // The English bit is tested before the general text kinds, so such a block takes its
          // lines from the English text even if it also counts as text.
          TakeLines(englishText, &englishCursor, std::max(0, block->textLines), text);
        } else if (IsText(*block)) {
          TakeLines(existing, &cursor, std::max(0, block->textLines), text);
        }
      }
    }
    if (!StoreResults(engine, text, records, records.size() / kCharRecordBytes - 1)) {
      // A failure drops the earlier results as well, rather than leaving some of them behind.
      engine.FreeResults();
      return false;
    }
    engine.resultsLoaded = true;
    return true;
  } catch (const std::bad_alloc&) {
    engine.FreeResults();
    return false;
  }
}

bool AssembleText(COCREngine& engine) { return Assemble(engine); }

// The same assembly serves both kinds of page, since by now the text holds only escapes and plain
// characters.
bool AssembleEnglishText(COCREngine& engine) { return Assemble(engine); }

}  // namespace ocr
