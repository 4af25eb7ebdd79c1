// Skinned labels that paint their text over the dialog background: FStatic
// (plain labels and titles), FStatic_ColorMode (a choice that lights up and
// gets a bar when chosen) and FStatic_withStateColor (text that changes
// colour under the pointer).
#pragma once

#include <optional>
#include <string>

#include "controls/FButtonBase.h"
#include "controls/core/SkinState.h"
#include "ui/gdi.h"

namespace controls {

// Text and owned font shared by the three labels.
class FLabelBase : public FButtonBase {
 public:
  using FButtonBase::FButtonBase;
  ~FLabelBase() override;

  // Stores the text; the owner invalidates.
  void SetText(std::u16string text) { m_strText = std::move(text); }
  const std::u16string& GetText() const { return m_strText; }
  // The owned font, once one was set.
  const std::optional<ui::LogFont>& OwnedFont() const { return m_font; }

 protected:
  // Makes the label's font (weight 900 when bold) and gives it to the window.
  void MakeFont(std::u16string face, int points, BOOL bold, BYTE italic, BYTE underline);

  std::u16string m_strText = u"FStatic";
  std::optional<ui::LogFont> m_font;
};

class FStatic : public FLabelBase {
 public:
  using FLabelBase::FLabelBase;
  ~FStatic() override;

  void SetTextColor(COLORREF color) { m_clrText = color; }
  void SetTextFormat(UINT format) { m_nFormat = format; }
  UINT GetTextFormat() const { return m_nFormat; }
  // Word-wrapped from now on; there is no way back.
  void SetMultiLine() { m_bSingleLine = false; }
  bool IsSingleLine() const { return m_bSingleLine; }
  // The size is truncated to whole points.
  void SetFont(std::u16string face, float points, BOOL bold, BYTE italic, BYTE underline);
  void DrawSkin(QPainter& dc, const QRect& r) override;

 private:
  UINT m_nFormat = DT_CENTER;
  bool m_bSingleLine = true;
  COLORREF m_clrText = 0;
};

class FStatic_ColorMode : public FLabelBase {
 public:
  explicit FStatic_ColorMode(QWidget* parent = nullptr, int id = 0);
  ~FStatic_ColorMode() override;

  void SetFont(std::u16string face, int points, BOOL bold, BYTE italic, BYTE underline);
  void DrawSkin(QPainter& dc, const QRect& r) override;

 protected:
  LabelColors m_colors;
};

class FStatic_withStateColor : public FStatic_ColorMode {
 public:
  using FStatic_ColorMode::FStatic_ColorMode;
  ~FStatic_withStateColor() override;

  void SetNormalColor(COLORREF color) { m_colors.normal = color; }
  void SetHoverColor(COLORREF color) { m_colors.hover = color; }
  void DrawSkin(QPainter& dc, const QRect& r) override;
};

}  // namespace controls
