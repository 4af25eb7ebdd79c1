/*
 * Carries GDI-style font, text and fill requests over to Qt. PointFont turns points into a
 * negative pixel height through MulDiv, CreateFont makes a QFont from such a LogFont, and DrawText
 * paints with the font and pen the painter already holds. Both painting functions put back the
 * painter state they change.
 */
#include "ui/gdi.h"

#include <QFontMetrics>
#include <QString>
#include <cstdlib>

namespace ui {

int MulDiv(int a, int b, int c) {
  if (c == 0) return -1;
  const long long n = static_cast<long long>(a) * b;
  // Half the divisor is added to the magnitude before dividing, and the sign is put back after: 10
  // points at 96 dpi is (960 + 36) / 72 = 13.
  const long long q = (std::llabs(n) + std::llabs(static_cast<long long>(c)) / 2) / std::llabs(static_cast<long long>(c));
  return static_cast<int>(((n < 0) != (c < 0)) ? -q : q);
}

LogFont PointFont(std::u16string face, int points, int weight, bool italic, bool underline,
                  int dpi) {
  LogFont f;
  f.face = std::move(face);
  f.height = -MulDiv(points, dpi, 72);
  f.weight = weight;
  f.italic = italic;
  f.underline = underline;
  return f;
}

namespace {

// Qt 5 weights for the 100..900 scale.
int QtWeight(int w) {
  // The bounds lie midway between the hundreds: 650 is still DemiBold, 651 is Bold.
  if (w <= 150) return QFont::Thin;
  if (w <= 250) return QFont::ExtraLight;
  if (w <= 350) return QFont::Light;
  if (w <= 450) return QFont::Normal;
  if (w <= 550) return QFont::Medium;
  if (w <= 650) return QFont::DemiBold;
  if (w <= 750) return QFont::Bold;
  if (w <= 850) return QFont::ExtraBold;
  return QFont::Black;
}

}  // namespace

QFont CreateFont(const LogFont& lf) {
  QFont f(QString::fromStdU16String(lf.face));
  f.setStyleHint(QFont::SansSerif);
  // The sign is dropped, so -13 and 13 both give 13 pixels; 0 leaves Qt's default size.
  const int px = lf.height < 0 ? -lf.height : lf.height;
  if (px > 0) f.setPixelSize(px);
  f.setWeight(QtWeight(lf.weight));
  f.setItalic(lf.italic);
  f.setUnderline(lf.underline);
  return f;
}

void DrawText(QPainter& p, std::u16string_view text, const QRect& r, UINT format) {
  if (text.empty() || r.isEmpty()) return;
  QString s = QString::fromUtf16(text.data(), static_cast<int>(text.size()));
  int flags = 0;
  if (format & DT_CENTER)
    flags |= Qt::AlignHCenter;
  else if (format & DT_RIGHT)
    flags |= Qt::AlignRight;
  else
    flags |= Qt::AlignLeft;
  if (format & DT_SINGLELINE) {
    // "a\r\nb" becomes "a b", before the width is measured for the ellipsis.
    s.replace(QLatin1Char('\n'), QLatin1Char(' ')).remove(QLatin1Char('\r'));
    if (format & DT_VCENTER)
      flags |= Qt::AlignVCenter;
    else if (format & DT_BOTTOM)
      flags |= Qt::AlignBottom;
    else
      flags |= Qt::AlignTop;
    flags |= Qt::TextSingleLine;
    if (format & DT_END_ELLIPSIS) s = QFontMetrics(p.font()).elidedText(s, Qt::ElideRight, r.width());
  } else {
    flags |= Qt::AlignTop;
    if (format & DT_WORDBREAK) flags |= Qt::TextWordWrap;
  }
  p.save();
  // A clip the caller has set is narrowed, never widened.
  p.setClipRect(r, p.hasClipping() ? Qt::IntersectClip : Qt::ReplaceClip);
  p.drawText(r, flags, s);
  p.restore();
}

void FillSolidRect(QPainter& p, const QRect& r, COLORREF color) {
  const QPainter::CompositionMode mode = p.compositionMode();
  p.setCompositionMode(QPainter::CompositionMode_Source);
  p.fillRect(r, ColorFromRef(color));
  p.setCompositionMode(mode);
}

}  // namespace ui
