/*
 * Turns recognised text lines into the fields of an identity card. The Store functions run first
 * and copy each field's characters into a raw record, using box sizes and gaps to leave out
 * printed labels and specks; the Assemble functions then build the result from that record,
 * dropping stray marks and mending look-alikes. On the front the card number is the arbiter: if
 * its check character and date hold, it overrides birth date and sex, and if only its form holds,
 * it fills what was not read. On the back the period of validity goes through three readings, from
 * strict to loose.
 */
#include "field_assembly.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>
#include <vector>

#include "class_index.h"

namespace idscanx {

// Ordered by length, shortest first. AssembleFront scans from the end, so at one position 土家 is
// tried before 土; a new name must go among those of its own length or a shorter one could hide it.
const std::array<std::u16string_view, 56> kNationalities = {
    u"白", u"藏", u"傣", u"侗", u"汉", u"回", u"京", u"黎", u"满", u"苗", u"怒", u"羌", u"水", u"土",
    u"瑶", u"彝", u"壮", u"佤", u"畲", u"阿昌", u"保安", u"布朗", u"布依", u"朝鲜", u"德昂", u"东乡",
    u"独龙", u"高山", u"哈尼", u"赫哲", u"基诺", u"景颇", u"拉祜", u"傈僳", u"毛南", u"门巴", u"蒙古",
    u"纳西", u"普米", u"撒拉", u"土家", u"锡伯", u"裕固", u"仡佬", u"仫佬", u"珞巴", u"塔吉克",
    u"塔塔尔", u"达斡尔", u"俄罗斯", u"鄂伦春", u"鄂温克", u"哈萨克", u"维吾尔", u"柯尔克孜", u"乌孜别克"};

namespace {

constexpr char16_t kMale = u'\u7537';
constexpr char16_t kFemale = u'\u5973';
// Marks dropped from the name, sex and birth fields, none of which can contain them.
constexpr char16_t kJunkA[] = {u' ', u'\u3002', u'\u3011', u'\uFF0C', u'?', u'.', u'-',
                               u'\uFFE1', u'~', u'\uFF1A', u'!'};

bool InJunkA(char16_t u) { return std::find(std::begin(kJunkA), std::end(kJunkA), u) != std::end(kJunkA); }
// The hyphen stays in an address, where it can be part of a house number such as 3-201.
bool InJunkB(char16_t u) { return u != u'-' && InJunkA(u); }
// Looks at the high byte only, so units 0x80..0xFF count as well.
bool IsAscii(uint16_t u) { return (u >> 8) == 0; }
// Box edges are inclusive: rows 10..19 make a height of 10.
int InclusiveHeight(const CharBox& b) { return b.bottom - b.top + 1; }
int InclusiveWidth(const CharBox& b) { return b.right - b.left + 1; }

// A view into a record: length points at the record's own counter, so writing through it updates
// the record.
struct Field {
  uint16_t* units;
  int32_t* length;
  int capacity;
};

Field FrontOf(IdCardResult& r, int field) {
  Field f{};
  f.units = FieldUnits(r, field, &f.length, &f.capacity);
  return f;
}

// Drops the units for which `drop` holds, in place.
template <class Pred>
void DropUnits(uint16_t* units, int32_t& len, Pred drop, int32_t* distances = nullptr) {
  // Compacts in place: k never passes i, so no unit is overwritten before it is read. Distances,
  // when given, move with their units, and the vacated tail of units is zeroed.
  int k = 0;
  for (int i = 0; i < len; ++i) {
    if (drop(char16_t(units[i]))) continue;
    if (distances) distances[k] = distances[i];
    units[k++] = units[i];
  }
  for (int i = k; i < len; ++i) units[i] = 0;
  len = k;
}

// Clears the whole field before copying, so text must not be a view of that same field. Text
// beyond the capacity is cut.
void SetUnits(Field f, std::u16string_view text) {
  const int n = std::min(int(text.size()), f.capacity);
  std::fill_n(f.units, f.capacity, 0);
  for (int i = 0; i < n; ++i) f.units[i] = text[size_t(i)];
  *f.length = n;
}

char ReadAsOne(char c) { return c == 'I' || c == 'l' ? '1' : c; }

// Monthly and daily limits of the check.
bool TwoDigits(const char* c, int lo, int hi) {
  if (c[0] < '0' || c[0] > '9' || c[1] < '0' || c[1] > '9') return false;
  const int v = (c[0] - '0') * 10 + (c[1] - '0');
  return v >= lo && v <= hi;
}

// Positions 6..13 hold YYYYMMDD. The century must be 19 or 20; month and day are tested
// separately, so 31 February passes. The last two year digits are not looked at here, as both
// callers have already required digits.
bool PlausibleDate(const char* c) {
  return ((c[6] == '1' && c[7] == '9') || (c[6] == '2' && c[7] == '0')) && TwoDigits(c + 10, 1, 12) &&
         TwoDigits(c + 12, 1, 31);
}

// 巿 and 帀, which no address or authority holds, read for 市.
void CityCharacter(uint16_t* units, int n) {
  for (int i = 0; i < n; ++i)
    if (units[i] == u'\u5DFF' || units[i] == u'\u5E00') units[i] = u'\u5E02';
}

// A look-alike read for a digit: the digit, else 0.
char16_t DigitLike(char16_t u) {
  if (u >= u'0' && u <= u'9') return u;
  if (u == u'D' || u == u'O' || u == u'o') return u'0';
  if (u == u'I' || u == u'i' || u == u't' || u == u'l') return u'1';
  if (u == u'Z' || u == u'z') return u'2';
  return 0;
}
bool SeparatorLike(char16_t u) { return u == u'.' || u == u'-' || u == u',' || u == u':'; }

// The period of validity read with its printed length, YYYY.MM.DD-YYYY.MM.DD
// or YYYY.MM.DD-长期, and its separators in place: each digit taken by its
// position, a separator read where a digit stands being the narrow 1.
// Empty when the reading has another form.
std::u16string ValidityByForm(const uint16_t* units, int n) {
  // The lengths follow from the form: ten units of date, one dash, then ten more or the two of 长期.
  const bool longTerm = n == 13;
  if (n != 21 && !longTerm) return {};
  const std::u16string_view form = longTerm ? u"dddd.dd.dd-\u957F\u671F" : u"dddd.dd.dd-dddd.dd.dd";
  std::u16string out;
  for (int i = 0; i < n; ++i) {
    const char16_t u = char16_t(units[i]), f = form[size_t(i)];
    if (f == u'd') {
      const char16_t d = SeparatorLike(u) ? u'1' : DigitLike(u);
      if (d == 0) return {};
      out += d;
    } else if (f == u'.' || f == u'-') {
      // Any of the four separators will do here, and the printed one is written in its place.
      if (!SeparatorLike(u)) return {};
      out += f;
    } else {
      if (u != f) return {};
      out += u;
    }
  }
  return out;
}

// The printed label 签发机关 read into the authority: a run of at most four
// units before a space, two of them the label's, is dropped with the
// spaces after it.
void DropAuthorityLabel(uint16_t* units, int32_t& len) {
  constexpr std::u16string_view kLabel = u"\u7B7E\u53D1\u673A\u5173";
  int space = 0;
  while (space < len && space <= 4 && units[space] != u' ') ++space;
  // The scan stops at 5 when the first five units hold no space and at 0 when the text begins with
  // one; either way there is no label to cut.
  if (space == 0 || space > 4 || space >= len) return;
  int ofLabel = 0;
  for (int i = 0; i < space; ++i) ofLabel += kLabel.find(char16_t(units[i])) != std::u16string_view::npos;
  // Two matching characters are enough, so a label with two of its four characters misread is
  // still found.
  if (ofLabel < 2) return;
  int from = space;
  while (from < len && units[from] == u' ') ++from;
  std::copy(units + from, units + len, units);
  std::fill(units + len - from, units + len, uint16_t(0));
  len -= from;
}

// The printed label 住址 at the start of the address's first line: at most
// three cells before a gap wider than most of a character, taken as the
// label when they read as its characters (or their usual misreads) or are
// printed smaller than the line's characters. 0 when the line starts with
// the address itself.
int LeadingLabelCells(const TextLineResult& l, double size) {
  // The result is an index into the line, the first cell after the gap with spaces counted, so the
  // caller can skip every k below it.
  constexpr std::u16string_view kLabelReadings = u"\u4F4F\u5740\u5F80\u4F73\u6CE8\u626F\u5766\u5735";
  int cells = 0, tallest = 0;
  bool read = true;
  for (int k = 0; k < l.count && cells < 3; ++k) {
    const char16_t u = char16_t(l.codes[k]);
    if (u == u' ') continue;
    ++cells;
    tallest = std::max(tallest, InclusiveHeight(l.boxes[k]));
    // Only a wrong Chinese character speaks against the label; a mark or a Latin letter leaves the
    // verdict open.
    if (IsChineseUnit(u) && kLabelReadings.find(u) == std::u16string_view::npos) read = false;
    int next = k + 1;
    while (next < l.count && l.codes[next] == u' ') ++next;
    // Nothing follows this cell, so cutting here would leave no address on the line.
    if (next >= l.count) return 0;
    // Either a space unit or a measured gap will do. At size 30 the gap must exceed 24: right edge
    // 100 and next left edge 126 leave 25 columns between them.
    const bool gap = next > k + 1 || l.boxes[next].left - l.boxes[k].right - 1 > 0.8 * size;
    if (gap) return read || tallest < 0.9 * size ? next : 0;
  }
  return 0;
}

// "0"-dropping two-digit reading of a date part.
std::u16string DatePart(char16_t a, char16_t b) {
  // A leading zero goes, so 05 becomes 5, while 12 stays as it is.
  if (a == u'0') return std::u16string(1, b);
  return std::u16string{a, b};
}

}  // namespace

// Field access goes through this table, so each capacity must match its array. A field without a
// case of its own gets the number.
uint16_t* FieldUnits(IdCardResult& r, int field, int32_t** length, int* capacity) {
  switch (field) {
    case kName: *length = &r.nameLen, *capacity = 10; return r.name;
    case kSex: *length = &r.sexLen, *capacity = 5; return r.sex;
    case kNation: *length = &r.nationLen, *capacity = 5; return r.nation;
    case kBirthYear: *length = &r.birthYearLen, *capacity = 10; return r.birthYear;
    case kBirthMonth: *length = &r.birthMonthLen, *capacity = 5; return r.birthMonth;
    case kBirthDay: *length = &r.birthDayLen, *capacity = 5; return r.birthDay;
    case kAddress: *length = &r.addressLen, *capacity = 60; return r.address;
    default: *length = &r.numberLen, *capacity = 25; return r.number;
  }
}

uint16_t* BackFieldUnits(IdCardResult& r, int field, int32_t** length, int* capacity) {
  if (field == kAuthority) {
    *length = &r.authorityLen, *capacity = 60;
    return r.authority;
  }
  *length = &r.validityLen, *capacity = 25;
  return r.validity;
}

// The first 17 characters must be digits, which both callers check; otherwise the remainder could
// be negative and index before the string. Seventeen 1s sum to 100, and 100 % 11 = 1 picks '0'; a
// remainder of 2 picks 'X'.
char IdCheckCharacter(const char* d) {
  static constexpr int kWeights[17] = {7, 9, 10, 5, 8, 4, 2, 1, 6, 3, 7, 9, 10, 5, 8, 4, 2};
  int sum = 0;
  for (int i = 0; i < 17; ++i) sum += (d[i] - '0') * kWeights[i];
  return "10X98765432"[sum % 11];
}

// Gives one point for the check character and one for the date, or 0 when the form is wrong. The
// repaired characters are written back into the caller's buffer, which must hold 18 bytes.
int IdNumberScore(uint8_t* chars) {
  for (int i = 0; i < 18; ++i) chars[i] = uint8_t(ReadAsOne(char(chars[i])));
  const char* c = reinterpret_cast<const char*>(chars);
  for (int i = 0; i < 17; ++i)
    if (c[i] < '0' || c[i] > '9') return 0;
  if ((c[17] < '0' || c[17] > '9') && c[17] != 'X') return 0;
  int score = IdCheckCharacter(c) == c[17] ? 1 : 0;
  if (PlausibleDate(c)) ++score;
  return score;
}

bool NumberForm(const uint16_t* units, int count) {
  if (count != 18) return false;
  for (int i = 0; i < 18; ++i) {
    const char c = !IsAscii(units[i]) ? '\0' : i < 17 ? ReadAsOne(char(units[i])) : char(units[i]);
    if (!((c >= '0' && c <= '9') || (i == 17 && c == 'X'))) return false;
  }
  return true;
}

// Works on a local copy, so the look-alikes read as 1 here stay unchanged in units.
bool IdNumberValid(const uint16_t* units, int count) {
  if (count != 18) return false;
  char c[18];
  for (int i = 0; i < 18; ++i) {
    if (!IsAscii(units[i])) return false;
    c[i] = i < 17 ? ReadAsOne(char(units[i])) : char(units[i]);
  }
  for (int i = 0; i < 17; ++i)
    if (c[i] < '0' || c[i] > '9') return false;
  return IdCheckCharacter(c) == c[17] && PlausibleDate(c);
}

void StoreFrontField(RawFront& raw, int field, const TextRectResult* lines) {
  Field f = FrontOf(raw.rec, field);
  std::fill_n(f.units, f.capacity, 0);
  *f.length = 0;
  if (!lines || !lines->lines || lines->lineCount <= 0) return;
  int n = 0;
  auto put = [&](uint16_t u) {
    // Characters beyond the capacity are dropped without a signal.
    if (n < f.capacity) f.units[n++] = u;
  };
  // Copied from all lines without a size test: the width test used for names below would lose a
  // narrow 1.
  if (field == kBirthYear || field == kBirthMonth || field == kBirthDay || field == kNumber) {
    for (int i = 0; i < lines->lineCount; ++i)
      for (int k = 0; k < lines->lines[i].count; ++k) put(lines->lines[i].codes[k]);
  } else if (field == kName || field == kSex || field == kNation) {
    // Only the first line counts for these three fields.
    const TextLineResult& l = lines->lines[0];
    int tallest = 0;
    long sw = 0, sh = 0, wide = 0;
    for (int k = 0; k < l.count; ++k) {
      tallest = std::max(tallest, InclusiveHeight(l.boxes[k]));
      if (!IsAscii(l.codes[k])) sw += InclusiveWidth(l.boxes[k]), sh += InclusiveHeight(l.boxes[k]), ++wide;
    }
    if (field == kName && wide == 0) return;  // S has no boxes to measure
    const double S = wide ? double(std::max(sw / wide, sh / wide)) : 0.0;
    for (int k = 0; k < l.count; ++k) {
      const CharBox& b = l.boxes[k];
      // Drops specks and narrow marks: with a tallest character of 40, a box must span more than
      // 20 columns from edge to edge.
      if (b.right - b.left <= tallest / 2) continue;
      if (field == kName) {
        if (IsAscii(l.codes[k])) continue;
        if (n == 0) {
          const bool last = k + 1 == l.count;
          const bool close = !last && !IsAscii(l.codes[k + 1]) && l.boxes[k + 1].left - b.right + 1 <= S;
          // A small character standing apart before the name is taken for part of the label. With
          // S = 40 it is skipped when under 36 high and more than 40 from the next one; the line's
          // last character is exempt.
          if (!last && !close && InclusiveHeight(b) < 0.9 * S) continue;
        }
      }
      // Stored before put advances n, so that each distance keeps the index of its unit.
      if (field == kNation && n < f.capacity) raw.nationDistances[n] = l.distances[k];
      put(l.codes[k]);
    }
  } else {  // address
    int R = 0;
    for (int i = 0; i < lines->lineCount; ++i) {
      const TextLineResult& l = lines->lines[i];
      if (l.count <= 0) continue;
      long sw = 0, sh = 0, sd = 0;
      int tallest = 0;
      for (int k = 0; k < l.count; ++k) {
        sw += InclusiveWidth(l.boxes[k]), sh += InclusiveHeight(l.boxes[k]), sd += l.distances[k];
        tallest = std::max(tallest, InclusiveHeight(l.boxes[k]));
      }
      // The reference height follows the line until a first character is kept, then stays fixed
      // for the remaining lines.
      if (n == 0) R = tallest;
      const double S = double(std::max(sw / l.count, sh / l.count));
      const long D = sd / l.count;
      const int middle = l.left + (l.right - l.left + 1) / 2;
      const int label = i == 0 ? LeadingLabelCells(l, S) : 0;
      for (int k = 0; k < l.count; ++k) {
        const CharBox& b = l.boxes[k];
        const uint16_t u = l.codes[k];
        if (n == 0) {
          // The address can start only with a Chinese character lying in the left half of its
          // line; whatever comes before that is skipped.
          if (!IsChineseUnit(char16_t(u)) || b.left > middle) continue;
          if (i == 0) {
            const bool last = k + 1 == l.count;
            const bool close = !last && !IsAscii(l.codes[k + 1]) && l.boxes[k + 1].left - b.right + 1 <= S;
            if (!last && !close && InclusiveHeight(b) < 0.9 * S) continue;
          }
        }
        if (i == 0 && k < label) continue;
        if (IsAscii(u) && !std::isalnum(u & 0xFF)) {
          const int d = l.distances[k];
          // A mark or space must be read about as well as the rest of its line. With a mean D of
          // 20 the limit is 80, from 4 * D; with 60 it is 120, from 2 * D; with a mean of 0 it is
          // a flat 80.
          if (D == 0 ? d > 80 : (d > std::max(2 * D, 100L) || d > 4 * D)) continue;
        }
        // One large side is enough, which keeps a tall thin 1 while a speck, small both ways,
        // goes.
        if (b.right - b.left > R / 2 || b.bottom - b.top > R / 2) {
          if (n < f.capacity) raw.addressDistances[n] = l.distances[k];
          put(u);
        }
      }
    }
  }
  *f.length = n;
}

// Builds the result from a copy and leaves raw untouched. It returns 0 on every path, so the
// outcome shows only in the fields.
int AssembleFront(const RawFront& raw, IdCardResult& out) {
  out = raw.rec;
  std::memset(out.reserved, 0, sizeof out.reserved);
  // Nation is left out because its distances are indexed by raw position; dropping units first
  // would break that match.
  for (int field : {kName, kSex, kBirthYear, kBirthMonth, kBirthDay}) {
    Field f = FrontOf(out, field);
    DropUnits(f.units, *f.length, InJunkA);
  }
  out.birthYearLen = std::min(out.birthYearLen, 4);

  // Nation: the first longer name, else the best-read single character.
  {
    const int n = raw.rec.nationLen;
    const uint16_t* u = raw.rec.nation;
    std::u16string_view found;
    std::u16string_view single;
    int singleDistance = 0;
    for (int i = 0; i < n && found.empty(); ++i)
      for (int t = int(kNationalities.size()) - 1; t >= 0; --t) {
        const std::u16string_view name = kNationalities[size_t(t)];
        // A name running past the units read cannot match.
        if (i + int(name.size()) > n) continue;
        bool match = true;
        for (size_t k = 0; k < name.size() && match; ++k) match = u[i + int(k)] == name[k];
        if (!match) continue;
        if (name.size() >= 2) {
          // A name of two or more characters ends the search at once. Single ones compete on
          // distance over all positions: 汉 at 90 loses to 回 at 60.
          found = name;
        } else if (single.empty() || raw.nationDistances[i] < singleDistance) {
          single = name;
          singleDistance = raw.nationDistances[i];
        }
        break;
      }
    // With no match both views are empty, and the field is cleared.
    SetUnits(FrontOf(out, kNation), found.empty() ? single : found);
  }

  {
    int32_t distances[60];
    std::copy(std::begin(raw.addressDistances), std::end(raw.addressDistances), distances);
    DropUnits(out.address, out.addressLen, InJunkB, distances);
    CityCharacter(out.address, out.addressLen);
  }

  // Number: low bytes, separators dropped, look-alikes read as digits.
  std::fill_n(out.number, 25, 0);
  int nl = 0;
  for (int i = 0; i < raw.rec.numberLen; ++i) {
    char c = char(raw.rec.number[i] & 0xFF);
    // Separators go first, so the count of 18 tested below is that of the number's own characters.
    if (c == ' ' || c == '.' || c == '-') continue;
    if (c == 'I' || c == 'i') c = '1';
    if (c == 'Z' || c == 'z') c = '2';
    out.number[nl++] = uint8_t(c);
  }
  out.numberLen = nl;
  // A valid number always has the form too, so the form branch below means that the check
  // character or the date failed.
  const bool valid = IdNumberValid(out.number, nl);
  const bool form = NumberForm(out.number, nl);
  // Units past the end read as '0', which lets month and day be built before the length is known;
  // they are used only where it is 18.
  auto unit = [&](int i) -> char16_t { return i < nl ? char16_t(out.number[i]) : u'0'; };
  auto digit = [](char16_t c) { return c >= u'0' && c <= u'9'; };
  // The parity of the 17th digit gives the sex: even is female, odd is male.
  auto sexOf = [&](char16_t c) { return (c - u'0') % 2 == 0 ? kFemale : kMale; };
  const bool sexRead = out.sexLen == 1 && (out.sex[0] == kMale || out.sex[0] == kFemale);
  // 13 and 20 are too high, 12 is not. An empty or one-character month is never too high and so
  // stays as read.
  auto monthTooHigh = [&] {
    const int l = out.birthMonthLen;
    const char16_t a = out.birthMonth[0], b = out.birthMonth[1];
    return l > 2 || (l == 2 && ((a >= u'2' && a <= u'9') || (a == u'1' && b >= u'3' && b <= u'9')));
  };
  // 31 passes and 32 does not; as with the month, fewer than two characters are not judged.
  auto dayTooHigh = [&] {
    const int l = out.birthDayLen;
    const char16_t a = out.birthDay[0], b = out.birthDay[1];
    return l > 2 || (l == 2 && (a > u'3' || (a == u'3' && b > u'1')));
  };
  const std::u16string month = DatePart(unit(10), unit(11)), day = DatePart(unit(12), unit(13));
  // A number that passes its checks outranks the printed fields, even where these were read.
  if (valid) {
    SetUnits(FrontOf(out, kBirthYear), std::u16string{unit(6), unit(7), unit(8), unit(9)});
    SetUnits(FrontOf(out, kBirthMonth), month);
    SetUnits(FrontOf(out, kBirthDay), day);
    SetUnits(FrontOf(out, kSex), std::u16string(1, sexOf(unit(16))));
  } else if (form) {
    // Eighteen characters of the number's form whose check fails: what
    // was not read comes from its digits.
    if (!sexRead && digit(unit(16))) SetUnits(FrontOf(out, kSex), std::u16string(1, sexOf(unit(16))));
    if (out.birthYearLen < 4) SetUnits(FrontOf(out, kBirthYear), std::u16string{unit(6), unit(7), unit(8), unit(9)});
    if (monthTooHigh()) SetUnits(FrontOf(out, kBirthMonth), month);
    if (dayTooHigh()) SetUnits(FrontOf(out, kBirthDay), day);
  } else {
    // No number: nothing is taken from it and nothing is made up. A sex
    // that is neither character, a month or day out of range, is not a
    // value; the number itself is none.
    if (!sexRead) SetUnits(FrontOf(out, kSex), u"");
    if (monthTooHigh()) SetUnits(FrontOf(out, kBirthMonth), u"");
    if (dayTooHigh()) SetUnits(FrontOf(out, kBirthDay), u"");
    SetUnits(FrontOf(out, kNumber), u"");
  }
  return 0;
}

void StoreBackField(IdCardResult& back, int field, const TextRectResult* lines) {
  int32_t* len = nullptr;
  int cap = 0;
  uint16_t* units = BackFieldUnits(back, field, &len, &cap);
  std::fill_n(units, cap, 0);
  *len = 0;
  if (!lines || !lines->lines) return;
  int n = 0;
  for (int i = 0; i < lines->lineCount && n < cap; ++i) {
    const TextLineResult& l = lines->lines[i];
    for (int k = 0; k < l.count && n < cap; ++k) {
      // The authority may be followed by other text on its line. The first character has no
      // neighbour to compare with and is always taken.
      if (field == kAuthority && k > 0) {
        const uint16_t u = l.codes[k];
        const CharBox& p = l.boxes[k - 1];
        const bool afterBureau = l.codes[k - 1] == u'\u5C40' &&
                                 ((u & 0xFF) == 0x20 || !IsChineseUnit(char16_t(u)) || u == u'\uFF0C');
        // After a character 30 high, a distance of more than 20 to the next box ends the line.
        const bool farRight = l.boxes[k].left - p.right > 2 * InclusiveHeight(p) / 3;
        // Leaves this line only; the next one is still appended.
        if (afterBureau || farRight) break;
      }
      units[n++] = l.codes[k];
    }
  }
  *len = n;
}

void AssembleBack(const IdCardResult& back, IdCardResult& out, const std::vector<ReadCharacter>* validity) {
  std::copy_n(back.authority, 60, out.authority);
  out.authorityLen = std::clamp(back.authorityLen, 0, 60);
  DropAuthorityLabel(out.authority, out.authorityLen);
  CityCharacter(out.authority, out.authorityLen);
  std::fill_n(out.validity, 25, 0);
  // Declared outside the branch because validity may point to it until the rules have run.
  std::vector<ReadCharacter> units;
  if (!validity) {
    for (int i = 0; i < std::clamp(back.validityLen, 0, 25); ++i) units.push_back({{char16_t(back.validity[i]), 0, 0}});
    validity = &units;
  }
  std::u16string v = ValidityByRules(*validity);
  // Second try, on the stored units instead of the character list.
  if (v.empty()) v = ValidityByForm(back.validity, std::clamp(back.validityLen, 0, 25));
  if (!v.empty()) {
    // The reading must fit the field's 25 units; ValidityByForm gives at most 21.
    std::copy(v.begin(), v.end(), out.validity);
    out.validityLen = int32_t(v.size());
    return;
  }
  int n = 0;
  auto put = [&](uint16_t u) {
    if (n < 25) out.validity[n++] = u;
  };
  for (int i = 0; i < std::clamp(back.validityLen, 0, 25); ++i) {
    char16_t u = char16_t(back.validity[i]);
    if (u == u'D' || u == u'O' || u == u'o') u = u'0';
    if (u == u'I' || u == u'i' || u == u't') u = u'1';
    if (u == u'Z' || u == u'z') u = u'2';
    // Last resort: only digits and the two characters of 长期 survive, and the separators read are
    // thrown away.
    if (!((u >= u'0' && u <= u'9') || u == u'\u957F' || u == u'\u671F')) continue;
    // Separators are placed by output position, counting those already written: 2018051220280512
    // becomes 2018.05.12-2028.05.12, with dots at 4, 7, 15 and 18 and the dash at 10.
    if (n == 4 || n == 7 || n == 15 || n == 18) put(u'.');
    if (n == 10) put(u'-');
    put(u);
  }
  out.validityLen = n;
}

}  // namespace idscanx
