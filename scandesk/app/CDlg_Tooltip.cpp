#include "app/CDlg_Tooltip.h"

#include <QBitmap>
#include <QMoveEvent>
#include <QPainter>
#include <algorithm>

#include "dialogbase/DialogUnits.h"
#include "config/CAppData.h"
#include "dialogbase/MainUiTexts.h"
#include "config/UiTextTable.h"
#include "controls/SkinImage.h"
#include "ui/gdi.h"
#include "win/messagebox.h"

namespace {

void MakeToolWindow(QWidget* w) {
  w->setWindowFlags(Qt::Tool | Qt::FramelessWindowHint);
  w->setAttribute(Qt::WA_ShowWithoutActivating);
}

// The pixels of `image` that are at least half opaque.
QRegion OpaqueRegion(const QImage& image) {
  if (image.isNull()) return {};
  return QRegion(QBitmap::fromImage(image.createAlphaMask(Qt::ThresholdAlphaDither)));
}

// Where the tip lies on the bubble: centred, then 10 pixels to the right.
QPoint TipOffset(QSize bubble, QSize tip) { return QPoint((bubble.width() - tip.width()) / 2 + 10, 0); }

// The tip's width: the template's, narrowed so that the tip, placed by
// TipOffset, ends no further right than the bubble.
int FittedTipWidth(int bubbleWidth, int tipWidth) {
  return std::max(0, std::min(tipWidth, bubbleWidth - 20));
}

// What the bubble window shows where the picture is partly transparent: no
// compositor blends it, so it is flattened onto the main window's dark fill.
constexpr COLORREF kBubbleBackdrop = 0x464646;

}  // namespace

CDlg_Tooltip::CDlg_Tooltip(QWidget* parent, CAppData* store)
    : SkinnedDialog(parent, dlu::Size(202, 49)), store_(store), m_chkIKnow(this, 1002), m_lblText(this, 1003) {
  MakeToolWindow(this);
  // Only the bubble is dragged; the tip follows it.
  m_bDraggable = false;
  m_chkIKnow.setGeometry(dlu::Rect(0, 28, 50, 16));
  m_lblText.setGeometry(dlu::Rect(0, 3, 202, 22));
}

CDlg_Tooltip::~CDlg_Tooltip() = default;

BOOL CDlg_Tooltip::OnInitDialog() {
  FillBackground(0x535353);
  m_chkIKnow.SetImages(controls::SkinPath(u"CheckBox\\normal.png"),
                       controls::SkinPath(u"CheckBox\\Normal_Selected.png"),
                       controls::SkinPath(u"CheckBox\\hover.png"),
                       controls::SkinPath(u"CheckBox\\Down_Selected.png"),
                       controls::SkinPath(u"CheckBox\\normal.png"));
  m_chkIKnow.SetParentMemDC(&m_memDC);
  m_lblText.SetParentMemDC(&m_memDC);
  m_lblText.SetTextColor(0xFFFFFF);
  m_lblText.SetFont(u"tahoma", 16, FALSE, 0, 0);
  m_lblText.SetTextFormat(DT_LEFT);
  ApplyTexts();
  return TRUE;
}

void CDlg_Tooltip::ApplyTexts() {
  const UiTextTable& texts = MainUiTexts();
  m_chkIKnow.SetWindowText(texts[UiTextId::Tooltip_IKnow]);
  m_lblText.SetText(texts[UiTextId::Tooltip_StartScan]);
  m_chkIKnow.update();
  m_lblText.update();
}

void CDlg_Tooltip::LieOver(const QImage& bubble, const QRegion& shape, QPoint offset) {
  FillBackground(0x535353);
  if (!m_memDC.Surface().isNull() && !bubble.isNull()) m_memDC.dc().drawImage(-offset, bubble);
  // The text ends with the tip, where its ellipsis can show.
  m_lblText.resize(std::min(m_lblText.width(), width()), m_lblText.height());
  const QRegion visible = shape.translated(-offset) & rect();
  if (visible.isEmpty())
    clearMask();
  else
    setMask(visible);
  m_chkIKnow.update();
  m_lblText.update();
}

void CDlg_Tooltip::OnIKnow() {
  if (m_nTipKind == 1 && store_) store_->SetStartScanTipShown(true);
  EndDialog(IDOK);
  if (auto* bubble = dynamic_cast<SkinnedDialog*>(parentWidget())) bubble->EndDialog(IDOK);
}

void CDlg_Tooltip::OnCommand(int id) {
  if (id == 1002) OnIKnow();
}

CDlg_TooltipBK::CDlg_TooltipBK(QWidget* parent, CAppData* store)
    : SkinnedDialog(parent, dlu::Size(205, 76)), m_dlgTip(this, store) {
  MakeToolWindow(this);
}

CDlg_TooltipBK::~CDlg_TooltipBK() = default;

void CDlg_TooltipBK::ShowWithTip(bool show) {
  if (!show) m_dlgTip.hide();
  setVisible(show);
  if (show) m_dlgTip.show();
}

BOOL CDlg_TooltipBK::OnInitDialog() {
  m_dlgTip.Create();
  m_dlgTip.resize(FittedTipWidth(width(), m_dlgTip.width()), m_dlgTip.height());
  const QPoint tipAt = TipOffset(size(), m_dlgTip.size());

  // The picture at its own size from the top-left corner, cut to the window.
  QImage bubble(size(), QImage::Format_ARGB32_Premultiplied);
  bubble.fill(Qt::transparent);
  {
    const QImage picture =
        controls::LoadSkinImage(controls::SkinPath(u"tooltip\\startscan\\startscan.png"));
    QPainter p(&bubble);
    if (!picture.isNull()) p.drawImage(QPoint(0, 0), picture);
  }
  // The window is cut to the bubble's shape rather than blended, so that it
  // also shows right without a compositor. Without a picture only the
  // part under the tip remains: nothing of the bubble is seen.
  QRegion shape = OpaqueRegion(bubble);
  if (shape.isEmpty()) shape = QRegion(QRect(tipAt, m_dlgTip.size())) & rect();
  setMask(shape);

  FillBackground(kBubbleBackdrop);
  if (!m_memDC.Surface().isNull()) m_memDC.dc().drawImage(QPoint(0, 0), bubble);
  m_dlgTip.LieOver(m_memDC.Surface(), shape, tipAt);
  return TRUE;
}

void CDlg_TooltipBK::moveEvent(QMoveEvent* e) {
  SkinnedDialog::moveEvent(e);
  if (!m_dlgTip.IsInitialised()) return;
  m_dlgTip.move(pos() + TipOffset(size(), m_dlgTip.size()));
  m_dlgTip.show();
}

void CDlg_TooltipBK::showEvent(QShowEvent* e) {
  SkinnedDialog::showEvent(e);
  m_dlgTip.raise();
}
