// Latin re-reading of a line's spotted words: each span cut out of the line
// bitmap and read by the Latin line recogniser, hanzi it could not read
// read back by the Chinese recogniser, then the line merged into the card
// buffer.
#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "CharKinds.h"
#include "EngineState.h"
#include "KnownWord.h"
#include "LatinWords.h"
#include "ThinnedReading.h"
#include "bizcardx/Card50.h"
#include "chinese/ClassTables.h"
#include "chinese/RegionRecognition.h"
#include "win/codepage.h"

namespace {

bool Printable(uint16_t c) { return c >= 0x20 && c < 0x7F; }
bool DigitCode(uint16_t c) { return c >= '0' && c <= '9'; }

// Buffers of one line's re-reading, freed on every path.
struct LineRooms {
  CharBuffer latin{}, hanzi{};
  std::unique_ptr<uint8_t[]> cut;
  ~LineRooms() {
    Card_FreeCharBuffer(&latin);
    Card_FreeCharBuffer(&hanzi);
  }
};

// Moves the boxes of a result chain by (dx, dy).
void ShiftChain(LatinLineResult* result, int dx, int dy) {
  for (LatinLineResult* r = result; r != nullptr; r = r->next.get())
    for (LatinWordSlot* s = r->lines.get(); s != nullptr; s = s->next.get())
      for (LatinWordCand* w = s->words.get(); w != nullptr; w = w->next.get())
        for (LatinChar* ch = w->chars.get(); ch != nullptr; ch = ch->next.get()) {
          ch->top = static_cast<int16_t>(ch->top + dy);
          ch->bottom = static_cast<int16_t>(ch->bottom + dy);
          ch->left = static_cast<int16_t>(ch->left + dx);
          ch->right = static_cast<int16_t>(ch->right + dx);
        }
}

struct Clip {
  int left, top, right, bottom;
  bool Empty() const { return right < left || bottom < top; }
  int Width() const { return right - left + 1; }
  int Height() const { return bottom - top + 1; }
};

Clip ClipToLine(int left, int top, int right, int bottom, int length, int thickness) {
  return {std::max(left, 0), std::max(top, 0), std::min(right, length - 1), std::min(bottom, thickness - 1)};
}

// The span's right edge moved right by up to `room` columns, short of the
// first glyph of the line's reading beyond it.
int TrailingRoom(const CharBuffer& work, const LatinWordSpan& span, int room) {
  int right = span.right + room;
  for (int i = 0; i < work.count; ++i)
    if (work.chars[i].left > span.right) right = std::min(right, work.chars[i].left - 1);
  return std::max<int>(right, span.right);
}

// The span's cut read by the Latin recogniser. A reading with words or
// characters read poorly, in strokes a quarter of its x-height wide or
// more, is read again from the cut with its strokes thinned: the card's
// ink binarised bold joins the serifs and feet of neighbouring letters
// ("ngz" read 'W'). The better reading stays.
LatinLineResults ReadSpan(const LatinReaderTable& reader, LatinRunContext& run, const uint8_t* cut, int width,
                          int height) {
  const LatinRegionNode node{0, static_cast<int16_t>(height - 1), 0, static_cast<int16_t>(width - 1), nullptr};
  const auto w = static_cast<int16_t>(width), h = static_cast<int16_t>(height);
  LatinLineResults first = reader.recogniseLine(run, cut, w, h, &node);
  const LatinReadingQuality q = Latin_MeasureReading(first.get());
  if (q.chars == 0 || q.Clean() || q.xHeight == 0 || 4 * Latin_MedianRunLength(cut, width, height) < q.xHeight)
    return first;
  const std::vector<uint8_t> thinned = Latin_ThinBoldRuns(cut, width, height);
  LatinLineResults second = reader.recogniseLine(run, thinned.data(), w, h, &node);
  return Latin_ReadsBetter(Latin_MeasureReading(second.get()), q) ? std::move(second) : std::move(first);
}

bool Ink(const uint8_t* bits, int length, int x, int y) {
  return (bits[static_cast<size_t>(y) * ((length + 7) / 8) + (x >> 3)] & (0x80 >> (x & 7))) != 0;
}

bool RowInk(const uint8_t* bits, int length, int y, int left, int right) {
  for (int x = std::max(left, 0); x <= std::min(right, length - 1); ++x)
    if (Ink(bits, length, x, y)) return true;
  return false;
}

// Whether the span follows a phone label (电话, 传真, 手机, 分机), its colon
// between them or not.
bool AfterPhoneLabel(const CharBuffer& work, const LatinWordSpan& span) {
  static const std::vector<std::string> labels = [] {
    std::vector<std::string> out;
    for (const char16_t* w : {u"电话", u"传真", u"手机", u"分机"})
      out.push_back(win::FromUtf16(std::u16string_view(w), 936));
    return out;
  }();
  for (int k = 0; k < work.count; k = Card_RowEnd(work, k)) {
    if (work.chars[k].row != span.row) continue;
    const CharView v{work.chars + k, work.codes + 2 * k, work.classes + k, Card_RowEnd(work, k) - k};
    int i = span.firstIndex - 1;
    if (i >= 0 && v.Is(i, ':')) --i;
    if (i < 1 || !v.DoubleByte(i) || !v.DoubleByte(i - 1)) return false;
    const std::string label(reinterpret_cast<const char*>(v.codes + 2 * (i - 1)), 4);
    return std::find(labels.begin(), labels.end(), label) != labels.end();
  }
  return false;
}

int MedianOf(std::vector<int> v) {
  std::nth_element(v.begin(), v.begin() + static_cast<long>(v.size() / 2), v.end());
  return v[v.size() / 2];
}

bool LetterCode(uint8_t c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// The letter a mark inside a word stands for ('$' an S, '!' and '|' an l).
uint8_t LetterOfMark(uint8_t c) { return c == '$' ? 's' : c == '!' || c == '|' ? 'l' : 0; }

uint8_t Lower(uint8_t c) { return c >= 'A' && c <= 'Z' ? static_cast<uint8_t>(c + 32) : c; }

bool Listed(const std::string& word) {
  return Latin_IsKnownWord(word.data(), static_cast<int>(word.size())) > 0;
}

// One change of a piece of a word: `length` characters from `at` become `to`.
struct LetterChange {
  int at, length;
  uint8_t to;
};

// The letters of a piece (indices into the word) with the changes made.
std::string Spelled(const uint8_t* codes, const std::vector<int>& piece, const std::vector<LetterChange>& changes) {
  std::string out;
  for (size_t k = 0; k < piece.size();) {
    const auto hit = std::find_if(changes.begin(), changes.end(),
                                  [&](const LetterChange& c) { return c.at == static_cast<int>(k); });
    if (hit != changes.end()) {
      out += static_cast<char>(hit->to);
      k += static_cast<size_t>(hit->length);
    } else {
      out += static_cast<char>(Lower(codes[2 * piece[k]]));
      ++k;
    }
  }
  return out;
}

// Drops the characters marked gone among the n from first (the last ones
// of the buffer) and numbers the rest as one row; returns how many are left.
int DropGone(CharBuffer* latin, int first, int n, const std::vector<bool>& gone) {
  CharRecord* r = latin->chars + first;
  uint8_t* codes = latin->codes + 2 * first;
  int kept = 0;
  for (int k = 0; k < n; ++k) {
    if (gone[static_cast<size_t>(k)]) continue;
    if (kept != k) {
      r[kept] = r[k];
      codes[2 * kept] = codes[2 * k];
      codes[2 * kept + 1] = codes[2 * k + 1];
      latin->classes[first + kept] = latin->classes[first + k];
    }
    ++kept;
  }
  if (kept != n) {
    latin->count = static_cast<uint16_t>(latin->count - (n - kept));
    Card_NumberRow(r, kept);
  }
  return kept;
}

}  // namespace

int Card_RepairLatinWords(CharBuffer* latin, int first, int n) {
  CharRecord* r = latin->chars + first;
  uint8_t* codes = latin->codes + 2 * first;
  auto code = [&](int k) { return codes[2 * k + 1] == 0 ? codes[2 * k] : uint8_t{0}; };
  auto wordChar = [&](int k) { return LetterCode(code(k)) || LetterOfMark(code(k)) != 0; };
  // A word end no wider than the gaps inside words is no space: the
  // recogniser may end a word at every letter of a tightly set address.
  std::vector<int> gaps;
  for (int k = 0; k + 1 < n; ++k)
    if ((r[k].flags & kCharSpaceAfter) == 0) gaps.push_back(r[k + 1].left - (r[k].left + r[k].width));
  const int wordGap = gaps.empty() ? 0 : 3 * MedianOf(gaps) / 2 + 1;
  auto joined = [&](int k) {
    return (r[k].flags & kCharSpaceAfter) == 0 || r[k + 1].left - (r[k].left + r[k].width) <= wordGap;
  };
  // An e-mail or web address is set in lower case: its 'I' is an 'l'
  // drawn alike.
  const bool address = std::any_of(codes, codes + 2 * n, [](uint8_t c) { return c == '@'; }) ||
                       (n > 4 && Lower(code(0)) == 'w' && Lower(code(1)) == 'w' && Lower(code(2)) == 'w' && code(3) == '.');
  for (int k = 0; address && k < n; ++k)
    if (code(k) == 'I') {
      codes[2 * k] = 'l';
      r[k].classWord = static_cast<int16_t>(AsciiClass('l'));
    }
  std::vector<bool> gone(static_cast<size_t>(n), false);
  // A comma between two letters of a word with no space about it is part
  // of the letter before it come apart ("Direct,or"), when the letters
  // without it spell a listed word.
  for (int k = 1; k + 1 < n; ++k) {
    if (code(k) != ',' || !LetterCode(code(k - 1)) || !LetterCode(code(k + 1)) ||
        (r[k - 1].flags & kCharSpaceAfter) != 0 || (r[k].flags & kCharSpaceAfter) != 0)
      continue;
    int a = k - 1, b = k + 1;
    while (a > 0 && LetterCode(code(a - 1)) && (r[a - 1].flags & kCharSpaceAfter) == 0) --a;
    while (b + 1 < n && LetterCode(code(b + 1)) && (r[b].flags & kCharSpaceAfter) == 0) ++b;
    std::string word;
    for (int j = a; j <= b; ++j)
      if (j != k) word += static_cast<char>(Lower(code(j)));
    if (!Listed(word)) continue;
    CharRecord& into = r[k - 1];
    const int right = std::max(into.left + into.width, r[k].left + r[k].width);
    const int bottom = std::max(into.top + into.height, r[k].top + r[k].height);
    into.width = static_cast<int16_t>(right - into.left);
    into.height = static_cast<int16_t>(bottom - into.top);
    gone[static_cast<size_t>(k)] = true;
  }
  for (int a = 0; a < n;) {
    if (!wordChar(a)) {
      ++a;
      continue;
    }
    std::vector<int> piece{a};
    while (piece.back() + 1 < n && joined(piece.back()) && wordChar(piece.back() + 1))
      piece.push_back(piece.back() + 1);
    a = piece.back() + 1;
    const int len = static_cast<int>(piece.size());
    // An 'r' and an 'n' in one box are an 'm' the recogniser split; the
    // split stands only when it spells a listed word.
    std::vector<LetterChange> joins;
    for (int k = 0; k + 1 < len; ++k) {
      const CharRecord &x = r[piece[k]], &y = r[piece[k + 1]];
      if (code(piece[k]) == 'r' && code(piece[k + 1]) == 'n' && x.left == y.left && x.width == y.width)
        joins.push_back({k, 2, 'm'});
    }
    if (len < 4 || Listed(Spelled(codes, piece, {}))) continue;
    std::vector<LetterChange> best = joins;
    if (!Listed(Spelled(codes, piece, joins))) {
      // One look-alike more: a mark for its letter, i and l for each other,
      // I for l, rn for m, vv for w.
      std::vector<LetterChange> tries;
      for (int k = 0; k < len; ++k) {
        const uint8_t c = code(piece[k]);
        if (const uint8_t l = LetterOfMark(c); l != 0) tries.push_back({k, 1, l});
        if (c == 'i' || c == 'I') tries.push_back({k, 1, 'l'});
        if (c == 'l') tries.push_back({k, 1, 'i'});
        if (k + 1 < len && c == 'r' && code(piece[k + 1]) == 'n') tries.push_back({k, 2, 'm'});
        if (k + 1 < len && c == 'v' && code(piece[k + 1]) == 'v') tries.push_back({k, 2, 'w'});
      }
      for (const LetterChange& t : tries) {
        std::vector<LetterChange> trial;
        for (const LetterChange& j : joins)
          if (j.at + j.length <= t.at || t.at + t.length <= j.at) trial.push_back(j);
        trial.push_back(t);
        if (static_cast<int>(Spelled(codes, piece, trial).size()) >= 4 && Listed(Spelled(codes, piece, trial))) {
          best = std::move(trial);
          break;
        }
      }
    }
    for (const LetterChange& c : best) {
      const int k = piece[c.at];
      // A mark for a letter first in its word is a capital ('$ales').
      const bool capital = c.at == 0 && LetterOfMark(code(k)) != 0;
      const uint8_t to = capital ? static_cast<uint8_t>(c.to - 32) : c.to;
      CharRecord& into = r[k];
      for (int j = 1; j < c.length; ++j) {
        const CharRecord& other = r[piece[c.at + j]];
        const int right = std::max(into.left + into.width, other.left + other.width);
        const int bottom = std::max(into.top + into.height, other.top + other.height);
        into.left = std::min(into.left, other.left);
        into.top = std::min(into.top, other.top);
        into.width = static_cast<int16_t>(right - into.left);
        into.height = static_cast<int16_t>(bottom - into.top);
        into.flags = static_cast<uint8_t>(into.flags | (other.flags & kCharSpaceAfter));
        gone[static_cast<size_t>(piece[c.at + j])] = true;
      }
      codes[2 * k] = to;
      into.classWord = static_cast<int16_t>(AsciiClass(static_cast<char>(to)));
      latin->classes[first + k] = 'A';
    }
  }
  return DropGone(latin, first, n, gone);
}

int Card_ReadPlusSigns(CharBuffer* latin, int first, int n) {
  CharRecord* r = latin->chars + first;
  uint8_t* codes = latin->codes + 2 * first;
  auto code = [&](int k) { return codes[2 * k + 1] == 0 ? codes[2 * k] : uint8_t{0}; };
  auto digit = [&](int k) { return DigitCode(code(k)); };
  // Readings of a plus sign's cross, whole or as its two strokes ('r' its
  // stem and the bar's left arm).
  auto crossLike = [&](int k) {
    const uint8_t c = code(k);
    return c == 'F' || c == 'E' || c == 'T' || c == 't' || c == 'f' || c == 'r' || c == '*' || c == '-' ||
           c == '+';
  };
  std::vector<bool> gone(static_cast<size_t>(n), false);
  for (int start = 0; start < n;) {
    int end = start;
    while (end + 1 < n && (r[end].flags & kCharSpaceAfter) == 0) ++end;
    const int w = start;
    start = end + 1;
    int lead = w;
    while (lead <= end && lead - w < 2 && !digit(lead) && crossLike(lead)) ++lead;
    if (lead == w || lead > end || !digit(lead) || end - lead < 1) continue;
    bool figures = true;
    std::vector<int> tops, bottoms;
    for (int k = lead; k <= end && figures; ++k) {
      figures = digit(k);
      tops.push_back(r[k].top);
      bottoms.push_back(r[k].top + r[k].height - 1);
    }
    if (!figures) continue;
    const int dTop = MedianOf(tops), dBottom = MedianOf(bottoms), dh = dBottom - dTop + 1;
    int top = r[w].top, bottom = r[w].top + r[w].height - 1, left = r[w].left, right = r[w].left + r[w].width - 1;
    for (int k = w + 1; k < lead; ++k) {
      top = std::min<int>(top, r[k].top);
      bottom = std::max(bottom, r[k].top + r[k].height - 1);
      left = std::min<int>(left, r[k].left);
      right = std::max(right, r[k].left + r[k].width - 1);
    }
    const int h = bottom - top + 1;
    // Lower than a figure and clear of the figures' top, taller than a
    // hyphen: a letter or a star there is the plus of a country code.
    if (dh < 8 || 4 * h > 3 * dh || 3 * h < dh || 5 * (top - dTop) < dh || bottom > dBottom + dh / 8) continue;
    if (lead - w == 1 && code(w) == '-') continue;
    CharRecord& plus = r[w];
    plus.left = static_cast<int16_t>(left);
    plus.top = static_cast<int16_t>(top);
    plus.width = static_cast<int16_t>(right - left + 1);
    plus.height = static_cast<int16_t>(h);
    codes[2 * w] = '+';
    plus.classWord = static_cast<int16_t>(AsciiClass('+'));
    latin->classes[first + w] = 'A';
    for (int k = w + 1; k < lead; ++k) gone[static_cast<size_t>(k)] = true;
  }
  return DropGone(latin, first, n, gone);
}


int Card_MendLooseDigitParts(CharBuffer* latin, int first, int n, const uint8_t* bits, int length,
                             int thickness) {
  if (n < 3 || bits == nullptr) return n;
  CharRecord* r = latin->chars + first;
  uint8_t* codes = latin->codes + 2 * first;
  auto code = [&](int k) { return k >= 0 && k < n && codes[2 * k + 1] == 0 ? codes[2 * k] : uint8_t{0}; };
  auto digit = [&](int k) { return DigitCode(code(k)); };
  std::vector<int> tops, bottoms;
  for (int k = 0; k < n; ++k)
    if (digit(k)) {
      tops.push_back(r[k].top);
      bottoms.push_back(r[k].top + r[k].height - 1);
    }
  if (tops.size() < 2) return n;
  const int dTop = MedianOf(tops), dBottom = MedianOf(bottoms), dh = dBottom - dTop + 1;
  if (dh < 8) return n;
  // A bowl with a bar of its own above it: climbing from the bowl's top
  // row, blank rows, then ink that reaches the digits' top.
  auto barAbove = [&](int k) {
    const int left = r[k].left, right = r[k].left + r[k].width - 1;
    int y = std::min<int>(r[k].top, thickness - 1);
    const int limit = std::max(0, dTop - dh / 5);
    while (y >= limit && RowInk(bits, length, y, left, right)) --y;
    const int gapBottom = y;
    while (y >= limit && !RowInk(bits, length, y, left, right)) --y;
    if (y < limit || y == gapBottom) return false;
    while (y >= limit && RowInk(bits, length, y, left, right)) --y;
    return 5 * std::abs(y + 1 - dTop) <= dh;
  };
  for (int k = 0; k < n; ++k) {
    const uint8_t c = code(k);
    if (c != 'o' && c != 'O' && c != '0') continue;
    const int bottom = r[k].top + r[k].height - 1;
    if (3 * r[k].height > 2 * dh || 6 * std::abs(bottom - dBottom) > dh) continue;
    const bool digitBeside = digit(k - 1) || digit(k + 1) ||
                             ((code(k - 1) == c || code(k + 1) == c) && (digit(k - 2) || digit(k + 2)));
    if (!digitBeside || !barAbove(k)) continue;
    codes[2 * k] = '5';
    r[k].classWord = static_cast<int16_t>(AsciiClass('5'));
    r[k].digitCode = '5';
  }
  std::vector<bool> gone(static_cast<size_t>(n), false);
  int last = -1;  // the last character kept so far
  for (int k = 0; k < n; ++k) {
    const uint8_t c = code(k);
    const bool loose = (c == '\'' || c == '`' || c == ',') && digit(k - 1) && digit(k + 1) &&
                       2 * r[k].height <= dh && 2 * (r[k].top - dTop) < dh &&
                       r[k + 1].left - (r[k].left + r[k].width) <= std::max(2, dh / 6);
    if (!loose) {
      last = k;
      continue;
    }
    gone[static_cast<size_t>(k)] = true;
    if (last >= 0) r[last].flags = static_cast<uint8_t>(r[last].flags | (r[k].flags & kCharSpaceAfter));
  }
  return DropGone(latin, first, n, gone);
}

void Card_ReadDigitWords(CharBuffer* latin, int first, int n, bool afterPhoneLabel) {
  CharRecord* r = latin->chars + first;
  uint8_t* codes = latin->codes + 2 * first;
  auto digitOf = [&](int k) -> uint8_t {
    if (codes[2 * k + 1] != 0) return 0;
    const uint8_t c = codes[2 * k];
    if (DigitCode(c)) return c;
    return c == 'o' || c == 'O' ? '0' : c == 'i' || c == 'l' || c == 'I' ? '1' : 0;
  };
  auto is = [&](int k, char c) { return codes[2 * k + 1] == 0 && codes[2 * k] == static_cast<uint8_t>(c); };
  // The words, each as the first and last character of its figures (inside
  // its brackets, an area code's "(010)") and its kind.
  enum Kind { kOther, kShaped, kNumber };
  std::vector<std::pair<int, int>> words;
  std::vector<Kind> kinds;
  for (int start = 0; start < n;) {
    int end = start;
    while (end + 1 < n && (r[end].flags & kCharSpaceAfter) == 0) ++end;
    int first = start, last = end;
    const bool bracketed = end - start >= 2 && is(start, '(') && (is(end, ')') || is(end, '('));
    if (bracketed) {
      ++first;
      --last;
    }
    // Inside the brackets a bracket no taller than a figure is a 1.
    auto oneInBrackets = [&](int k) {
      return bracketed && (is(k, ')') || is(k, '(') || is(k, '|')) && 5 * r[k].height < 4 * r[start].height;
    };
    bool shaped = true, sure = false;
    for (int k = first; k <= last && shaped; ++k) {
      shaped = digitOf(k) != 0 || oneInBrackets(k);
      sure = sure || DigitCode(codes[2 * k]);
    }
    if (shaped)
      for (int k = first; k <= last; ++k)
        if (oneInBrackets(k)) codes[2 * k] = '1';
    // Brackets around figures: the second one, read turned, closes them.
    if (bracketed && shaped && is(end, '(')) {
      codes[2 * end] = ')';
      r[end].classWord = static_cast<int16_t>(AsciiClass(')'));
    }
    words.emplace_back(first, last);
    kinds.push_back(!shaped || last == first ? kOther : sure ? kNumber : kShaped);
    start = end + 1;
  }
  auto read = [&](size_t w) {
    for (int k = words[w].first; k <= words[w].second; ++k) {
      const uint8_t d = digitOf(k);
      codes[2 * k] = d;
      r[k].classWord = static_cast<int16_t>(AsciiClass(static_cast<char>(d)));
      r[k].digitCode = d;
    }
  };
  for (size_t w = 0; w < words.size(); ++w) {
    const bool besideNumber = (w > 0 && kinds[w - 1] == kNumber) ||
                              (w + 1 < words.size() && kinds[w + 1] == kNumber) || (w == 0 && afterPhoneLabel);
    if (kinds[w] == kNumber || (kinds[w] == kShaped && besideNumber)) read(w);
  }
}

LatinReaderTable Card_DefaultLatinReaders() { return {&Latin_RecogniseLine}; }

LatinReaderTable& Card_LatinReaders() {
  static LatinReaderTable table = Card_DefaultLatinReaders();
  return table;
}

LatinWordObserver& Card_LatinWordObserver() {
  static LatinWordObserver observer{};
  return observer;
}

int Card_CountCharKinds(int* counts, const CharRecord* records, const uint8_t* marks,
                        const uint8_t* codes, int n) {
  const CharView v{records, codes, marks, n};
  std::fill(counts, counts + 6, 0);
  int digitHeights = 0;
  for (int i = 0; i < n; ++i) {
    const int kind = v.Digit(i) ? 0 : v.Letter(i) ? 1 : 2;
    ++counts[kind];
    if (!v.Doubtful(i)) ++counts[3 + kind];
    if (kind == 0) digitHeights += v.Height(i);
  }
  return counts[0] > 0 ? digitHeights / counts[0] : 0;
}

int Card_AppendLatinWord(const CharBuffer* work, CharBuffer* latin, LatinWordSpan* span,
                         const LatinLineResult* result, char direction) {
  // The span's Chinese characters.
  int rowStart = -1, rowEnd = -1;
  for (int k = 0; k < work->count; k = Card_RowEnd(*work, k))
    if (work->chars[k].row == span->row) {
      rowStart = k;
      rowEnd = Card_RowEnd(*work, k);
      break;
    }
  const CharView cv{work->chars, work->codes, work->classes, work->count};
  int cursor = rowStart >= 0 ? rowStart + span->firstIndex : 0;
  const int cLast = rowStart >= 0 ? std::min(rowStart + span->lastIndex, rowEnd - 1) : -1;
  const int first = latin->count;
  bool full = false;
  for (const LatinLineResult* r = result; r != nullptr && !full; r = r->next.get())
    for (const LatinWordSlot* s = r->lines.get(); s != nullptr && !full; s = s->next.get())
      for (const LatinWordCand* w = s->words.get(); w != nullptr && !full; w = w->next.get()) {
        const LatinChar* prev = nullptr;
        for (const LatinChar* ch = w->chars.get(); ch != nullptr; prev = ch, ch = ch->next.get()) {
          if (latin->count >= kLatinBufferRoom) {
            full = true;
            break;
          }
          const int at = latin->count;
          CharRecord& rec = latin->chars[at];
          rec = CharRecord{};
          rec.height = static_cast<int16_t>(ch->bottom - ch->top + 1);
          rec.width = static_cast<int16_t>(ch->right - ch->left + 1);
          rec.top = static_cast<int16_t>(span->top + ch->top);
          rec.left = static_cast<int16_t>(span->left + ch->left);
          rec.rowTop = span->top;
          rec.rowExtent = static_cast<int16_t>(span->bottom - span->top + 1);
          rec.rowLeft = span->left;
          rec.flags = static_cast<uint8_t>((direction == 'V' ? kCharVerticalLine : 0) |
                                           (ch->next == nullptr ? kCharSpaceAfter : 0));
          // The Chinese character under it gives its code word.
          while (cursor <= cLast && cv.Right(cursor) < rec.left) ++cursor;
          const int c = cursor <= cLast ? cursor : -1;
          rec.codeWord = c >= 0 ? cv.Word(c) : 0;
          // The first printable code; the classifier's own classes and
          // codes past ASCII take the first printable alternative, else '~'.
          uint16_t text = '~';
          for (int k = 0; k < ch->count && k < 10; ++k)
            if (Printable(ch->codes[k])) {
              text = ch->codes[k];
              break;
            }
          uint8_t mark = ch->count > 0 && ch->scores[0] > 100 ? 'D' : 'A';
          for (int k = 0; k < ch->count && k < 10; ++k)
            if (DigitCode(ch->codes[k])) {
              rec.digitCode = ch->codes[k];
              break;
            }
          // A reading of part of an accepted Chinese digit's glyph, whose
          // stroke came apart (a 7's stem read '/', a 5's bowl '0'), is
          // that digit.
          if (c >= 0 && cv.Accepted(c) && cv.Digit(c) && text != cv.First(c) && cv.Width(c) <= cv.Height(c)) {
            const CharRecord& d = work->chars[c];
            const int slack = std::max(1, d.height / 10);
            const bool inside = rec.left + slack >= d.left && rec.left + rec.width <= d.left + d.width + slack &&
                                rec.top + slack >= d.top && rec.top + rec.height <= d.top + d.height + slack;
            if (inside && 4 * rec.height <= 3 * d.height && 2 * rec.height >= d.height) {
              text = cv.First(c);
              mark = 'A';
            }
          }
          // The Chinese reading of a digit wins.
          if (c >= 0 && cv.WordMarked(c) && cv.Digit(c) && !DigitCode(text)) {
            int j = c + 1;
            while (j < rowEnd && cv.Digit(j)) ++j;
            if (j < rowEnd && cv.UnitMarked(j) && 4 * cv.Width(c) <= 5 * rec.width) {
              text = cv.First(c);
              mark = 'A';
            } else {
              const bool prevMarked = at > first && (latin->chars[at - 1].codeWord & 0xFF00) == kWordMarker;
              const bool nextMarked = c + 1 < rowEnd && cv.WordMarked(c + 1);
              auto weak = [](const LatinChar* x) {
                return x == nullptr || (x->scores[0] > 100 && !DigitCode(x->codes[0]));
              };
              if ((prevMarked || nextMarked) && weak(prev) && weak(ch->next.get()) &&
                  (cv.Accepted(c) || text == 'a' || text == 'i'))
                for (int k = 0; k < ch->count && k < 10; ++k)
                  if (DigitCode(ch->codes[k])) {
                    text = ch->codes[k];
                    break;
                  }
            }
          }
          rec.classWord = static_cast<int16_t>(AsciiClass(static_cast<char>(text)));
          latin->codes[2 * at] = static_cast<uint8_t>(text);
          latin->codes[2 * at + 1] = 0;
          latin->classes[at] = mark;
          ++latin->count;
        }
      }
  const int n = latin->count - first;
  if (n > 0) {
    span->latinFirst = static_cast<int16_t>(first);
    span->latinCount = static_cast<int16_t>(n);
    Card_NumberRow(latin->chars + first, n);
  }
  return n;
}

void Card_SplitWordAtGaps(CharRecord* records, int n) {
  const CharView v{records, nullptr, nullptr, n};
  int end = n, parts = 0;
  int starts[kLatinBufferRoom + 1];
  for (int i = n - 1; i >= 0; --i)
    if (i == 0 || (v.Gap(i - 1, i) > 39 && v.Gap(i - 1, i) >= 2 * records[i].rowExtent))
      starts[parts++] = i;
  if (parts < 2) return;
  for (int p = 0; p < parts; ++p) {
    Card_NumberRow(records + starts[p], end - starts[p]);
    end = starts[p];
  }
}

int32_t Card_RereadLatinWords(CardRun& run, ChineseBandState* band, CharBuffer* card, LineImage* line, int length, int thickness,
                              CharBuffer* work, SegCharResult* candidates) {
  const int vertical = line->direction != 0 ? 1 : 0;
  const char letter = vertical != 0 ? 'V' : 'H';
  LineRooms rooms;
  const size_t cutBytes = static_cast<size_t>((length + 7) / 8) * static_cast<size_t>(thickness);
  rooms.cut.reset(new (std::nothrow) uint8_t[cutBytes + 1]);
  if (!rooms.cut || Card_AllocCharBuffer(&rooms.latin, kLatinBufferRoom) != 0 ||
      Card_AllocCharBuffer(&rooms.hanzi, kLatinBufferRoom) != 0)
    return kCardNoMemory;
  rooms.latin.count = rooms.hanzi.count = 0;
  LatinWordSpan spans[kSpanRoom];
  LatinWordSpan stretches[kSpanRoom];
  int count = 0;
  if (int32_t rc = Card_FindLatinWords(spans, &count, work, vertical, run.script); rc < 0) return rc;
  const int32_t scriptMode = run.settings.scriptMode;
  const bool recheck = count > 0 && run.script != 16 && scriptMode != 16 && vertical == 0;
  const LatinReaderTable& reader = Card_LatinReaders();
  CharBuffer& latin = rooms.latin;
  uint8_t* cut = rooms.cut.get();
  for (int s = 0; s < count; ++s) {
    LatinWordSpan& span = spans[s];
    const int cursor = latin.count;
    // Widened by a fifth of its height, within the line; on a horizontal
    // line also to the right by half its height, short of the next glyph
    // read: a closing stop the line's reading passed over ("Ltd.") is read.
    const int p = (span.bottom - span.top + 1) / 5;
    const int top = span.top - std::min(p, static_cast<int>(span.top));
    const int bottom = span.bottom + std::min(p, thickness - 1 - span.bottom);
    const int right = vertical == 0 ? TrailingRoom(*work, span, (span.bottom - span.top + 1) / 2) : span.right;
    const Clip c = ClipToLine(span.left, top, right, bottom, length, thickness);
    LatinLineResults result;
    if (!c.Empty()) {
      Card_CopyBitmapRect(cut, line->bits, length, c.left, c.right, c.top, c.bottom);
      result = ReadSpan(reader, run.latin, cut, c.Width(), c.Height());
      // Boxes relative to the span's own top left.
      ShiftChain(result.get(), c.left - span.left, c.top - span.top);
    }
    int n = Card_AppendLatinWord(work, &latin, &span, result.get(), letter);
    if (vertical == 0 && n > 0 && cursor + n == latin.count) {
      n = Card_MendLooseDigitParts(&latin, cursor, n, line->bits, length, thickness);
      n = Card_ReadPlusSigns(&latin, cursor, n);
      Card_ReadDigitWords(&latin, cursor, n, AfterPhoneLabel(*work, span));
      n = Card_RepairLatinWords(&latin, cursor, n);
      span.latinCount = static_cast<int16_t>(n);
      if (n == 0) span.latinFirst = -1;
    }
    if (recheck && scriptMode == 0 && n > 0) {
      const int k = Card_FindUnreadRun(stretches, latin.codes + 2 * cursor, latin.classes + cursor,
                                       latin.chars + cursor, n);
      for (int h = 0; h < k; ++h) {
        LatinWordSpan& st = stretches[h];
        const Clip sc = ClipToLine(st.left, st.top, st.right, st.bottom, length, thickness);
        if (sc.Empty() || sc.Width() < 12 || sc.Height() > 2 * sc.Width() || sc.Width() > 8000) continue;
        Card_CopyBitmapRect(cut, line->bits, length, sc.left, sc.right, sc.top, sc.bottom);
        const int got = Card_RecogniseChineseRegion(band, sc.Height(), cut, sc.Width(), candidates, letter);
        if (got <= 0) continue;
        const int before = rooms.hanzi.count;
        const ScriptRegion region{static_cast<int16_t>(sc.top), static_cast<int16_t>(sc.left),
                                  static_cast<int16_t>(sc.right), static_cast<int16_t>(sc.bottom),
                                  static_cast<int16_t>(vertical), 0, 0, 0};
        Card_AppendCandidates(&rooms.hanzi, region, candidates, got);
        const bool accepted = std::any_of(rooms.hanzi.classes + before, rooms.hanzi.classes + rooms.hanzi.count,
                                          [](uint8_t m) { return m == 'A'; });
        if (!accepted) rooms.hanzi.count = static_cast<uint16_t>(before);
        st.latinFirst = static_cast<int16_t>(accepted ? before : -1);
        st.latinCount = static_cast<int16_t>(rooms.hanzi.count - before);
      }
      const int32_t merged = Card_MergeHanziIntoWord(card, &latin, cursor, n, &rooms.hanzi, stretches, k);
      if (merged < 0) return merged;
      n = merged;
      span.latinCount = static_cast<int16_t>(n);
    }
    Card_SplitWordAtGaps(latin.chars + cursor, n);
  }
  if (const LatinWordObserver& o = Card_LatinWordObserver(); o.spansRead != nullptr)
    o.spansRead(work, &latin, spans, count);
  return Card_MergeLineIntoCard(card, work, &latin, spans, count);
}
