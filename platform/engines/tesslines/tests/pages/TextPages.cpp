// Rendered pages of known text (see TextPages.h).
#include "TextPages.h"

#include <QFont>
#include <QFontMetrics>
#include <QPainter>
#include <algorithm>

namespace textpages {
namespace {

// Draws sample text in five scripts on grey page images and returns with each image the lines it
// prints and the boxes around them, so that a reading can be scored against known text. Horizontal
// pages are measured and drawn with one font, so each string from BreakLines is one printed line;
// vertical pages fill their columns character by character. CharacterErrorRate then compares a
// reading with such text. No state is kept between calls.
constexpr int kDpi = 300;

// Running text of each script, cut into lines by the page builder.
const char* SampleText(Script script) {
  switch (script) {
    case Script::Simplified:
      return "扫描仪把书页拍成清晰的图像，再把图像中的文字识别出来。每一页都按照原来的版面保存，"
             "读者可以在电脑上查找和复制其中的内容。图书馆用这种方法保存旧书和报纸。";
    case Script::Traditional:
      return "掃描器把書頁拍成清晰的圖像，再把圖像中的文字識別出來。每一頁都按照原來的版面保存，"
             "讀者可以在電腦上查找和複製其中的內容。圖書館用這種方法保存舊書和報紙。";
    case Script::English:
      // Adjacent literals join with nothing between them, so a part needs its own trailing space,
      // or BreakLines would take two words for one.
      return "The scanner turns every page of a book into a clear image and then reads the "
             "text on it. Each page keeps its own layout, so that readers can search and copy "
             "what they find. Libraries use this to keep old books and newspapers safe.";
    case Script::Japanese:
      return "スキャナーは本のページを鮮明な画像にして、その中の文字を読み取ります。各ページは元の"
             "レイアウトのまま保存され、読者は内容を検索したりコピーしたりできます。";
    case Script::Korean:
      return "스캐너는 책의 페이지를 선명한 이미지로 만들고 그 안의 글자를 읽습니다. 각 페이지는 "
             "원래의 배치를 그대로 유지하므로 독자는 내용을 검색하고 복사할 수 있습니다.";
  }
  // Reached only by a value outside the cases above. BreakLines and VerticalPage take remainders
  // by the length of the text, so a script added to the enum needs a text here: an empty one would
  // mean dividing by zero.
  return "";
}

QFont FontFor(Script script, int pixelSize) {
  QFont f;
  switch (script) {
    case Script::Simplified: f = QFont("Noto Serif CJK SC"); break;
    case Script::Traditional: f = QFont("Noto Serif CJK TC"); break;
    case Script::English: f = QFont("DejaVu Serif"); break;
    case Script::Japanese: f = QFont("Noto Serif CJK JP"); break;
    case Script::Korean: f = QFont("Noto Serif CJK KR"); break;
  }
  // A size in pixels does not depend on the image's resolution, so widths measured without the
  // image also hold when drawing on it.
  f.setPixelSize(pixelSize);
  return f;
}

bool BreaksAtSpaces(Script script) {
  return script == Script::English || script == Script::Korean;
}

// Lines of the sample text no wider than `width`, starting at a point that
// `seed` picks.
std::vector<QString> BreakLines(Script script, const QFontMetrics& fm, int width, int count,
                                int seed) {
  const QString text = QString::fromUtf8(SampleText(script));
  std::vector<QString> out;
  // Seed 1 starts 17 characters in, or 5 words in for the scripts broken at spaces; the remainder
  // wraps larger seeds. A negative seed would give a negative index.
  int pos = (seed * 17) % text.size();
  if (BreaksAtSpaces(script)) {
    const QStringList words = text.split(' ', Qt::SkipEmptyParts);
    int w = (seed * 5) % words.size();
    while (static_cast<int>(out.size()) < count) {
      QString line;
      for (;;) {
        const QString next = line.isEmpty() ? words[w] : line + ' ' + words[w];
        // The first word goes in unmeasured, so a line never stays empty and the loop moves on
        // even when that word alone is wider than `width`.
        if (!line.isEmpty() && fm.horizontalAdvance(next) > width) break;
        line = next;
        w = (w + 1) % words.size();
      }
      out.push_back(line);
    }
    return out;
  }
  while (static_cast<int>(out.size()) < count) {
    QString line;
    // A break may fall after any character, so a line can open with a comma or full stop. When not
    // even one character fits, the empty line still counts and the outer loop ends.
    while (fm.horizontalAdvance(line + text[pos]) <= width) {
      line += text[pos];
      pos = (pos + 1) % text.size();
    }
    out.push_back(line);
  }
  return out;
}

}  // namespace

QImage Blank(int width, int height) {
  QImage img(width, height, QImage::Format_Grayscale8);
  // Qt stores dots per metre: 300 / 0.0254 = 11811.02, cut to 11811.
  img.setDotsPerMeterX(static_cast<int>(kDpi / 0.0254));
  img.setDotsPerMeterY(static_cast<int>(kDpi / 0.0254));
  img.fill(255);
  return img;
}

std::vector<QString> SampleLines(Script script, int lines, int seed) {
  const QFont f = FontFor(script, 44);
  return BreakLines(script, QFontMetrics(f), 2000, lines, seed);
}

TextPage HorizontalPage(Script script, int width, int height, int blocks, int linesPerBlock,
                        bool blankBetween, int pixelSize, int seed) {
  TextPage page;
  page.image = Blank(width, height);
  QPainter p(&page.image);
  p.setPen(Qt::black);
  const QFont font = FontFor(script, pixelSize);
  p.setFont(font);
  const QFontMetrics fm(font);
  const int margin = width / 10;
  const int lineStep = fm.height() * 3 / 2;
  int y = height / 12;
  for (int b = 0; b < blocks; ++b) {
    // This block has a box but no lines. The box is two steps high and y moves three, which leaves
    // a step free below it. It is added before the room check, so it can be the last block of a
    // full page.
    if (b == 1 && blankBetween) {
      TextBlock blank;
      blank.box = QRect(margin, y, width - 2 * margin, lineStep * 2);
      page.blocks.push_back(blank);
      y += lineStep * 3;
    }
    TextBlock block;
    // Only the lines that fit on the page.
    const int room = (height - height / 24 - y - fm.height()) / lineStep + 1;
    // With height 2400, y 200 and fm.height() 60, lineStep is 90 and room is (2400 - 100 - 200 -
    // 60) / 90 + 1 = 23. The 23rd line ends at 200 + 22 * 90 + 60 = 2240, above the limit of 2300.
    if (room <= 0) break;
    block.lines = BreakLines(script, fm, width - 2 * margin, std::min(linesPerBlock, room), b * 3 + 1 + seed);
    const int top = y;
    for (const QString& line : block.lines) {
      p.drawText(margin, y + fm.ascent(), line);
      y += lineStep;
    }
    // The loop leaves y one step below the top of the last line, so that step is taken back before
    // the line's height is added.
    block.box = QRect(QPoint(margin - 10, top - 10),
                      QPoint(width - margin + 10, y - lineStep + fm.height() + 10));
    page.blocks.push_back(block);
    y += lineStep;
  }
  return page;
}

TextPage VerticalPage(Script script, int width, int height, int columns, int pixelSize) {
  TextPage page;
  page.image = Blank(width, height);
  QPainter p(&page.image);
  p.setPen(Qt::black);
  const QFont font = FontFor(script, pixelSize);
  p.setFont(font);
  const QFontMetrics fm(font);
  const int margin = height / 12;
  const int step = pixelSize * 11 / 10;
  const int perColumn = (height - 2 * margin) / step;
  const QString text = QString::fromUtf8(SampleText(script));
  TextBlock block;
  block.vertical = true;
  int pos = 0;
  const int columnStep = pixelSize * 2;
  const int right = width - width / 8;
  for (int c = 0; c < columns; ++c) {
    // Column 0 is the rightmost. With width 2400 and pixelSize 48, right is 2100 and the columns
    // start at 2004, 1908 and so on, half of each step being the gap.
    const int x = right - (c + 1) * columnStep;
    QString column;
    for (int i = 0; i < perColumn; ++i) {
      QChar ch = text[pos];
      pos = (pos + 1) % text.size();
      // Vertical print rotates its punctuation; leave it out.
      if (ch == QChar(0x3001) || ch == QChar(0x3002) || ch == QChar(0xFF0C) || ch == ' ') {
        // Gives the row back, so a character left out makes no gap and the column still gets the
        // perColumn characters its box is sized for.
        --i;
        continue;
      }
      const int cx = x + (pixelSize - fm.horizontalAdvance(ch)) / 2;
      p.drawText(cx, margin + i * step + fm.ascent(), QString(ch));
      column += ch;
    }
    block.lines.push_back(column);
  }
  block.box = QRect(QPoint(right - columns * columnStep - 10, margin - 10),
                    QPoint(right + 10, margin + perColumn * step + 10));
  page.blocks.push_back(block);
  return page;
}

double CharacterErrorRate(const QString& got, const QString& want) {
  const auto strip = [](const QString& s) {
    std::vector<uint> out;
    for (uint c : s.toUcs4())
      if (!QChar::isSpace(c)) out.push_back(c);
    return out;
  };
  const std::vector<uint> a = strip(got), b = strip(want);
  if (b.empty()) return a.empty() ? 0.0 : 1.0;
  std::vector<size_t> prev(b.size() + 1), cur(b.size() + 1);
  for (size_t j = 0; j <= b.size(); ++j) prev[j] = j;
  for (size_t i = 1; i <= a.size(); ++i) {
    cur[0] = i;
    for (size_t j = 1; j <= b.size(); ++j)
      cur[j] = std::min({prev[j] + 1, cur[j - 1] + 1, prev[j - 1] + (a[i - 1] == b[j - 1] ? 0 : 1)});
    // The finished row becomes prev, which is why the result is read from prev; with an empty `a`
    // it is still the first row, and the rate is 1.
    std::swap(prev, cur);
  }
  // The rate can pass 1: "abcd" read for "a" gives 3 / 1 = 3.
  return double(prev[b.size()]) / double(b.size());
}

}  // namespace textpages
