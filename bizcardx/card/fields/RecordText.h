// The two-bytes-per-character text of a FieldRecord being finished, and the
// line-of-records view the number steps work on.
#pragma once

#include <cstdint>

#include "fields/FieldContext.h"

inline constexpr uint8_t kDeletedChar = 0x02;

inline uint8_t* RecordChar(FieldRecord& r, int i) { return r.text + 2 * i; }
inline const uint8_t* RecordChar(const FieldRecord& r, int i) { return r.text + 2 * i; }
// Characters before the 0 unit (at most 255).
int RecordLength(const FieldRecord& r);
void RecordTerminate(FieldRecord& r, int n);
// Appends one character unless the record holds 255 already.
bool RecordAppend(FieldRecord& r, uint8_t lead, uint8_t trail, uint8_t cls, const CharBox& box);
// Puts the single-byte character in before position at (its box that of
// the character before); false when the record is full.
bool RecordInsert(FieldRecord& r, int at, uint8_t b);
inline void RecordDelete(FieldRecord& r, int i) { RecordChar(r, i)[0] = kDeletedChar; }
inline void RecordSet(FieldRecord& r, int i, uint8_t b) { RecordChar(r, i)[0] = b, RecordChar(r, i)[1] = 0; }
// Copies everything but the text and class pointers (the slots stay).
void RecordCopy(FieldRecord& to, const FieldRecord& from);
// Characters first..length-1 of from as a new record in to (box, type and
// vertical of from, left edge from the first character, one piece).
void RecordTakeTail(FieldRecord& to, FieldRecord& from, int first);
// Ends from before position at, its right edge from the character before.
void RecordCutAt(FieldRecord& from, int at);

void Field_RemoveDeletedChars(FieldRecord& r);
// Packs the text into the CardField's GBK string.
void Field_CompactRecordText(FieldRecord& r);

// The records of one line: slots first..first+count-1 of the work array;
// a split is only made while first + count < 36.
struct RecordRun {
  FieldRecord* records;
  int first;
  int count;
  bool traditional = false;  // language 1: traditional forms
  bool CanSplit() const { return first + count < kCardMaxFields; }
  FieldRecord& operator[](int k) { return records[first + k]; }
};
