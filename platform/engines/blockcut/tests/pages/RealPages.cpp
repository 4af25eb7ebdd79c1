// Camera and scanner pages for the tests (see RealPages.h).
#include "RealPages.h"

#include <QBuffer>
#include <QFont>
#include <QFontMetrics>
#include <QPainter>
#include <QPolygonF>
#include <QTransform>
#include <algorithm>
#include <cmath>
#include <random>

namespace testpages {
namespace {

// Draws grey pages with QPainter and wears finished pages down as a camera, thin paper or weak ink
// would. The page builders start from Blank, set text from fixed strings and seeds, and record the
// boxes they measured or the text they set beside the image. The degrading functions take finished
// images and return new ones, so they can be chained: OpenBook bends two pages into a spread and
// hands it to Photographed. Random grain comes from a generator seeded anew on each call, so
// repeated calls with equal input draw the same numbers.
constexpr int kDpi = 300;

// The resolution is stored in dots per metre: 300 / 0.0254 is cut to 11811. One byte per pixel is
// what lets the scanLine loops index a row directly by x.
QImage Blank(int width, int height, int grey = 255) {
  QImage img(width, height, QImage::Format_Grayscale8);
  img.setDotsPerMeterX(static_cast<int>(kDpi / 0.0254));
  img.setDotsPerMeterY(static_cast<int>(kDpi / 0.0254));
  img.fill(grey);
  return img;
}

const char* const kWords[] = {"scanner", "pages",  "book",   "camera", "light",  "text",
                              "column",  "reading", "paper", "layout", "block",  "image",
                              "line",    "word",   "letter", "print",  "margin", "shadow"};

// Lines of words filling `box`'s width; the ink's box.
QRect Lines(QPainter& p, const QRect& box, int lines, int seed, int pixelSize = 38) {
  // The size is set in pixels, so the layout does not depend on the resolution of the paint
  // device.
  QFont f("DejaVu Serif");
  f.setPixelSize(pixelSize);
  p.setFont(f);
  const QFontMetrics fm(f);
  const int step = fm.height() + pixelSize / 4;
  QRect ink;
  for (int l = 0; l < lines; ++l) {
    QString line;
    for (int w = 0;; ++w) {
      const QString word = kWords[(seed * 7 + l * 13 + w * 5 + w * w) % std::size(kWords)];
      const QString next = line.isEmpty() ? word : line + ' ' + word;
      if (fm.horizontalAdvance(next) > box.width()) break;
      line = next;
    }
    const int y = box.top() + l * step;
    // drawText takes the baseline, so the ascent is added to the line's top. The box's height is
    // not consulted; `lines` decides how far down the text runs.
    p.drawText(box.left(), y + fm.ascent(), line);
    ink |= QRect(box.left(), y, fm.horizontalAdvance(line), fm.height());
  }
  return ink;
}

const QString kJapanese = QString::fromUtf8(
    "本を一頁ずつ撮影して文字を読み取る装置の説明書です縦書きの段組みを右から左へ読みます"
    "頁の画像は白黒に変換されてから文字の並びが調べられます見出しは段をまたいで置かれます");

// Vertical columns of CJK characters, the first column's right edge at
// `right`; the ink's box.
QRect VerticalColumns(QPainter& p, int right, int top, int columns, int chars, int seed,
                      int size = 48) {
  QFont f("Noto Serif CJK JP");
  f.setPixelSize(size);
  p.setFont(f);
  // At size 48 columns are 80 apart and characters 56, leaving 32 pixels between columns but 8
  // between characters. The closer spacing downwards is what makes the text read as columns.
  const int columnStep = size * 5 / 3, charStep = size * 7 / 6;
  QRect box;
  for (int c = 0; c < columns; ++c) {
    const int x = right - c * columnStep - size;
    for (int i = 0; i < chars; ++i) {
      const QRect cell(x, top + i * charStep, size, size);
      // The text runs on from one column to the next and wraps at its end, so seed and length may
      // exceed the string.
      p.drawText(cell, Qt::AlignCenter, QString(kJapanese[(seed + c * chars + i) % kJapanese.size()]));
      box |= cell;
    }
  }
  return box;
}

}  // namespace

// Works in a fixed order: desk, page, light and grain, then JPEG. Light and compression come last
// because they must affect desk and page alike.
QImage Photographed(const QImage& page, const Photo& o) {
  const int W = page.width() + 2 * o.margin, H = page.height() + 2 * o.margin;
  QImage out = Blank(W, H, o.surround);
  std::mt19937 rng(7);
  std::uniform_int_distribution<int> grain(-6, 6);
  if (o.texture)
    for (int y = 0; y < H; ++y) {
      uchar* row = out.scanLine(y);
      for (int x = 0; x < W; ++x) {
        // The inner sine shifts the bands sideways from row to row. Wave and grain together stay
        // within 16 of `surround`, so a desk of 40 ranges from 24 to 56.
        const double wave = 10 * std::sin(x * 0.045 + 3 * std::sin(y * 0.011));
        row[x] = static_cast<uchar>(std::clamp(o.surround + int(wave) + grain(rng), 0, 255));
      }
    }
  {
    // The painter lives in its own block so that it has finished before the loop below reads and
    // writes the pixels.
    QPainter p(&out);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.setRenderHint(QPainter::Antialiasing);
    // Half of the shortening is taken from either end of the top edge: a width of 1200 and
    // keystone 0.02 give an inset of 12 and a top edge of 1176.
    const double w = page.width(), h = page.height(), inset = o.keystone * w / 2;
    QPolygonF dst({QPointF(o.margin + inset, o.margin), QPointF(o.margin + w - inset, o.margin),
                   QPointF(o.margin + w, o.margin + h), QPointF(o.margin, o.margin + h)});
    QTransform roll;
    // QTransform applies the last call first: the centre moves to the origin, is turned, and moves
    // back. The canvas does not grow, so the margin must leave room: a 1200 x 1600 page turned by
    // 9 degrees reaches about 718 pixels sideways from the centre, and a margin of 120 gives 720.
    roll.translate(W / 2.0, H / 2.0);
    roll.rotate(o.degrees);
    roll.translate(-W / 2.0, -H / 2.0);
    dst = roll.map(dst);
    QTransform t;
    // Both quads list their corners from the top left clockwise; a different order in one of them
    // would twist or mirror the page.
    QTransform::quadToQuad(QPolygonF({QPointF(0, 0), QPointF(w, 0), QPointF(w, h), QPointF(0, h)}), dst, t);
    p.setTransform(t);
    p.drawImage(0, 0, page);
  }
  for (int y = 0; y < H; ++y) {
    uchar* row = out.scanLine(y);
    for (int x = 0; x < W; ++x) {
      // With a fall-off of 0.2 the light drops to about 0.8 at the lower right corner and about
      // 0.9 at the upper right and lower left.
      const double light = 1.0 - o.falloff * (double(x) / W + double(y) / H) / 2;
      // The integer division brings the grain down to -2..2. Clamping comes before the cast, since
      // a value outside 0..255 would wrap round and turn white into black.
      row[x] = static_cast<uchar>(std::clamp(int(row[x] * light + grain(rng) / 3), 0, 255));
    }
  }
  if (o.jpegQuality > 0) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    out.save(&buffer, "JPEG", o.jpegQuality);
    QImage decoded;
    decoded.loadFromData(bytes, "JPEG");
    // Back to one byte per pixel, whatever format the decoder chose; the resolution is then set
    // again so that it does not depend on the JPEG header.
    out = decoded.convertToFormat(QImage::Format_Grayscale8);
    out.setDotsPerMeterX(static_cast<int>(kDpi / 0.0254));
    out.setDotsPerMeterY(static_cast<int>(kDpi / 0.0254));
  }
  return out;
}

QImage ShowThrough(const QImage& behind, int darkest) {
  // Seen through the paper the page is mirrored and blurred.
  const QImage mirrored = behind.convertToFormat(QImage::Format_Grayscale8).mirrored(true, false);
  QImage out = Blank(mirrored.width(), mirrored.height());
  const int W = mirrored.width(), H = mirrored.height(), r = 2;
  // The 5 x 5 window does not fit within two pixels of the edge, so that border keeps its initial
  // 255, plain paper.
  std::vector<int> blurred(size_t(W) * H, 255);
  int lowest = 255;
  for (int y = r; y < H - r; ++y)
    for (int x = r; x < W - r; ++x) {
      int sum = 0;
      for (int dy = -r; dy <= r; ++dy) {
        const uchar* row = mirrored.constScanLine(y + dy);
        for (int dx = -r; dx <= r; ++dx) sum += row[x + dx];
      }
      blurred[size_t(y) * W + x] = sum / ((2 * r + 1) * (2 * r + 1));
      lowest = std::min(lowest, blurred[size_t(y) * W + x]);
    }
  // Stretches the distance from white so that the darkest blurred pixel lands on `darkest`. With
  // lowest 55 and darkest 205 the scale is 0.25, and a blurred 155 becomes 230. A blank page has
  // lowest 255; scale 0 then avoids dividing by zero and gives white.
  const double scale = lowest < 255 ? double(255 - darkest) / (255 - lowest) : 0;
  for (int y = 0; y < H; ++y) {
    uchar* row = out.scanLine(y);
    for (int x = 0; x < W; ++x)
      row[x] = static_cast<uchar>(std::lround(255 - (255 - blurred[size_t(y) * W + x]) * scale));
  }
  return out;
}

// Maps 0 to `darkest` and keeps 255, without searching for the darkest pixel, so the result
// reaches `darkest` just when the page holds pure black. With darkest 200 a grey of 100 becomes
// 222. scanLine detaches the copy, so `page` stays unchanged.
QImage Faint(const QImage& page, int darkest) {
  QImage out = page.convertToFormat(QImage::Format_Grayscale8);
  for (int y = 0; y < out.height(); ++y) {
    uchar* row = out.scanLine(y);
    for (int x = 0; x < out.width(); ++x)
      row[x] = static_cast<uchar>(255 - (255 - row[x]) * (255 - darkest) / 255);
  }
  return out;
}

Page CjkHeadingPage() {
  Page page;
  page.image = Blank(1700, 2200);
  QPainter p(&page.image);
  p.setPen(Qt::black);
  QFont heading("Noto Sans CJK JP");
  heading.setWeight(QFont::Black);
  heading.setPixelSize(72);
  p.setFont(heading);
  const QString title = QString::fromUtf8("国語図書目録　田園");
  const QFontMetrics fm(heading);
  const QRect titleBox(150, 150, fm.horizontalAdvance(title), fm.height());
  p.drawText(titleBox, Qt::AlignLeft | Qt::AlignVCenter, title);
  QFont body("Noto Serif CJK JP");
  body.setPixelSize(40);
  p.setFont(body);
  const QFontMetrics bm(body);
  QRect bodyBox;
  for (int l = 0; l < 24; ++l) {
    // The start stays below 40 and the text has 84 characters, so mid always finds its full 32.
    const QString line = kJapanese.mid((l * 11) % 40, 32);
    const QRect r(150, 340 + l * 64, bm.horizontalAdvance(line), bm.height());
    p.drawText(r, Qt::AlignLeft | Qt::AlignVCenter, line);
    bodyBox |= r;
  }
  page.blocks = {{titleBox, 2}, {bodyBox, 0}};
  return page;
}

Page AlignedColumnsPage(bool vertical) {
  Page page;
  page.image = Blank(1700, 2200);
  QPainter p(&page.image);
  p.setPen(Qt::black);
  if (!vertical) {
    page.blocks.push_back({Lines(p, QRect(150, 120, 1400, 100), 1, 1, 64), 2});
    // Paragraph tops depend on `para` alone, which keeps the gaps level across both columns. The
    // outer loop is the column, so the left column's three blocks are recorded before the right's.
    for (int column = 0; column < 2; ++column)
      for (int para = 0; para < 3; ++para)
        page.blocks.push_back(
            {Lines(p, QRect(150 + column * 750, 330 + para * 600, 650, 500), 9, 3 + para * 5 + column), 0});
    return page;
  }
  // 26 characters at a step of 74 reach from 150 to 2064, past the lower tier's end at 1976, so
  // the heading stands beside both tiers. Paragraphs are 440 apart and 288 wide, leaving 152
  // between them against 32 between columns.
  page.blocks.push_back({VerticalColumns(p, 1640, 150, 1, 26, 3, 64), 3});
  for (int tier = 0; tier < 2; ++tier)
    for (int para = 0; para < 3; ++para)
      page.blocks.push_back(
          {VerticalColumns(p, 1400 - para * 440, 150 + tier * 1050, 4, 14, tier * 40 + para * 9), 3});
  return page;
}

Page SparseKoreanPage() {
  Page page;
  page.image = Blank(1700, 2200);
  QPainter p(&page.image);
  p.setPen(Qt::black);
  QFont heading("Noto Sans CJK KR");
  heading.setBold(true);
  heading.setPixelSize(64);
  QFont body("Noto Sans CJK KR");
  body.setPixelSize(40);
  const QString title = QString::fromUtf8("책 읽기의 즐거움");
  const QString lines[] = {QString::fromUtf8("카메라로 책을 한 쪽씩 찍어 글자를 읽습니다"),
                           QString::fromUtf8("빈 쪽에는 아무것도 없어야 합니다")};
  p.setFont(heading);
  // The box is measured from the font's advance and height, so it is slightly larger than the ink
  // itself.
  const QRect titleBox(200, 300, QFontMetrics(heading).horizontalAdvance(title), QFontMetrics(heading).height());
  p.drawText(titleBox, Qt::AlignLeft | Qt::AlignVCenter, title);
  p.setFont(body);
  QRect bodyBox;
  for (int i = 0; i < 2; ++i) {
    const QRect r(200, 500 + i * 70, QFontMetrics(body).horizontalAdvance(lines[i]), QFontMetrics(body).height());
    p.drawText(r, Qt::AlignLeft | Qt::AlignVCenter, lines[i]);
    bodyBox |= r;
  }
  page.blocks = {{titleBox, 2}, {bodyBox, 0}};
  return page;
}

namespace {

// A classical prose text: its title and body.
std::pair<QString, QString> ChineseProse(bool traditional) {
  // Both versions use the same full-width punctuation, the marks that VerticalChinesePage swaps
  // for vertical forms when drawing.
  const QString title = QString::fromUtf8(traditional ? "岳陽樓記" : "岳阳楼记");
  const QString body = QString::fromUtf8(
      traditional ? "慶曆四年春，滕子京謫守巴陵郡。越明年，政通人和，百廢具興。乃重修岳陽樓，"
                    "增其舊制，刻唐賢今人詩賦於其上，屬予作文以記之。予觀夫巴陵勝狀，在洞庭一湖。"
                    "銜遠山，吞長江，浩浩湯湯，橫無際涯，朝暉夕陰，氣象萬千。此則岳陽樓之大觀也，"
                    "前人之述備矣。友人問曰「《岳陽樓記》何以傳世」答曰「先天下之憂而憂，"
                    "後天下之樂而樂」山、水、樓、人，皆在其中。"
                  : "庆历四年春，滕子京谪守巴陵郡。越明年，政通人和，百废具兴。乃重修岳阳楼，"
                    "增其旧制，刻唐贤今人诗赋于其上，属予作文以记之。予观夫巴陵胜状，在洞庭一湖。"
                    "衔远山，吞长江，浩浩汤汤，横无际涯，朝晖夕阴，气象万千。此则岳阳楼之大观也，"
                    "前人之述备矣。友人问曰「《岳阳楼记》何以传世」答曰「先天下之忧而忧，"
                    "后天下之乐而乐」山、水、楼、人，皆在其中。");
  return {title, body};
}

}  // namespace

TextImage VerticalChinesePage(bool traditional, const char* family, int pixelSize) {
  const auto [title, body] = ChineseProse(traditional);
  // The vertical forms of the punctuation.
  const auto upright = [](QChar c) -> QChar {
    switch (c.unicode()) {
      case 0xFF0C: return QChar(0xFE10);  // ，
      case 0x3001: return QChar(0xFE11);  // 、
      case 0x3002: return QChar(0xFE12);  // 。
      case 0x300C: return QChar(0xFE41);  // 「
      case 0x300D: return QChar(0xFE42);  // 」
      case 0x300A: return QChar(0xFE3D);  // 《
      case 0x300B: return QChar(0xFE3E);  // 》
      default: return c;
    }
  };
  TextImage out;
  out.image = Blank(1300, 1800);
  // Taken before drawing, so `text` keeps the ordinary punctuation while the image shows the
  // vertical forms.
  out.text = title + body;
  QPainter p(&out.image);
  p.setPen(Qt::black);
  const int top = 150, bottom = 1650;
  // A column of `text` from `at` on, its right edge at `right`; the next
  // character not set.
  const auto column = [&](const QString& text, int at, int right, int size, int step) {
    QFont f(family);
    f.setPixelSize(size);
    p.setFont(f);
    // A character is set just when its whole cell ends above `bottom`. At 46 pixels the step is
    // 48, so a column holds 31.
    for (int y = top; at < text.size() && y + size <= bottom; y += step, ++at)
      p.drawText(QRect(right - size, y, size, size), Qt::AlignCenter, QString(upright(text[at])));
    return at;
  };
  const int titleSize = pixelSize * 3 / 2;
  column(title, 0, 1300 - 130, titleSize, titleSize * 5 / 4);
  int right = 1300 - 130 - titleSize - pixelSize * 3 / 2;
  // The index returned by one column starts the next, until the body is used up. This ends because
  // a column sets at least one character, which requires pixelSize to be no more than bottom -
  // top, 1500.
  for (int at = 0; at < body.size(); right -= pixelSize * 17 / 10)
    at = column(body, at, right, pixelSize, pixelSize * 21 / 20);
  return out;
}

TextImage HorizontalChinesePage(bool traditional, const char* family, int pixelSize) {
  const auto [title, body] = ChineseProse(traditional);
  TextImage out;
  out.image = Blank(1800, 1300);
  out.text = title + body;
  QPainter p(&out.image);
  p.setPen(Qt::black);
  QFont f(family);
  f.setPixelSize(pixelSize * 3 / 2);
  p.setFont(f);
  p.drawText(QRect(150, 130, 1500, pixelSize * 2), Qt::AlignCenter, title);
  f.setPixelSize(pixelSize);
  // The painter holds its own copy of the font, so the smaller size takes effect with this second
  // call.
  p.setFont(f);
  // At 46 pixels the step is 48 and a line holds 31 characters. They sit on a plain grid with no
  // line-breaking rules, so punctuation may begin a line.
  const int step = pixelSize * 21 / 20, perLine = (1800 - 300) / step;
  for (int at = 0, y = 130 + pixelSize * 3; at < body.size(); at += perLine, y += pixelSize * 17 / 10)
    for (int i = 0; i < perLine && at + i < body.size(); ++i)
      p.drawText(QRect(150 + i * step, y, pixelSize, pixelSize), Qt::AlignCenter, QString(body[at + i]));
  return out;
}

// Width and height are read from `left` and used to index both pages, so `right` must be at least
// as large.
QImage OpenBook(const QImage& left, const QImage& right, const Photo& photo) {
  const int W = left.width(), H = left.height();
  const QImage l = left.convertToFormat(QImage::Format_Grayscale8);
  const QImage r = right.convertToFormat(QImage::Format_Grayscale8);
  QImage spread = Blank(2 * W, H);
  const double cy = H / 2.0, curl = W * 0.3;
  for (int y = 0; y < H; ++y) {
    uchar* row = spread.scanLine(y);
    for (int x = 0; x < 2 * W; ++x) {
      const bool onLeft = x < W;
      // Measured from the pixel's centre, so the columns on either side of the fold are both 0.5
      // away and the halves mirror each other.
      const double fromFold = onLeft ? W - 0.5 - x : x - W + 0.5;
      // Near the fold the paper bends away: its lines spread out from the
      // middle and the page is foreshortened towards the fold.
      const double bend = std::max(0.0, 1.0 - fromFold / curl);
      const double sy = cy + (y - cy) / (1.0 + 0.05 * bend * bend);
      // Next to the fold the lookup starts further into the page: with W 1200 curl is 360 and the
      // offset about 54, so a strip that wide stays hidden in the gutter.
      const double along = fromFold + 0.15 * curl * bend * bend * bend;
      const int sx = static_cast<int>(onLeft ? W - 1 - along : along);
      const int iy = static_cast<int>(sy);
      int grey = 255;
      if (sx >= 0 && sx < W && iy >= 0 && iy < H)
        grey = (onLeft ? l : r).constScanLine(iy)[sx];
      // The fold's shadow, and a dark seam in it.
      const double shade = 1.0 - 0.55 * std::exp(-fromFold * fromFold / (2.0 * 45 * 45));
      // The seam covers four pixels on either side and ignores the page. Beyond it white paper
      // starts near 115 and recovers to about 170 at 45 pixels from the fold.
      grey = fromFold < 4 ? 35 : static_cast<int>(grey * shade);
      row[x] = static_cast<uchar>(std::clamp(grey, 0, 255));
    }
  }
  return Photographed(spread, photo);
}

}  // namespace testpages
