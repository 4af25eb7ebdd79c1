/*
 * Finds one anchor line on each side of a card and places the other fields around it by scale and
 * skew. On the front, ReadFrontSide calls LocateFrontFields, which searches the text bands for the
 * number, maps the reference boxes from it and corrects them when the name does not read well. On
 * the back, ReadBackSide scores the bands for a validity period and maps the authority from the
 * winner. Each field is then cut, binarised, recognised into a Reading and stored for assembly.
 * The skew and the recognition mode pass through the shared Engine() state, so the order of calls
 * matters.
 */
#include "field_location.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include "address_reading.h"
#include "angle_tables.h"
#include "class_index.h"
#include "engine_state.h"
#include "idscanx/idscanx.h"
#include "line_driver.h"

namespace idscanx {

namespace {

// Holds the recognition mode for one direct RecognizeTextRect call.
class ModeScope {
 public:
  // The destructor sets the mode to 0 rather than to its earlier value, so a scope inside another
  // would clear the outer one's mode.
  explicit ModeScope(int mode) { Engine().recognitionMode = mode; }
  ~ModeScope() { Engine().recognitionMode = 0; }
  ModeScope(const ModeScope&) = delete;
  ModeScope& operator=(const ModeScope&) = delete;
};

constexpr RefBox kNumberRef{300, 435, 414, 38};
// Listed by field index, the same index that picks the mode in kFieldModes. Entry 7 equals
// kNumberRef, since the number is the anchor of this frame.
constexpr RefBox kFrontRefs[9] = {{165, 68, 145, 80},  {158, 140, 70, 65}, {310, 140, 60, 65},
                                  {159, 200, 93, 58},  {289, 200, 43, 58}, {360, 200, 43, 58},
                                  {155, 262, 359, 148}, {300, 435, 414, 38}, {515, 50, 245, 350}};
constexpr RefBox kTextRegionRef{155, 68, 349, 353};
constexpr RefBox kValidityRef{471, 580, 430, 35};
constexpr RefBox kAuthorityRef{460, 470, 480, 60};
// Eight modes for nine boxes: index 8, the photo area, is never recognised.
constexpr int kFieldModes[8] = {0, 2, 2, 1, 1, 1, 0, 1};

// Character boxes include both edges: top 10 and bottom 19 make 10 rows.
int InclusiveH(const CharBox& b) { return b.bottom - b.top + 1; }
int InclusiveW(const CharBox& b) { return b.right - b.left + 1; }

// The box widened by a third of its height sideways and a fifth up and down.
CardRect WidenLineBox(const GreyImage& g, const CardRect& b) {
  // Integer division rounds the margins down: a height of 32 adds 10 columns on each side and 6
  // rows above and below.
  const int h = b.Height();
  return ClampToImage(g, {b.left - h / 3, b.top - h / 5, b.right + h / 3, b.bottom + h / 5});
}

// Characters implausible as a digit line: too narrow, or too low for the
// line rectangle that was cut (the crop's margins not counted).
bool Implausible(const TextLineResult& l, int cropHeight, bool digitsOnly) {
  // Judges the mean box, so one odd character does not reject a line. A mean of 9 by 20 fails,
  // because twice 9 is less than 20.
  long sw = 0, sh = 0, n = 0;
  for (int k = 0; k < l.count; ++k) {
    const int c = l.codes[k] & 0xFF;
    if (digitsOnly && (c < '0' || c > '9')) continue;
    sw += InclusiveW(l.boxes[k]), sh += InclusiveH(l.boxes[k]), ++n;
  }
  // Without a counted character there is nothing to measure: the digit-only check lets the line
  // pass, the general one rejects it.
  if (n == 0) return !digitsOnly;
  const double mw = double(sw) / double(n), mh = double(sh) / double(n);
  if (digitsOnly) return (mw > 0 && 2 * mw < mh) || (mh > 0 && 2 * mh < cropHeight);
  return 2 * mw < mh || 2 * mh < cropHeight;
}

// The text-box fallback: the longest line at least `minHeight` high.
int ReadTextBoxLines(const InkImage& ink, int minHeight, Reading& rd, int& line) {
  // A return of 0 with `line` still -1 means that no line was high enough, so callers must test
  // both. Equal lengths keep the earlier line.
  line = -1;
  const int rc = ReadTextRect(ink, TextBoxOfBilevel(ink), 0, false, rd);
  if (rc != 0) return rc;
  if (rd.LineCount() > 50) return kErrBadArgument;
  for (int i = 0; i < rd.LineCount(); ++i) {
    const TextLineResult& l = rd.Line(i);
    if (l.bottom - l.top + 1 < minHeight) continue;
    if (line < 0 || l.count > rd.Line(line).count) line = i;
  }
  return 0;
}

// A box in (possibly turned) crop coordinates carried into the image.
CardRect CropToImage(const FieldCrop& crop, const InkImage& ink, bool turned, CardRect r) {
  // Undoes the half turn first, because the crop's mapping knows only unturned coordinates. Left
  // and right swap roles: in an ink image 100 wide, columns 10..19 become 80..89.
  if (turned) r = {ink.width - 1 - r.right, ink.height - 1 - r.bottom, ink.width - 1 - r.left, ink.height - 1 - r.top};
  return crop.ToSource(r);
}

CardRect Rect(const CharBox& b) { return {b.left, b.top, b.right, b.bottom}; }

// The text line of a band cut straight and binarised.
int CutBandLine(const GreyImage& g, const CardRect& band, bool back, int variant, bool refine, InkImage& ink,
                FieldCrop& crop) {
  // The skew is measured on the line's extent rather than on the whole band, so the extent has to
  // be found first.
  const CardRect extent = FindLineExtent(g, band, back);
  return FieldBilevel(g, extent, MeasureLineSkew(g, extent), variant, refine, false, ink, crop);
}

// The number line box of characters first..last of line `l` in the image,
// tall characters taking their rows from their neighbours.
CardRect LineBox(const TextLineResult& l, int first, int last, const FieldCrop& crop, const InkImage& ink,
                 bool turned) {
  // The mean height is taken over the whole line, not just first..last, so a short range is still
  // judged against all its neighbours. The range must hold at least one character, or the inverted
  // starting box comes back.
  long sh = 0;
  for (int k = 0; k < l.count; ++k) sh += InclusiveH(l.boxes[k]);
  const double mean = l.count ? double(sh) / l.count : 0;
  CardRect box{INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN};
  for (int k = first; k <= last && k < l.count; ++k) {
    CharBox b = l.boxes[k];
    // With 17 characters 20 high and one 60 high the mean is 22.2 and the limit 33.3, so the tall
    // one takes the average rows of its two neighbours, or those of its only neighbour. The
    // neighbours' own boxes are read unchanged, as `b` is a copy.
    if (InclusiveH(b) > 1.5 * mean) {
      const bool hasPrev = k > 0, hasNext = k + 1 < l.count;
      if (hasPrev && hasNext) {
        b.top = (l.boxes[k - 1].top + l.boxes[k + 1].top) / 2;
        b.bottom = (l.boxes[k - 1].bottom + l.boxes[k + 1].bottom) / 2;
      } else if (hasPrev || hasNext) {
        const CharBox& n = l.boxes[hasPrev ? k - 1 : k + 1];
        b.top = n.top, b.bottom = n.bottom;
      }
    }
    // Each box is mapped before the union is taken, so the result encloses the characters in the
    // image even when the crop was straightened.
    const CardRect r = CropToImage(crop, ink, turned, Rect(b));
    box.left = std::min(box.left, r.left), box.top = std::min(box.top, r.top);
    box.right = std::max(box.right, r.right), box.bottom = std::max(box.bottom, r.bottom);
  }
  return box;
}

}  // namespace

// Copying is deleted in the class, so each result is released once. Line references taken from a
// Reading end with it.
Reading::~Reading() {
  FreeTextRectResult(out);
  FreeRegionLines(&work);
}

// The mode goes in as an argument here, while ReadTextRect sets it in the engine state. The packed
// bits must stay alive for the whole call.
int ReadField(const InkImage& ink, const CardRect& r, int mode, bool singleLine, Reading& rd) {
  const std::vector<uint8_t> bits = PackInk(ink);
  return RecognizeFieldText(&rd.work, &rd.out, ink.height, bits.data(), ink.width, r.left, r.top, r.right,
                            r.bottom, 0, singleLine ? 1 : 0, 0, mode);
}

int ReadTextRect(const InkImage& ink, const CardRect& r, int mode, bool singleLine, Reading& rd) {
  const std::vector<uint8_t> bits = PackInk(ink);
  const ModeScope scope(mode);
  return RecognizeTextRect(bits.data(), ink.width, ink.height, r.left, r.top, r.right, r.bottom, 0,
                           singleLine ? 1 : 0, 0, &rd.out, &rd.work);
}

// Brings a line to a form the window searches can score, while `index` leads each kept character
// back to its box. "11O1-0I" gives "110101" with the indices 0, 1, 2, 3, 5, 6.
FilteredLine FilterNumberLine(const TextLineResult& l) {
  FilteredLine f;
  f.read = l.count;
  for (int k = 0; k < l.count; ++k) {
    // Only the low byte is kept, so a hanzi normally stays as one character of some other value
    // and still takes up a place in a window.
    char c = char(l.codes[k] & 0xFF);
    if (c == ' ' || c == '-' || c == '.') continue;
    if (c == 'D' || c == 'O') c = '0';
    if (c == 'I' || c == 'i') c = '1';
    if (c == 'Z' || c == 'z') c = '2';
    f.chars.push_back(uint8_t(c));
    f.index.push_back(k);
  }
  return f;
}

// Tries each start from 0 to n - 18, so 20 characters give three windows. `*start` is left
// untouched when there are fewer than 18, so callers set it beforehand.
int BestNumberWindow(const FilteredLine& f, bool later, int* start) {
  const int n = int(f.chars.size());
  if (n < 18) return -1;
  int best = -1;
  for (int s = 0; s + 18 <= n; ++s) {
    uint8_t w[18];
    std::copy_n(&f.chars[size_t(s)], 18, w);
    const int score = IdNumberScore(w);
    if (score > best || (later && score == best)) best = score, *start = s;
  }
  return best;
}

// The two century tests exclude each other, which makes 4 the highest score. "20100305-2020030"
// earns one point each for "20", the month's '0', the day's '0' and the dash.
int ValidityScore(const uint8_t* c16) {
  uint8_t c[16];
  for (int i = 0; i < 16; ++i) c[i] = i < 15 && (c16[i] == 'I' || c16[i] == 'l') ? uint8_t('1') : c16[i];
  int s = 0;
  if (c[0] == '1' && c[1] == '9') ++s;
  if (c[0] == '2' && c[1] == '0') ++s;
  // The day and dash tests count only after a plausible month digit, so a stray '-' at position 8
  // earns nothing by itself. Lines from FilterNumberLine have lost their dashes and reach at most
  // 3 here.
  if (c[4] == '0' || c[4] == '1') {
    ++s;
    if (c[6] >= '0' && c[6] <= '3') ++s;
    if (c[8] == '-') ++s;
  }
  return s;
}

namespace {

// An index past the end counts as no digit, so callers may probe beyond the line without a check
// of their own.
bool DigitAt(const FilteredLine& f, size_t i) { return i < f.chars.size() && f.chars[i] >= '0' && f.chars[i] <= '9'; }

// Eight digits from i as a date of the 1900s or 2000s: its year, else 0.
int DateAt(const FilteredLine& f, size_t i) {
  // All eight places must be digits before the numbers are formed, because `num` subtracts '0'
  // without a test.
  for (size_t k = 0; k < 8; ++k)
    if (!DigitAt(f, i + k)) return 0;
  auto num = [&](size_t at, size_t n) {
    int v = 0;
    for (size_t k = 0; k < n; ++k) v = v * 10 + (f.chars[i + at + k] - '0');
    return v;
  };
  // "20040315" splits into 2004, 3 and 15. The day is checked against 31 whatever the month, so
  // 20230231 also yields its year.
  const int year = num(0, 4), month = num(4, 2), day = num(6, 2);
  if (year < 1900 || year > 2099 || month < 1 || month > 12 || day < 1 || day > 31) return 0;
  return year;
}

}  // namespace

bool HasValidityForm(const FilteredLine& f) {
  const size_t n = f.chars.size();
  // The filter has removed dots and dashes, so "2010.03.05-2020.03.05" arrives as 16 digits in a
  // row. Only the years are compared: two dates in the same year do not count as a period.
  for (size_t i = 0; i + 16 <= n; ++i) {
    const int from = DateAt(f, i), to = DateAt(f, i + 8);
    if (from > 0 && to > from && to - from <= 30) return true;
  }
  // Exactly eight digits leave room for one date and nothing else, which keeps an 18-digit number
  // line from passing as a long-term period.
  size_t digits = 0;
  for (size_t i = 0; i < n; ++i) digits += DigitAt(f, i);
  if (digits != 8) return false;
  // 长期 is given from the second card generation on (2004), so that a
  // birth date of the front is not taken for it.
  for (size_t i = 0; i + 8 < n; ++i)
    if (DateAt(f, i) > 0) return DateAt(f, i) >= 2004 && !DigitAt(f, i + 8);
  return false;
}

int LongTermDateAt(const FilteredLine& f) {
  const int n = int(f.chars.size());
  for (int i = 0; i + 8 < n && i + 11 >= n; ++i) {
    if (DateAt(f, size_t(i)) == 0) continue;
    bool allDigits = true;
    // A tail made only of digits is more likely the start of a second date than 长期, so the first
    // date found then gives -1 and no later one is tried.
    for (int k = i + 8; k < n; ++k) allDigits = allDigits && DigitAt(f, size_t(k));
    return allDigits ? -1 : i;
  }
  return -1;
}

int ReadNumberLine(const GreyImage& g, const CardRect& band, int variant, bool refine, bool turned,
                   bool probe, NumberLineResult& out) {
  // Cleared first, so a failing call or a band without a line leaves `found` false.
  out = {};
  FieldCrop crop;
  InkImage ink;
  int rc = CutBandLine(g, band, false, variant, refine, ink, crop);
  if (rc != 0) return rc;
  CardRect rect = crop.field;
  if (turned) {
    // The ink and the field rectangle are turned together, while `crop` stays unturned.
    // CropToImage relies on this when it maps boxes back.
    ink = TurnInk(ink);
    rect = {ink.width - 1 - rect.right, ink.height - 1 - rect.bottom, ink.width - 1 - rect.left,
            ink.height - 1 - rect.top};
  }
  // `line` will point into one of these two readings, so both must live until NumberLineOf has
  // used it.
  Reading direct, boxed;
  rc = probe ? ReadTextRect(ink, rect, 1, true, direct) : ReadField(ink, rect, 1, true, direct);
  // The direct call does not drop short characters as the field reading does in the number mode,
  // so the probe does it here.
  if (rc == 0 && probe && direct.LineCount() > 0) rc = DropShortChars(direct.out);
  if (rc != 0) return rc;
  const TextLineResult* line = nullptr;
  // The side probe trusts a turned reading as it stands.
  if (direct.LineCount() > 0 && ((probe && turned) || !Implausible(direct.Line(0), rect.Height(), probe)))
    line = &direct.Line(0);
  if (!line) {
    int best = -1;
    // The least line height follows the image: 800 rows ask for lines of at least 10.
    rc = ReadTextBoxLines(ink, g.height / 80, boxed, best);
    if (rc != 0) return rc;
    if (best >= 0) line = &boxed.Line(best);
  }
  // A band without a usable line is no error: the result is 0 with `found` false, and the search
  // moves on to the next band.
  if (line && line->count > 0) out = NumberLineOf(*line, crop, ink, turned, rect, probe);
  return 0;
}

// Scores the filtered line, then turns the chosen characters into a box that stands for a full
// number of 18 characters, since MapReferenceBox takes its scale from that width.
NumberLineResult NumberLineOf(const TextLineResult& line, const FieldCrop& crop, const InkImage& ink, bool turned,
                              const CardRect& rect, bool probe) {
  NumberLineResult out;
  out.found = true;
  const FilteredLine f = FilterNumberLine(line);
  out.read = f.read;
  out.validity = HasValidityForm(f);
  int start = 0;
  out.score = BestNumberWindow(f, !probe, &start);
  // The line held only separators. It still counts as read, with score -1 and the box of all its
  // characters.
  if (f.chars.empty()) {
    out.box = LineBox(line, 0, line.count - 1, crop, ink, turned);
    return out;
  }
  const int first = out.score >= 0 ? f.index[size_t(start)] : f.index[0];
  // Only a score of 2 is trusted to end the box at the window's last character; any lower score
  // lets it run to the end of the line.
  const int last = out.score == 2 ? f.index[size_t(start + 17)] : line.count - 1;
  out.afterStart = int(f.chars.size()) - (out.score >= 0 ? start : 0);
  out.box = LineBox(line, first, last, crop, ink, turned);
  long sw = 0;
  for (int k = 0; k < line.count; ++k) sw += InclusiveW(line.boxes[k]);
  const double meanW = double(sw) / line.count;
  // Missing characters are assumed lost on the left, at 1.5 mean widths each. With 16 read, a mean
  // width of 20 and a left edge at 200, the edge moves to 200 - 60 = 140.
  if (f.read < 18) {
    const CardRect firstBox = CropToImage(crop, ink, turned, Rect(line.boxes[0]));
    const int left = std::min(firstBox.left, out.box.left);
    out.box.left = std::max(int(left - 1.5 * meanW * (18 - f.read)), 0);
  } else if (f.chars.size() < 18) {
    const CharBox& lastKept = line.boxes[f.index.back()];
    // Enough characters were read but too few survived the filter. The box grows left only when
    // the last kept one ends within half a mean width of the rectangle's right edge, so that the
    // gap must lie on the left.
    if (rect.right - lastKept.right < meanW / 2)
      out.box.left = std::max(int(out.box.left - 2 * meanW * double(18 - f.chars.size())), 0);
  }
  return out;
}

// Turns the anchor into a straight frame, places the box there by scale and offset, then turns its
// corners back. With C = 1 and S = 0, an anchor 207 wide for a reference of 414 gives k = 0.5, so
// a box 135 units left of the reference lands 67.5 pixels left of the anchor.
CardRect MapReferenceBox(const GreyImage& g, const CardRect& a, int skew, const RefBox& ref, const RefBox& box) {
  const double C = LineCosDeg(skew), S = LineSinDeg(skew);
  const int x0 = int(a.left * C - a.top * S), y0 = int(a.top * C + a.left * S);
  const int W = int(a.right * C - a.bottom * S - x0 + 1), H = int(a.bottom * C + a.right * S - y0 + 1);
  // The scale comes from the width alone, as a line's height varies with its characters. The next
  // line centres the scaled reference height on the anchor to even this out.
  const double k = double(W) / ref.w;
  const int y0c = y0 + (H - int(ref.h * k)) / 2;
  const int x = int(x0 + (box.x - ref.x) * k), y = int(y0c + (box.y - ref.y) * k);
  const int r = int(x + box.w * k), b = int(y + box.h * k);
  auto tx = [&](int px, int py) { return int(px * C + py * S); };
  auto ty = [&](int px, int py) { return int(py * C - px * S); };
  // Takes the upright rectangle around the four turned corners, so a skewed field is enclosed
  // whole.
  CardRect out{std::min(tx(x, y), tx(x, b)), std::min(ty(x, y), ty(r, y)), std::max(tx(r, y), tx(r, b)),
               std::max(ty(x, b), ty(r, b))};
  out = ClampToImage(g, out);
  // Clamping can flatten a box that falls outside the image. It is reopened to two columns, moving
  // left when it sits on the last column; the rows get the same below.
  if (out.right <= out.left) out.right = std::min(out.left + 1, g.width - 1), out.left = out.right - 1;
  if (out.bottom <= out.top) out.bottom = std::min(out.top + 1, g.height - 1), out.top = out.bottom - 1;
  return out;
}

namespace {

// The name field read as one line of 2..10 well-read hanzi.
int NameConfirmed(const GreyImage& g, const CardRect& name, int skew, bool& ok) {
  // A name that does not qualify is reported through `ok` with a return of 0; other codes are
  // failures of the cut or the recogniser.
  ok = false;
  FieldCrop crop;
  InkImage ink;
  int rc = FieldBilevel(g, name, skew, 0, false, false, ink, crop);
  if (rc != 0) return rc;
  Reading rd;
  rc = ReadTextRect(ink, crop.field, 0, true, rd);
  if (rc != 0) return rc;
  if (rd.LineCount() != 1) return 0;
  const TextLineResult& l = rd.Line(0);
  if (l.count < 2 || l.count > 10) return 0;
  bool good = false;
  for (int k = 0; k < l.count; ++k) {
    if (!IsChineseUnit(char16_t(l.codes[k]))) return 0;
    // Every character must be a hanzi, but a single one with a distance below 130 is enough to
    // confirm the name.
    good = good || l.distances[k] < 130;
  }
  ok = good;
  return 0;
}

// A field box grown left where its first column cuts through ink: a face
// set wider than the reference layout starts the name or nation further
// left, and its first character would lose its left part ("徐" read "余",
// "满" read as nothing). The box grows, by up to a third of its height, to
// the blank column before that ink; with none so near it stays as it is.
int GrowLeftToBlank(const GreyImage& g, int skew, CardRect& box) {
  CardRect wide = box;
  wide.left = std::max(box.left - box.Height() / 3, 0);
  if (wide.left >= box.left) return 0;
  FieldCrop crop;
  InkImage ink;
  const int rc = FieldBilevel(g, wide, skew, 0, false, false, ink, crop);
  // An empty crop only means that there is nothing to grow into, so the box stays as it is; other
  // codes are passed on.
  if (rc != 0) return rc == -1001 ? 0 : rc;
  const int top = std::clamp(crop.field.top, 0, ink.height - 1);
  const int bottom = std::clamp(crop.field.bottom, 0, ink.height - 1);
  const auto blank = [&](int x) {
    for (int y = top; y <= bottom; ++y)
      if (ink.At(x, y) != 0) return false;
    return true;
  };
  // The crop column of the old left edge. With box.left 200, wide.left 180 and crop.field.left 10
  // it is 30; a blank column at 24 then moves the edge to 180 + 14 = 194.
  const int first = crop.field.left + (box.left - wide.left);
  if (first < 0 || first >= ink.width || blank(first)) return 0;
  for (int x = first - 1; x >= std::max(crop.field.left, 0); --x)
    if (blank(x)) {
      box.left = std::max(wide.left + (x - crop.field.left), 0);
      return 0;
    }
  return 0;
}

// Re-anchors the fields on the birth line of the text region.
int ReanchorOnBirthLine(const GreyImage& g, const CardRect& number, int skew, CardRect f[9]) {
  const CardRect region = MapReferenceBox(g, number, skew, kNumberRef, kTextRegionRef);
  FieldCrop crop;
  InkImage ink;
  int rc = FieldBilevel(g, region, skew, 0, false, false, ink, crop);
  if (rc != 0) return rc;
  Reading rd;
  rc = ReadTextRect(ink, TextBoxOfBilevel(ink), 0, false, rd);
  if (rc != 0) return rc;
  const int n = rd.LineCount();
  // Accepts letters often read in place of digits, as this pass runs in mode 0 and not in a digit
  // mode.
  auto isDigit = [](uint16_t code) {
    const char c = char(code & 0xFF);
    return (code >> 8) == 0 && ((c >= '0' && c <= '9') || std::string_view("iIltzZoOD").find(c) != std::string_view::npos);
  };
  std::vector<int> digits(size_t(n), 0);
  for (int i = 0; i < n; ++i)
    for (int k = 0; k < rd.Line(i).count; ++k) digits[size_t(i)] += isDigit(rd.Line(i).codes[k]);
  auto gapAfter = [&](int i) { return i + 1 < n ? rd.Line(i + 1).top - rd.Line(i).bottom : 0; };
  auto gapBefore = [&](int i) { return i > 0 ? rd.Line(i).top - rd.Line(i - 1).bottom : 0; };
  int birth = -1;
  for (int i = 0; i < n; ++i) {
    // The first line with four digits is taken, and a later one replaces it only when the gap
    // below is more than twice the gap above: 25 after 10 does, 15 after 10 does not.
    if (digits[size_t(i)] >= 4 && (birth < 0 || gapAfter(i) > 2 * gapBefore(i))) birth = i;
  }
  // Without a birth line there is nothing to correct by, and the mapped fields stay as they were.
  if (birth < 0) return 0;
  const TextLineResult& l = rd.Line(birth);
  long sh = 0, nd = 0;
  for (int k = 0; k < l.count; ++k)
    if (isDigit(l.codes[k])) sh += InclusiveH(l.boxes[k]), ++nd;
  const double m = nd ? double(sh) / double(nd) : 0;
  // The first digit higher than two thirds of the mean serves as reference, so a speck read as a
  // digit is passed over: with a mean of 24 it must exceed 16.
  int ref = -1;
  for (int k = 0; k < l.count && ref < 0; ++k)
    if (isDigit(l.codes[k]) && InclusiveH(l.boxes[k]) > 2 * m / 3) ref = k;
  const int lineH = l.bottom - l.top;
  const int digitH = ref >= 0 ? l.boxes[ref].bottom - l.boxes[ref].top : lineH;
  // The mean of the inclusive digit and line heights: differences of 19 and 21 give c = 21. It is
  // the unit for the field widths below.
  const double c = (digitH + lineH + 2) / 2.0;
  const CardRect lineInImage = crop.ToSource({l.left, l.top, l.right, l.bottom});
  const CardRect& year = f[kBirthYear];
  // The relative vertical error of the mapped layout, positive when the birth line lies lower than
  // expected. `year` refers into `f`, so t and v must be computed before the loop below moves that
  // box.
  const double t = ((lineInImage.top + lineInImage.bottom) / 2 - (year.top + year.bottom) / 2) / 227.0;
  double v = t / 3;
  if (ref >= 0) {
    const CardRect d = crop.ToSource(Rect(l.boxes[ref]));
    v = (d.left - d.Height() - year.left) / 235.0;
  }
  // The `kt` values are the distances from the number's top to each field's top in the reference
  // frame, as in 435 - 68 = 367. Fields further from the anchor therefore move more.
  const int kt[7] = {367, 295, 295, 235, 235, 235, 173}, kb[7] = {335, 278, 278, 218, 218, 218, 63};
  for (int i = 0; i < 7; ++i) {
    f[i].top = std::max(int(f[i].top + kt[i] * t), 0);
    f[i].bottom = std::max(int(f[i].bottom + kb[i] * t), f[i].top);
  }
  CardRect& name = f[kName];
  name.left = std::max(int(name.left + 367 * v - 2 * c), 0), name.right = int(name.right + 367 * v);
  CardRect& sex = f[kSex];
  sex.left = int(sex.left + 295 * v - c);
  sex.right = std::min(int(sex.right + 295 * v), int(sex.left + 4 * c));
  // The nation is placed from the corrected sex box, so that one must be updated first. With c =
  // 20 and sex.left = 300 it spans 440..620.
  f[kNation].left = int(sex.left + 7 * c), f[kNation].right = int(sex.left + 16 * c);
  CardRect& y = f[kBirthYear];
  y.left = int(y.left + 235 * v - c);
  y.right = std::min(int(y.right + 235 * v), int(y.left + 8 * c));
  // Month follows from the corrected year, and day from the month. With c = 20 and the year ending
  // at 400, the month spans 410..470 and the day 470..550.
  f[kBirthMonth].left = int(y.right + c / 2), f[kBirthMonth].right = int(y.right + c / 2 + 3 * c);
  f[kBirthDay].left = f[kBirthMonth].right, f[kBirthDay].right = int(f[kBirthMonth].right + 4 * c);
  CardRect& a = f[kAddress];
  a.left = int(a.left + 173 * v - c);
  a.right = std::min(int(a.right + 173 * v), region.right);
  for (int i = 0; i < 7; ++i) f[i] = ClampToImage(g, f[i]);
  return 0;
}

}  // namespace

// Ties keep the earlier band, as both comparisons are strict. An error from `read` stops the
// search and is returned.
int SearchNumberBands(const std::vector<CardRect>& bands,
                      const std::function<int(const CardRect&, NumberLineResult&)>& read, NumberSearch& out) {
  out = {};
  for (const CardRect& band : bands) {
    NumberLineResult r;
    const int rc = read(band, r);
    if (rc != 0) return rc;
    if (!r.found) continue;
    if (r.score >= 0 && (!out.haveBest || r.score > out.best.score)) out.best = r, out.haveBest = true;
    if (!out.haveMost || r.read > out.most.read) out.most = r, out.haveMost = true;
    if (r.score == 2) break;
  }
  return 0;
}

// For a field spanning columns 100..140 and 40 rows high, the right edge becomes 140 + 100 + 10 =
// 250, unless the image ends sooner.
CardRect WidenNation(CardRect nation, int width) {
  nation.right = std::min(std::min(int(nation.right + 2.5 * (nation.right - nation.left)), width - 1) +
                              (nation.bottom - nation.top + 1) / 4,
                          width - 1);
  return nation;
}

int LocateFrontFields(const GreyImage& g, const CardRect& /*card*/, CardRect f[9]) {
  std::vector<CardRect> bands = FindTextBands(g, 3);
  // The number is the lowest line of the front, so lower bands are tried first and win ties in the
  // search.
  std::stable_sort(bands.begin(), bands.end(), [](const CardRect& a, const CardRect& b) { return a.bottom > b.bottom; });
  const std::vector<long> profile = RowContrastProfile(g);
  // The limit has a floor of 100 rows: an image 1000 high allows 142, one 500 high still 100.
  // Taller bands are narrowed first and dropped only if they remain too high.
  const int limit = std::max(g.height / 7, 100);
  std::vector<CardRect> usable;
  for (CardRect band : bands) {
    if (band.Height() > limit) band = NarrowBand(g, profile, band);
    if (band.Height() <= limit && band.Height() > g.height / 60) usable.push_back(band);
  }
  const int variant = Engine().variant;
  NumberSearch found;
  int rc = SearchNumberBands(
      usable, [&](const CardRect& band, NumberLineResult& r) { return ReadNumberLine(g, band, variant, true, false, false, r); },
      found);
  if (rc != 0) return rc;
  // Falls back from the best score to the longest reading, then to the lowest band, even one too
  // high or too low to be read, and at last to the whole image.
  CardRect number = found.haveBest ? found.best.box
                    : found.haveMost ? found.most.box
                                     : (bands.empty() ? CardRect{0, 0, g.width - 1, g.height - 1} : bands[0]);
  number = ClampToImage(g, number);
  const int skew = MeasureLineSkew(g, number);
  // ReadFrontSide cuts the fields with this stored angle, so it has to be set before that loop
  // runs.
  Engine().skewAngle = skew;
  for (int i = 0; i < 9; ++i) f[i] = MapReferenceBox(g, number, skew, kNumberRef, kFrontRefs[i]);
  f[kNation] = WidenNation(f[kNation], g.width);
  f[kNumber] = WidenLineBox(g, number);
  // The name is grown before it is checked, since a cut first character could fail the check and
  // cause a needless re-anchoring. The nation is grown last, because re-anchoring replaces its
  // sides.
  rc = GrowLeftToBlank(g, skew, f[kName]);
  if (rc != 0) return rc;
  bool confirmed = false;
  rc = NameConfirmed(g, f[kName], skew, confirmed);
  if (rc != 0) return rc;
  if (!confirmed) rc = ReanchorOnBirthLine(g, number, skew, f);
  if (rc != 0) return rc;
  return GrowLeftToBlank(g, skew, f[kNation]);
}

namespace {

// Every character of a reading with its alternatives, line after line.
std::vector<ReadCharacter> ReadCharacters(const Reading& rd) {
  std::vector<ReadCharacter> out;
  const RegionDesc& alt = rd.work;
  // Both marker values become 0, the code of an empty alternative slot.
  auto slot = [](uint16_t u) { return u == 0x00FF || u == 0xFFFF ? char16_t(0) : char16_t(u); };
  for (int i = 0; i < rd.LineCount(); ++i) {
    const TextLineResult& l = rd.Line(i);
    // Line i has its two alternatives at 2i and 2i + 1, so both must exist before either is read.
    const bool withAlt = alt.lines && 2 * i + 1 < alt.lineCount;
    for (int k = 0; k < l.count; ++k) {
      ReadCharacter c;
      c.code[0] = char16_t(l.codes[k]);
      c.distance[0] = l.distances[k];
      for (int a = 1; a <= 2 && withAlt; ++a) {
        const TextLineResult& m = alt.lines[2 * i + a - 1];
        // An alternative line may be shorter than the main one; its slot then keeps the default.
        if (k >= m.count) continue;
        c.code[a] = slot(m.codes[k]);
        c.distance[a] = m.distances[k];
      }
      out.push_back(c);
    }
  }
  return out;
}

}  // namespace

int ReadFrontSide(const GreyImage& g, const CardRect& card, IdCardResult& result) {
  CardRect f[9];
  int rc = LocateFrontFields(g, card, f);
  if (rc != 0) return rc;
  RawFront raw;
  for (int i = 0; i < 8 && rc == 0; ++i) {
    if (!f[i].Valid()) continue;
    FieldCrop crop;
    InkImage ink;
    // The address may run over several lines, so it goes without the single-line cleaning and is
    // read with that flag off.
    rc = FieldBilevel(g, f[i], int(Engine().skewAngle), Engine().variant, true, i != kAddress, ink, crop);
    if (rc != 0) break;
    Reading rd;
    rc = ReadField(ink, crop.field, kFieldModes[i], i != kAddress, rd);
    // The address choice works on the reading in place, so it must come before the text is stored.
    if (rc == 0 && i == kAddress && rd.out) PreferAddressReadings(*rd.out, rd.work);
    if (rc == 0) StoreFrontField(raw, i, rd.out);
  }
  // Assembly runs even after a failure, so the fields read so far reach the result; the first
  // error code still takes precedence.
  const int assembled = AssembleFront(raw, result);
  return rc != 0 ? rc : assembled;
}

namespace {

struct ValidityLine {
  int score = -1;
  int read = 0;
  CardRect box;
  bool found = false;
};

// The direct reading filtered for the window search.
FilteredLine FilterValidityLine(const TextLineResult& line) {
  // Unlike FilterNumberLine this keeps the dash, which ValidityScore looks for at position 8. It
  // also compares whole code units, so a hanzi whose low byte equals a separator is not dropped.
  FilteredLine f;
  f.read = line.count;
  for (int k = 0; k < line.count; ++k) {
    const uint16_t u = line.codes[k];
    if (u == u' ' || u == u',' || u == u'.' || u == u':') continue;
    uint16_t c = u;
    if (u == u'i' || u == u'I') c = u'1';
    if (u == u'z' || u == u'Z') c = u'2';
    if (u == u'D' || u == u'O') c = u'0';
    f.chars.push_back(uint8_t(c & 0xFF));
    f.index.push_back(k);
  }
  return f;
}

// The window search on one reading of a band: the selection and its score,
// the line box from the selection on.
ValidityLine ValidityLineOf(const TextLineResult& line, const FilteredLine& f, const FieldCrop& crop,
                            const InkImage& ink) {
  ValidityLine out;
  if (line.count == 0) return out;
  out.found = true;
  out.read = line.count;
  long sw = 0;
  for (int k = 0; k < line.count; ++k) sw += InclusiveW(line.boxes[k]);
  const double meanW = double(sw) / line.count;
  int sel = -1;
  for (int s = 0; s + 16 <= int(f.chars.size()); ++s) {
    const int score = ValidityScore(&f.chars[size_t(s)]);
    bool spaced = false;
    if (s > 0) {
      const int a = f.index[size_t(s - 1)], b = f.index[size_t(s)];
      // A gap of more than two mean widths with nothing but spaces in it marks the end of a
      // printed label. A window starting there is chosen even over a higher score, though a later,
      // better one can still replace it.
      spaced = line.boxes[b].left - line.boxes[a].right > 2 * meanW;
      for (int k = a + 1; k < b && spaced; ++k) spaced = line.codes[k] == u' ';
    }
    if (score > out.score || spaced) out.score = score, sel = s;
  }
  // Window scores start at 0 and beat the initial -1, so this branch is reached only with fewer
  // than 16 kept characters.
  if (sel < 0) {
    // A start date with 长期 after it (read as one to three characters in
    // the digit mode) is the whole period: its full score. Its box is
    // the length of a period of two dates, so that the frame's scale holds.
    const int at = LongTermDateAt(f);
    if (at >= 0) {
      out.score = 4;
      const int first = f.index[size_t(at)], last = f.index[size_t(at + 7)];
      out.box = LineBox(line, first, last, crop, ink, false);
      // One date 100 columns wide is stretched to about 210, close to two dates and the dash
      // between them.
      out.box.right = out.box.left + (out.box.right - out.box.left + 1) * 21 / 10;
      return out;
    }
  }
  const int first = sel >= 0 ? f.index[size_t(sel)] : 0;
  out.box = LineBox(line, first, line.count - 1, crop, ink, false);
  return out;
}

int ReadValidityBand(const GreyImage& g, const CardRect& band, int variant, ValidityLine& out) {
  out = {};
  FieldCrop crop;
  InkImage ink;
  int rc = CutBandLine(g, band, true, variant, true, ink, crop);
  if (rc != 0) return rc;
  Reading direct, boxed;
  rc = ReadField(ink, crop.field, 1, true, direct);
  if (rc != 0) return rc;
  ValidityLine read;
  if (direct.LineCount() > 0) {
    read = ValidityLineOf(direct.Line(0), FilterValidityLine(direct.Line(0)), crop, ink);
    if (!Implausible(direct.Line(0), crop.field.Height(), false)) {
      out = read;
      return 0;
    }
  }
  // The text-box fallback; the direct reading, though narrow, stays when it
  // holds a better validity window (narrow faces read narrow digits).
  int best = -1;
  rc = ReadTextBoxLines(ink, g.height / 80, boxed, best);
  if (rc != 0) return rc;
  if (best >= 0) {
    const ValidityLine fallback = ValidityLineOf(boxed.Line(best), FilterNumberLine(boxed.Line(best)), crop, ink);
    // The direct reading needs at least 3 points and a lead over the fallback to be kept.
    out = read.found && read.score > std::max(fallback.score, 2) ? read : fallback;
  }
  return 0;
}

}  // namespace

int ReadBackSide(const GreyImage& g, const CardRect& /*card*/, int variant, IdCardResult& result) {
  std::vector<CardRect> bands = FindTextBands(g, 4);
  std::stable_sort(bands.begin(), bands.end(), [](const CardRect& a, const CardRect& b) { return a.bottom > b.bottom; });
  ValidityLine best, most;
  bool haveBest = false, haveMost = false;
  for (const CardRect& band : bands) {
    // Bands this low cannot hold a text line; in an image 600 high, those up to 10 rows are
    // skipped.
    if (band.Height() <= g.height / 60) continue;
    ValidityLine v;
    const int rc = ReadValidityBand(g, band, variant, v);
    if (rc != 0) return rc;
    if (!v.found) continue;
    if (v.score >= 0 && (!haveBest || v.score > best.score)) best = v, haveBest = true;
    if (!haveMost || v.read > most.read) most = v, haveMost = true;
  }
  // No line on the back is not an error: the result stays untouched and 0 is returned.
  if (!haveBest && !haveMost) return 0;
  const CardRect line = ClampToImage(g, haveBest ? best.box : most.box);
  const int skew = MeasureLineSkew(g, line);
  Engine().skewAngle = skew;
  // Only the authority is mapped from the reference frame. The validity line is the anchor itself,
  // so its measured box is used with a margin.
  const CardRect fields[2] = {MapReferenceBox(g, line, skew, kValidityRef, kAuthorityRef), WidenLineBox(g, line)};
  IdCardResult back{};
  std::vector<ReadCharacter> validity;
  int rc = 0;
  for (int i = 0; i < 2 && rc == 0; ++i) {
    FieldCrop crop;
    InkImage ink;
    rc = FieldBilevel(g, fields[i], skew, variant, true, true, ink, crop);
    if (rc != 0) break;
    Reading rd;
    rc = ReadField(ink, crop.field, i == kAuthority ? 0 : 3, true, rd);
    if (rc == 0) StoreBackField(back, i, rd.out);
    // The characters are copied with their alternatives here, because the reading is freed at the
    // end of this pass.
    if (rc == 0 && i == kValidity) validity = ReadCharacters(rd);
  }
  // Called after a failure as well, so an authority read before a failing validity field is still
  // assembled.
  AssembleBack(back, result, &validity);
  return rc;
}

}  // namespace idscanx
