/*
 * Searches the allowed periods depth first, one character at a time, for the one with the smallest
 * weighted edit distance to the reading. Periods that begin alike share the work: each prefix has
 * a row of costs, and Extend derives the next row from it. Start grows the start date, Ending adds
 * the possible ends and Finish records the best text. Branches whose cheapest entry already
 * exceeds the best result or the limit are cut, which keeps the search small.
 */
#include "validity_form.h"

#include <algorithm>
#include <array>

namespace idscanx {

namespace {

constexpr char16_t kLong = u'\u957F', kTerm = u'\u671F';  // 长期
// A period that costs more than this is rejected, even if it is the nearest.
constexpr double kMaxCost = 2.6;
constexpr int kFirstYear = 1980, kLastYear = 2079;
constexpr int kSpans[3] = {5, 10, 20};

bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

bool IsSeparator(char16_t c) {
  switch (c) {
    case u'.': case u'-': case u',': case u':': case u'_': case u'~': case u'\u00B7': case u'\u2010':
    case u'\u2014': case u'\u3002': case u'\uFF0C': case u'\uFF0D': case u'\uFF0E': case u'\uFF1A':
    case u'\uFF5E':
      return true;
    default:
      return false;
  }
}

// The digit a Latin look-alike stands for, else 0.
char16_t LookAlikeDigit(char16_t c) {
  switch (c) {
    case u'O': case u'o': case u'D': case u'Q': return u'0';
    case u'I': case u'i': case u'l': case u't': case u'|': case u'!': return u'1';
    case u'Z': case u'z': return u'2';
    case u'S': case u's': return u'5';
    case u'b': case u'G': return u'6';
    case u'T': return u'7';
    case u'B': return u'8';
    case u'g': case u'q': return u'9';
    default: return 0;
  }
}

// Letters below 0x80 without a look-alike digit, such as A, count here too.
bool Punctuation(char16_t c) { return c == u' ' || (c < 0x80 && !IsDigit(c) && LookAlikeDigit(c) == 0) || IsSeparator(c); }

// Holds the reading by reference, so the vector must outlive it. The best cost is never reset, so
// one object serves one search.
class Aligner {
 public:
  explicit Aligner(const std::vector<ReadCharacter>& read) : read_(read) {}

  std::u16string Best() {
    const size_t n = read_.size();
    Row row(n + 1);
    row[0] = 0;
    // Before any target character, row[j] is the cost of skipping the first j characters as a
    // leading label.
    for (size_t j = 0; j < n; ++j) row[j + 1] = row[j] + EndCost(read_[j]);
    std::u16string prefix;
    Start(prefix, row);
    // If no period was finished, best_ is still 1e9 and the result is empty.
    return best_ <= kMaxCost ? bestText_ : std::u16string();
  }

 private:
  using Row = std::vector<double>;

  // A character of the reading left out before or after the period.
  static double EndCost(const ReadCharacter& r) { return IsDigit(r.code[0]) ? 0.8 : 0.2; }
  static double DropCost(const ReadCharacter& r) {
    const char16_t c = r.code[0];
    return c == u' ' || IsSeparator(c) ? 0.2 : IsDigit(c) ? 1.0 : 0.6;
  }
  static double MissCost(char16_t t) { return t == u'.' || t == u'-' ? 0.4 : 1.0; }
  static double CutCost(char16_t t) { return t == u'.' || t == u'-' ? 0.2 : 0.5; }
  // An alternative costs less the nearer its distance is to the first's.
  static double AlternativeCost(const ReadCharacter& r, int k) {
    // Distances 100 and 150 give a gap of 0.5, so slot 1 costs 0.4 + 0.1 = 0.5 and slot 2 would
    // cost 0.6. The max avoids dividing by zero.
    const double gap = double(r.distance[k] - r.distance[0]) / double(std::max(r.distance[0], 1));
    return 0.4 + 0.2 * std::clamp(gap, 0.0, 1.0) + 0.1 * (k - 1);
  }
  // The cost of taking the read character for t. The checks run in order and the first that fits
  // decides, so a look-alike counts before the engine's alternatives.
  static double ChangeCost(const ReadCharacter& r, char16_t t) {
    const char16_t c = r.code[0];
    if (c == t) return 0;
    if (IsDigit(t)) {
      if (LookAlikeDigit(c) == t) return 0.3;
      if (r.code[1] == t) return AlternativeCost(r, 1);
      if (r.code[2] == t) return AlternativeCost(r, 2);
      if (IsSeparator(c) && t == u'1') return 0.6;  // the narrow 1 read as a dot
      return 1.0;
    }
    // Separators are interchangeable: a dot read where a dash belongs costs nothing.
    if (t == u'.' || t == u'-') return IsSeparator(c) ? 0 : IsDigit(c) ? 1.0 : Punctuation(c) ? 0.3 : 0.8;
    // Only the two characters of the open end get this far.
    if (r.code[1] == t) return AlternativeCost(r, 1);
    if (r.code[2] == t) return AlternativeCost(r, 2);
    return c >= 0x3400 ? 0.6 : 1.0;
  }

  // The row of the target extended by `t`; false when nothing below the
  // best so far can follow.
  bool Extend(const Row& row, char16_t t, Row& out) const {
    const size_t n = read_.size();
    out.resize(n + 1);
    out[0] = row[0] + MissCost(t);
    double low = out[0];
    for (size_t j = 1; j <= n; ++j) {
      const ReadCharacter& r = read_[j - 1];
      // Once the reading is used up, missing characters are cheaper. A period that breaks off
      // after the end's year lacks .06.12, which costs 4 * 0.5 + 2 * 0.2 = 2.4 and still passes.
      const double miss = row[j] + (j == n ? CutCost(t) : MissCost(t));
      // The cheapest of three ways: match or change the character, miss t in the reading, or drop
      // the read character.
      out[j] = std::min({row[j - 1] + ChangeCost(r, t), miss, out[j - 1] + DropCost(r)});
      low = std::min(low, out[j]);
    }
    // No step has a negative cost, so later rows cannot fall below this minimum and cutting here
    // loses no better period.
    return low <= std::min(best_, kMaxCost);
  }

  // Tries each point where the period may end in the reading and charges the characters after it
  // as a trailing label.
  void Finish(const std::u16string& text, const Row& row) {
    const size_t n = read_.size();
    double tail = 0, cost = row[n];
    for (size_t j = n; j-- > 0;) {
      tail += EndCost(read_[j]);
      cost = std::min(cost, row[j] + tail);
    }
    // On a tie the period found first stays, so the order of the search matters.
    if (cost < best_) best_ = cost, bestText_ = text;
  }

  // Extends `row` by `text` and finishes there.
  void Ending(std::u16string text, const std::u16string& tail, Row row) {
    Row next;
    for (const char16_t t : tail) {
      if (!Extend(row, t, next)) return;
      row.swap(next);
      text += t;
    }
    Finish(text, row);
  }

  // month must be 1 to 12, which holds for the prefixes that Next builds.
  static int DaysIn(int year, int month) {
    static constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month == 2 && leap ? 29 : kDays[month - 1];
  }

  // The candidates of the start date's next character.
  static std::u16string Next(const std::u16string& p) {
    auto num = [&](size_t at, size_t len) {
      int v = 0;
      for (size_t k = 0; k < len; ++k) v = v * 10 + (p[at + k] - u'0');
      return v;
    };
    std::u16string out;
    auto digits = [&](int lo, int hi) {
      for (int d = lo; d <= hi; ++d) out += char16_t(u'0' + d);
    };
    switch (p.size()) {
      case 0: digits(kFirstYear / 1000, kLastYear / 1000); break;
      case 1: case 2: case 3: {
        const int base = num(0, p.size());
        const int scale = p.size() == 1 ? 100 : p.size() == 2 ? 10 : 1;
        for (int d = 0; d <= 9; ++d) {
          // Keeps a digit if some year in range can still begin with it. After 1, the digit 9
          // covers 1900 to 1999 and stays, while 8 covers 1800 to 1899 and goes.
          const int lo = (base * 10 + d) * scale, hi = lo + scale - 1;
          if (hi >= kFirstYear && lo <= kLastYear) out += char16_t(u'0' + d);
        }
        break;
      }
      case 4: case 7: out = u"."; break;
      case 5: digits(0, 1); break;
      case 6: p[5] == u'0' ? digits(1, 9) : digits(0, 2); break;
      // The tens digit goes up to 2 in February and 3 in the other months.
      case 8: digits(0, DaysIn(num(0, 4), num(5, 2)) / 10); break;
      case 9: {
        const int tens = p[8] - u'0', days = DaysIn(num(0, 4), num(5, 2));
        // There is no day 00, so after a 0 the digits start at 1. In a 28-day February a 2 may be
        // followed by 0 to 8.
        digits(tens == 0 ? 1 : 0, std::min(9, days - tens * 10));
        break;
      }
      case 10: out = u"-"; break;
      default: break;
    }
    return out;
  }

  void Start(std::u16string& prefix, const Row& row) {
    // Eleven characters are a full start date with its dash.
    if (prefix.size() == 11) {
      Ending(prefix, std::u16string{kLong, kTerm}, row);
      const int year = std::stoi(std::string(prefix.begin(), prefix.begin() + 4));
      const int month = (prefix[5] - u'0') * 10 + (prefix[6] - u'0'), day = (prefix[8] - u'0') * 10 + (prefix[9] - u'0');
      for (const int span : kSpans) {
        // A start on 2020.02.29 has no such day in 2025 or 2030, so only the 20-year span to 2040
        // remains.
        if (day > DaysIn(year + span, month)) continue;
        std::u16string tail;
        for (const char c : std::to_string(year + span)) tail += char16_t(c);
        tail += prefix.substr(4, 6);
        Ending(prefix, tail, row);
      }
      return;
    }
    // Each depth has its own buffer, as row must stay intact for the sibling characters.
    Row next;
    for (const char16_t t : Next(prefix)) {
      if (!Extend(row, t, next)) continue;
      prefix += t;
      Start(prefix, next);
      prefix.pop_back();
    }
  }

  const std::vector<ReadCharacter>& read_;
  double best_ = 1e9;
  std::u16string bestText_;
};

}  // namespace

std::u16string ValidityByRules(const std::vector<ReadCharacter>& read) {
  int digits = 0;
  for (const ReadCharacter& r : read) digits += IsDigit(r.code[0]) || LookAlikeDigit(r.code[0]) != 0;
  // A full date has eight digits, so a reading with fewer is too thin to judge; the length limit
  // bounds the work per row.
  if (digits < 8 || read.size() > 40) return {};
  return Aligner(read).Best();
}

}  // namespace idscanx
