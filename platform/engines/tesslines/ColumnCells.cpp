// Vertical columns read cell by cell with a horizontal model (see ColumnCells.h).
#include "ColumnCells.h"

#include "GlyphAgreement.h"
#include "GlyphShapes.h"

#include <leptonica/allheaders.h>

#include <algorithm>
#include <iterator>
#include <map>
#include <memory>
#include <string>

#include "win/codepage.h"
#include "win/strings.h"

namespace tesslines {
namespace {

struct PixDeleter {
  void operator()(Pix* p) const { pixDestroy(&p); }
};

// The pitch of a column's characters: the shortest lag, between 0.6 and
// 1.7 character sizes, at which the row profile nearly repeats best.
double Pitch(const std::vector<int>& rows, int size) {
  const int n = static_cast<int>(rows.size());
  const int from = std::max(2, size * 6 / 10), to = size * 17 / 10;
  if (n < 3 * size) return size * 1.05;
  double mean = 0;
  for (int r : rows) mean += r;
  mean /= n;
  std::vector<double> score(to + 1, 0.0);
  double best = 0;
  for (int lag = from; lag <= to && lag < n; ++lag) {
    double s = 0;
    for (int y = 0; y + lag < n; ++y) s += (rows[y] - mean) * (rows[y + lag] - mean);
    score[lag] = s / (n - lag);
    best = std::max(best, score[lag]);
  }
  if (best <= 0) return size * 1.05;
  // The first peak near the best.
  for (int lag = from + 1; lag < to && lag + 1 < n; ++lag)
    if (score[lag] >= best * 0.85 && score[lag] >= score[lag - 1] && score[lag] >= score[lag + 1])
      return lag;
  return size * 1.05;
}

struct Cut {
  int y;           // first row below the cut
  double penalty;  // for cutting through ink
};

// Cut places of a column's rows: every few rows of paper, and the middle of
// thin rows where characters touch.
std::vector<Cut> CutPlaces(const std::vector<int>& rows, int size, double pitch) {
  const int n = static_cast<int>(rows.size());
  const int thin = std::max(1, size / 25);
  const int step = std::max(1, static_cast<int>(pitch / 10));
  std::vector<Cut> cuts{{0, 0.0}};
  for (int y = 1; y < n;) {
    if (rows[y] > thin) {
      ++y;
      continue;
    }
    int end = y, least = rows[y];
    while (end + 1 < n && rows[end + 1] <= thin) least = std::min(least, rows[++end]);
    if (end + 1 >= n) break;  // the column's end
    if (least == 0) {
      for (int at = y; at < end + 1; at += step) cuts.push_back({at, 0.0});
      cuts.push_back({end + 1, 0.0});
    } else {
      cuts.push_back({(y + end + 1) / 2, 0.5 * least / thin});
    }
    y = end + 1;
  }
  if (cuts.back().y != n) cuts.push_back({n, 0.0});
  return cuts;
}

// The spans [first, last) of rows that hold one character each: the cuts
// whose spans come closest to the pitch, their ink no taller than a
// character.
std::vector<std::pair<int, int>> Spans(const std::vector<int>& rows, int size) {
  const int n = static_cast<int>(rows.size());
  std::vector<int> nextInk(n + 1, n), lastInk(n + 1, -1);
  for (int y = n - 1; y >= 0; --y) nextInk[y] = rows[y] > 0 ? y : nextInk[y + 1];
  for (int y = 0; y < n; ++y) lastInk[y + 1] = rows[y] > 0 ? y : lastInk[y];
  const double pitch = Pitch(rows, size);
  const std::vector<Cut> cuts = CutPlaces(rows, size, pitch);
  const size_t count = cuts.size();
  std::vector<double> cost(count, 1e300);
  std::vector<size_t> from(count, 0);
  cost[0] = 0;
  for (size_t j = 1; j < count; ++j)
    for (size_t i = j; i-- > 0;) {
      const int y0 = cuts[i].y, y1 = cuts[j].y;
      // Spans of over three pitches are never one character.
      if (i + 1 < j && y1 - y0 > 3 * pitch) break;
      double span = 0;
      if (nextInk[y0] < y1) {
        // Spans at the column's ends start (end) at the ink, not at their
        // cell's edge: those are short by any amount.
        double d = (y1 - y0 - pitch) / pitch;
        if ((i == 0 || j + 1 == count) && d < 0) d = 0;
        const double ink = lastInk[y1] - nextInk[y0] + 1;
        span = d * d + (ink > 1.12 * size ? 4.0 * ink / size : 0.0);
        // Paper a third of a character high inside a span parts two
        // characters (a mark from the character above it).
        int blank = 0;
        for (int y = nextInk[y0]; y <= lastInk[y1] && blank * 3 < size; ++y) blank = rows[y] == 0 ? blank + 1 : 0;
        if (blank * 3 >= size) span += 2.0;
      }
      const double total = cost[i] + span + cuts[j].penalty;
      if (total < cost[j]) {
        cost[j] = total;
        from[j] = i;
      }
    }
  std::vector<size_t> path{count - 1};
  while (path.back() != 0) path.push_back(from[path.back()]);
  std::reverse(path.begin(), path.end());
  std::vector<std::pair<int, int>> spans;
  for (size_t k = 0; k + 1 < path.size(); ++k) {
    const int y0 = cuts[path[k]].y, y1 = cuts[path[k + 1]].y;
    if (nextInk[y0] < y1) spans.emplace_back(nextInk[y0], lastInk[y1] + 1);
  }
  return spans;
}

}  // namespace

ColumnCells CutCells(const PagePicture& page, const Box& column) {
  ColumnCells out;
  if (page.get() == nullptr) return out;
  const Box c{std::max(column.left, 0), std::max(column.top, 0), std::min(column.right, page.Width() - 1),
              std::min(column.bottom, page.Height() - 1)};
  if (c.Empty()) return out;
  const PixBits bits(page.get());
  // The column's ink across: columns with a few pixels (specks) are paper.
  std::vector<int> across(c.right - c.left + 1, 0);
  for (int y = c.top; y <= c.bottom; ++y)
    for (int x = c.left; x <= c.right; ++x) across[x - c.left] += bits.Black(x, y);
  int left = 0, right = static_cast<int>(across.size()) - 1;
  while (left <= right && across[left] < 2) ++left;
  while (right >= left && across[right] < 2) --right;
  if (right - left < 3) return out;
  left += c.left;
  right += c.left;

  std::vector<int> rows(c.bottom - c.top + 1, 0);
  for (int y = c.top; y <= c.bottom; ++y)
    for (int x = left; x <= right; ++x) rows[y - c.top] += bits.Black(x, y);

  // The cells' ink; a speck is no character.
  const auto cellsOf = [&](int size) {
    std::vector<Box> cells;
    for (const auto& [y0, y1] : Spans(rows, size)) {
      Box cell{right, y0 + c.top, left, y1 - 1 + c.top};
      long ink = 0;
      for (int y = y0; y < y1; ++y) {
        if (rows[y] == 0) continue;
        ink += rows[y];
        for (int x = left; x <= right; ++x)
          if (bits.Black(x, y + c.top)) {
            cell.left = std::min(cell.left, x);
            cell.right = std::max(cell.right, x);
          }
      }
      const int w = cell.right - cell.left + 1, h = cell.bottom - cell.top + 1;
      if (std::max(w, h) * 8 < size && ink * 200 < static_cast<long>(size) * size) continue;
      cells.push_back(cell);
    }
    return cells;
  };
  // The column's width is the character size unless the column leans; the
  // cells' own size, when it differs, cuts the column again.
  int size = right - left + 1;
  out.cells = cellsOf(size);
  std::vector<int> sizes;
  for (const Box& b : out.cells) {
    const int s = std::max(b.right - b.left + 1, b.bottom - b.top + 1);
    if (s * 2 >= size) sizes.push_back(s);
  }
  if (!sizes.empty()) {
    std::nth_element(sizes.begin(), sizes.begin() + sizes.size() / 2, sizes.end());
    const int median = sizes[sizes.size() / 2];
    if (median * 10 < size * 9) {
      size = median;
      out.cells = cellsOf(size);
    }
  }
  out.size = size;
  std::vector<int> middles;
  for (const Box& b : out.cells)
    if ((b.right - b.left + 1) * 2 >= size) middles.push_back((b.left + b.right) / 2);
  if (middles.empty()) middles.push_back((left + right) / 2);
  std::nth_element(middles.begin(), middles.begin() + middles.size() / 2, middles.end());
  out.middle = middles[middles.size() / 2];
  return out;
}

namespace {

enum class Shape { kUpright, kSmall, kTurned };

// What vertical print does with a cell's character, by its ink's shape:
// small marks (、。，) sit high in their cell; flat wide marks (﹁﹂︽︾)
// and thin tall ones (︱︙) are brackets and dashes turned a quarter.
Shape ShapeOf(const Box& cell, int size) {
  const int w = cell.right - cell.left + 1, h = cell.bottom - cell.top + 1;
  if (w * 100 <= size * 45 && h * 100 <= size * 45) return Shape::kSmall;
  if (w * 100 >= size * 40 && h * 100 >= size * 12 && h * 2 <= size) return Shape::kTurned;
  if (w * 10 <= size * 3 && h * 2 >= size) return Shape::kTurned;
  return Shape::kUpright;
}

// Characters that vertical print turns: brackets, dashes, ellipses.
bool TurnedInPrint(const std::string& utf8) {
  static const char* const kTurned[] = {"「", "」", "『", "』", "《", "》", "〈", "〉", "（", "）",
                                        "【", "】", "〔", "〕", "〖", "〗", "｛", "｝", "—", "…",
                                        "～", "－", "(", ")", "[", "]", "<", ">", "{", "}",
                                        "-", "~", "―", "─", "‥"};
  return std::any_of(std::begin(kTurned), std::end(kTurned), [&](const char* t) { return utf8 == t; });
}

struct Placed {
  size_t column = 0, cell = 0;
  bool turn = false;
  bool lowerLeft = false;  // a mark set where horizontal print has it
};

// Whether cell `k` holds a middle dot: a small round blot of ink in the
// middle of its slot, across the column and up and down (halfway between its
// neighbours' middles, or a pitch from its one neighbour). The stops and
// commas of vertical print sit at the upper right or, centred, are larger
// than a dot.
bool IsMiddleDot(const PagePicture& page, const ColumnCells& column, size_t k) {
  const Box& b = column.cells[k];
  const int size = column.size;
  const int w = b.right - b.left + 1, h = b.bottom - b.top + 1;
  if (std::max(w, h) * 100 > size * 26 || std::max(w, h) * 4 > std::min(w, h) * 5) return false;
  // Filled through its middle: no ring (。).
  int ink = 0, middleInk = 0, middleArea = 0;
  const PixBits bits(page.get());
  for (int y = b.top; y <= b.bottom; ++y)
    for (int x = b.left; x <= b.right; ++x) {
      const bool black = bits.Black(x, y);
      ink += black;
      if ((x - b.left) * 3 >= w && (x - b.left) * 3 < 2 * w && (y - b.top) * 3 >= h && (y - b.top) * 3 < 2 * h) {
        middleInk += black;
        ++middleArea;
      }
    }
  if (ink * 2 < w * h || middleInk * 4 < middleArea * 3) return false;
  const int x = (b.left + b.right) / 2, y = (b.top + b.bottom) / 2;
  if (std::abs(x - column.middle) * 6 > size) return false;
  const auto middle = [&](size_t i) { return (column.cells[i].top + column.cells[i].bottom) / 2; };
  const int pitch = size * 21 / 20;
  int slot;
  if (k > 0 && k + 1 < column.cells.size()) {
    slot = (middle(k - 1) + middle(k + 1)) / 2;
  } else if (k > 0) {
    slot = middle(k - 1) + pitch;
  } else if (k + 1 < column.cells.size()) {
    slot = middle(k + 1) - pitch;
  } else {
    return true;
  }
  return std::abs(y - slot) * 6 <= size;
}

// Slots of the picture: where each placed cell went.
struct Slot {
  int left, right, top, bottom;
  size_t line;  // the line of placed cells it is in
};

// A picture of lines of cells, each line a column: cells side by side in
// slots of the column's size, an eighth of it apart.
class CellPicture {
 public:
  CellPicture(const PagePicture& page, const std::vector<ColumnCells>& columns,
              const std::vector<std::vector<Placed>>& lines) {
    int width = 1, height = 0;
    std::vector<int> lineTop, lineLeft;
    for (const auto& line : lines) {
      int x = 0, tallest = 0;
      if (!line.empty()) tallest = columns[line.front().column].size;
      for (const Placed& p : line) {
        const int size = columns[p.column].size;
        const Box& b = columns[p.column].cells[p.cell];
        const int w = b.right - b.left + 1, h = b.bottom - b.top + 1;
        x += std::max(size, p.turn ? h : w) + size / 8;
        tallest = std::max(tallest, p.turn ? w : h);
      }
      const int pad = tallest;
      width = std::max(width, x + 2 * pad);
      lineLeft.push_back(pad);
      lineTop.push_back(height + pad / 2);
      height += tallest * 9 / 5 + pad / 2;
    }
    height += 8;
    pix_.reset(pixCreate(width, height, 1));
    if (!pix_) return;
    pixSetResolution(pix_.get(), 300, 300);
    l_uint32* data = pixGetData(pix_.get());
    const int wpl = pixGetWpl(pix_.get());
    const PixBits from(page.get());
    for (size_t l = 0; l < lines.size(); ++l) {
      if (lines[l].empty()) continue;
      int x = lineLeft[l];
      for (const Placed& p : lines[l]) {
        const ColumnCells& column = columns[p.column];
        const int size = column.size;
        const Box& b = column.cells[p.cell];
        const int w = b.right - b.left + 1, h = b.bottom - b.top + 1;
        const int ow = p.turn ? h : w, oh = p.turn ? w : h;
        const int slot = std::max(size, ow);
        const int top = lineTop[l];
        // Where the ink goes in its slot: upright characters stand in its
        // middle; small marks sit at the lower left, as horizontal print
        // sets them; turned marks keep their place across the column as
        // their place up and down the line.
        int dx = (slot - ow) / 2, dy = (size - oh) / 2;
        if (p.turn) {
          dy = size / 2 - (b.right - column.middle) - 1;
        } else if (p.lowerLeft) {
          dx = size / 10;
          dy = size * 9 / 10 - oh;
        }
        dy = std::max(dy, -size / 2);
        for (int y = 0; y < h; ++y)
          for (int xx = 0; xx < w; ++xx) {
            if (!from.Black(b.left + xx, b.top + y)) continue;
            // A quarter turn back (anticlockwise): (x, y) to (y, w - 1 - x).
            const int tx = x + dx + (p.turn ? y : xx);
            const int ty = top + dy + (p.turn ? w - 1 - xx : y);
            if (tx >= 0 && tx < width && ty >= 0 && ty < height)
              SET_DATA_BIT(data + static_cast<size_t>(ty) * wpl, tx);
          }
        slots_.push_back({x, x + slot - 1, top, top + size - 1, l});
        x += slot + size / 8;
      }
    }
  }

  Pix* get() const { return pix_.get(); }
  const std::vector<Slot>& Slots() const { return slots_; }

  // The slot (in placing order) whose box holds a symbol's centre, or the
  // nearest one; -1 when there is none.
  int SlotOf(const Symbol& s) const {
    const int cx = (s.left + s.right) / 2, cy = (s.top + s.bottom) / 2;
    int best = -1;
    long bestDistance = 0;
    for (size_t i = 0; i < slots_.size(); ++i) {
      const Slot& sl = slots_[i];
      const long dx = cx < sl.left ? sl.left - cx : cx > sl.right ? cx - sl.right : 0;
      const long dy = cy < sl.top ? sl.top - cy : cy > sl.bottom ? cy - sl.bottom : 0;
      const long d = dx * dx + 4 * dy * dy;
      if (best < 0 || d < bestDistance) {
        best = static_cast<int>(i);
        bestDistance = d;
      }
    }
    return best;
  }

 private:
  std::unique_ptr<Pix, PixDeleter> pix_;
  std::vector<Slot> slots_;
};

// How the picture of placed cells is handed to the model: as it is (one
// bit a pixel), or in grey, blurred by `blur` pixels and scaled by `scale`.
struct Rendering {
  int blur = 0;
  float scale = 1.0f;
};

// Reads `lines` of placed cells; the symbols of each placed cell, in order.
bool ReadPlaced(Reader& reader, const PagePicture& page, const std::vector<ColumnCells>& columns,
                const std::vector<std::vector<Placed>>& lines, std::vector<std::vector<Symbol>>* bySlot,
                std::vector<bool>* oneEach = nullptr, Rendering rendering = {}) {
  const CellPicture picture(page, columns, lines);
  bySlot->assign(picture.Slots().size(), {});
  if (oneEach != nullptr) oneEach->assign(picture.Slots().size(), false);
  if (picture.Slots().empty()) return true;
  if (picture.get() == nullptr) return false;
  std::vector<Line> read;
  std::unique_ptr<Pix, PixDeleter> grey;
  if (rendering.blur > 0 || rendering.scale != 1.0f) {
    grey.reset(pixConvertTo8(picture.get(), 0));
    if (grey && rendering.blur > 0) grey.reset(pixBlockconv(grey.get(), rendering.blur, rendering.blur));
    if (grey && rendering.scale != 1.0f) grey.reset(pixScale(grey.get(), rendering.scale, rendering.scale));
    if (!grey) return false;
    pixSetResolution(grey.get(), 300, 300);
  }
  if (!reader.ReadPicture(grey ? grey.get() : picture.get(), &read)) return false;
  if (rendering.scale != 1.0f)
    for (Line& l : read)
      for (Symbol& s : l.symbols) {
        s.left = static_cast<int>(s.left / rendering.scale);
        s.right = static_cast<int>(s.right / rendering.scale);
        s.top = static_cast<int>(s.top / rendering.scale);
        s.bottom = static_cast<int>(s.bottom / rendering.scale);
      }
  // Tesseract's boxes of CJK characters are loose: the characters of a line
  // go to its slots in reading order, one each when the counts agree, else
  // each to the nearest slot not before the last one's.
  std::vector<std::vector<Symbol>> byLine(lines.size());
  for (Line& l : read)
    for (Symbol& s : l.symbols) {
      const int slot = picture.SlotOf(s);
      if (slot >= 0) byLine[picture.Slots()[slot].line].push_back(std::move(s));
    }
  size_t first = 0;
  for (size_t l = 0; l < lines.size(); ++l) {
    const size_t slots = lines[l].size();
    const bool oneToOne = byLine[l].size() == slots;
    if (oneToOne && oneEach != nullptr) std::fill(oneEach->begin() + first, oneEach->begin() + first + slots, true);
    int last = static_cast<int>(first);
    for (size_t k = 0; k < byLine[l].size(); ++k) {
      Symbol& s = byLine[l][k];
      int slot = oneToOne ? static_cast<int>(first + k) : std::max(picture.SlotOf(s), last);
      slot = std::min(slot, static_cast<int>(first + slots) - 1);
      last = slot;
      (*bySlot)[slot].push_back(std::move(s));
    }
    first += slots;
  }
  return true;
}

// The renderings a column's cells are read in: the model misreads a glyph
// in one of them that it reads right in another, and more often reads it
// the same in two.
const Rendering kRenderings[] = {{0, 1.0f}, {1, 1.0f}, {0, 2.0f / 3.0f}};

// Reads `lines` in each of kRenderings, and the renderings vote line by
// line. A line keeps the plain picture's reading when it has one character
// a cell, else takes the first rendering's that has and that another
// reading agrees with in most of its cells. The renderings that read the
// line one character a cell and agree so with that reading (none a step
// out) vote: each slot takes the character of most summed confidence (its
// confidence the surest vote's; the others stay its alternates).
// `readings` gets, for each slot, the character of every rendering that
// read its line one character a cell.
bool ReadPlacedVoting(Reader& reader, const PagePicture& page, const std::vector<ColumnCells>& columns,
                      const std::vector<std::vector<Placed>>& lines, std::vector<std::vector<Symbol>>* bySlot,
                      std::vector<bool>* oneEach, std::vector<std::vector<Choice>>* readings) {
  constexpr size_t kCount = std::size(kRenderings);
  std::vector<std::vector<Symbol>> read[kCount];
  std::vector<bool> one[kCount];
  for (size_t r = 0; r < kCount; ++r)
    if (!ReadPlaced(reader, page, columns, lines, &read[r], &one[r], kRenderings[r])) return false;
  readings->assign(read[0].size(), {});
  for (size_t r = 0; r < kCount; ++r)
    for (size_t i = 0; i < read[r].size(); ++i)
      if (one[r][i] && read[r][i].size() == 1) (*readings)[i].push_back(read[r][i].front().choices.front());
  const auto text = [](const std::vector<Symbol>& got) -> const std::string* {
    return got.size() == 1 ? &got.front().choices.front().utf8 : nullptr;
  };
  *bySlot = read[0];
  *oneEach = one[0];
  struct Vote {
    Choice best;
    float sum = 0;
  };
  size_t first = 0;
  for (const auto& line : lines) {
    const size_t end = first + line.size();
    // Cells of the line two readings agree on.
    const auto agree = [&](size_t r, size_t q) {
      size_t same = 0;
      for (size_t k = first; k < end; ++k) {
        const std::string *a = text(read[r][k]), *b = text(read[q][k]);
        same += a != nullptr && b != nullptr && *a == *b;
      }
      return same * 2 > line.size();
    };
    // The line's reading: the plain picture's, else a rendering's that
    // another reading bears out.
    size_t base = kCount;
    for (size_t r = 0; r < kCount && !line.empty() && base == kCount; ++r) {
      if (!one[r][first]) continue;
      if (r == 0) base = 0;
      for (size_t q = 0; q < kCount && base == kCount; ++q)
        if (q != r && agree(r, q)) base = r;
    }
    std::vector<size_t> voters;
    if (base != kCount) voters.push_back(base);
    for (size_t r = 0; r < kCount && base != kCount; ++r)
      if (r != base && one[r][first] && agree(r, base)) voters.push_back(r);
    for (size_t i = first; i < end && !voters.empty(); ++i) {
      (*bySlot)[i] = read[voters.front()][i];
      (*oneEach)[i] = true;
      std::vector<Vote> votes;
      for (size_t r : voters) {
        const std::string* t = text(read[r][i]);
        if (t == nullptr) continue;
        const Choice& c = read[r][i].front().choices.front();
        auto it = std::find_if(votes.begin(), votes.end(), [&](const Vote& v) { return v.best.utf8 == *t; });
        if (it == votes.end()) {
          votes.push_back({c, c.confidence});
        } else {
          it->sum += c.confidence;
          if (c.confidence > it->best.confidence) it->best = c;
        }
      }
      if (votes.size() < 2 || (*bySlot)[i].size() != 1) continue;
      std::stable_sort(votes.begin(), votes.end(), [](const Vote& a, const Vote& b) { return a.sum > b.sum; });
      std::vector<Choice>& choices = (*bySlot)[i].front().choices;
      choices.clear();
      for (const Vote& v : votes) choices.push_back(v.best);
    }
    first = end;
  }
  return true;
}

// The bracket a flat turned mark is by its ink: vertical print turns 「
// into a bar along the top with a hook down at the right, 」 into a bar
// along the bottom with a hook up at the left, 《 and 》 into chevrons
// pointing up and down. Empty for other marks.
std::string BracketOf(const PagePicture& page, const Box& b) {
  const PixBits bits(page.get());
  const int w = b.right - b.left + 1, h = b.bottom - b.top + 1;
  if (w < 2 * h) return {};
  long top = 0, bottom = 0, left = 0, right = 0, middleTop = 0, middleBottom = 0, leftTop = 0,
       leftBottom = 0;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      if (!bits.Black(b.left + x, b.top + y)) continue;
      top += y * 3 < h;
      bottom += y * 3 >= 2 * h;
      left += x * 3 < w;
      right += x * 3 >= 2 * w;
      const bool middle = x * 3 >= w && x * 3 < 2 * w;
      middleTop += middle && y * 2 < h;
      middleBottom += middle && y * 2 >= h;
      leftTop += x * 3 < w && y * 2 < h;
      leftBottom += x * 3 < w && y * 2 >= h;
    }
  // A box (曰) stands on strokes down both its sides; brackets do not.
  int leftRows = 0, rightRows = 0;
  for (int y = 0; y < h; ++y) {
    bool l = false, r = false;
    for (int x = 0; x < w; ++x)
      if (bits.Black(b.left + x, b.top + y)) {
        l |= x * 6 < w;
        r |= x * 6 >= 5 * w;
      }
    leftRows += l;
    rightRows += r;
  }
  if (leftRows * 10 >= h * 7 && rightRows * 10 >= h * 7) return {};
  const auto more = [](long a, long b) { return a * 2 > b * 3; };
  // Chevrons: the point in the middle, the arms out to the other side's
  // corners.
  if (more(middleTop, middleBottom) && more(leftBottom, leftTop)) return "《";
  if (more(middleBottom, middleTop) && more(leftTop, leftBottom)) return "》";
  const auto some = [](long a, long b) { return a * 5 > b * 6; };
  if (more(top, bottom) && some(right, left)) return "「";
  if (more(bottom, top) && some(left, right)) return "」";
  return {};
}

bool IsIdeograph(const std::string& utf8) {
  const auto c = win::SoleCodePoint(utf8);
  return c && ((*c >= 0x3400 && *c <= 0x9FFF) || (*c >= 0xF900 && *c <= 0xFAFF));
}

// Each column read again whole with the vertical model, whose reading is
// lined up with the cells' by its characters (its boxes do not tell where
// they stand): a cell that both models read as one ideograph, differently,
// takes the vertical model's when it is surer by a margin; the other stays
// its alternate.
bool ChooseByConfidence(Reader& vertical, const PagePicture& page, const std::vector<ColumnCells>& cut,
                        const std::vector<Line>& columns, std::vector<std::vector<Symbol>>& bySlot,
                        std::vector<Choice>& verticalOf) {
  verticalOf.assign(bySlot.size(), Choice{{}, 0.0f});
  constexpr float kMargin = 5.0f;
  size_t first = 0;
  for (size_t c = 0; c < columns.size(); ++c) {
    const size_t n = cut[c].cells.size();
    if (n == 0) continue;
    Line read;
    const Line& l = columns[c];
    if (!vertical.ReadLine(page, {l.left, l.top, l.right, l.bottom}, true, &read)) return false;
    const size_t m = read.symbols.size();
    const auto cellText = [&](size_t k) -> const std::string& {
      static const std::string kNone;
      return bySlot[first + k].empty() ? kNone : bySlot[first + k].front().choices.front().utf8;
    };
    // Least edits turning the cells' characters into the column's.
    std::vector<int> d((n + 1) * (m + 1));
    const auto at = [&](size_t i, size_t j) -> int& { return d[i * (m + 1) + j]; };
    for (size_t i = 0; i <= n; ++i) at(i, 0) = static_cast<int>(i);
    for (size_t j = 0; j <= m; ++j) at(0, j) = static_cast<int>(j);
    for (size_t i = 1; i <= n; ++i)
      for (size_t j = 1; j <= m; ++j)
        at(i, j) = std::min({at(i - 1, j) + 1, at(i, j - 1) + 1,
                             at(i - 1, j - 1) + (cellText(i - 1) == read.symbols[j - 1].choices.front().utf8 ? 0 : 1)});
    for (size_t i = n, j = m; i > 0 && j > 0;) {
      const bool same = cellText(i - 1) == read.symbols[j - 1].choices.front().utf8;
      if (at(i, j) == at(i - 1, j - 1) + (same ? 0 : 1)) {
        std::vector<Symbol>& got = bySlot[first + i - 1];
        const Choice& v = read.symbols[j - 1].choices.front();
        verticalOf[first + i - 1] = v;
        if (!same && got.size() == 1) {
          const Choice h = got.front().choices.front();
          if (IsIdeograph(h.utf8) && IsIdeograph(v.utf8) && v.confidence >= h.confidence + kMargin)
            got.front().choices = {v, h};
        }
        --i;
        --j;
      } else if (at(i, j) == at(i - 1, j) + 1) {
        --i;
      } else {
        --j;
      }
    }
    first += n;
  }
  return true;
}

// A cell of a column whose line the plain picture read with a character for
// each of its cells or more, but not one a cell, got the characters nearest
// its slot: none, or several ideographs where one stands (a column read
// short has cells without a character of their own: a glyph cut in two).
// Where the vertical model's reading of such a cell is an ideograph that
// another rendering, reading the line one character a cell, agrees on, it
// takes that alone; the character of a neighbour read as one stands for a
// reading a cell out of place.
void TakeVerticalWhereRenderingsAgree(const std::vector<ColumnCells>& cut, const std::vector<Choice>& verticalOf,
                                      const std::vector<std::vector<Choice>>& readings,
                                      const std::vector<bool>& ownReading, std::vector<std::vector<Symbol>>& byCell) {
  const auto reads = [&](size_t j, const std::string& c) {
    return byCell[j].size() == 1 && byCell[j].front().choices.front().utf8 == c;
  };
  size_t i = 0;
  for (const ColumnCells& column : cut) {
    const size_t n = column.cells.size();
    size_t symbols = 0;
    for (size_t k = 0; k < n; ++k) symbols += byCell[i + k].size();
    if (symbols < n) {
      i += n;
      continue;
    }
    for (size_t k = 0; k < n; ++k, ++i) {
      const Choice& v = verticalOf[i];
      const auto ideographs = std::count_if(byCell[i].begin(), byCell[i].end(),
                                            [](const Symbol& s) { return IsIdeograph(s.choices.front().utf8); });
      if (ownReading[i] || !IsIdeograph(v.utf8) || (!byCell[i].empty() && ideographs < 2)) continue;
      if ((k > 0 && reads(i - 1, v.utf8)) || (k + 1 < n && reads(i + 1, v.utf8))) continue;
      const auto agreed = std::find_if(readings[i].begin(), readings[i].end(),
                                       [&](const Choice& c) { return c.utf8 == v.utf8; });
      if (agreed == readings[i].end()) continue;
      byCell[i] = {Symbol{{{v.utf8, std::max(v.confidence, agreed->confidence)}}}};
    }
  }
}

// The cells read again with the other script's model, in each rendering,
// which knows characters the page's model lacks (窈 and 窕, which both
// scripts print, are in the traditional model's set alone). A cell whose
// plain reading there is such a character, of the page's own script and at
// least as sure as its own reading, takes it; characters the page's model
// knows stay its own to read, so that the other script's forms never come
// in. A character of the other script whose form in the page's script
// (`form`) the page's model lacks is read as that form (輾 as 辗, 頡 as 颉
// on a simplified page). `votes` gets each cell's ideographs of the page's script that the
// renderings read one character a cell, for the page's vote; `lacking`
// marks the cells that most renderings read as one such character.
bool ChooseOtherScript(Reader& reader, Reader& other, OwnScript own, ScriptForm form, const PagePicture& page,
                       const std::vector<ColumnCells>& cut, const std::vector<std::vector<Placed>>& lines,
                       const std::vector<size_t>& cellOf, std::vector<std::vector<Symbol>>& byCell,
                       std::vector<std::vector<Choice>>& votes, std::vector<bool>& lacking) {
  std::vector<std::vector<Placed>> upright(lines.size());
  std::vector<size_t> cells;
  size_t slot = 0;
  for (size_t l = 0; l < lines.size(); ++l)
    for (const Placed& p : lines[l]) {
      const size_t cell = cellOf[slot++];
      if (p.turn || byCell[cell].size() != 1) continue;
      upright[l].push_back(p);
      cells.push_back(cell);
    }
  std::vector<std::vector<Choice>> unknown(cells.size());  // what only the other model reads
  for (size_t r = 0; r < std::size(kRenderings); ++r) {
    std::vector<std::vector<Symbol>> bySlot;
    std::vector<bool> oneEach;
    if (!ReadPlaced(other, page, cut, upright, &bySlot, &oneEach, kRenderings[r])) return false;
    for (size_t i = 0; i < cells.size(); ++i) {
      if (!oneEach[i] || bySlot[i].size() != 1) continue;
      Choice o = bySlot[i].front().choices.front();
      if (!IsIdeograph(o.utf8)) continue;
      if (!own(o.utf8)) {
        // The other script's form of a character the page's model cannot
        // read (輾 for 辗 on a simplified page).
        std::string mine = form != nullptr ? form(o.utf8) : std::string();
        if (mine.empty() || !own(mine) || reader.Knows(mine)) continue;
        o.utf8 = std::move(mine);
      }
      votes[cells[i]].push_back(o);
      if (!reader.Knows(o.utf8)) unknown[i].push_back(o);
      std::vector<Symbol>& got = byCell[cells[i]];
      const Choice h = got.front().choices.front();
      if (r == 0 && !reader.Knows(o.utf8) && o.confidence >= h.confidence) got.front().choices = {o, h};
    }
  }
  // A cell that most renderings read, with the other model, as one
  // character the page's model lacks takes it: the page's model could never
  // have read it, so its readings of the cell vote no more (`lacking`).
  constexpr size_t kMost = std::size(kRenderings) / 2 + 1;
  for (size_t i = 0; i < cells.size(); ++i)
    for (const Choice& o : unknown[i]) {
      Choice surest = o;
      size_t same = 0;
      for (const Choice& u : unknown[i])
        if (u.utf8 == o.utf8) {
          ++same;
          surest.confidence = std::max(surest.confidence, u.confidence);
        }
      if (same < kMost) continue;
      std::vector<Choice>& choices = byCell[cells[i]].front().choices;
      if (choices.front().utf8 != o.utf8) choices = {surest, choices.front()};
      lacking[cells[i]] = true;
      break;
    }
  return true;
}

// A cell read as one character takes the agreed reading first; its own
// stays an alternate.
void PutAgreedFirst(const std::vector<Choice>& agreed, std::vector<std::vector<Symbol>>& byCell) {
  for (size_t k = 0; k < agreed.size(); ++k) {
    if (agreed[k].utf8.empty() || byCell[k].size() != 1) continue;
    std::vector<Choice>& choices = byCell[k].front().choices;
    if (choices.front().utf8 == agreed[k].utf8) continue;
    std::erase_if(choices, [&](const Choice& c) { return c.utf8 == agreed[k].utf8; });
    choices.insert(choices.begin(), agreed[k]);
  }
}

// Repeats of a glyph on the page pool their readings: each cell's own and,
// at half the weight, the vertical model's (the cells' reading is the
// better one by about two to one where they differ; none in a cell the
// page's models cannot read). A cell whose copies
// agree on another reading takes it; its own stays an alternate.
void PoolRepeatedGlyphs(const PagePicture& page, const std::vector<ColumnCells>& cut,
                        const std::vector<Choice>& verticalOf, const std::vector<bool>& lacking,
                        std::vector<GlyphVotes>& votes, std::vector<std::vector<Symbol>>& byCell) {
  constexpr float kVerticalWeight = 0.5f;
  size_t i = 0;
  for (const ColumnCells& column : cut)
    for (const Box& box : column.cells) {
      GlyphVotes& v = votes[i];
      if (!v.votes.empty()) {
        v.ink = box;
        if (IsIdeograph(verticalOf[i].utf8) && !lacking[i]) v.votes.push_back({verticalOf[i], kVerticalWeight});
      }
      ++i;
    }
  PutAgreedFirst(AgreedReadings(page, votes), byCell);
}

// Of `candidates`, the one whose shape is likest `ink` on the reference
// faces' mean, clearly ahead (kMargin) of the reading `current` and of every
// other candidate, and named by at least two readings of the glyph's copies
// (`named`); null when none is. A face that draws a look-alike much like
// the ink sways the best face's likeness, not the mean's.
const Choice* LikestOnTheMean(ShapeBank& shapes, const ShapeBank::Shape& ink, const std::string& current,
                              const std::vector<Choice>& candidates, const std::map<std::string, int>& named) {
  constexpr float kMargin = 0.1f;
  constexpr int kNamed = 2;
  const auto mine = shapes.MeanLikeness(ink, current);
  if (!mine) return nullptr;
  const Choice* best = nullptr;
  float likest = -2.0f, runnerUp = *mine;
  for (const Choice& c : candidates) {
    const auto l = shapes.MeanLikeness(ink, c.utf8);
    if (!l) continue;
    if (*l > likest) {
      runnerUp = std::max(runnerUp, likest);
      likest = *l;
      best = &c;
    } else {
      runnerUp = std::max(runnerUp, *l);
    }
  }
  if (best == nullptr || likest < runnerUp + kMargin) return nullptr;
  const auto it = named.find(best->utf8);
  return it != named.end() && it->second >= kNamed ? best : nullptr;
}

// A cell whose readings name more than one ideograph takes the one whose
// shape, drawn in the reference faces, is clearly likest its ink: the
// models misread a glyph of an unseen face as a look-alike, often all of
// them alike, but one reading of some model is mostly right (采 read 打 by
// both horizontal models and 采 by the vertical one). Where none is clearly
// likest in the face that draws it likest, the readings of the glyph's
// copies on the page are candidates too, and one named at least twice that
// is clearly likest on the faces' mean is taken (a Kai 兮, read 令 and 今
// as often as 兮, that one face's 今 is as like as the best face's 兮). Its
// reading so far stays an alternate.
void PreferLikestShapes(ShapeBank& shapes, const PagePicture& page, const std::vector<ColumnCells>& cut,
                        const std::vector<GlyphVotes>& votes, const std::vector<bool>& ownReading,
                        std::vector<std::vector<Symbol>>& byCell) {
  constexpr float kMargin = 0.1f;
  // Each cell's column neighbours, by their readings before any of this.
  std::vector<std::string> before(byCell.size()), after(byCell.size());
  size_t first = 0;
  for (const ColumnCells& column : cut) {
    const size_t n = column.cells.size();
    for (size_t k = 0; k < n; ++k) {
      const auto text = [&](size_t j) {
        return byCell[j].size() == 1 ? byCell[j].front().choices.front().utf8 : std::string();
      };
      if (k > 0) before[first + k] = text(first + k - 1);
      if (k + 1 < n) after[first + k] = text(first + k + 1);
    }
    first += n;
  }
  // How many readings of each glyph's copies name each ideograph.
  const std::vector<size_t> group = GlyphGroups(page, votes);
  std::map<size_t, std::map<std::string, int>> named;
  for (size_t i = 0; i < votes.size(); ++i)
    for (const GlyphVote& v : votes[i].votes)
      if (IsIdeograph(v.choice.utf8)) ++named[group[i]][v.choice.utf8];
  for (size_t i = 0; i < byCell.size(); ++i) {
    if (!ownReading[i] || byCell[i].size() != 1 || votes[i].votes.empty()) continue;
    std::vector<Choice>& choices = byCell[i].front().choices;
    const std::string current = choices.front().utf8;
    if (!IsIdeograph(current)) continue;
    // A neighbour's character stands for a reading a cell out of place.
    const auto candidate = [&](const std::string& c) {
      return c != current && IsIdeograph(c) && c != before[i] && c != after[i];
    };
    std::vector<Choice> candidates;
    for (const GlyphVote& v : votes[i].votes) {
      if (!candidate(v.choice.utf8)) continue;
      auto it = std::find_if(candidates.begin(), candidates.end(),
                             [&](const Choice& c) { return c.utf8 == v.choice.utf8; });
      if (it == candidates.end()) {
        candidates.push_back(v.choice);
      } else {
        it->confidence = std::max(it->confidence, v.choice.confidence);
      }
    }
    // The readings of the glyph's copies elsewhere on the page.
    std::vector<Choice> pooled = candidates;
    for (size_t j = 0; j < votes.size(); ++j) {
      if (j == i || group[j] != group[i]) continue;
      for (const GlyphVote& v : votes[j].votes)
        if (candidate(v.choice.utf8) && std::none_of(pooled.begin(), pooled.end(),
                                                     [&](const Choice& c) { return c.utf8 == v.choice.utf8; }))
          pooled.push_back(v.choice);
    }
    if (pooled.empty()) continue;
    const auto ink = ShapeBank::ShapeOf(page, votes[i].ink);
    if (!ink) continue;
    const auto own = shapes.Likeness(*ink, current);
    if (!own) continue;
    const Choice* best = nullptr;
    float likest = *own + kMargin;
    for (const Choice& c : candidates) {
      const auto l = shapes.Likeness(*ink, c.utf8);
      if (l && *l >= likest) {
        likest = *l;
        best = &c;
      }
    }
    if (best == nullptr) best = LikestOnTheMean(shapes, *ink, current, pooled, named[group[i]]);
    if (best == nullptr) continue;
    const Choice chosen = *best;
    std::erase_if(choices, [&](const Choice& c) { return c.utf8 == chosen.utf8; });
    choices.insert(choices.begin(), chosen);
  }
}

// The characters of the page's script that its model lacks and no reading
// gives (the rarer ideographs of classical texts are in neither Chinese
// model's set): a cell read surely as its own whose ink is far likelier one
// of them, drawn in the reference faces, than the character it was read as
// takes it. Likeness here is the faces' mean, so that one face's way with a
// glyph decides nothing alone. A cell that every reading (`readings`, the
// vertical model's) reads as one character is one the models know: no
// model reads a glyph it lacks the same way in every rendering. Its
// reading stays an alternate.
void TakeCharactersNoModelReads(ShapeBank& shapes, const Reader& reader, OwnScript own, const PagePicture& page,
                                const std::vector<ColumnCells>& cut, const std::vector<bool>& ownReading,
                                const std::vector<std::vector<Choice>>& readings,
                                const std::vector<Choice>& verticalOf, std::vector<std::vector<Symbol>>& byCell) {
  constexpr float kLeast = 0.6f, kMargin = 0.2f;
  shapes.KeepPool(reader.Model(), [&] {
    std::vector<std::string> lacking;
    for (char32_t c = 0x4E00; c <= 0x9FFF; ++c) {
      std::string u;
      win::AppendUtf8(u, c);
      if (own(u) && !reader.Knows(u)) lacking.push_back(std::move(u));
    }
    return lacking;
  });
  size_t i = 0;
  for (const ColumnCells& column : cut)
    for (const Box& box : column.cells) {
      const size_t k = i++;
      if (!ownReading[k] || byCell[k].size() != 1) continue;
      std::vector<Choice>& choices = byCell[k].front().choices;
      const std::string& text = choices.front().utf8;
      if (!IsIdeograph(text)) continue;
      const bool agreed = std::all_of(readings[k].begin(), readings[k].end(),
                                      [&](const Choice& c) { return c.utf8 == text; }) &&
                          readings[k].size() >= 2 && verticalOf[k].utf8 == text;
      if (agreed) continue;
      const auto ink = ShapeBank::ShapeOf(page, box);
      if (!ink) continue;
      const auto read = shapes.MeanLikeness(*ink, text);
      if (!read || *read + kMargin > 1.0f) continue;
      const auto likest = shapes.Likest(*ink, reader.Model());
      if (!likest || likest->confidence < std::max(kLeast, *read + kMargin)) continue;
      choices.insert(choices.begin(), Choice{likest->utf8, 100.0f * likest->confidence});
    }
}

// Every reading of a cell votes once: the reading it has so far, each
// rendering's reading with the page's model and with the other script's
// (`readings`), and the vertical model's; the copies of its glyph on the
// page add theirs. A cell takes the character of most summed confidence;
// its own stays an alternate. The models misread a glyph of an unseen face
// each its own way, and the one that reads it right is often not the
// page's model. A reading that is a neighbour's character is left out: a
// line read one character a cell can still have lost one and gained
// another, and its characters in between then stand a cell out. In a cell
// the page's model cannot read (`lacking`), only readings of characters it
// lacks vote.
void VoteOnPage(const Reader& reader, const PagePicture& page, const std::vector<ColumnCells>& cut,
                const std::vector<std::vector<Choice>>& readings, const std::vector<Choice>& verticalOf,
                const std::vector<bool>& lacking, const std::vector<bool>& ownReading, ShapeBank* shapes,
                std::vector<std::vector<Symbol>>& byCell) {
  const auto text = [&](size_t i) -> const std::string* {
    return byCell[i].size() == 1 ? &byCell[i].front().choices.front().utf8 : nullptr;
  };
  std::vector<GlyphVotes> votes(byCell.size());
  size_t i = 0;
  for (const ColumnCells& column : cut)
    for (size_t k = 0; k < column.cells.size(); ++k, ++i) {
      const std::string* own = text(i);
      if (own == nullptr || !IsIdeograph(*own)) continue;
      const std::string* before = k > 0 ? text(i - 1) : nullptr;
      const std::string* after = k + 1 < column.cells.size() ? text(i + 1) : nullptr;
      const auto counts = [&](const Choice& c) {
        if (!IsIdeograph(c.utf8)) return false;
        if (c.utf8 == *own) return true;
        if (lacking[i] && reader.Knows(c.utf8)) return false;
        return !(before != nullptr && *before == c.utf8) && !(after != nullptr && *after == c.utf8);
      };
      GlyphVotes& v = votes[i];
      v.ink = column.cells[k];
      v.votes.push_back({byCell[i].front().choices.front(), 1.0f});
      for (const Choice& c : readings[i])
        if (counts(c)) v.votes.push_back({c, 1.0f});
      if (counts(verticalOf[i])) v.votes.push_back({verticalOf[i], 1.0f});
    }
  PutAgreedFirst(AgreedReadings(page, votes, true), byCell);
  if (shapes != nullptr && !shapes->Empty()) PreferLikestShapes(*shapes, page, cut, votes, ownReading, byCell);
}

// One block's cells on their way through the reading, counted through its
// columns.
struct BlockCells {
  std::vector<Line>* columns = nullptr;
  std::vector<ColumnCells> cut;
  std::vector<std::vector<Symbol>> byCell;
  // Whether a cell's reading surely is its own: its line read one
  // character for each cell (the boxes Tesseract gives do not tell).
  std::vector<bool> ownReading;
  // Each rendering's reading of a cell with either horizontal model.
  std::vector<std::vector<Choice>> readings;
  // Whether the other script's model reads a cell as a character the
  // page's model lacks.
  std::vector<bool> lacking;
};

// Cuts a block's columns into cells and reads them with the horizontal
// models: the cells' readings before the vertical model's.
bool ReadBlockCells(Reader& reader, Reader* other, OwnScript own, ScriptForm form, const PagePicture& page,
                    BlockCells& block) {
  const std::vector<Line>& columns = *block.columns;
  std::vector<ColumnCells>& cut = block.cut;
  std::vector<std::vector<Symbol>>& byCell = block.byCell;
  // Middle dots are told by their shape and left out of the picture the
  // model reads; every other cell is placed in it.
  std::vector<std::vector<Placed>> lines;
  std::vector<size_t> cellOf;  // placed slot -> cell, cells counted through the columns
  for (size_t c = 0; c < columns.size(); ++c) {
    const Line& l = columns[c];
    cut.push_back(CutCells(page, {l.left, l.top, l.right, l.bottom}));
    lines.emplace_back();
    for (size_t k = 0; k < cut.back().cells.size(); ++k) {
      const Shape shape = ShapeOf(cut.back().cells[k], cut.back().size);
      byCell.emplace_back();
      if (shape == Shape::kSmall && IsMiddleDot(page, cut.back(), k)) {
        // The code page takes the first form it holds.
        byCell.back().push_back(Symbol{{{"·", 90.0f}, {"‧", 90.0f}, {"・", 90.0f}}});
        continue;
      }
      lines.back().push_back({c, k, shape == Shape::kTurned, shape == Shape::kSmall});
      cellOf.push_back(byCell.size() - 1);
    }
  }
  std::vector<std::vector<Symbol>> bySlot;
  std::vector<bool> oneEach;
  std::vector<std::vector<Choice>> slotReadings;
  if (!ReadPlacedVoting(reader, page, cut, lines, &bySlot, &oneEach, &slotReadings)) return false;
  std::vector<bool>& ownReading = block.ownReading;
  std::vector<std::vector<Choice>>& readings = block.readings;
  ownReading.assign(byCell.size(), false);
  readings.assign(byCell.size(), {});
  block.lacking.assign(byCell.size(), false);
  for (size_t i = 0; i < bySlot.size(); ++i) {
    byCell[cellOf[i]] = std::move(bySlot[i]);
    ownReading[cellOf[i]] = oneEach[i];
    readings[cellOf[i]] = std::move(slotReadings[i]);
  }

  // Turned cells: corner brackets and double angle brackets by their shape,
  // other brackets and dashes as read turned back; the others were upright
  // characters after all (一, ！) and are read again upright.
  std::vector<std::vector<Placed>> again(1);
  std::vector<size_t> againCell;
  size_t slot = 0;
  for (const auto& line : lines)
    for (const Placed& p : line) {
      const size_t cell = cellOf[slot++];
      std::vector<Symbol>& got = byCell[cell];
      if (!p.turn) continue;
      const std::string bracket = BracketOf(page, cut[p.column].cells[p.cell]);
      if (!bracket.empty()) {
        if (got.empty()) got.push_back({{{bracket, 90.0f}}});
        got.resize(1);
        got.front().choices = {{bracket, std::max(got.front().choices.front().confidence, 90.0f)}};
      } else if (got.size() != 1 || !TurnedInPrint(got.front().choices.front().utf8)) {
        again.front().push_back({p.column, p.cell, false, false});
        againCell.push_back(cell);
        ownReading[cell] = false;
        readings[cell].clear();
      }
    }
  if (!againCell.empty()) {
    std::vector<std::vector<Symbol>> upright;
    if (!ReadPlaced(reader, page, cut, again, &upright)) return false;
    for (size_t i = 0; i < againCell.size(); ++i) byCell[againCell[i]] = std::move(upright[i]);
  }
  return other == nullptr || own == nullptr ||
         ChooseOtherScript(reader, *other, own, form, page, cut, lines, cellOf, byCell, readings, block.lacking);
}

// Sets a block's columns' symbols from its cells' readings.
void EmitBlockCells(BlockCells& block) {
  std::vector<Line>& columns = *block.columns;
  const std::vector<ColumnCells>& cut = block.cut;
  std::vector<std::vector<Symbol>>& byCell = block.byCell;
  size_t cell = 0;
  for (size_t c = 0; c < columns.size(); ++c) {
    Line& column = columns[c];
    column.symbols.clear();
    for (const Box& box : cut[c].cells) {
      std::vector<Symbol>& got = byCell[cell++];
      // Symbols sharing a cell share its height out.
      const int n = static_cast<int>(got.size()), h = box.bottom - box.top + 1;
      for (int i = 0; i < n; ++i) {
        Symbol s = std::move(got[i]);
        // A cell is a full-width character.
        for (Choice& c : s.choices) c.utf8 = FullWidthForm(c.utf8);
        s.left = box.left;
        s.right = box.right;
        s.top = box.top + h * i / n;
        s.bottom = std::max(s.top, box.top + h * (i + 1) / n - 1);
        column.symbols.push_back(std::move(s));
      }
    }
    if (!column.symbols.empty()) column.symbols.front().wordStart = false;
  }
}

}  // namespace

bool ReadColumnsByCells(Reader& reader, Reader* vertical, Reader* other, OwnScript own, ScriptForm form,
                        const PagePicture& page, std::vector<Line>& columns, ShapeBank* shapes) {
  return ReadBlocksByCells(reader, vertical, other, own, form, page, {&columns}, shapes);
}

bool ReadBlocksByCells(Reader& reader, Reader* vertical, Reader* other, OwnScript own, ScriptForm form,
                       const PagePicture& page, const std::vector<std::vector<Line>*>& blocks, ShapeBank* shapes) {
  std::vector<BlockCells> read(blocks.size());
  for (size_t b = 0; b < blocks.size(); ++b) {
    read[b].columns = blocks[b];
    if (!ReadBlockCells(reader, other, own, form, page, read[b])) return false;
  }
  if (vertical != nullptr) {
    // The page's cells, block after block: the copies of a glyph pool their
    // readings over the whole page.
    std::vector<ColumnCells> cut;
    std::vector<std::vector<Symbol>> byCell;
    std::vector<std::vector<Choice>> readings;
    std::vector<GlyphVotes> votes;
    std::vector<Choice> verticalOf;
    std::vector<bool> lacking, ownReading;
    for (BlockCells& block : read) {
      // The cells' own readings, before the vertical model's vote.
      const size_t first = byCell.size();
      votes.resize(first + block.byCell.size());
      for (size_t i = 0; i < block.byCell.size(); ++i)
        if (block.ownReading[i] && block.byCell[i].size() == 1 &&
            IsIdeograph(block.byCell[i].front().choices.front().utf8))
          votes[first + i].votes.push_back({block.byCell[i].front().choices.front(), 1.0f});
      std::vector<Choice> blockVertical;
      if (!ChooseByConfidence(*vertical, page, block.cut, *block.columns, block.byCell, blockVertical)) return false;
      TakeVerticalWhereRenderingsAgree(block.cut, blockVertical, block.readings, block.ownReading, block.byCell);
      verticalOf.insert(verticalOf.end(), blockVertical.begin(), blockVertical.end());
      cut.insert(cut.end(), block.cut.begin(), block.cut.end());
      std::move(block.byCell.begin(), block.byCell.end(), std::back_inserter(byCell));
      std::move(block.readings.begin(), block.readings.end(), std::back_inserter(readings));
      lacking.insert(lacking.end(), block.lacking.begin(), block.lacking.end());
      ownReading.insert(ownReading.end(), block.ownReading.begin(), block.ownReading.end());
    }
    PoolRepeatedGlyphs(page, cut, verticalOf, lacking, votes, byCell);
    VoteOnPage(reader, page, cut, readings, verticalOf, lacking, ownReading, shapes, byCell);
    if (shapes != nullptr && !shapes->Empty() && own != nullptr)
      TakeCharactersNoModelReads(*shapes, reader, own, page, cut, ownReading, readings, verticalOf, byCell);
    size_t first = 0;
    for (BlockCells& block : read) {
      std::move(byCell.begin() + first, byCell.begin() + first + block.byCell.size(), block.byCell.begin());
      first += block.byCell.size();
    }
  }
  for (BlockCells& block : read) EmitBlockCells(block);
  return true;
}

namespace {

// The two bytes of a character in a double-byte code page; 0 when it has
// none.
unsigned DoubleByteCode(const std::string& utf8, unsigned codePage) {
  bool lost = false;
  const std::string bytes = win::FromUtf16(win::Utf8ToUtf16(utf8), codePage, &lost);
  if (lost || bytes.size() != 2) return 0;
  return (static_cast<unsigned char>(bytes[0]) << 8) | static_cast<unsigned char>(bytes[1]);
}

}  // namespace

bool InSimplifiedSet(const std::string& utf8) {
  // GBK holds GB 2312's ideographs in lead bytes B0 to F7, trail bytes A1
  // to FE; its other rows add the traditional forms.
  const unsigned code = DoubleByteCode(utf8, 936);
  return code >> 8 >= 0xB0 && code >> 8 <= 0xF7 && (code & 0xFF) >= 0xA1 && (code & 0xFF) <= 0xFE;
}

bool InTraditionalSet(const std::string& utf8) { return DoubleByteCode(utf8, 950) != 0; }

}  // namespace tesslines
