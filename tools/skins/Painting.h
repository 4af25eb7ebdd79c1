// Drawing of the skin images: colours of the flat dark style, theme icons
// tinted to a colour, and the state looks of buttons, check marks, frames
// and backgrounds.
#pragma once

#include <QColor>
#include <QImage>
#include <QPainter>
#include <QString>

namespace skins {

// The dark fills and the accents of the style.
inline const QColor kDark(0x46, 0x46, 0x46);
inline const QColor kMid(0x53, 0x53, 0x53);
inline const QColor kLight(0x64, 0x64, 0x64);
inline const QColor kAccent(0x2F, 0x9B, 0xEA);
inline const QColor kAccentDown(0x24, 0x78, 0xB8);
inline const QColor kDanger(0xE0, 0x48, 0x48);
inline const QColor kDangerDown(0xB0, 0x30, 0x30);
inline const QColor kIcon(0xE2, 0xE2, 0xE2);
inline const QColor kIconDim(0x7A, 0x7A, 0x7A);

// The capture button's side: the tip bubble's tail points at its middle.
inline constexpr int kCaptureButtonSide = 64;

// States of a four-image button set.
enum class State { Normal, Hover, Down, Disabled };

// Draws a symbolic icon of the desktop icon theme, tinted, into `box`. An
// icon the theme lacks draws a plain ring so the build never fails on it.
void DrawThemeIcon(QPainter& p, const QString& name, const QRectF& box, const QColor& color);

// A tool button: the icon over nothing (normal, disabled) or over a rounded
// plate (hover, down). `pad` is the icon's inset as a share of the size.
void DrawIconButton(QPainter& p, const QSize& size, const QString& icon, State s,
                    double pad = 0.2, bool danger = false);

// A title-bar window button (close, minimise, menu) with a small glyph.
void DrawWindowButton(QPainter& p, const QSize& size, const QString& icon, State s, bool danger);

// Radio and check marks; `checked`, `hover` select the look.
void DrawRadio(QPainter& p, const QSize& size, bool checked, bool hover);
void DrawCheck(QPainter& p, const QSize& size, bool checked, bool hover);

// A round row button (the page list's delete and scan buttons).
void DrawRoundButton(QPainter& p, const QSize& size, const QString& icon, State s, bool danger);

// A dialog background for nine-grid drawing: 1-pixel border, a title band of
// `top` pixels, the body, and a bottom band of `bottom` pixels (none when 0).
void DrawDialogBackground(QPainter& p, const QSize& size, int top, int bottom, const QColor& body);

// A list row frame: 1-pixel border around a filled centre.
void DrawFrame(QPainter& p, const QSize& size, const QColor& border, const QColor& fill);

// A large product tile of the start-up launcher, on white: a card with the
// icon above a free band for the caption.
void DrawProductTile(QPainter& p, const QSize& size, const QString& icon, State s);

// The scroll-bar skin: 5 columns (up, down, thumb, track, grip) by 4 rows
// (normal, hover, pressed, unused) of equal cells.
void DrawScrollBarSkin(QPainter& p, const QSize& size);

// The start-up picture with the product title.
void DrawSplash(QPainter& p, const QSize& size);

// The program logo.
void DrawLogo(QPainter& p, const QSize& size);

// The speech bubble behind the start-scan tip, its tail down toward the
// middle of the capture button; transparent around it.
void DrawTipBubble(QPainter& p, const QSize& size);

// The plate behind the bottom tool bar, below a clear band of
// kOperatorPanelClearTop rows.
inline constexpr int kOperatorPanelClearTop = 8;
void DrawOperatorPanel(QPainter& p, const QSize& size);

// Frame `index` of `count` of the loading spinner on the dark fill.
void DrawSpinnerFrame(QPainter& p, const QSize& size, int index, int count);

// The picture a page half shows while it is flattened, or after its flatten
// failed: a pale page with a large symbol.
void DrawFlatPlaceholder(QPainter& p, const QSize& size, bool failed);

}  // namespace skins
