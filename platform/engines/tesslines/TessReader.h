// Reading the text lines of page blocks with Tesseract, shared by the line
// engines RowSplit, rowsplitj, rowsplitk and Westrec: the packed 1-bit page
// as a Leptonica picture, one Tesseract engine per language model kept for
// the life of the library, and the lines, characters, boxes, confidences and
// alternates of one block. Boxes are inclusive page pixels.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

struct Pix;

namespace tesseract {
class TessBaseAPI;
}

namespace tesslines {

struct Choice {
  std::string utf8;  // one character, or a short sequence (a ligature)
  float confidence;  // 0 to 100
};

struct Symbol {
  std::vector<Choice> choices;  // best first, never empty
  int left = 0, top = 0, right = 0, bottom = 0;
  bool wordStart = false;  // first symbol of a word other than the line's first
};

struct Line {
  int left = 0, top = 0, right = 0, bottom = 0;
  std::vector<Symbol> symbols;
};

struct Block {
  bool vertical = false;
  std::vector<Line> lines;
};

struct Box {
  int left = 0, top = 0, right = 0, bottom = 0;
  bool Empty() const { return right < left || bottom < top; }
};

// A packed page (rows of (width + 7) / 8 bytes, top row first, most
// significant bit leftmost, bit 1 = black) as a 1-bit Leptonica picture.
class PagePicture {
 public:
  PagePicture(const unsigned char* bits, int width, int height);
  PagePicture(const PagePicture&) = delete;
  PagePicture& operator=(const PagePicture&) = delete;
  ~PagePicture();
  Pix* get() const { return pix_; }
  int Width() const { return width_; }
  int Height() const { return height_; }

 private:
  Pix* pix_ = nullptr;
  int width_ = 0, height_ = 0;
};

// The pixels of a 1-bit picture (no bounds checks).
class PixBits {
 public:
  explicit PixBits(Pix* pix);
  bool Black(int x, int y) const { return (data_[static_cast<size_t>(y) * wpl_ + x / 32] >> (31 - x % 32)) & 1; }

 private:
  const uint32_t* data_;
  int wpl_;
};

// One Tesseract engine for one model ("chi_sim", "jpn_vert", "eng", ...)
// from the system's tessdata folder; its internal threading is off.
class Reader {
 public:
  explicit Reader(std::string model);
  Reader(const Reader&) = delete;
  Reader& operator=(const Reader&) = delete;
  ~Reader();

  // Loads the model once; false when its data is missing.
  bool Start();
  const std::string& Model() const { return model_; }
  // Whether the model's character set holds `utf8` (one character); false
  // before Start.
  bool Knows(const std::string& utf8) const;

  // The lines of the block `box` of `page`: horizontal lines, or for a
  // vertical block its columns, right to left. False when Tesseract fails.
  bool ReadBlock(const PagePicture& page, const Box& box, bool vertical, Block* out);
  // The characters of one known line (a vertical line is a column).
  bool ReadLine(const PagePicture& page, const Box& box, bool vertical, Line* out);
  // The boxes of the lines (columns) of a block, found without reading them.
  bool FindLines(const PagePicture& page, const Box& box, bool vertical, std::vector<Box>* out);
  // The lines of a whole 1-bit picture read as one block of horizontal text
  // (or as one line); boxes in the picture's pixels.
  bool ReadPicture(Pix* picture, std::vector<Line>* lines, bool oneLine = false);

 private:
  bool Read(const PagePicture& page, const Box& box, int segMode, std::vector<Line>* lines);
  bool Collect(bool down, std::vector<Line>* lines);

  std::string model_;
  std::unique_ptr<tesseract::TessBaseAPI> api_;
  bool failed_ = false;
  std::vector<std::string> characters_;  // sorted
};

// The distance the records carry for a Tesseract confidence (0 to 100):
// the CJK engines' certainty classes are 'A' up to 80 and 'D' up to 150,
// the English engine's 'A' up to 100 and 'D' up to 126. Confidence 90 and
// more falls in 'A', 60 and more in 'D'.
unsigned DistanceOf(float confidence, bool english);

// A character's codes in a code page: each two-byte code holds its lead byte
// in the low byte, a single byte stands as it is (only below 0x80; 0 and
// empty choices are skipped). Choices that the code page cannot hold are
// left out; `english` keeps ASCII only and folds typographic quotes, dashes
// and accented Latin letters to ASCII first. Returns the number of codes
// written (at most 10) and each code's choice index in `sources`.
int EncodeChoices(const std::vector<Choice>& choices, unsigned codePage, bool english,
                  uint16_t codes[10], int sources[10]);

// One character of English print (UTF-8) as its ASCII stand-in (typographic
// quotes and dashes, accented letters), or as it is when it has none.
std::string FoldedToAscii(const std::string& utf8);

// The full-width form of ASCII punctuation (, . : ; ! ? ( )), as CJK text
// sets it; anything else as it is.
std::string FullWidthForm(const std::string& utf8);

// The replacement code of a character nothing of which fits: '?'.
inline constexpr uint16_t kReplacementCode = '?';

}  // namespace tesslines
