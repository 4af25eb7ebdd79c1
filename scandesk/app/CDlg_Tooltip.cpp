#include "app/CDlg_Tooltip.h"

#include <QBitmap>
#include <QMoveEvent>

#include "app/DialogUnits.h"
#include "app/MainWindow.h"
#include "app/ScanDeskDlg.h"
#include "config/UiTextTable.h"
#include "controls/SkinImage.h"
#include "ui/gdi.h"
#include "win/messagebox.h"

namespace {

void MakeToolWindow(QWidget* w) {
  w->setWindowFlags(Qt::Tool | Qt::FramelessWindowHint);
  w->setAttribute(Qt::WA_ShowWithoutActivating);
}

}  // namespace

CDlg_Tooltip::CDlg_Tooltip(QWidget* parent)
    : SkinnedDialog(parent, dlu::Size(202, 49)), m_chkIKnow(this, 1002), m_lblText(this, 1003) {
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

void CDlg_Tooltip::OnIKnow() {
  if (m_nTipKind == 1)
    if (CScanDeskDlg* main = GetMainDlg()) main->m_appData.SetStartScanTipShown(true);
  EndDialog(IDOK);
  if (auto* bubble = dynamic_cast<SkinnedDialog*>(parentWidget())) bubble->EndDialog(IDOK);
}

void CDlg_Tooltip::OnCommand(int id) {
  if (id == 1002) OnIKnow();
}

CDlg_TooltipBK::CDlg_TooltipBK(QWidget* parent)
    : SkinnedDialog(parent, dlu::Size(205, 76)), m_dlgTip(this) {
  MakeToolWindow(this);
  setAttribute(Qt::WA_TranslucentBackground);
}

CDlg_TooltipBK::~CDlg_TooltipBK() = default;

BOOL CDlg_TooltipBK::OnInitDialog() {
  m_dlgTip.Create();
  m_memDC.Create(this, QRect(), false, false);
  if (m_memDC.Surface().isNull()) return TRUE;
  const QImage bubble = controls::LoadSkinImage(controls::SkinPath(u"tooltip\\startscan\\startscan.png"));
  QPainter& dc = m_memDC.dc();
  dc.setCompositionMode(QPainter::CompositionMode_Source);
  dc.fillRect(rect(), Qt::transparent);
  if (!bubble.isNull()) dc.drawImage(QPoint(0, 0), bubble);
  dc.setCompositionMode(QPainter::CompositionMode_SourceOver);
  // Only the bubble's own pixels belong to the window, also where no
  // compositor blends the transparent ones.
  const QImage shape = m_memDC.Surface().createAlphaMask();
  if (!shape.isNull()) setMask(QBitmap::fromImage(shape));
  return TRUE;
}

void CDlg_TooltipBK::moveEvent(QMoveEvent* e) {
  SkinnedDialog::moveEvent(e);
  if (!m_dlgTip.IsInitialised()) return;
  m_dlgTip.move(x() + (width() - m_dlgTip.width()) / 2 + 10, y());
  m_dlgTip.show();
}

void CDlg_TooltipBK::showEvent(QShowEvent* e) {
  SkinnedDialog::showEvent(e);
  m_dlgTip.raise();
}
