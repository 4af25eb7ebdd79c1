// Text, font and colour helpers for owner-drawn controls, on QPainter: the
// DrawText format flags, point-sized fonts with GDI weights, COLORREF colours
// and solid fills.
#pragma once

#include <QColor>
#include <QFont>
#include <QPainter>
#include <QRect>
#include <string>
#include <string_view>

#include "win/types.h"

inline constexpr UINT DT_TOP = 0x0000;
inline constexpr UINT DT_LEFT = 0x0000;
inline constexpr UINT DT_CENTER = 0x0001;
inline constexpr UINT DT_RIGHT = 0x0002;
inline constexpr UINT DT_VCENTER = 0x0004;
inline constexpr UINT DT_BOTTOM = 0x0008;
inline constexpr UINT DT_WORDBREAK = 0x0010;
inline constexpr UINT DT_SINGLELINE = 0x0020;
inline constexpr UINT DT_END_ELLIPSIS = 0x8000;

inline constexpr int FW_NORMAL = 400;
inline constexpr int FW_BOLD = 700;
inline constexpr int FW_HEAVY = 900;

namespace ui {

// a * b / c rounded half away from zero; -1 when c is 0.
VX_EXPORT int MulDiv(int a, int b, int c);

constexpr QRgb RgbFromRef(COLORREF c) {
  return qRgb(GetRValue(c), GetGValue(c), GetBValue(c));
}
inline QColor ColorFromRef(COLORREF c) { return QColor(RgbFromRef(c)); }

// A font as the controls describe it: a negative height is the character
// height in pixels (the em size), a positive one the cell height; weight on
// the 100..900 scale.
struct LogFont {
  std::u16string face;
  int height = 0;
  int weight = FW_NORMAL;
  bool italic = false;
  bool underline = false;
};

// Height -MulDiv(points, dpi, 72) for a point size at a resolution.
VX_EXPORT LogFont PointFont(std::u16string face, int points, int weight, bool italic,
                            bool underline, int dpi);
// The Qt font for a LogFont. A face the system lacks ("tahoma") falls back
// through fontconfig to a sans-serif face that covers CJK text.
VX_EXPORT QFont CreateFont(const LogFont& font);

// Draws text with the painter's font and pen into `r`, clipped to it, laid
// out by the DT_ flags: alignment across, vertical alignment only with
// DT_SINGLELINE, word wrap with DT_WORDBREAK, an ellipsis at the end of a
// single line that does not fit with DT_END_ELLIPSIS.
VX_EXPORT void DrawText(QPainter& p, std::u16string_view text, const QRect& r, UINT format);

// Fills with one colour, replacing what is there (alpha included).
VX_EXPORT void FillSolidRect(QPainter& p, const QRect& r, COLORREF color);

}  // namespace ui
