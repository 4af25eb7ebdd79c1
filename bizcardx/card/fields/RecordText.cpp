/*
 * Edits a record's text in place, together with the class and box arrays that run parallel to it.
 * A character takes two bytes, the second 0 when it is single-byte, and a 0 first byte ends the
 * text, so the length is found by scanning rather than stored. Appending, inserting and removing
 * keep the arrays in step; packing into a plain string gives up that layout and has to come last.
 */
#include "fields/RecordText.h"

#include <cstring>

int RecordLength(const FieldRecord& r) {
  int n = 0;
  while (n < kMaxRecordChars && r.text[2 * n] != 0) ++n;
  return n;
}

void RecordTerminate(FieldRecord& r, int n) {
  r.text[2 * n] = r.text[2 * n + 1] = 0;
  r.classes[n] = 0;
}

bool RecordAppend(FieldRecord& r, uint8_t lead, uint8_t trail, uint8_t cls, const CharBox& box) {
  const int n = RecordLength(r);
  // A 0 lead byte would end the text at this point, so it is refused like a full record.
  if (n >= kMaxRecordChars || lead == 0) return false;
  r.text[2 * n] = lead;
  r.text[2 * n + 1] = trail;
  r.classes[n] = cls;
  r.charBoxes[n] = box;
  RecordTerminate(r, n + 1);
  return true;
}

bool RecordInsert(FieldRecord& r, int at, uint8_t b) {
  const int n = RecordLength(r);
  if (n >= kMaxRecordChars || at < 0 || at > n) return false;
  for (int i = n; i > at; --i) {
    r.text[2 * i] = r.text[2 * i - 2];
    r.text[2 * i + 1] = r.text[2 * i - 1];
    r.classes[i] = r.classes[i - 1];
    r.charBoxes[i] = r.charBoxes[i - 1];
  }
  r.text[2 * at] = b;
  r.text[2 * at + 1] = 0;
  r.classes[at] = 'A';
  if (at > 0) r.charBoxes[at] = r.charBoxes[at - 1];
  RecordTerminate(r, n + 1);
  return true;
}

void RecordCopy(FieldRecord& to, const FieldRecord& from) {
  // text and classes are pointers, so sizeof would give the size of a pointer; hence the fixed
  // lengths.
  std::memcpy(to.text, from.text, 512);
  std::memcpy(to.classes, from.classes, 256);
  to.box = from.box;
  to.type = from.type;
  std::memcpy(to.charBoxes, from.charBoxes, sizeof to.charBoxes);
  to.pieceCount = from.pieceCount;
  std::memcpy(to.pieces, from.pieces, sizeof to.pieces);
  to.vertical = from.vertical;
}

void RecordTakeTail(FieldRecord& to, FieldRecord& from, int first) {
  // Has to run before RecordCutAt shortens from, and into a different slot, because to is emptied
  // before the copy.
  const int n = RecordLength(from);
  to.box = from.box;
  to.type = from.type;
  to.vertical = from.vertical;
  RecordTerminate(to, 0);
  for (int i = first; i < n; ++i)
    RecordAppend(to, from.text[2 * i], from.text[2 * i + 1], from.classes[i], from.charBoxes[i]);
  for (int i = first; i < n; ++i)
    if (from.charBoxes[i].width > 0) {
      to.box.left = from.charBoxes[i].left;
      break;
    }
  to.pieceCount = 1;
  to.pieces[0] = to.box;
}

void RecordCutAt(FieldRecord& from, int at) {
  // Separators have width -1 and are passed over. A last character at left 40 with width 10 gives
  // a right edge of 51.
  for (int i = at - 1; i >= 0; --i)
    if (from.charBoxes[i].width > 0) {
      from.box.right = static_cast<int16_t>(from.charBoxes[i].left + from.charBoxes[i].width + 1);
      break;
    }
  RecordTerminate(from, at);
  from.pieceCount = 1;
  from.pieces[0] = from.box;
}

void Field_RemoveDeletedChars(FieldRecord& r) {
  const int n = RecordLength(r);
  int to = 0;
  for (int i = 0; i < n; ++i) {
    if (r.text[2 * i] == kDeletedChar) continue;
    r.text[2 * to] = r.text[2 * i];
    r.text[2 * to + 1] = r.text[2 * i + 1];
    r.classes[to] = r.classes[i];
    r.charBoxes[to] = r.charBoxes[i];
    ++to;
  }
  RecordTerminate(r, to);
}

void Field_CompactRecordText(FieldRecord& r) {
  const int n = RecordLength(r);
  int at = 0;
  for (int i = 0; i < n; ++i) {
    // Both bytes are read before anything is written, and at never exceeds 2 * i, so unread
    // characters are not overwritten. The bytes 41 00 B0 A1 become 41 B0 A1.
    const uint8_t lead = r.text[2 * i], trail = r.text[2 * i + 1];
    r.text[at++] = lead;
    if (lead >= 0x80 && trail != 0) r.text[at++] = trail;
  }
  std::memset(r.text + at, 0, static_cast<size_t>(512 - at));
  std::memset(r.classes + n, 0, static_cast<size_t>(256 - n));
}
