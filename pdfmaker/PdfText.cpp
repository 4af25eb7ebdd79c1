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

}  // namespace

void DrawTextBlock(PdfDocument& doc, DocTextBlock& block, bool cell) {
  PdfWriter& w = doc.writer;
  const int letter = doc.letter;
  const DocPage& page = *doc.page;
  const int floor = doc.sizeFloor;

  w.BeginText(block.color);
  const char* font = BlockFont(letter, block.fontCode);
  const char* cmap = CMapOf(letter);

  // Decode: a byte of 0x80 or above starts a two-byte character; stop at NUL
  // or after charCount characters.
  std::vector<Line> lines(1);
  int crs = 0;
  size_t bytes = 0;
  if (block.text != nullptr) {
    const auto* t = reinterpret_cast<const unsigned char*>(block.text);
    for (int ci = 0; ci < block.charCount && t[bytes] != 0; ++ci) {
      Glyph g;
      if (t[bytes] >= 0x80 && t[bytes + 1] != 0) {
        g.code = Code(t[bytes], t[bytes + 1]);
        g.twoByte = true;
        bytes += 2;
      } else {
        g.code = t[bytes];
        bytes += 1;
      }
      if (block.charIndex != nullptr) {
        const int idx = block.charIndex[ci];
        if (idx >= 0 && idx < page.charBoxCount && page.charBoxes != nullptr)
          g.box = &page.charBoxes[idx];
      }
      if (!g.twoByte && g.code == '\r') {
        ++crs;
        lines.emplace_back();
      } else if (!g.twoByte && g.code == '\n') {
        continue;
      } else {
        lines.back().glyphs.push_back(g);
      }
    }
  }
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

  Frame f;
  f.vertical = vertical;
  f.blockRight = block.left + block.width;
  const int acrossStart = vertical ? 0 : block.top;
  const int acrossExtent = vertical ? block.width : block.height;
  const int alongExtent = vertical ? block.height : block.width;
  const int alongEnd = vertical ? block.top + block.height : block.left + block.width;

  // Pitches from the boxes; unboxed lines share the gaps.
  int edge = acrossStart;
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
    const int share = (acrossStart + acrossExtent - edge) / static_cast<int>(pending.size());
    for (size_t p : pending) {
      lines[p].pitch = share;
      lines[p].inkHeight = share;
      lines[p].shared = true;
    }
  }

  // Check the stack; spread evenly when it does not hold.
  bool spread = false;
  int pos = acrossStart;
  for (const Line& l : lines) {
    const bool above = vertical ? pos > l.edgeBefore : (!l.shared && l.inkTop < pos);
    if (above || l.inkHeight < 0 || l.inkHeight > l.pitch) {
      spread = true;
      break;
    }
    pos += l.pitch;
  }
  if (!spread && pos > acrossStart + acrossExtent + 1) spread = true;
  if (spread) SpreadEvenly(lines, acrossExtent, floor);

  // Block font size.
  int blockSize = 60000;
  for (const Line& l : lines) {
    const Units u = CountUnits(l, vertical, letter);
    if (u.ink <= 0 || u.units == u.punct) continue;
    blockSize = std::min({blockSize, alongExtent * 2 / (u.units - u.punct), l.pitch});
    if (blockSize > floor && !l.shared && l.boxed * 2 > static_cast<int>(l.glyphs.size()) &&
        l.inkHeight * 5 / 4 > floor)
      blockSize = std::min(blockSize, l.inkHeight * 5 / 4);
  }
  blockSize &= ~1;
  block.fontSize = blockSize;

  if (!vertical && cellText) block.top += 1;
  const int pageHeight = page.height;
  int sum = 0;
  for (const Line& l : lines) {
    sum += l.pitch;
    if (l.Length() <= 2) continue;
    const Units u = CountUnits(l, vertical, letter);
    const int n = static_cast<int>(l.glyphs.size());

    // Line size.
    int size = 0;
    if (u.units - u.punct > 0) {
      int r = std::min(alongExtent * 2 / (u.units - u.punct), l.pitch);
      if (r >= floor) {
        if (l.shared || l.boxed * 2 < n) {
          r = std::max(blockSize, floor);
        } else {
          int ua = 0, ub = 0, run = 0;
          bool seen = false;
          for (const Glyph& g : l.glyphs) {
            run += vertical ? 2 : (g.twoByte ? 2 : 1);
            if (g.box != nullptr) {
              if (!seen) ua = run;
              seen = true;
              ub = run;
            }
          }
          if (ub - u.punct - ua >= 0) r = std::min(r, l.inkReach * 2 / (ub - u.punct - ua + 1));
          r = std::min(r, l.inkHeight * 5 / 4);
          if (r * 3 < blockSize * 4 || r < 48) r = blockSize;
          const Glyph& last = l.glyphs.back();
          if (last.box != nullptr && r + f.AlongEnd(*last.box) > alongEnd &&
              (r * 3 < blockSize * 5 || r < 60)) {
            r = blockSize;
            if (r < floor) r = floor;
          }
        }
      }
      size = r;
    }
    size &= ~1;
    if (cellText) size = std::min(size, floor);

    // Spacing.
    int spaces = 0;
    for (const Glyph& g : l.glyphs) spaces += g.IsSpace() ? 1 : 0;
    const int U = vertical ? 2 * n - spaces : u.units;
    int gap = 0, remainder = 0, squeeze = 0;
    if (U >= 3) {
      const int N = size * U / 2;
      if (!vertical && N > alongExtent) {
        if (u.punct > 0) {
          squeeze = (N - alongExtent + u.punct - 1) / u.punct;
          if (squeeze > size / 2)
            squeeze = size / 2;
          else
            remainder = squeeze * u.punct + alongExtent - N;
        }
      } else if (!cellText && n >= 2) {
        const Glyph* lb = l.glyphs[n - 1].box != nullptr   ? &l.glyphs[n - 1]
                          : l.glyphs[n - 2].box != nullptr ? &l.glyphs[n - 2]
                                                           : nullptr;
        if (lb != nullptr && size + f.AlongEnd(*lb->box) >= alongEnd &&
            size * U >= alongExtent * 6 / 5) {
          gap = (alongExtent - N) / (U - 2);
          remainder = (alongExtent - N) % (U - 2);
        }
      }
    }

    int x = 0, y = 0;
    if (vertical) {
      x = block.left + block.width - sum;
      y = pageHeight - block.top - size;
    } else {
      x = block.left;
      y = pageHeight - block.top - sum;
    }
    const bool perCharacter = letter == 'B' || letter == 'J' || letter == 'K';
    if (!perCharacter) w.SetFont(font, cmap, size);
    // Horizontal lines go out a word at a time: each run of characters
    // between spaces in one string, so that readers find words and lines
    // (and no gaps inside a run of CJK characters).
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
      if (vertical) {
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
      const int extra = gap + (remainder > 0 ? 1 : 0);
      remainder -= vertical ? (g.IsSpace() ? 1 : 2) : step;
      if (!vertical) {
        if (!g.twoByte) {
          x += size / 2 + extra;
        } else {
          x += size + 2 * extra;
          if (IsClosing(letter, g)) x -= squeeze;
          if (i + 1 < n && IsOpening(letter, l.glyphs[i + 1])) x -= squeeze;
        }
      } else if (g.IsSpace()) {
        y -= size / 2 + extra;
      } else {
        y -= size + 2 * extra;
      }
    }
    flush(x);
  }
  w.EndText();
}

}  // namespace pdfmaker
