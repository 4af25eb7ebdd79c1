// Renders a help document from its HTML source at build time: a ".pdf"
// output becomes an A4 document, a ".jpg" output a picture for the screen.
//
//   scandesk_helpdoc_render <source.html> <output.pdf|output.jpg>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QTextDocument>
#include <QTextStream>
#include <cstdio>

namespace {

constexpr char kStyle[] =
    "body { font-family: 'Noto Sans CJK SC', 'DejaVu Sans', sans-serif; color: #202020; }"
    "h1 { color: #2b4f81; } h2 { color: #2b4f81; margin-top: 14px; }"
    "li { margin-bottom: 4px; }";

// Page size, margins and resolution are set before print, which lays the text out for them.
bool RenderPdf(QTextDocument& doc, const QString& out) {
  QPdfWriter writer(out);
  writer.setPageSize(QPageSize(QPageSize::A4));
  writer.setPageMargins(QMarginsF(20, 20, 20, 20), QPageLayout::Millimeter);
  writer.setResolution(300);
  writer.setCreator("Book Scanner");
  writer.setTitle(doc.metaInformation(QTextDocument::DocumentTitle));
  doc.setDefaultFont(QFont("Noto Sans CJK SC", 11));
  doc.print(&writer);
  // Success is judged by the file itself: a missing or empty one has size 0.
  return QFileInfo(out).size() > 0;
}

// The width is fixed and the height follows the text. Lines are 1200 - 2 * 60 = 1080 pixels wide,
// and a text 2000 high gives a picture of 2120.
bool RenderPicture(QTextDocument& doc, const QString& out) {
  constexpr int kWidth = 1200;
  constexpr int kMargin = 60;
  doc.setDefaultFont(QFont("Noto Sans CJK SC", 22));
  doc.setTextWidth(kWidth - 2 * kMargin);
  const int height = static_cast<int>(doc.size().height()) + 2 * kMargin;
  QImage image(kWidth, height, QImage::Format_RGB32);
  image.fill(QColor(0xf7, 0xf7, 0xf2));
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(QColor(0x2b, 0x4f, 0x81), 6));
  // The 6 pixel pen reaches 3 pixels to each side of the line. From 3 to 1196 across, the frame
  // covers 0 to 1199 and is not cut off.
  p.drawRect(QRect(3, 3, kWidth - 7, height - 7));
  p.translate(kMargin, kMargin);
  doc.drawContents(&p);
  p.end();
  return image.save(out, "JPEG", 90);
}

}  // namespace

int main(int argc, char** argv) {
  // Fonts and text layout need the application object. It also takes Qt's own options out of argc,
  // so the count is checked after it.
  QGuiApplication app(argc, argv);
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s <source.html> <output.pdf|output.jpg>\n", argv[0]);
    return 2;
  }
  QFile source(QString::fromLocal8Bit(argv[1]));
  if (!source.open(QIODevice::ReadOnly)) {
    std::fprintf(stderr, "cannot read %s\n", argv[1]);
    return 1;
  }
  QTextStream in(&source);
  in.setCodec("UTF-8");
  QTextDocument doc;
  // Must precede setHtml, since a default style sheet applies only to HTML set after it.
  doc.setDefaultStyleSheet(kStyle);
  doc.setHtml(in.readAll());

  const QString out = QString::fromLocal8Bit(argv[2]);
  // Any name that does not end in .pdf, in either case, is written as a JPEG, even one ending in
  // .png.
  const bool ok = out.endsWith(".pdf", Qt::CaseInsensitive) ? RenderPdf(doc, out) : RenderPicture(doc, out);
  if (!ok) {
    std::fprintf(stderr, "cannot write %s\n", argv[2]);
    return 1;
  }
  return 0;
}
