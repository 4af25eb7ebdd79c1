/*
 * Paints the skin images with Qt onto a painter the caller supplies, at the size passed in. The
 * button, tile, logo and placeholder painters lay down a plate or ground, chosen by state where
 * there is one, and then call DrawThemeIcon, which finds the icon file, renders it apart and tints
 * it. Much of the geometry is a share of the size, so one function serves several sizes. Pens,
 * brushes and render hints are set without being restored, so the painter carries them on to
 * whatever draws next.
 */
#include "Painting.h"

#include <QDir>
#include <QFile>
#include <QFont>
#include <QLinearGradient>
#include <QPainterPath>
#include <QSvgRenderer>
#include <algorithm>
#include <cmath>
#include <cstdio>

namespace skins {
namespace {

// Folders are tried in the listed order and the first hit wins, so an icon found in two of them
// comes from the earlier one. An empty string means none has it.
QString FindIcon(const QString& name) {
  static const char* kCategories[] = {"actions", "apps",   "categories", "devices", "emblems",
                                      "legacy",  "mimetypes", "places",  "status",  "ui"};
  const QString file = name + QStringLiteral("-symbolic.svg");
  for (const char* c : kCategories) {
    const QString path = QStringLiteral("/usr/share/icons/Adwaita/scalable/") + c + '/' + file;
    if (QFile::exists(path)) return path;
  }
  return {};
}

// A square icon box centred in the image, inset by `pad` of the shorter side.
QRectF Inset(const QSize& s, double pad) {
  // With pad 0.2 a 40 by 30 image gives a side of 30 * 0.6 = 18 at (11, 6).
  const double side = std::min(s.width(), s.height()) * (1 - 2 * pad);
  return QRectF((s.width() - side) / 2, (s.height() - side) / 2, side, side);
}

// A size in pixels keeps the text in proportion to the image whatever the screen's resolution; the
// style hint steers the substitute when the family is not installed.
QFont TitleFont(int px, bool bold) {
  QFont f(QStringLiteral("tahoma"));
  f.setStyleHint(QFont::SansSerif);
  f.setPixelSize(px);
  f.setBold(bold);
  return f;
}

}  // namespace

// The icon is drawn on a transparent image of its own, since SourceIn recolours whatever is
// already there: applied to p directly, it would also tint the plate beneath. Fractional box sizes
// are rounded up, so 12.48 gives a 13-pixel image, drawn unscaled at the box's corner. An empty
// box draws nothing.
void DrawThemeIcon(QPainter& p, const QString& name, const QRectF& box, const QColor& color) {
  const QSize px(static_cast<int>(std::ceil(box.width())), static_cast<int>(std::ceil(box.height())));
  if (px.isEmpty()) return;
  QImage glyph(px, QImage::Format_ARGB32_Premultiplied);
  glyph.fill(Qt::transparent);
  {
    // The inner scope ends this painter before the image it paints on is drawn to p.
    QPainter g(&glyph);
    g.setRenderHint(QPainter::Antialiasing);
    const QString path = FindIcon(name);
    QSvgRenderer svg(path);
    if (!path.isEmpty() && svg.isValid()) {
      svg.render(&g, QRectF(0, 0, px.width(), px.height()));
    } else {
      std::fprintf(stderr, "skins: icon %s not in the theme, drawing a ring\n", qPrintable(name));
      // Black serves only as a mask for the tint below. At 24 pixels the stroke is 2.4 and the
      // inset 3.6, so the ring stays inside the image.
      g.setPen(QPen(Qt::black, std::max(1.5, px.width() / 10.0)));
      g.drawEllipse(QRectF(px.width() * 0.15, px.height() * 0.15, px.width() * 0.7, px.height() * 0.7));
    }
    g.setCompositionMode(QPainter::CompositionMode_SourceIn);
    g.fillRect(glyph.rect(), color);
  }
  p.drawImage(box.topLeft(), glyph);
}

// Normal and Disabled draw no plate, so danger shows only on Hover and Down. The corner radius is
// an eighth of the shorter side, 3 pixels at 24.
void DrawIconButton(QPainter& p, const QSize& size, const QString& icon, State s, double pad,
                    bool danger) {
  p.setRenderHint(QPainter::Antialiasing);
  const QRectF plate = QRectF(0.5, 0.5, size.width() - 1, size.height() - 1);
  const double radius = std::min(size.width(), size.height()) / 8.0;
  QColor glyph = kIcon;
  if (s == State::Hover) {
    p.setPen(Qt::NoPen);
    p.setBrush(danger ? kDanger : kLight);
    p.drawRoundedRect(plate, radius, radius);
    glyph = Qt::white;
  } else if (s == State::Down) {
    p.setPen(Qt::NoPen);
    p.setBrush(danger ? kDangerDown : kAccentDown);
    p.drawRoundedRect(plate, radius, radius);
    glyph = Qt::white;
  } else if (s == State::Disabled) {
    glyph = kIconDim;
  }
  DrawThemeIcon(p, icon, Inset(size, pad), glyph);
}

// The plate fills the whole rectangle without rounding. The glyph takes half the shorter side: at
// 40 by 30 it is 15 pixels wide at (12.5, 7.5).
void DrawWindowButton(QPainter& p, const QSize& size, const QString& icon, State s, bool danger) {
  if (s == State::Hover || s == State::Down) {
    QColor fill = s == State::Hover ? (danger ? kDanger : kLight) : (danger ? kDangerDown : kMid.darker(130));
    p.fillRect(QRect(QPoint(0, 0), size), fill);
  }
  const double g = std::min(size.width(), size.height()) * 0.5;
  const QRectF box((size.width() - g) / 2, (size.height() - g) / 2, g, g);
  DrawThemeIcon(p, icon, box, s == State::Disabled ? kIconDim : (s == State::Normal ? kIcon : Qt::white));
}

void DrawRadio(QPainter& p, const QSize& size, bool checked, bool hover) {
  p.setRenderHint(QPainter::Antialiasing);
  const double w = size.width();
  const QRectF ring(1, 1, w - 2, size.height() - 2);
  p.setPen(QPen(hover ? Qt::white : QColor(0xB4, 0xB4, 0xB4), 1.5));
  p.setBrush(QColor(0x3A, 0x3A, 0x3A));
  p.drawEllipse(ring);
  if (checked) {
    p.setPen(Qt::NoPen);
    p.setBrush(kAccent);
    const double d = w * 0.5;
    p.drawEllipse(QRectF((w - d) / 2, (size.height() - d) / 2, d, d));
  }
}

void DrawCheck(QPainter& p, const QSize& size, bool checked, bool hover) {
  p.setRenderHint(QPainter::Antialiasing);
  const double w = size.width(), h = size.height();
  const QRectF box(1, 1, w - 2, h - 2);
  const double r = w / 6.0;
  if (checked) {
    p.setPen(QPen(hover ? Qt::white : kAccent, 1.2));
    p.setBrush(hover ? kAccent.lighter(115) : kAccent);
  } else {
    p.setPen(QPen(hover ? Qt::white : QColor(0xB4, 0xB4, 0xB4), 1.2));
    p.setBrush(QColor(0x3A, 0x3A, 0x3A));
  }
  p.drawRoundedRect(box, r, r);
  if (checked) {
    QPainterPath tick;
    tick.moveTo(w * 0.25, h * 0.52);
    tick.lineTo(w * 0.43, h * 0.70);
    tick.lineTo(w * 0.76, h * 0.32);
    p.setPen(QPen(Qt::white, std::max(1.6, w / 9.0), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    // drawPath also fills an open path with the current brush; without this the space between the
    // tick's arms would be filled.
    p.setBrush(Qt::NoBrush);
    p.drawPath(tick);
  }
}

// Unlike the icon button, this one has a filled disc in every state.
void DrawRoundButton(QPainter& p, const QSize& size, const QString& icon, State s, bool danger) {
  p.setRenderHint(QPainter::Antialiasing);
  QColor fill = kLight, glyph = Qt::white;
  switch (s) {
    case State::Normal: fill = kLight; break;
    case State::Hover: fill = danger ? kDanger : kAccent; break;
    case State::Down: fill = danger ? kDangerDown : kAccentDown; break;
    case State::Disabled: fill = kMid; glyph = kIconDim; break;
  }
  p.setPen(Qt::NoPen);
  p.setBrush(fill);
  p.drawEllipse(QRectF(0.5, 0.5, size.width() - 1, size.height() - 1));
  DrawThemeIcon(p, icon, Inset(size, 0.22), glyph);
}

void DrawDialogBackground(QPainter& p, const QSize& size, int top, int bottom, const QColor& body) {
  const int w = size.width(), h = size.height();
  p.fillRect(0, 0, w, h, body);
  p.fillRect(0, 0, w, top, kDark);
  // The separator is the band's last row: a row below it would belong to the
  // stretched centre and grow with the window.
  p.fillRect(0, top - 1, w, 1, kDark.darker(115));
  if (bottom > 0) {
    p.fillRect(0, h - bottom, w, bottom, kDark);
    p.fillRect(0, h - bottom, w, 1, kLight);
  }
  // The border comes last so that it covers the ends of both bands. A one-pixel outline reaches
  // one pixel past the given width, hence w - 1 and h - 1.
  p.setPen(kLight);
  p.setBrush(Qt::NoBrush);
  p.drawRect(0, 0, w - 1, h - 1);
}

// drawRect also fills with the current brush, which is not cleared here: the painter must arrive
// with its default empty brush, or the fill is painted over.
void DrawFrame(QPainter& p, const QSize& size, const QColor& border, const QColor& fill) {
  p.fillRect(QRect(QPoint(0, 0), size), fill);
  p.setPen(border);
  p.drawRect(0, 0, size.width() - 1, size.height() - 1);
}

void DrawProductTile(QPainter& p, const QSize& size, const QString& icon, State s) {
  p.setRenderHint(QPainter::Antialiasing);
  // The launcher draws the caption along the bottom edge: the card ends above
  // it, so the caption stands on the white under the card.
  const double caption = size.height() >= 120 ? 34 : 0;
  // At 206 by 182 the caption takes 34 rows and the card is 203 by 145; at 58 by 54 there is no
  // caption and the card is 55 by 51. The 1.5 inset holds the outer half of the 2-pixel hover
  // border.
  const QRectF card(1.5, 1.5, size.width() - 3, size.height() - caption - 3);
  QColor fill(0xF6, 0xF6, 0xF6), border(0xDD, 0xDD, 0xDD), glyph = kDark;
  switch (s) {
    case State::Normal: break;
    case State::Hover: fill = QColor(0xEE, 0xF6, 0xFD); border = kAccent; glyph = kAccent; break;
    case State::Down: fill = QColor(0xDD, 0xEC, 0xF9); border = kAccentDown; glyph = kAccentDown; break;
    case State::Disabled: fill = QColor(0xF2, 0xF2, 0xF2); glyph = QColor(0xBB, 0xBB, 0xBB); break;
  }
  p.setPen(QPen(border, s == State::Normal || s == State::Disabled ? 1.0 : 2.0));
  p.setBrush(fill);
  p.drawRoundedRect(card, 8, 8);
  const double g = std::min(card.width(), card.height()) * 0.55;
  DrawThemeIcon(p, icon, QRectF(card.center().x() - g / 2, card.center().y() - g / 2, g, g), glyph);
}

void DrawScrollBarSkin(QPainter& p, const QSize& size) {
  // Whole-pixel cells: 65 by 80 gives 13 by 20. A remainder would stay as a strip of the track
  // colour at the right and bottom.
  const int cw = size.width() / 5, ch = size.height() / 4;
  const QColor track = kDark;
  p.fillRect(QRect(QPoint(0, 0), size), track);
  const QColor arrowBg[4] = {kDark, QColor(0x5A, 0x5A, 0x5A), kAccentDown, kDark};
  const QColor arrowFg[4] = {QColor(0xC8, 0xC8, 0xC8), Qt::white, Qt::white, kIconDim};
  const QColor thumb[4] = {QColor(0x7A, 0x7A, 0x7A), QColor(0x90, 0x90, 0x90), kAccent, kLight};
  const QColor grip[4] = {QColor(0x5C, 0x5C, 0x5C), QColor(0x6E, 0x6E, 0x6E), QColor(0xD8, 0xEC, 0xFB), kMid};
  p.setRenderHint(QPainter::Antialiasing);
  for (int row = 0; row < 4; ++row) {
    const int y = row * ch;
    for (int col = 0; col < 2; ++col) {
      const QRect cell(col * cw, y, cw, ch);
      p.fillRect(cell, arrowBg[row]);
      QPainterPath tri;
      const double cx = cell.center().x() + 0.5, cy = cell.center().y() + 0.5, d = cw * 0.28;
      const double dir = col == 0 ? -1 : 1;  // up, then down
      // y grows downward, so dir -1 puts the tip above the centre. With cw 13, d is 3.64: the tip
      // lies 2.9 from the centre and the base 1.8 on the other side.
      tri.moveTo(cx, cy + dir * d * 0.8);
      tri.lineTo(cx - d, cy - dir * d * 0.5);
      tri.lineTo(cx + d, cy - dir * d * 0.5);
      tri.closeSubpath();
      p.setPen(Qt::NoPen);
      p.setBrush(arrowFg[row]);
      p.drawPath(tri);
    }
    // Thumb body: rounded ends inside the 5-pixel caps.
    const QRect tcell(2 * cw, y, cw, ch);
    p.fillRect(tcell, track);
    p.setBrush(thumb[row]);
    p.drawRoundedRect(QRectF(tcell.left() + 2.5, tcell.top() + 1, cw - 5, ch - 2), 3, 3);
    p.fillRect(QRect(3 * cw, y, cw, ch), track);
    // Grip on white, which the bar draws as transparent.
    const QRect gcell(4 * cw, y, cw, ch);
    // Hard edges keep every pixel of this cell either pure white or the grip colour; a blend of
    // the two would no longer be the white that counts as transparent.
    p.setRenderHint(QPainter::Antialiasing, false);
    p.fillRect(gcell, Qt::white);
    for (int k = -1; k <= 1; ++k)
      p.fillRect(QRect(gcell.left() + 4, gcell.center().y() + 3 * k, cw - 8, 1), grip[row]);
    p.setRenderHint(QPainter::Antialiasing, true);
  }
}

void DrawSplash(QPainter& p, const QSize& size) {
  const int w = size.width(), h = size.height();
  QLinearGradient g(0, 0, 0, h);
  g.setColorAt(0, kLight);
  g.setColorAt(1, kDark);
  p.fillRect(0, 0, w, h, g);
  p.setRenderHint(QPainter::Antialiasing);
  // The plate is 1.3 * 0.34 of the height and starts at 0.16 h, so it ends at 0.602 h, above the
  // title at 0.66 h.
  const double icon = h * 0.34;
  p.setPen(Qt::NoPen);
  p.setBrush(kAccent);
  const QRectF plate((w - icon * 1.3) / 2, h * 0.16, icon * 1.3, icon * 1.3);
  p.drawRoundedRect(plate, icon * 0.2, icon * 0.2);
  DrawThemeIcon(p, QStringLiteral("accessories-dictionary"),
                plate.adjusted(icon * 0.22, icon * 0.22, -icon * 0.22, -icon * 0.22), Qt::white);
  p.setPen(Qt::white);
  p.setFont(TitleFont(h / 12, true));
  p.drawText(QRectF(0, h * 0.66, w, h * 0.12), Qt::AlignCenter, QStringLiteral("Vellox Book Scanner"));
  p.setPen(QColor(0xC8, 0xC8, 0xC8));
  p.setFont(TitleFont(h / 26, false));
  p.drawText(QRectF(0, h * 0.79, w, h * 0.08), Qt::AlignCenter,
             QStringLiteral("Capture \u00B7 Flatten \u00B7 Recognise"));
  p.fillRect(QRectF(w * 0.3, h * 0.93, w * 0.4, 2), kAccent);
}

void DrawLogo(QPainter& p, const QSize& size) {
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  p.setBrush(kAccent);
  const double r = size.width() * 0.2;
  p.drawRoundedRect(QRectF(0, 0, size.width(), size.height()), r, r);
  DrawThemeIcon(p, QStringLiteral("accessories-dictionary"), Inset(size, 0.18), Qt::white);
}

void DrawTipBubble(QPainter& p, const QSize& size) {
  p.setRenderHint(QPainter::Antialiasing);
  const double w = size.width(), h = size.height(), tail = 30;
  const double body = h - tail;
  // The bubble ends a little short of the window's right edge, on which it
  // is placed.
  QPainterPath path;
  path.addRoundedRect(QRectF(1, 1, w - 8, body - 1), 8, 8);
  // The tail points at the middle of the capture button, whose right edge
  // lies 100 pixels left of the bubble's right edge.
  const double tip = w - 100 - kCaptureButtonSide / 2.0;
  // At 308 by 124 the tip is at x = 308 - 100 - 32 = 176. The tail's base sits 2 rows inside the
  // bubble, so united merges them into one outline with no line between.
  QPainterPath t;
  t.moveTo(tip - 15, body - 2);
  t.lineTo(tip, h - 1);
  t.lineTo(tip + 15, body - 2);
  t.closeSubpath();
  path = path.united(t);
  p.setPen(QPen(kLight, 1.5));
  p.setBrush(kMid);
  p.drawPath(path);
}

// At 616 by 70 the plate starts at 8.5 and is 61 high. The half-pixel offsets centre the one-pixel
// outline on whole pixels, which keeps it sharp.
void DrawOperatorPanel(QPainter& p, const QSize& size) {
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(kLight, 1));
  p.setBrush(kMid);
  p.drawRoundedRect(QRectF(0.5, kOperatorPanelClearTop + 0.5, size.width() - 1,
                           size.height() - kOperatorPanelClearTop - 1),
                    10, 10);
}

// index must lie in 0 to count - 1; adding count then keeps the remainder from going negative.
// With 12 dots and index 0, dot 0 has the full accent, dot 11 has 11/12 of it and dot 1 only 1/12,
// so the head moves clockwise as index rises.
void DrawSpinnerFrame(QPainter& p, const QSize& size, int index, int count) {
  p.fillRect(QRect(QPoint(0, 0), size), kDark);
  p.setRenderHint(QPainter::Antialiasing);
  const double cx = size.width() / 2.0, cy = size.height() / 2.0;
  const double radius = std::min(cx, cy) * 0.68, dot = std::min(cx, cy) * 0.16;
  for (int i = 0; i < count; ++i) {
    // The head dot is brightest; the tail fades into the fill.
    const int age = (index - i + count) % count;
    const double a = 1.0 - static_cast<double>(age) / count;
    QColor c = kAccent;
    c.setRedF(kDark.redF() + (kAccent.redF() - kDark.redF()) * a);
    c.setGreenF(kDark.greenF() + (kAccent.greenF() - kDark.greenF()) * a);
    c.setBlueF(kDark.blueF() + (kAccent.blueF() - kDark.blueF()) * a);
    const double ang = 2 * M_PI * i / count - M_PI / 2;
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    p.drawEllipse(QPointF(cx + radius * std::cos(ang), cy + radius * std::sin(ang)), dot, dot);
  }
}

void DrawFlatPlaceholder(QPainter& p, const QSize& size, bool failed) {
  p.setRenderHint(QPainter::Antialiasing);
  p.fillRect(QRect(QPoint(0, 0), size), QColor(0xF4, 0xF4, 0xF2));
  const double side = std::min(size.width(), size.height()) * 0.3;
  const QRectF box((size.width() - side) / 2.0, (size.height() - side) / 2.0, side, side);
  DrawThemeIcon(p, failed ? "dialog-error" : "view-refresh", box, failed ? kDanger : kAccent);
}

}  // namespace skins
