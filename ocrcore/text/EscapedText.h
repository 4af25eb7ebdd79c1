// The engine's escaped page text: plain bytes (spaces, CR LF, box-drawing
// characters) around 6-byte character escapes (0x80, two code bytes, the
// 16-bit little-endian index of the character's record, 0x80). A byte 0x80
// always starts an escape; any other byte of 0x81 or above starts a plain
// two-byte character.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/COCREngine.h"
#include "records/docpage.h"

namespace ocr {

inline constexpr uint8_t kEscapeMark = 0x80;
inline constexpr size_t kEscapeBytes = 6;
inline constexpr size_t kCharRecordBytes = sizeof(DocCharBox);
static_assert(kCharRecordBytes == 55);

using Bytes = std::vector<uint8_t>;

// Appends the escape of a character: `first` 0 for a one-byte character.
void AppendEscape(Bytes& text, uint8_t first, uint8_t second, uint16_t recordIndex);

// The escape's record index is 16 bits: a page keeps records for its first
// 65,536 characters.
inline constexpr size_t kMaxRecordIndex = 0xFFFF;
// Appends character `code` (one byte below 256, else low byte first) with
// record `index`: as an escape while the index fits, else as plain text
// without a record (a code plain text cannot hold becomes '?'). True when
// the character takes a record.
bool AppendCharacter(Bytes& text, uint16_t code, size_t index);
// Bytes of the item starting at `p` (an escape, a two-byte character or a
// single byte), never past `end`.
size_t ItemLength(const uint8_t* p, const uint8_t* end);
inline bool IsEscape(const uint8_t* p, const uint8_t* end) {
  return end - p >= static_cast<ptrdiff_t>(kEscapeBytes) && p[0] == kEscapeMark;
}
inline uint16_t EscapeIndex(const uint8_t* p) { return static_cast<uint16_t>(p[3] | (p[4] << 8)); }
inline void SetEscapeIndex(uint8_t* p, uint16_t index) {
  p[3] = static_cast<uint8_t>(index & 0xFF);
  p[4] = static_cast<uint8_t>(index >> 8);
}
// Display width of an item in bytes of plain text (an escape 1 or 2).
size_t ItemWidth(const uint8_t* p, const uint8_t* end);

// Plain multibyte text of a stretch of escaped text, with one record index
// per character (-1 for plain characters, spaces, CR and LF).
struct DecodedText {
  std::string bytes;
  std::vector<int32_t> index;
};
// False when no memory could be had (`out` is then left empty).
bool DecodeEscapedText(const uint8_t* from, const uint8_t* to, DecodedText* out);
// The plain bytes alone.
std::string DecodedBytes(const uint8_t* from, const uint8_t* to);

// Offsets of the lines of escaped text: line i runs from starts[i] to
// starts[i + 1] (its CR LF included); the last entry is the text's end. A
// stretch after the last CR LF counts as a line.
std::vector<size_t> LineOffsets(const uint8_t* text, size_t length);
size_t CountLineEnds(const uint8_t* text, size_t length);

// The engine's result buffers as byte views; empty when not loaded.
std::basic_string_view<uint8_t> TextOf(const COCREditor& editor);
std::basic_string_view<uint8_t> RecordsOf(const COCREditor& editor);
// Record `index`, zeroed when out of range.
DocCharBox RecordAt(const COCREditor& editor, size_t index);
// Replaces the result buffers with `text` and `records` (records of
// `characters` characters plus the spare one); false when no memory could
// be had, the buffers then staying empty.
bool StoreResults(COCREditor& editor, const Bytes& text, const Bytes& records, size_t characters);
// Replaces only the text.
bool StoreText(COCREditor& editor, const Bytes& text);

}  // namespace ocr
