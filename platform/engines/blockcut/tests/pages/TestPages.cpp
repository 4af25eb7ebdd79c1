// Rendered test pages (see TestPages.h).
#include "TestPages.h"

#include <QFont>
#include <QPainter>
#include <QTransform>
#include <algorithm>
#include <cmath>

namespace testpages {
namespace {

// Draws synthetic pages of text, halftone pictures and ruled tables, and converts pages between
// grey images and packed one-bit rows. The page builders paint on a Blank canvas through shared
// helpers, which return the area they covered; these rectangles become the expected blocks, so
// layout and expectation cannot drift apart. Words are picked by seed arithmetic instead of a
// random generator, which keeps the text of a page the same on each run. Overlap gives a measure
// for comparing two rectangles.
constexpr int kDpi = 300;

const char* const kWords[] = {
    "scanner", "pages",  "book",    "camera", "light", "text",    "column", "reading",
    "paper",   "layout", "block",   "image",  "line",  "word",    "letter", "print",
    "margin",  "shadow", "binding", "spread", "index", "chapter", "note",   "table"};

// The index depends on seed and position alone. For a single word it is seed * 7 % 24, and as 7
// and 24 share no factor, 24 consecutive seeds give 24 different words.
QString Words(int count, int seed) {
  QString s;
  for (int i = 0; i < count; ++i) {
    if (i) s += ' ';
    s += kWords[(seed * 7 + i * 5 + i * i) % (sizeof(kWords) / sizeof(kWords[0]))];
  }
  return s;
}

// White paper with one byte per pixel; 300 dpi is stored as 11811 dots per metre.
QImage Blank(int width, int height) {
  QImage img(width, height, QImage::Format_Grayscale8);
  img.setDotsPerMeterX(static_cast<int>(kDpi / 0.0254));
  img.setDotsPerMeterY(static_cast<int>(kDpi / 0.0254));
  img.fill(255);
  return img;
}

QFont TextFont(int pixelSize) {
  QFont f("DejaVu Serif");
  f.setPixelSize(pixelSize);
  return f;
}

// Fills `box` with lines of words, breaking at its width; the box's bottom
// becomes the last line's bottom.
QRect Paragraph(QPainter& p, QRect box, int lines, int seed, int pixelSize = 38) {
  p.setFont(TextFont(pixelSize));
  const QFontMetrics fm(p.font());
  const int lineHeight = fm.height() + pixelSize / 4;
  int y = box.top();
  QRect ink;
  for (int l = 0; l < lines; ++l) {
    QString line;
    // A line ends before the word that would pass the box's width. Consecutive words use
    // consecutive seeds, so a line repeats no word within 24. The box's height plays no part;
    // `lines` sets the length.
    for (int w = 0;; ++w) {
      QString next = line.isEmpty() ? Words(1, seed + l * 13 + w) : line + ' ' + Words(1, seed + l * 13 + w);
      if (fm.horizontalAdvance(next) > box.width()) break;
      line = next;
    }
    p.drawText(box.left(), y + fm.ascent(), line);
    // Built from font metrics, not from the pixels set, so it includes the full ascent and descent
    // even where no letter reaches them.
    ink |= QRect(box.left(), y, fm.horizontalAdvance(line), fm.height());
    y += lineHeight;
  }
  return ink;
}

// A photo, as a binarised page shows one: an ordered-dither halftone of
// smooth shading with a dark object in it.
void Halftone(QImage& image, const QRect& picture) {
  // Holds 0 to 15 once each, so a 4 x 4 tile has 16 evenly spread thresholds. A shade of 0.5
  // passes eight of them and leaves half of the tile white.
  static const int kBayer[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};
  // QRect's bottom and right are inclusive, hence <=. Pixels are written directly without
  // clipping, so the picture must lie inside the image.
  for (int y = picture.top(); y <= picture.bottom(); ++y) {
    uchar* row = image.scanLine(y);
    for (int x = picture.left(); x <= picture.right(); ++x) {
      const double u = double(x - picture.left()) / picture.width();
      const double v = double(y - picture.top()) / picture.height();
      // Runs from light on the right to dark on the left with a vertical wave, and stays between
      // 0.05 and 0.95, so no part becomes solid black or white.
      double shade = 0.25 + 0.5 * u + 0.2 * std::sin(v * 6.0);
      const double dx = u - 0.6, dy = v - 0.45;
      // The radius is 0.2 of width and of height, so a 1000 x 700 picture gets an ellipse reaching
      // 200 by 140 pixels from its centre. At 0.08 one pixel in 16 stays white.
      if (dx * dx + dy * dy < 0.04) shade = 0.08;
      const double level = (kBayer[y % 4][x % 4] + 0.5) / 16.0;
      row[x] = shade < level ? 0 : 255;
    }
  }
}

// A ruled grid of rows x columns at (left, top) with a word in each cell.
QRect Grid(QPainter& p, int left, int top, int rows, int columns, int colWidth, int rowHeight) {
  const int rule = 4;
  // One rule more than there are rows, and an extra rule's width in the length, so that the last
  // rules meet in a closed corner.
  for (int r = 0; r <= rows; ++r) p.fillRect(QRect(left, top + r * rowHeight, colWidth * columns + rule, rule), Qt::black);
  for (int c = 0; c <= columns; ++c) p.fillRect(QRect(left + c * colWidth, top, rule, rows * rowHeight + rule), Qt::black);
  p.setFont(TextFont(36));
  const QFontMetrics fm(p.font());
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < columns; ++c)
      p.drawText(left + c * colWidth + 24, top + r * rowHeight + rowHeight / 2 + fm.ascent() / 2 - 4,
                 Words(1, r * columns + c));
  return QRect(left, top, colWidth * columns + rule, rowHeight * rows + rule);
}

}  // namespace

// Pixels strictly darker than `threshold` become set bits. The buffer starts at zero, so the loop
// has to touch black pixels only and padding bits stay clear.
PackedPage Pack(const QImage& image, int threshold) {
  const QImage g = image.convertToFormat(QImage::Format_Grayscale8);
  PackedPage out;
  out.width = g.width();
  out.height = g.height();
  out.bits.assign(static_cast<size_t>(out.Stride()) * out.height, 0);
  for (int y = 0; y < out.height; ++y) {
    const uchar* row = g.constScanLine(y);
    uint8_t* dst = out.bits.data() + static_cast<size_t>(y) * out.Stride();
    // The leftmost pixel is the highest bit: x = 10 goes to byte 1 with mask 0x20.
    for (int x = 0; x < out.width; ++x)
      if (row[x] < threshold) dst[x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
  }
  return out;
}

// Gives pure black and white; grey levels lost in Pack do not come back.
QImage Unpack(const PackedPage& page) {
  QImage img = Blank(page.width, page.height);
  for (int y = 0; y < page.height; ++y) {
    uchar* row = img.scanLine(y);
    for (int x = 0; x < page.width; ++x)
      if (page.Black(x, y)) row[x] = 0;
  }
  return img;
}

// Turns about the centre and keeps the size, so corners that swing outside are cut off and
// uncovered areas stay white. With y pointing down, positive degrees turn clockwise.
QImage Turned(const QImage& upright, double degrees) {
  QImage turned(upright.size(), QImage::Format_Grayscale8);
  turned.fill(255);
  QPainter p(&turned);
  QTransform t;
  t.translate(turned.width() / 2.0, turned.height() / 2.0);
  t.rotate(degrees);
  t.translate(-turned.width() / 2.0, -turned.height() / 2.0);
  p.setTransform(t);
  p.drawImage(0, 0, upright);
  p.end();
  return turned;
}

QImage TextLinesPage(int width, int height, double degrees) {
  QImage img = Blank(width, height);
  QPainter p(&img);
  // Without smoothing the glyph edges stay pure black or white, so the threshold used in Pack
  // hardly matters.
  p.setRenderHint(QPainter::Antialiasing, false);
  p.setRenderHint(QPainter::TextAntialiasing, false);
  QTransform t;
  t.translate(width / 2.0, height / 2.0);
  t.rotate(degrees);
  t.translate(-width / 2.0, -height / 2.0);
  p.setTransform(t);
  p.setPen(Qt::black);
  const int margin = width / 6;
  // The turned painter draws the text itself at the angle, so no finished image is resampled. A
  // height of 2200 gives 1466 / 55 = 26 lines.
  Paragraph(p, QRect(margin, height / 6, width - 2 * margin, height), (height * 2 / 3) / 55, 3);
  return img;
}

Page TwoColumnPage() {
  Page page;
  page.image = Blank(1700, 2200);
  QPainter p(&page.image);
  p.setPen(Qt::black);
  const QRect heading = Paragraph(p, QRect(150, 120, 1400, 100), 1, 1, 64);
  const QRect left = Paragraph(p, QRect(150, 330, 650, 1700), 30, 11);
  const QRect right = Paragraph(p, QRect(900, 330, 650, 1700), 30, 29);
  // The recorded boxes are the measured ink, which ends at the last line and not at the bottom of
  // the layout rectangle.
  page.blocks = {{heading, 0}, {left, 0}, {right, 0}};
  return page;
}

Page PicturePage() {
  Page page;
  page.image = Blank(1700, 2200);
  QPainter p(&page.image);
  p.setPen(Qt::black);
  const QRect top = Paragraph(p, QRect(150, 150, 1400, 600), 8, 5);
  const QRect picture(350, 800, 1000, 700);
  Halftone(page.image, picture);
  const QRect bottom = Paragraph(p, QRect(150, 1600, 1400, 500), 7, 17);
  page.blocks = {{top, 0}, {picture, 1}, {bottom, 0}};
  return page;
}

TablePage RuledTablePage(int rows, int columns, bool mergeFirstColumn) {
  TablePage t;
  t.rows = rows;
  t.columns = columns;
  t.page.image = Blank(1700, 2200);
  QPainter p(&t.page.image);
  p.setPen(Qt::black);
  const QRect para = Paragraph(p, QRect(150, 150, 1400, 400), 5, 7);
  // Integer division may leave the table a little narrower than 1300: three columns are 433 wide
  // and the table 1303 with its last rule.
  const int left = 200, top = 700, colWidth = 1300 / columns, rowHeight = 110;
  const int rule = 4;
  t.table = QRect(left, top, colWidth * columns + rule, rowHeight * rows + rule);
  p.setFont(TextFont(36));
  const QFontMetrics fm(p.font());
  // The area between the rules, from cell (r0, c0) to cell (r1, c1). Both corner points are
  // inclusive: one row of 110 spans 704 to 809, 106 pixels, which is the row less its rule.
  auto inner = [&](int r0, int c0, int r1, int c1) {
    return QRect(QPoint(left + c0 * colWidth + rule, top + r0 * rowHeight + rule),
                 QPoint(left + (c1 + 1) * colWidth - 1, top + (r1 + 1) * rowHeight - 1));
  };
  // Rules: all horizontal rules across, the one between rows 1 and 2 broken
  // in the first column when it is merged.
  for (int r = 0; r <= rows; ++r) {
    const int y = top + r * rowHeight;
    // Rule 2 lies between rows 1 and 2. Starting it one column further right opens the merged
    // cell; the width below subtracts x0, so its right end does not move. Merging needs at least
    // three rows.
    const int x0 = (mergeFirstColumn && r == 2) ? left + colWidth : left;
    p.fillRect(QRect(x0, y, left + columns * colWidth + rule - x0, rule), Qt::black);
  }
  for (int c = 0; c <= columns; ++c)
    p.fillRect(QRect(left + c * colWidth, top, rule, rows * rowHeight + rule), Qt::black);
  for (int r = 0; r < rows; ++r) {
    for (int c = 0; c < columns; ++c) {
      // The merged cell was already recorded with row 1, so `cells` holds one entry less than rows
      // * columns, in reading order.
      if (mergeFirstColumn && c == 0 && r == 2) continue;
      const bool merged = mergeFirstColumn && c == 0 && r == 1;
      const QRect cell = merged ? inner(1, 0, 2, 0) : inner(r, c, r, c);
      t.cells.push_back(cell);
      const QString word = Words(1, r * columns + c);
      p.drawText(cell.left() + 20, cell.center().y() + fm.ascent() / 2 - 4, word);
    }
  }
  t.page.blocks = {{para, 0}, {t.table, 4}};
  return t;
}

Page VerticalTextPage() {
  Page page;
  page.image = Blank(1700, 2200);
  QPainter p(&page.image);
  p.setPen(Qt::black);
  QFont f("Noto Serif CJK JP");
  f.setPixelSize(48);
  p.setFont(f);
  const QString text = QString::fromUtf8(
      "本を一頁ずつ撮影して文字を読み取る装置の説明書です縦書きの段組みを右から左へ読みます"
      "頁の画像は白黒に変換されてから文字の並びが調べられます");
  // Two blocks of columns, each read right to left, the upper block first.
  const int columnGap = 80, charStep = 56;
  // Sets columns from `rightX` leftwards and returns the union of the character cells. The text
  // continues from column to column and wraps at its end.
  auto block = [&](int rightX, int top, int columns, int chars, int seed) {
    QRect box;
    for (int c = 0; c < columns; ++c) {
      const int x = rightX - c * columnGap - 48;
      for (int i = 0; i < chars; ++i) {
        const QChar ch = text[(seed + c * chars + i) % text.size()];
        const QRect cellBox(x, top + i * charStep, 48, 48);
        p.drawText(cellBox, Qt::AlignCenter, QString(ch));
        box |= cellBox;
      }
    }
    return box;
  };
  // Sixteen columns reach left to 302, and 14 characters down to 926, which leaves 224 pixels
  // before the lower block at 1150.
  const QRect upper = block(1550, 150, 16, 14, 0);
  const QRect lower = block(1550, 1150, 16, 14, 9);
  page.blocks = {{upper, 3}, {lower, 3}};
  return page;
}

Page MixedA4Page() {
  Page page;
  // A4 at 300 dpi: 210 x 297 mm come to 2480 x 3508 pixels.
  page.image = Blank(2480, 3508);
  QPainter p(&page.image);
  p.setPen(Qt::black);
  const QRect heading = Paragraph(p, QRect(200, 180, 2000, 120), 1, 2, 72);
  const QRect left = Paragraph(p, QRect(200, 420, 980, 1500), 24, 3);
  const QRect right = Paragraph(p, QRect(1300, 420, 980, 1500), 24, 21);
  const QRect picture(400, 1950, 1680, 700);
  Halftone(page.image, picture);
  const QRect table = Grid(p, 300, 2780, 5, 4, 460, 110);
  page.blocks = {{heading, 2}, {left, 0}, {right, 0}, {picture, 1}, {table, 4}};
  return page;
}

// Measures the shared area against the smaller rectangle, so a box wholly inside another scores 1
// however large the outer one is. The early return also keeps an empty rectangle from causing a
// division by zero.
double Overlap(const QRect& a, const QRect& b) {
  const QRect i = a & b;
  if (i.isEmpty()) return 0;
  const double smaller = std::min(double(a.width()) * a.height(), double(b.width()) * b.height());
  return double(i.width()) * i.height() / smaller;
}

}  // namespace testpages
