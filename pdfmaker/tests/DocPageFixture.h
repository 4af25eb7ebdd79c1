// Builds DocPage lists for the writers' tests and owns everything in them.
// Texts are given in UTF-8 and stored in the letter's code page; each line
// ends with CR LF. Character boxes, when asked for, lay the characters out
// on a regular grid inside the block (one-byte characters half as wide).
#pragma once

#include <cstring>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "records/docpage.h"
#include "win/codepage.h"
#include "win/dib.h"
#include "win/strings.h"

namespace fixture {

// The letter picks the encoding of the stored text. Any letter other than B, J or K, zero
// included, falls through to 936.
inline UINT CodePage(int letter) {
  return letter == 'B' ? 950 : letter == 'J' ? 932 : letter == 'K' ? 949 : 936;
}

// The records handed out hold raw pointers into the containers at the end of this class, so a
// builder must outlive each use of its pages. Add a page first, then its items, and take the list
// from First().
class DocBuilder {
 public:
  DocPage* AddPage(int width, int height, int dpi = 300) {
    auto& p = pages_.emplace_back();
    p.page = std::make_unique<DocPage>();
    *p.page = DocPage{width, height, dpi, 0, nullptr, nullptr, nullptr, 0};
    // The new page is already in the deque, so its predecessor sits at size() - 2. The chain keeps
    // the order of the calls, and the last page's next stays null.
    if (pages_.size() > 1) pages_[pages_.size() - 2].page->next = p.page.get();
    return p.page.get();
  }

  // Lines in UTF-8. With `boxLine` > 0 every character gets a box of that
  // height on rows `rowStep` apart (default 1.5 lines); rows listed in
  // `unboxed` get none.
  DocTextBlock* AddText(DocPage* page, int left, int top, int width, int height,
                        const std::vector<std::string>& lines, int letter, int boxLine = 0,
                        std::vector<int> unboxed = {}, int fontCode = 21, int rowStep = 0) {
    // A boxLine of 40 gives rows 60 apart, so a block at top 100 has its boxes at 100, 160 and
    // 220.
    if (rowStep == 0) rowStep = boxLine * 3 / 2;
    auto& b = blocks_.emplace_back(std::make_unique<DocTextBlock>());
    DocTextBlock& t = *b;
    t = DocTextBlock{};
    t.left = left;
    t.top = top;
    t.width = width;
    t.height = height;
    t.flags = kDocTextHorizontalMark;
    t.fontCode = fontCode;
    t.fontSize = 48;
    t.spacing = 0x80008;
    t.lineCount = static_cast<int>(lines.size());
    std::string bytes;
    std::vector<int32_t> index;
    PageData& pd = DataOf(page);
    for (size_t li = 0; li < lines.size(); ++li) {
      const std::string enc = win::FromUtf16(win::Utf8ToUtf16(lines[li]), CodePage(letter));
      int x = left;
      for (size_t i = 0; i < enc.size();) {
        // A high byte takes the byte after it as its second half. One that ends the line counts as
        // a single character, which keeps the read inside the string.
        const bool two = static_cast<unsigned char>(enc[i]) >= 0x80 && i + 1 < enc.size();
        const int w = two ? boxLine : boxLine / 2;
        bool boxed = boxLine > 0;
        // `unboxed` holds zero-based positions in `lines`, not pixel rows.
        for (int u : unboxed) boxed = boxed && u != static_cast<int>(li);
        if (boxed) {
          DocCharBox c{};
          c.top = static_cast<uint16_t>(top + static_cast<int>(li) * rowStep);
          c.left = static_cast<uint16_t>(x);
          c.height = static_cast<int16_t>(boxLine);
          c.width = static_cast<int16_t>(w);
          // The index counts through the whole page's box list, so a second block on the page
          // continues where the first stopped. Being a number and not a pointer, it stays right
          // when the list grows.
          index.push_back(static_cast<int32_t>(pd.boxes.size()));
          pd.boxes.push_back(c);
        } else {
          index.push_back(-1);
        }
        // The gap is an eighth of the box width: with boxLine 40 a two-byte character advances 45
        // pixels and a one-byte character 22.
        x += w + w / 8;
        bytes.append(enc, i, two ? 2 : 1);
        i += two ? 2 : 1;
      }
      bytes += "\r\n";
      // CR and LF are two characters without a box, and each needs its own entry to keep the index
      // in step with the text.
      index.push_back(-1);
      index.push_back(-1);
    }
    // The block must point into the stored copy, because `bytes` and `index` end with this call.
    auto& text = strings_.emplace_back(bytes);
    t.text = text.data();
    auto& idx = indexes_.emplace_back(index);
    t.charIndex = idx.data();
    // This counts characters, while bytesUsed counts bytes. A line of one one-byte and one
    // two-byte character gives 4 here and 5 there, CR LF included.
    t.charCount = static_cast<int32_t>(idx.size());
    t.bytesUsed = static_cast<int32_t>(bytes.size());
    // Comes after the boxes are pushed, since AddItem also publishes the page's box pointer and
    // count.
    AddItem(page, kDocItemText, &t);
    return &t;
  }

  // A bilevel picture: a black frame two pixels wide and a diagonal.
  DocImage* AddBilevel(DocPage* page, int left, int top, int width, int height,
                       int kind = kDocImageBilevel) {
    // Rows are padded to whole bytes only: a width of 10 takes 2 bytes.
    const size_t stride = (static_cast<size_t>(width) + 7) / 8;
    auto& data = strings_.emplace_back(stride * height, '\0');
    // The leftmost pixel is the highest bit, so x = 10 sets 0x20 in the row's second byte.
    auto set = [&](int x, int y) { data[y * stride + x / 8] |= static_cast<char>(0x80 >> (x % 8)); };
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x)
        if (x < 2 || y < 2 || x >= width - 2 || y >= height - 2 || x * height / width == y) set(x, y);
    return AddImage(page, left, top, width, height, kind, data.data());
  }

  // A 24-bit colour picture (a packed bitmap) of horizontal colour bands.
  DocImage* AddColour(DocPage* page, int left, int top, int width, int height,
                      int kind = kDocImageColour, DWORD compression = BI_RGB) {
    // Bitmap rows are padded to a multiple of four bytes: a width of 10 needs 30 and takes 32.
    const size_t stride = (static_cast<size_t>(width) * 3 + 3) / 4 * 4;
    auto& data = strings_.emplace_back(sizeof(BITMAPINFOHEADER) + stride * height, '\0');
    BITMAPINFOHEADER h{};
    h.biSize = sizeof h;
    h.biWidth = width;
    h.biHeight = height;
    h.biPlanes = 1;
    h.biBitCount = 24;
    // Changes the header only; the pixels written below are raw 24-bit values whatever it says.
    h.biCompression = compression;
    h.biSizeImage = static_cast<DWORD>(stride * height);
    std::memcpy(data.data(), &h, sizeof h);
    // With a positive biHeight the first row stored is the bottom one. Blue grows with y, green
    // with x, and red stays at 128.
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) {
        char* px = data.data() + sizeof h + y * stride + x * 3;
        px[0] = static_cast<char>(y * 255 / height);
        px[1] = static_cast<char>(x * 255 / width);
        px[2] = static_cast<char>(0x80);
      }
    return AddImage(page, left, top, width, height, kind, data.data());
  }

  // Keeps `data` as passed, without a copy, so a buffer from the caller must live as long as the
  // page list.
  DocImage* AddImage(DocPage* page, int left, int top, int width, int height, int kind,
                     void* data) {
    auto& i = images_.emplace_back(std::make_unique<DocImage>());
    *i = DocImage{left, top, kind, width, height, 0, 0, data};
    AddItem(page, kDocItemImage, i.get());
    return i.get();
  }

  // A grid table: cell texts row by row (empty: no text), cells of the given
  // size, all borders on unless `borders` is false.
  DocTable* AddTable(DocPage* page, int left, int top, int rows, int columns, int cellWidth,
                     int cellHeight, const std::vector<std::string>& texts, int letter,
                     bool borders = true) {
    // Sized once and not resized later, so the table's pointer to the first cell stays valid.
    auto& cells = cells_.emplace_back(static_cast<size_t>(rows * columns));
    for (int r = 0; r < rows; ++r)
      for (int c = 0; c < columns; ++c) {
        DocTableCell& cell = cells[static_cast<size_t>(r * columns + c)];
        cell = DocTableCell{};
        cell.row = r;
        cell.column = c;
        const int on = borders ? 1 : 0;
        cell.topBorder = cell.leftBorder = cell.bottomBorder = cell.rightBorder = on;
        cell.topBorderWidth = cell.leftBorderWidth = cell.bottomBorderWidth =
            cell.rightBorderWidth = 1;
        // x is the right edge of the column and y the top edge of the row, without the table's own
        // left and top. Cells 200 wide give 200 for column 0 and 600 for column 2.
        cell.x = (c + 1) * cellWidth;
        cell.y = r * cellHeight;
        cell.cellWidth = cellWidth;
        cell.cellHeight = cellHeight;
        cell.reserved1 = 1;
        const size_t at = static_cast<size_t>(r * columns + c);
        // `texts` may be shorter than the grid; cells past its end stay without text, as those
        // with an empty string do.
        if (at < texts.size() && !texts[at].empty()) {
          // The cell's block: no boxes, placed by the table.
          cell.text = MakeDetachedText(texts[at], letter);
          cell.hasText = 1;
        }
      }
    auto& t = tables_.emplace_back(std::make_unique<DocTable>());
    *t = DocTable{columns * cellWidth, rows * cellHeight, rows * columns, left, top,
                  cells.data(), 0};
    AddItem(page, kDocItemTable, t.get());
    return t.get();
  }

  // Adding an item or a box can move the page's vectors, so the pointers in the page record are
  // renewed on each call. A page without boxes gets a null pointer and a count of 0.
  void AddItem(DocPage* page, int type, void* object) {
    PageData& pd = DataOf(page);
    pd.items.push_back({type, object});
    page->items = pd.items.data();
    page->itemCount = static_cast<int32_t>(pd.items.size());
    page->charBoxes = pd.boxes.empty() ? nullptr : pd.boxes.data();
    page->charBoxCount = static_cast<int32_t>(pd.boxes.size());
  }

  // Returns the head of the page chain, or null when no page was added, after pointing each page
  // at its current arrays.
  DocPage* First() {
    for (auto& p : pages_) {
      p.page->items = p.items.empty() ? nullptr : p.items.data();
      p.page->charBoxes = p.boxes.empty() ? nullptr : p.boxes.data();
      p.page->charBoxCount = static_cast<int32_t>(p.boxes.size());
    }
    return pages_.empty() ? nullptr : pages_.front().page.get();
  }

 private:
  struct PageData {
    std::unique_ptr<DocPage> page;
    std::vector<DocItem> items;
    std::vector<DocCharBox> boxes;
  };

  // A page that is not in this builder resolves to the last one added, so at least one page must
  // exist.
  PageData& DataOf(DocPage* page) {
    for (auto& p : pages_)
      if (p.page.get() == page) return p;
    return pages_.back();
  }

  // The block is reached only through its table cell and is not entered in the page's items. Its
  // position and size stay 0.
  DocTextBlock* MakeDetachedText(const std::string& utf8, int letter) {
    auto& b = blocks_.emplace_back(std::make_unique<DocTextBlock>());
    DocTextBlock& t = *b;
    t = DocTextBlock{};
    t.flags = kDocTextHorizontalMark;
    t.fontCode = 21;
    t.lineCount = 1;
    const std::string enc = win::FromUtf16(win::Utf8ToUtf16(utf8), CodePage(letter)) + "\r\n";
    auto& text = strings_.emplace_back(enc);
    t.text = text.data();
    std::vector<int32_t> idx;
    for (size_t i = 0; i < enc.size();) {
      // No check for a following byte is needed here: the text already ends with CR LF, so a high
      // byte is never the last. The same loop gives CR and LF their entries.
      const bool two = static_cast<unsigned char>(enc[i]) >= 0x80;
      idx.push_back(-1);
      i += two ? 2 : 1;
    }
    auto& ix = indexes_.emplace_back(idx);
    t.charIndex = ix.data();
    t.charCount = static_cast<int32_t>(ix.size());
    return &t;
  }

  // Deques, because growing at the end leaves the existing elements where they are. In a vector a
  // short string, which may keep its characters inside the object, would move and leave the text
  // pointers dangling.
  std::deque<PageData> pages_;
  std::deque<std::unique_ptr<DocTextBlock>> blocks_;
  std::deque<std::unique_ptr<DocImage>> images_;
  std::deque<std::unique_ptr<DocTable>> tables_;
  std::deque<std::vector<DocTableCell>> cells_;
  std::deque<std::string> strings_;
  std::deque<std::vector<int32_t>> indexes_;
};

}  // namespace fixture
