/*
 * Decides whether a finished record is kept and tidies its text by field type. Field_FinishRecord
 * switches on the type: text fields go to a check on the one record that answers keep or drop,
 * number fields to a chain that works on the whole run and returns a code. Deletions only mark a
 * character, so positions hold until Field_RemoveDeletedChars closes the gaps. Compaction comes
 * last, because afterwards the text no longer has two bytes per character and the position helpers
 * would misread it.
 */
#include <cstring>

#include "fields/Numbers.h"
#include "fields/RecordWriting.h"
#include "fields/TextCoding.h"

namespace {

struct Census {
  int n = 0, wide = 0, letters = 0, digits = 0, tildes = 0, doubtful = 0;
};

// The counts are a snapshot: once characters are removed, n and the rest still describe the text
// as it was read.
Census CensusOf(const FieldRecord& r) {
  Census c;
  c.n = RecordLength(r);
  for (int i = 0; i < c.n; ++i) {
    const uint8_t* ch = RecordChar(r, i);
    const uint8_t b = Field_Byte(ch);
    c.wide += Field_IsWide(ch) ? 1 : 0;
    c.letters += Field_IsLetter(b) ? 1 : 0;
    c.digits += Field_IsDigit(b) ? 1 : 0;
    c.tildes += b == '~' ? 1 : 0;
    c.doubtful += r.classes[i] == 'D' ? 1 : 0;
  }
  return c;
}

bool AtLeast(const FieldRecord& r, int n) { return RecordLength(r) >= n; }

bool Field_CheckName(FieldRecord& r) {
  const Census c = CensusOf(r);
  // From two wide characters on, the single-byte ones are taken out and the name is kept; a lone
  // wide character is instead deleted further down as part of a Latin name.
  if (c.wide >= 2) {
    for (int i = 0; i < c.n; ++i)
      if (!Field_IsWide(RecordChar(r, i))) RecordDelete(r, i);
    Field_RemoveDeletedChars(r);
    return true;
  }
  // The division truncates: 3 doubtful characters drop a name of 7 but not one of 8 or 9, where
  // the limit is 4.
  if ((c.n < 8 && c.doubtful > 2) || (c.n >= 8 && c.doubtful >= c.n / 2)) return false;
  int deleted = 0;
  for (int i = 0; i < c.n; ++i) {
    const uint8_t* ch = RecordChar(r, i);
    const uint8_t b = Field_Byte(ch);
    const bool keep = !Field_IsWide(ch) && (Field_IsLetter(b) || b == '.' || b == ' ' || b == ',' ||
                                            b == '(' || b == ')' || b == '-');
    if (!keep) {
      RecordDelete(r, i);
      ++deleted;
    }
  }
  Field_RemoveDeletedChars(r);
  if (deleted >= 4) return false;
  // Works with the counts from before the deletions. Exactly 3 deletions are accepted only with
  // fewer than 4 doubtful characters and no wide one; a single wide character, itself among the
  // deletions, also needs a name of more than 6 characters.
  if (!((c.doubtful < 4 || deleted < 3) && (c.wide == 0 || (deleted < 3 && c.n > 6)))) return false;
  const int n = RecordLength(r);
  if (n > 0 && (Field_Byte(RecordChar(r, n - 1)) == '-' || Field_Byte(RecordChar(r, n - 1)) == ','))
    RecordTerminate(r, n - 1);
  return true;
}

bool Field_CheckTitle(const FieldRecord& r) { return AtLeast(r, 2); }
bool Field_CheckDepartment(const FieldRecord& r) { return AtLeast(r, 3); }
bool Lower(uint8_t b) { return b >= 'a' && b <= 'z'; }
bool SameLetters(const FieldRecord& r, int from, int to, const char* word) {
  if (static_cast<int>(std::strlen(word)) != to - from) return false;
  for (int i = from; i < to; ++i)
    if ((Field_Byte(RecordChar(r, i)) | 0x20) != static_cast<uint8_t>(word[i - from])) return false;
  return true;
}

// Writes word over positions from..to-1 (as long as the word) and ends the
// record after it.
void WriteTail(FieldRecord& r, int from, const char* word) {
  const int n = static_cast<int>(std::strlen(word));
  // With the record ended first, each insert lands at its end, so the word may be longer than the
  // tail it replaces.
  RecordTerminate(r, from);
  for (int i = 0; i < n; ++i) RecordInsert(r, from + i, static_cast<uint8_t>(word[i]));
}

// A Latin company line's closing legal form read with a look-alike letter
// ("Lid", "Lld", "lnc") or glued to the word before ("Softwarelnc.") is
// written in its usual form.
void MendLegalForm(FieldRecord& r) {
  int n = RecordLength(r);
  for (int i = 0; i < n; ++i)
    if (Field_IsWide(RecordChar(r, i))) return;
  while (n > 0 && Field_Byte(RecordChar(r, n - 1)) == ' ') --n;
  const bool dot = n > 0 && Field_Byte(RecordChar(r, n - 1)) == '.';
  // The closing dot stays outside the three letters compared. "Softwarelnc." has 12 characters, so
  // end is 11 and start is 8; the 'e' at 7 shows it is glued, and " Inc." written from 8 gives
  // "Software Inc.".
  const int end = dot ? n - 1 : n;
  if (end < 3) return;
  const auto at = [&](int i) { return Field_Byte(RecordChar(r, i)); };
  const int start = end - 3;
  const bool wordStart = start == 0 || !Field_IsLetter(at(start - 1));
  const uint8_t middle = at(start + 1);
  if (wordStart && at(start) == 'L' && at(start + 2) == 'd' && middle != 't' &&
      (middle == 'i' || middle == 'l' || middle == 'I' || middle == '1' || middle == 'f'))
    return WriteTail(r, start, "Ltd.");
  const bool inc = (at(start) == 'l' || at(start) == 'I') && SameLetters(r, start + 1, end, "nc");
  // A form that already begins with 'I' at the start of a word is left as it stands, with or
  // without its dot.
  if (!inc || (at(start) == 'I' && wordStart)) return;
  if (wordStart) return WriteTail(r, start, "Inc.");
  // Glued to a lower-case word: a space goes in front.
  if (Lower(at(start - 1)) && RecordLength(r) < kMaxRecordChars) WriteTail(r, start, " Inc.");
}

bool Field_CheckCompany(FieldRecord& r) {
  if (!AtLeast(r, 4)) return false;
  MendLegalForm(r);
  return true;
}
bool Field_CheckMailbox(const FieldRecord& r) { return AtLeast(r, 5); }
bool Field_CheckLongField(const FieldRecord& r) { return AtLeast(r, 6); }

bool Field_CheckAddress(const FieldRecord& r) {
  const Census c = CensusOf(r);
  if (c.n < 2) return false;
  if (c.wide >= 2) return true;
  return !(c.n < 25 && c.tildes > 2);
}

bool Field_CheckOther(const FieldRecord& r) {
  const Census c = CensusOf(r);
  const int l = c.letters, w = c.wide, g = c.digits, n = c.n;
  // A line with letters needs at least 15 characters, a partly wide one at least 7, and letters
  // and wide characters may not mix. n / 4 truncates, so 4 to 7 characters allow no doubtful one
  // and 8 allow one.
  return l + w + g > 2 && (l == 0 || n > 14) && (w == 0 || w == n || n > 6) && c.tildes < 2 &&
         c.doubtful < n / 4 && n > 3 && !(w > 0 && l > 0);
}

// The shared clean-up of e-mail and web records.
void CleanAddressText(FieldRecord& r, bool keepSlash) {
  const int n = RecordLength(r);
  for (int i = 0; i < n; ++i) {
    const uint8_t* ch = RecordChar(r, i);
    const uint8_t b = Field_Byte(ch);
    if (Field_IsWide(ch) || b == '~' || b == '\'') RecordDelete(r, i);
    else if (b == '/' && !keepSlash) RecordSet(r, i, 'l');
    else if (b == ',') RecordSet(r, i, '.');
    else if (b >= 'A' && b <= 'Z') RecordSet(r, i, static_cast<uint8_t>(b + 32));
  }
  Field_RemoveDeletedChars(r);
}

// Letters an e-mail or web address is written with, read as look-alikes:
// a '1' or '[' standing between letters and dots (not beside a digit) is
// an 'l'.
void MendLetterForms(FieldRecord& r) {
  const int n = RecordLength(r);
  // Positions outside the text read as 0, which joins accepts, so a mark at either end can still
  // become an 'l' when its one neighbour is a letter.
  const auto byteAt = [&](int i) { return i < 0 || i >= n ? uint8_t{0} : Field_Byte(RecordChar(r, i)); };
  const auto joins = [](uint8_t b) { return b == 0 || b == '.' || b == '@' || Field_IsLetter(b); };
  for (int i = 0; i < n; ++i) {
    // The '1' in "emai1.com" stands between 'i' and '.' and is changed; in "room12" the digit
    // after it keeps it a '1'.
    const uint8_t b = byteAt(i), before = byteAt(i - 1), after = byteAt(i + 1);
    if ((b == '1' || b == '[' || b == '|') && joins(before) && joins(after) &&
        (Field_IsLetter(before) || Field_IsLetter(after)))
      RecordSet(r, i, 'l');
  }
}

// An e-mail is written in lower case: a capital 'L' between small letters
// is an 'l' with the dot after it read as one mark ("racheLmoore").
void MendMailDots(FieldRecord& r) {
  // Written in mixed case ("JohnLee@"), the capitals are the writer's.
  for (int i = 0; i < RecordLength(r); ++i) {
    const uint8_t b = Field_Byte(RecordChar(r, i));
    if (b >= 'A' && b <= 'Z' && b != 'L') return;
  }
  // The length is read afresh because each insert adds a character. The insert is part of the
  // test, so a full record stays unchanged here. "racheLmoore" gets '.' at 6, then 'l' at 5,
  // giving "rachel.moore".
  for (int i = 1; i + 1 < RecordLength(r); ++i)
    if (Field_Byte(RecordChar(r, i)) == 'L' && Lower(Field_Byte(RecordChar(r, i - 1))) &&
        Lower(Field_Byte(RecordChar(r, i + 1))) && RecordInsert(r, i + 1, '.')) {
      RecordSet(r, i, 'l');
      ++i;
    }
}

bool Field_CleanEmail(FieldRecord& r) {
  // The length is judged before the clean-up, so later deletions do not drop the record.
  // MendMailDots has to run before CleanAddressText, which lowers the capitals it looks for.
  const bool keep = AtLeast(r, 6);
  MendMailDots(r);
  MendLetterForms(r);
  CleanAddressText(r, false);
  return keep;
}

// Position of the last occurrence of the lower-case word, -1 when none.
int LastOccurrence(const FieldRecord& r, const char* word) {
  const int n = RecordLength(r);
  const int m = static_cast<int>(std::strlen(word));
  for (int i = n - m; i >= 0; --i) {
    int k = 0;
    while (k < m && Field_Byte(RecordChar(r, i + k)) == static_cast<uint8_t>(word[k])) ++k;
    if (k == m) return i;
  }
  return -1;
}

bool Field_CleanWeb(FieldRecord& r) {
  const bool keep = AtLeast(r, 8);
  MendLetterForms(r);
  CleanAddressText(r, true);
  int from = LastOccurrence(r, "http://");
  if (from < 0) from = LastOccurrence(r, "www");
  for (int i = 0; i < from; ++i) RecordDelete(r, i);
  Field_RemoveDeletedChars(r);
  return keep;
}

}  // namespace

int32_t Field_FinishRecord(RecordRun* run) {
  if (run == nullptr || run->records == nullptr) return kCardBadArgument;
  FieldRecord& r = (*run)[0];
  // Set before the switch, because the number chains may change the count when they split or drop
  // records.
  run->count = 1;
  bool keep = true;
  int32_t code = 0;
  switch (r.type) {
    case kFieldName: keep = Field_CheckName(r); break;
    case kFieldTitle: case kFieldDegree: keep = Field_CheckTitle(r); break;
    case kFieldDepartment: keep = Field_CheckDepartment(r); break;
    case kFieldCompany: keep = Field_CheckCompany(r); break;
    case kFieldAddress: keep = Field_CheckAddress(r); break;
    case kFieldPostcode: code = Field_CleanPostcode(run); break;
    case kFieldMailbox: keep = Field_CheckMailbox(r); break;
    case kFieldPhone: code = Field_CleanPhone(run); break;
    case kFieldHomePhone: code = Field_CleanHomePhone(run); break;
    case kFieldFax: code = Field_CleanFax(run); break;
    case kFieldMobile: code = Field_CleanMobile(run); break;
    case kFieldEmail: keep = Field_CleanEmail(r); break;
    case kFieldWeb: keep = Field_CleanWeb(r); break;
    case kFieldMessenger: case kFieldNumber: keep = Field_CheckLongField(r); break;
    default: keep = Field_CheckOther(r); break;
  }
  // On failure the texts stay uncompacted; Card_WriteCardFields then clears the output fields.
  if (code < 0) return code;
  if (!keep) run->count = 0;
  for (int k = 0; k < run->count; ++k) Field_CompactRecordText((*run)[k]);
  return 0;
}
