// Text blocks: each recognised word is written as one run at the position
// the layout gives it, scaled to the extent its characters take, so the text
// layer lies over the page image (vertical columns go a character at a time).
// Line pitches come from the character boxes where there are any; a block
// whose boxes do not give a consistent stack of lines is spread evenly.
//
// Vertical blocks run through the same code in a turned frame: the "across"
// axis is measured leftwards from the block's right edge and the "along"
// axis is y.
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "PdfDocument.h"

namespace pdfmaker {
namespace {

struct Glyph {
  uint16_t code = 0;  // first byte + 256 * second byte
  bool twoByte = false;
  const DocCharBox* box = nullptr;
  bool IsSpace() const { return !twoByte && code == ' '; }
};

struct Line {
  std::vector<Glyph> glyphs;  // CR and LF excluded
  int pitch = 0;
  int inkTop = 0;     // across
  int inkHeight = 0;  // across
  int inkReach = 0;   // along, first box start to furthest box end
  int boxed = 0;
  bool hasBoxes = false;
  bool shared = false;
  int edgeBefore = 0;
  int Length() const { return static_cast<int>(glyphs.size()) + 2; }
};

struct Frame {
  bool vertical = false;
  int blockRight = 0;  // vertical: the across origin
  // Across position and extent of a character box.
  int AcrossStart(const DocCharBox& b) const { return vertical ? blockRight - b.top : b.top; }
  int AcrossSize(const DocCharBox& b) const { return b.height; }
  int AlongStart(const DocCharBox& b) const { return b.left; }
  int AlongEnd(const DocCharBox& b) const { return b.left + b.width; }
};

constexpr uint16_t Code(unsigned lead, unsigned trail) {
  return static_cast<uint16_t>(lead | trail << 8);
}

constexpr uint16_t kClosingG[] = {Code(0xA3, 0xAC), Code(0xA3, 0xBB), Code(0xA1, 0xA3),
                                  Code(0xA1, 0xA2), Code(0xA3, 0xBA), Code(0xA1, 0xB1),
                                  Code(0xA1, 0xAF), Code(0xA3, 0xAE), Code(0xA1, 0xB7),
                                  Code(0xA1, 0xB5)};
constexpr uint16_t kOpeningG[] = {Code(0xA1, 0xB0), Code(0xA1, 0xAE), Code(0xA1, 0xB6),
                                  Code(0xA1, 0xB4)};
constexpr uint16_t kClosingB[] = {Code(0xA1, 0x41), Code(0xA1, 0x46), Code(0xA1, 0x43),
                                  Code(0xA1, 0x42), Code(0xA1, 0x47), Code(0xA1, 0x48),
                                  Code(0xA1, 0xA6), Code(0xA1, 0x45), Code(0xA1, 0x6E),
                                  Code(0xA1, 0x72)};
constexpr uint16_t kOpeningB[] = {Code(0xA1, 0xA7), Code(0xA1, 0xA5), Code(0xA1, 0x6D),
                                  Code(0xA1, 0x71)};

template <size_t N>
bool In(const uint16_t (&table)[N], uint16_t code) {
  return std::find(std::begin(table), std::end(table), code) != std::end(table);
}

bool IsClosing(int letter, const Glyph& g) {
  if (!g.twoByte) return false;
  if (letter == 'B') return In(kClosingB, g.code);
  if (letter == 'J' || letter == 'K') return false;
  return In(kClosingG, g.code);
}

bool IsOpening(int letter, const Glyph& g) {
  if (!g.twoByte) return false;
  if (letter == 'B') return In(kOpeningB, g.code);
  if (letter == 'J' || letter == 'K') return false;
  return In(kOpeningG, g.code);
}

const char* BlockFont(int letter, int fontCode) {
  switch (letter) {
    case 'B':
      return "PMingLiu";
    case 'J':
      return "MSMincho";
    case 'K':
      return "KSMincho";
    default:
      break;
  }
  switch (fontCode) {
    case 22:
      return "#B7#C2#CB#CE_GB2312";
    case 23:
      return "#BF#AC#CC#E5_GB2312";
    case 24:
      return "#BA#DA#CC#E5";
    case 51:
      return "CourierNew";
    default:
      return "#CB#CE#CC#E5";
  }
}

const char* CMapOf(int letter) {
  switch (letter) {
    case 'B':
      return "ETenms-B5-H";
    case 'J':
      return "90ms-RKSJ-H";
    case 'K':
      return "KSCms-UHC-H";
    default:
      return "GBK-EUC-H";
  }
}

// Units of a line: a one-byte character 1, a two-byte one 2 (vertical: 2
// each), the ink units (no spaces) and the punctuation P.
struct Units {
  int units = 0;
  int ink = 0;
  int punct = 0;
};

Units CountUnits(const Line& line, bool vertical, int letter) {
  Units u;
  for (size_t i = 0; i < line.glyphs.size(); ++i) {
    const Glyph& g = line.glyphs[i];
    const int w = vertical ? 2 : (g.twoByte ? 2 : 1);
    u.units += w;
    if (!g.IsSpace()) u.ink += w;
    if (vertical) {
      if (g.IsSpace()) ++u.punct;
    } else if (IsClosing(letter, g) || (i > 0 && IsOpening(letter, g))) {
      ++u.punct;
    }
  }
  return u;
}

void SpreadEvenly(std::vector<Line>& lines, int extent, int floor) {
  const int n = static_cast<int>(lines.size());
  const int base = extent / n;
  auto plain = [&] {
    const int rem = extent % n;
    for (int i = 0; i < n; ++i) lines[i].pitch = base + (i < rem ? 1 : 0);
  };
  if (base >= floor) {
    plain();
  } else {
    int k = 0;
    for (const Line& l : lines) k += l.Length() > 2 ? 1 : 0;
    if (k > 0 && k < n) {
      int b = floor * 7 / 6;
      if (b >= extent / k) b = std::min(floor, extent / k);
      const int empty = (extent - k * b) / (n - k);
      for (Line& l : lines) l.pitch = l.Length() > 2 ? b : empty;
    } else {
      plain();
    }
  }
  for (Line& l : lines) {
    l.shared = true;
    l.inkHeight = l.pitch;
  }
}

// The block's characters split at CR into lines (LF dropped): a byte of
// 0x80 or above starts a two-byte character; decoding stops at NUL or after
// charCount characters. `crs` counts the CRs, `bytes` the bytes read; what
// follows the last CR is kept as a last line for the caller to drop.
std::vector<Line> DecodeLines(const DocTextBlock& block, const DocPage& page, int* crs, size_t* bytes) {
  std::vector<Line> lines(1);
  *crs = 0;
  *bytes = 0;
  if (block.text == nullptr) return lines;
  const auto* t = reinterpret_cast<const unsigned char*>(block.text);
  size_t& at = *bytes;
  for (int ci = 0; ci < block.charCount && t[at] != 0; ++ci) {
    Glyph g;
    if (t[at] >= 0x80 && t[at + 1] != 0) {
      g.code = Code(t[at], t[at + 1]);
      g.twoByte = true;
      at += 2;
    } else {
      g.code = t[at];
      at += 1;
    }
    if (block.charIndex != nullptr) {
      const int idx = block.charIndex[ci];
      if (idx >= 0 && idx < page.charBoxCount && page.charBoxes != nullptr) g.box = &page.charBoxes[idx];
    }
    if (!g.twoByte && g.code == '\r') {
      ++*crs;
      lines.emplace_back();
    } else if (!g.twoByte && g.code == '\n') {
      continue;
    } else {
      lines.back().glyphs.push_back(g);
    }
  }
  return lines;
}

// Widens the block's box for its kind: free text grows upwards by a quarter
// line, cell text keeps off the cell's rules, vertical text grows by a
// quarter column.
void AdjustBlockBox(DocTextBlock& block, bool vertical, bool cellText) {
  if (!vertical && !cellText) {
    const int q = block.height / block.lineCount / 4;
    block.top -= q;
    block.height += q;
  } else if (!vertical && cellText) {
    block.width -= 4;
    block.left += 2;
    block.top -= 1;
  } else {
    block.width += block.width / block.lineCount / 4;
  }
}

// The block's extents in the turned frame.
struct Extents {
  int acrossStart = 0;
  int acrossExtent = 0;
  int alongExtent = 0;
  int alongEnd = 0;
};

// Pitches from the boxes; unboxed lines share the gaps.
void AssignPitches(std::vector<Line>& lines, const Frame& f, const Extents& e) {
  int edge = e.acrossStart;
  std::vector<size_t> pending;
  for (size_t i = 0; i < lines.size(); ++i) {
    Line& l = lines[i];
    l.edgeBefore = edge;
    int top = 0, bottom = 0, right = 0, start = 0;
    for (const Glyph& g : l.glyphs) {
      if (g.box == nullptr) continue;
      const DocCharBox& b = *g.box;
      const int a0 = f.AcrossStart(b), a1 = a0 + f.AcrossSize(b);
      if (!l.hasBoxes) {
        top = a0;
        bottom = a1;
        right = f.AlongEnd(b);
        start = f.AlongStart(b);
        l.hasBoxes = true;
      } else {
        top = std::min(top, a0);
        bottom = std::max(bottom, a1);
        right = std::max(right, f.AlongEnd(b));
      }
      ++l.boxed;
    }
    if (!l.hasBoxes) {
      pending.push_back(i);
      continue;
    }
    l.inkTop = top;
    l.inkHeight = bottom - top;
    l.inkReach = right - start;
    const int B = static_cast<int>(pending.size());
    int C = (bottom - edge) / (B + 1);
    if (C < l.inkHeight && B > 0) C = (top - edge) / B;
    if (B == 0) C = 0;
    for (size_t p : pending) {
      lines[p].pitch = C;
      lines[p].inkHeight = C;
      lines[p].shared = true;
    }
    l.pitch = bottom - B * C - edge;
    edge = bottom;
    pending.clear();
  }
  if (!pending.empty()) {
    const int share = (e.acrossStart + e.acrossExtent - edge) / static_cast<int>(pending.size());
    for (size_t p : pending) {
      lines[p].pitch = share;
      lines[p].inkHeight = share;
      lines[p].shared = true;
    }
  }
}

// The lines stack inside the block without overlapping.
bool StackHolds(const std::vector<Line>& lines, bool vertical, const Extents& e) {
  int pos = e.acrossStart;
  for (const Line& l : lines) {
    const bool above = vertical ? pos > l.edgeBefore : (!l.shared && l.inkTop < pos);
    if (above || l.inkHeight < 0 || l.inkHeight > l.pitch) return false;
    pos += l.pitch;
  }
  return pos <= e.acrossStart + e.acrossExtent + 1;
}

// The block's font size: the largest that fits every line, even.
int BlockFontSize(const std::vector<Line>& lines, bool vertical, int letter, int alongExtent, int floor) {
  int blockSize = 60000;
  for (const Line& l : lines) {
    const Units u = CountUnits(l, vertical, letter);
    if (u.ink <= 0 || u.units == u.punct) continue;
    blockSize = std::min({blockSize, alongExtent * 2 / (u.units - u.punct), l.pitch});
    if (blockSize > floor && !l.shared && l.boxed * 2 > static_cast<int>(l.glyphs.size()) &&
        l.inkHeight * 5 / 4 > floor)
      blockSize = std::min(blockSize, l.inkHeight * 5 / 4);
  }
  return blockSize & ~1;
}

// What a line is drawn with: its block, frame and measures.
struct LineContext {
  const Frame& frame;
  const Extents& extents;
  bool vertical;
  bool cellText;
  int letter;
  int floor;
  int blockSize;
};

// A line's font size: its boxes' reach and height where most characters
// have boxes, the block's size where they do not or the line would run out.
int LineFontSize(const Line& l, const Units& u, const LineContext& c) {
  if (u.units - u.punct <= 0) return 0;
  int r = std::min(c.extents.alongExtent * 2 / (u.units - u.punct), l.pitch);
  if (r < c.floor) return r;
  if (l.shared || l.boxed * 2 < static_cast<int>(l.glyphs.size())) return std::max(c.blockSize, c.floor);
  int ua = 0, ub = 0, run = 0;
  bool seen = false;
  for (const Glyph& g : l.glyphs) {
    run += c.vertical ? 2 : (g.twoByte ? 2 : 1);
    if (g.box != nullptr) {
      if (!seen) ua = run;
      seen = true;
      ub = run;
    }
  }
  if (ub - u.punct - ua >= 0) r = std::min(r, l.inkReach * 2 / (ub - u.punct - ua + 1));
  r = std::min(r, l.inkHeight * 5 / 4);
  if (r * 3 < c.blockSize * 4 || r < 48) r = c.blockSize;
  const Glyph& last = l.glyphs.back();
  if (last.box != nullptr && r + c.frame.AlongEnd(*last.box) > c.extents.alongEnd &&
      (r * 3 < c.blockSize * 5 || r < 60)) {
    r = c.blockSize;
    if (r < c.floor) r = c.floor;
  }
  return r;
}

// Extra room between characters (gap, with `remainder` units one more) that
// stretches a line to the block's end, or the squeeze of punctuation that
// keeps an overlong one inside.
struct Spacing {
  int gap = 0;
  int remainder = 0;
  int squeeze = 0;
};

Spacing LineSpacing(const Line& l, const Units& u, int size, const LineContext& c) {
  Spacing sp;
  const int n = static_cast<int>(l.glyphs.size());
  int spaces = 0;
  for (const Glyph& g : l.glyphs) spaces += g.IsSpace() ? 1 : 0;
  const int U = c.vertical ? 2 * n - spaces : u.units;
  if (U < 3) return sp;
  const int alongExtent = c.extents.alongExtent;
  const int N = size * U / 2;
  if (!c.vertical && N > alongExtent) {
    if (u.punct > 0) {
      sp.squeeze = (N - alongExtent + u.punct - 1) / u.punct;
      if (sp.squeeze > size / 2)
        sp.squeeze = size / 2;
      else
        sp.remainder = sp.squeeze * u.punct + alongExtent - N;
    }
  } else if (!c.cellText && n >= 2) {
    const Glyph* lb = l.glyphs[n - 1].box != nullptr   ? &l.glyphs[n - 1]
                      : l.glyphs[n - 2].box != nullptr ? &l.glyphs[n - 2]
                                                       : nullptr;
    if (lb != nullptr && size + c.frame.AlongEnd(*lb->box) >= c.extents.alongEnd &&
        size * U >= alongExtent * 6 / 5) {
      sp.gap = (alongExtent - N) / (U - 2);
      sp.remainder = (alongExtent - N) % (U - 2);
    }
  }
  return sp;
}

// Writes one line from (x, y). Horizontal lines go out a word at a time:
// each run of characters between spaces in one string, so that readers find
// words and lines (and no gaps inside a run of CJK characters); vertical
// ones a character at a time.
void WriteLine(PdfWriter& w, const Line& l, int x, int y, int size, Spacing sp, const char* font,
               const char* cmap, const LineContext& c) {
  const int n = static_cast<int>(l.glyphs.size());
  const bool perCharacter = c.letter == 'B' || c.letter == 'J' || c.letter == 'K';
  if (!perCharacter) w.SetFont(font, cmap, size);
  std::string run;
  int runX = 0;
  const char* runFont = nullptr;
  auto flush = [&](int endX) {
    if (run.empty()) return;
    if (perCharacter) w.SetFont(runFont, cmap, size);
    w.ShowRun(runX, y, run, endX - runX);
    run.clear();
  };
  for (int i = 0; i < n; ++i) {
    const Glyph& g = l.glyphs[i];
    const char text[2] = {static_cast<char>(g.code & 0xFF), static_cast<char>(g.code >> 8)};
    const std::string_view bytes(text, g.twoByte ? 2 : 1);
    const char* glyphFont = perCharacter && !g.twoByte ? "CourierNew" : font;
    if (c.vertical) {
      if (perCharacter) w.SetFont(glyphFont, cmap, size);
      w.ShowChar(x, y, 0, bytes);
    } else if (g.IsSpace()) {
      flush(x);
    } else {
      if (!run.empty() && glyphFont != runFont) flush(x);
      if (run.empty()) {
        runX = x;
        runFont = glyphFont;
      }
      run += bytes;
    }
    const int step = g.twoByte ? 2 : 1;
    const int extra = sp.gap + (sp.remainder > 0 ? 1 : 0);
    sp.remainder -= c.vertical ? (g.IsSpace() ? 1 : 2) : step;
    if (!c.vertical) {
      if (!g.twoByte) {
        x += size / 2 + extra;
      } else {
        x += size + 2 * extra;
        if (IsClosing(c.letter, g)) x -= sp.squeeze;
        if (i + 1 < n && IsOpening(c.letter, l.glyphs[i + 1])) x -= sp.squeeze;
      }
    } else if (g.IsSpace()) {
      y -= size / 2 + extra;
    } else {
      y -= size + 2 * extra;
    }
  }
  flush(x);
}

}  // namespace

void DrawTextBlock(PdfDocument& doc, DocTextBlock& block, bool cell) {
  PdfWriter& w = doc.writer;
  const int letter = doc.letter;
  const DocPage& page = *doc.page;
  const int floor = doc.sizeFloor;

  w.BeginText(block.color);
  const char* font = BlockFont(letter, block.fontCode);
  const char* cmap = CMapOf(letter);

  int crs = 0;
  size_t bytes = 0;
  std::vector<Line> lines = DecodeLines(block, page, &crs, &bytes);
  if (crs == 0) {
    w.EndText();
    return;
  }
  lines.pop_back();  // what follows the last CR is not a line
  if (block.lineCount != crs) block.lineCount = crs;
  block.bytesUsed = static_cast<int32_t>(bytes);

  const bool vertical = (block.flags & kDocTextVertical) != 0;
  // Vertical cell text is laid out as free text.
  const bool cellText = cell && !vertical;
  AdjustBlockBox(block, vertical, cellText);

  Frame f;
  f.vertical = vertical;
  f.blockRight = block.left + block.width;
  Extents e;
  e.acrossStart = vertical ? 0 : block.top;
  e.acrossExtent = vertical ? block.width : block.height;
  e.alongExtent = vertical ? block.height : block.width;
  e.alongEnd = vertical ? block.top + block.height : block.left + block.width;

  AssignPitches(lines, f, e);
  // Spread evenly when the stack does not hold.
  if (!StackHolds(lines, vertical, e)) SpreadEvenly(lines, e.acrossExtent, floor);

  const int blockSize = BlockFontSize(lines, vertical, letter, e.alongExtent, floor);
  block.fontSize = blockSize;
  const LineContext c{f, e, vertical, cellText, letter, floor, blockSize};

  if (!vertical && cellText) block.top += 1;
  const int pageHeight = page.height;
  int sum = 0;
  for (const Line& l : lines) {
    sum += l.pitch;
    if (l.Length() <= 2) continue;
    const Units u = CountUnits(l, vertical, letter);
    int size = LineFontSize(l, u, c) & ~1;
    if (cellText) size = std::min(size, floor);
    const Spacing sp = LineSpacing(l, u, size, c);
    const int x = vertical ? block.left + block.width - sum : block.left;
    const int y = vertical ? pageHeight - block.top - size : pageHeight - block.top - sum;
    WriteLine(w, l, x, y, size, sp, font, cmap, c);
  }
  w.EndText();
}

}  // namespace pdfmaker
