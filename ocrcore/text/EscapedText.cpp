// The escaped page text and the engine's result buffers (see EscapedText.h).
#include "text/EscapedText.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace ocr {
namespace {

// The text buffer keeps room to spare, as the assembly grows the text.
constexpr size_t kMinTextCapacity = 128000;
constexpr size_t kTextSlack = 64000;

// Unlocks before freeing and clears both variables, so a repeated call does nothing and no view
// can be made of the freed block.
void FreeHandle(HGLOBAL& h, uint8_t*& locked) {
  if (h != nullptr) {
    if (locked != nullptr) GlobalUnlock(h);
    GlobalFree(h);
  }
  h = nullptr;
  locked = nullptr;
}

// On success the block stays locked, so `*locked` holds until FreeHandle. The outputs are written
// only then; on failure nothing stays allocated. Bytes beyond `used` are zero.
bool Allocate(size_t bytes, const uint8_t* data, size_t used, HGLOBAL* h, uint8_t** locked) {
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, bytes);
  if (block == nullptr) return false;
  auto* p = static_cast<uint8_t*>(GlobalLock(block));
  if (p == nullptr) {
    GlobalFree(block);
    return false;
  }
  // An empty vector's data() may be null, which memcpy must not be given even for zero bytes.
  if (used != 0) std::memcpy(p, data, used);
  *h = block;
  *locked = p;
  return true;
}

}  // namespace

// The index goes low byte first: record 0x1234 is stored as 0x34 0x12, as EscapeIndex reads it.
void AppendEscape(Bytes& text, uint8_t first, uint8_t second, uint16_t recordIndex) {
  const uint8_t e[kEscapeBytes] = {kEscapeMark, first, second, static_cast<uint8_t>(recordIndex & 0xFF),
                                   static_cast<uint8_t>(recordIndex >> 8), kEscapeMark};
  text.insert(text.end(), e, e + kEscapeBytes);
}

bool AppendCharacter(Bytes& text, uint16_t code, size_t index) {
  // Code 0xB0A1 splits into first 0xA1 and second 0xB0; 'A' gives first 0 and second 0x41, the
  // zero marking a one-byte character.
  const bool wide = code > 128;
  const auto first = static_cast<uint8_t>(wide ? code & 0xFF : 0);
  const auto second = static_cast<uint8_t>(wide ? code >> 8 : code);
  if (index <= kMaxRecordIndex) {
    AppendEscape(text, first, second, static_cast<uint16_t>(index));
    return true;
  }
  // Plain text: a two-byte character needs a lead byte above the escape
  // mark, a single byte must not be the mark or a lead byte.
  if (wide && first > kEscapeMark) {
    text.push_back(first);
    text.push_back(second);
  } else {
    text.push_back(!wide && second < kEscapeMark ? second : '?');
  }
  // The caller must then add no record, or the record list would run ahead of the indexes in the
  // text.
  return false;
}

// Returns at least 1 while `p` is before `end`, so the loops that step by it finish. An escape cut
// off by `end` gives the bytes left, and a lead byte standing last counts as a single byte.
size_t ItemLength(const uint8_t* p, const uint8_t* end) {
  if (p >= end) return 0;
  if (p[0] == kEscapeMark) return std::min<size_t>(kEscapeBytes, static_cast<size_t>(end - p));
  if (p[0] > kEscapeMark && end - p >= 2) return 2;
  return 1;
}

size_t ItemWidth(const uint8_t* p, const uint8_t* end) {
  if (IsEscape(p, end)) return p[1] == 0 ? 1 : 2;
  return ItemLength(p, end);
}

// Bytes and indexes differ in number: a two-byte character adds two bytes but one index. The
// result is built aside and moved out at the end, so `out` is not left half filled.
bool DecodeEscapedText(const uint8_t* from, const uint8_t* to, DecodedText* out) {
  try {
    DecodedText d;
    const size_t span = to > from ? static_cast<size_t>(to - from) : 0;
    d.bytes.reserve(span);
    d.index.reserve(span);
    for (const uint8_t* p = from; p < to;) {
      const size_t n = ItemLength(p, to);
      if (IsEscape(p, to)) {
        if (p[1] != 0) d.bytes.push_back(static_cast<char>(p[1]));
        d.bytes.push_back(static_cast<char>(p[2]));
        d.index.push_back(EscapeIndex(p));
      } else {
        d.bytes.append(reinterpret_cast<const char*>(p), n);
        d.index.push_back(-1);
      }
      p += n;
    }
    *out = std::move(d);
    return true;
  } catch (const std::bad_alloc&) {
    *out = {};
    return false;
  }
}

std::string DecodedBytes(const uint8_t* from, const uint8_t* to) {
  std::string bytes;
  for (const uint8_t* p = from; p < to;) {
    const size_t n = ItemLength(p, to);
    if (IsEscape(p, to)) {
      if (p[1] != 0) bytes.push_back(static_cast<char>(p[1]));
      bytes.push_back(static_cast<char>(p[2]));
    } else {
      bytes.append(reinterpret_cast<const char*>(p), n);
    }
    p += n;
  }
  return bytes;
}

std::vector<size_t> LineOffsets(const uint8_t* text, size_t length) {
  std::vector<size_t> starts{0};
  const uint8_t* end = text + length;
  for (const uint8_t* p = text; p < end;) {
    const size_t n = ItemLength(p, end);
    // Going item by item matters here: the escape of record 10 holds the byte 0x0A in its index,
    // which is no line end.
    if (n == 1 && p[0] == '\n') starts.push_back(static_cast<size_t>(p + 1 - text));
    p += n;
  }
  // "ab\r\nc" gives 0, 4, 5 and "ab\r\n" gives 0, 4. Empty text gives the single entry 0.
  if (starts.back() != length) starts.push_back(length);
  return starts;
}

size_t CountLineEnds(const uint8_t* text, size_t length) {
  size_t n = 0;
  const uint8_t* end = text + length;
  for (const uint8_t* p = text; p < end;) {
    const size_t k = ItemLength(p, end);
    if (k == 1 && p[0] == '\n') ++n;
    p += k;
  }
  return n;
}

std::basic_string_view<uint8_t> TextOf(const COCREditor& editor) {
  if (editor.textLocked == nullptr) return {};
  return {editor.textLocked, editor.textLength};
}

std::basic_string_view<uint8_t> RecordsOf(const COCREditor& editor) {
  if (editor.charRecordsLocked == nullptr) return {};
  return {editor.charRecordsLocked, editor.charRecordsSize};
}

DocCharBox RecordAt(const COCREditor& editor, size_t index) {
  DocCharBox box{};
  const auto records = RecordsOf(editor);
  // The whole record has to fit. The zeroed spare after the last character is in range too and
  // reads as an empty box.
  if ((index + 1) * kCharRecordBytes <= records.size())
    std::memcpy(&box, records.data() + index * kCharRecordBytes, kCharRecordBytes);
  return box;
}

bool StoreText(COCREditor& editor, const Bytes& text) {
  // The old text goes before the new block is allocated, so `text` must not rest on this buffer,
  // and a failure loses the old text.
  FreeHandle(editor.text, editor.textLocked);
  editor.textLength = 0;
  editor.textCapacity = 0;
  // Up to 64,000 bytes of text get the minimum capacity; 70,000 bytes get 134,000.
  const size_t capacity = std::max(kMinTextCapacity, text.size() + kTextSlack);
  if (!Allocate(capacity, text.data(), text.size(), &editor.text, &editor.textLocked)) return false;
  editor.textCapacity = capacity;
  editor.textLength = text.size();
  editor.lineEnds = static_cast<int>(CountLineEnds(text.data(), text.size()));
  return true;
}

bool StoreResults(COCREditor& editor, const Bytes& text, const Bytes& records, size_t characters) {
  FreeHandle(editor.charRecords, editor.charRecordsLocked);
  editor.charRecordsSize = 0;
  editor.charRecordCursor = 0;
  // With no records at all, one zeroed record is still allocated and counted in the size.
  if (!Allocate(std::max<size_t>(records.size(), kCharRecordBytes), records.data(), records.size(),
                &editor.charRecords, &editor.charRecordsLocked))
    return false;
  editor.charRecordsSize = std::max<size_t>(records.size(), kCharRecordBytes);
  editor.charRecordCursor = characters;
  if (!StoreText(editor, text)) {
    // Records without their text would be of no use, so both buffers end up empty together.
    FreeHandle(editor.charRecords, editor.charRecordsLocked);
    editor.charRecordsSize = 0;
    editor.charRecordCursor = 0;
    return false;
  }
  return true;
}

}  // namespace ocr
