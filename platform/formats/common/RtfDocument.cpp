/*
 * Builds one RTF string from the pages, with the layout deciding how blocks become paragraphs or
 * tables. WriteRtf opens the document group, walks pages and blocks in order and closes the group
 * at the end; texts go through the Rtf class, which escapes them and tracks the fallback length
 * declared last. That state runs through the whole document, so a single Rtf object must serve all
 * of it.
 */
#include "RtfDocument.h"

#include <algorithm>
#include <cstdint>

#include "win/codepage.h"

namespace formats {
namespace {

// Page coordinates and sizes come from the recogniser unchecked: scaled and
// summed in 64 bits or doubles, then clamped to what RTF takes.
int ClampedTwips(double v) {
  return static_cast<int>(std::clamp(v, 0.0, static_cast<double>(INT32_MAX)));
}

// Pixels to half points: 72 points to the inch, doubled, gives 144. 50 pixels at 300 dpi make 50 *
// 144 / 300 = 24, which is 12 points. The result is held to 6 to 72 points, and an unknown size or
// dpi gives 10.5.
int HalfPoints(int fontSizePixels, int dpi) {
  if (fontSizePixels <= 0 || dpi <= 0) return 21;
  return static_cast<int>(std::clamp<int64_t>(int64_t{fontSizePixels} * 144 / dpi, 12, 144));
}

int Charset(UINT cp) {
  switch (cp) {
    case 950:
      return 136;
    case 932:
      return 128;
    case 949:
      return 129;
    default:
      return 134;
  }
}

// Must list the same code pages as Charset, since WriteRtf puts both results into one font entry.
const char* FontName(UINT cp) {
  switch (cp) {
    case 950:
      return "PMingLiU";
    case 932:
      return "MS Mincho";
    case 949:
      return "Batang";
    default:
      return "SimSun";
  }
}

class Rtf {
 public:
  explicit Rtf(UINT cp) : cp_(cp) {}
  std::string out;

  // Works by character, not by byte, because the second byte of a pair can equal a backslash or
  // brace in code pages such as 932 and 950; inside a pair it is written as hex and cannot break
  // the RTF.
  void Text(const std::string& bytes) {
    for (const std::string& ch : SplitCharacters(bytes, cp_)) {
      const auto b = static_cast<unsigned char>(ch[0]);
      if (ch.size() == 1 && b < 0x80) {
        if (b == '\\' || b == '{' || b == '}') out += '\\';
        if (b == '\t')
          out += "\\tab ";
        else if (b == '\n')
          out += "\\line ";
        else if (b >= 0x20)
          out += static_cast<char>(b);
        continue;
      }
      const std::u16string u = win::ToUtf16(ch, cp_);
      if (u.size() == 1) {
        if (ch.size() != uc_) {
          uc_ = ch.size();
          out += "\\uc" + std::to_string(uc_) + " ";
        }
        // RTF takes a signed 16-bit number, so U+9AD8, 39640, is written as -25896. The hex bytes
        // must follow directly as the fallback; a character that does not decode to one UTF-16
        // unit gets the hex bytes alone.
        out += "\\u" + std::to_string(static_cast<int16_t>(u[0]));
      }
      static const char* hex = "0123456789abcdef";
      for (char c : ch) {
        const auto v = static_cast<unsigned char>(c);
        out += "\\'";
        out += hex[v >> 4];
        out += hex[v & 15];
      }
    }
  }

 private:
  UINT cp_;
  size_t uc_ = 1;
};

// Joins the lines of a block into one paragraph: CJK lines run on, Latin
// words get a space.
std::string JoinLines(const FlowBlock& b) {
  std::string s;
  for (const FlowLine& l : b.lines) {
    // Empty lines add nothing, so "foo", "" and "bar" give "foo bar".
    if (!s.empty() && !l.bytes.empty()) {
      const auto last = static_cast<unsigned char>(s.back());
      const auto first = static_cast<unsigned char>(l.bytes.front());
      if (last < 0x80 && first < 0x80 && last != ' ' && first != ' ') s += ' ';
    }
    s += l.bytes;
  }
  return s;
}

// Each row first declares the right edges of its cells, then gives exactly that many cells. Edges
// are computed from the full width, so rounding does not add up: 9638 twips in 3 columns give
// 3212, 6425 and 9638.
void Table(Rtf& r, const FlowBlock& b, int twipsWide) {
  const int cols = std::max(1, b.table.columns);
  for (int row = 0; row < b.table.rows; ++row) {
    r.out += "\\trowd\\trgaph108";
    for (int c = 0; c < cols; ++c) {
      r.out +=
          "\\clbrdrt\\brdrs\\brdrw10\\clbrdrl\\brdrs\\brdrw10\\clbrdrb\\brdrs\\brdrw10"
          "\\clbrdrr\\brdrs\\brdrw10\\cellx" +
          std::to_string(twipsWide * (c + 1) / cols);
    }
    r.out += "\n";
    for (int c = 0; c < cols; ++c) {
      r.out += "\\pard\\intbl ";
      r.Text(b.table.cellBytes[static_cast<size_t>(row * b.table.columns + c)]);
      r.out += "\\cell ";
    }
    r.out += "\\row\n";
  }
  r.out += "\\pard\n";
}

}  // namespace

std::string WriteRtf(const std::vector<FlowPage>& pages, int32_t letter, RtfLayout layout) {
  const UINT cp = CodePageOf(letter);
  Rtf r(cp);
  r.out = "{\\rtf1\\ansi\\ansicpg" + std::to_string(cp) + "\\deff0{\\fonttbl{\\f0\\fnil\\fcharset" +
          std::to_string(Charset(cp)) + " " + FontName(cp) + ";}}\n";
  // A4 with 2 cm margins.
  constexpr int kPaperW = 11906, kPaperH = 16838, kMargin = 1134;
  if (layout == RtfLayout::A4)
    r.out += "\\paperw" + std::to_string(kPaperW) + "\\paperh" + std::to_string(kPaperH) +
             "\\margl1134\\margr1134\\margt1134\\margb1134\n";
  const int textWidth = kPaperW - 2 * kMargin;
  const int textHeight = kPaperH - 2 * kMargin;
  for (size_t p = 0; p < pages.size(); ++p) {
    const FlowPage& page = pages[p];
    if (p > 0) r.out += "\\page\n";
    // Page pixels to twips so that the page fits inside the A4 margins.
    double scale = 1440.0 / page.dpi;
    // The smaller ratio keeps the proportions and fits both directions. A 2480 x 3508 page gives
    // min(9638 / 2480, 14570 / 3508), about 3.886 twips a pixel. Without a page size, the dpi
    // value above stands.
    if (page.width > 0 && page.height > 0)
      scale = std::min(static_cast<double>(textWidth) / page.width,
                       static_cast<double>(textHeight) / page.height);
    int64_t pageBottom = 0;  // lowest edge of the blocks so far
    for (const FlowBlock& b : page.blocks) {
      // Takes the lowest edge before this block is counted. Updating it ahead of the table branch
      // lets tables push down the text that follows them.
      const int64_t blockTop = pageBottom;
      pageBottom = std::max(pageBottom, int64_t{b.top} + b.height);
      if (b.isTable) {
        if (layout == RtfLayout::Plain) {
          for (int row = 0; row < b.table.rows; ++row) {
            r.out += "\\pard ";
            for (int c = 0; c < b.table.columns; ++c) {
              if (c > 0) r.out += "\\tab ";
              r.Text(b.table.cellBytes[static_cast<size_t>(row * b.table.columns + c)]);
            }
            r.out += "\\par\n";
          }
        } else {
          // Only A4 scales a table to its width on the page, capped at the text width; the other
          // layouts use the full text width.
          const int wide = layout == RtfLayout::A4 && b.width > 0
                               ? std::min(textWidth, ClampedTwips(b.width * scale))
                               : textWidth;
          Table(r, b, wide);
        }
        continue;
      }
      const int halfPoints = HalfPoints(b.fontSize, page.dpi);
      switch (layout) {
        case RtfLayout::Plain:
          // Plain writes no font size, and each line becomes its own paragraph.
          for (const FlowLine& l : b.lines) {
            r.out += "\\pard ";
            r.Text(l.bytes);
            r.out += "\\par\n";
          }
          break;
        case RtfLayout::Flow:
          r.out += "\\pard\\fs" + std::to_string(halfPoints) + " ";
          r.Text(JoinLines(b));
          r.out += "\\par\n";
          break;
        case RtfLayout::Standard:
          r.out += "\\pard\\fs" + std::to_string(halfPoints) + " ";
          for (size_t i = 0; i < b.lines.size(); ++i) {
            if (i > 0) r.out += "\\line ";
            r.Text(b.lines[i].bytes);
          }
          r.out += "\\par\n";
          break;
        case RtfLayout::A4: {
          // The block where it lies on the page: indented to its left edge,
          // below the previous block by the gap between them, at its size.
          const int indent = ClampedTwips(b.left * scale);
          // If the blocks so far end at pixel 150 and this one starts at 200, the gap of 50 at
          // scale 3.886 gives 194 twips. A block beside or overlapping an earlier one has a
          // negative gap, which becomes 0.
          const int before = ClampedTwips(static_cast<double>(b.top - blockTop) * scale);
          // A half point is 10 twips, hence the division: 50 pixels at scale 3.886 give 19, or 9.5
          // points. The page scale is used instead of HalfPoints so that text shrinks or grows
          // with the layout.
          const int fs = std::clamp(ClampedTwips(b.fontSize * scale / 10), 8, 144);
          r.out += "\\pard\\li" + std::to_string(indent) + "\\sb" + std::to_string(before) +
                   "\\fs" + std::to_string(fs) + " ";
          for (size_t i = 0; i < b.lines.size(); ++i) {
            if (i > 0) r.out += "\\line ";
            r.Text(b.lines[i].bytes);
          }
          r.out += "\\par\n";
          break;
        }
      }
    }
  }
  // Closes the group opened with the header.
  r.out += "}\n";
  return r.out;
}

}  // namespace formats
