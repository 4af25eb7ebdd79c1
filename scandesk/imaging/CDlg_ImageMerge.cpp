/*
 * Joins two captured images into one picture, shows it between two skinned bands and files it
 * through the host as a new page. JoinImages builds the full-size picture from the two paths, the
 * orientation and the gap; the preview and Save both call it, so the page filed has the layout
 * that was shown. A change of orientation or gap goes through Redraw, which paints the background
 * into m_memDC again and the joined image over it. The opener has to set both paths before the
 * dialog is initialised, because OnInitDialog already reads the files.
 */
#include "imaging/CDlg_ImageMerge.h"

#include <QColorSpace>
#include <QImageReader>
#include <QPainter>

#include "dialogbase/TextRules.h"
#include "dialogbase/DialogFunctions.h"
#include "dialogbase/DialogUnits.h"
#include "dialogbase/MainUiTexts.h"
#include "roles/BatchHost.h"
#include "config/BookModel.h"
#include "config/StoreBooks.h"
#include "config/UiTextTable.h"
#include "dialogbase/DialogSkin.h"
#include "dialogbase/ShowMessage.h"
#include "controls/FCommonAPI.h"
#include "controls/SkinImage.h"
#include "imaging/core/BatchRules.h"
#include "win/messagebox.h"

namespace {

// Pixel heights of the bands above and below the picture. The background, DrawingArea and the
// places of the lower controls all rest on them.
constexpr int kAreaTop = 44, kAreaBottom = 89;
using dialogs::kButtonStyle;

// A file that cannot be read gives a null image, which JoinImages tests for. Auto-transform is
// off, so an orientation tag does not turn the picture and the layout works with the stored width
// and height.
QImage Load(const std::u16string& path) {
  QImageReader reader(QString::fromStdU16String(path));
  reader.setAutoTransform(false);
  QImage image = reader.read();
  // Drawn as stored: no embedded colour profile is applied.
  image.setColorSpace(QColorSpace());
  return image;
}

void Tell(QWidget* parent, UiTextId title, const std::u16string& message) {
  dialogs::ShowMessage(parent, MainUiTexts()[title], message, false, true);
}

}  // namespace

CDlg_ImageMerge::CDlg_ImageMerge(BatchHost* host, QWidget* parent)
    : SkinnedDialog(parent, dlu::Size(555, 453)), m_host(host),
      m_lblTitle(this, 1007),
      m_btnClose(this, 1009),
      m_radHorizontal(this, 1002),
      m_radVertical(this, 1003),
      m_lblGap(this, 1004),
      m_sldGap(Qt::Horizontal, this),
      m_btnSave(this) {
  m_lblTitle.setGeometry(dlu::Rect(8, 6, 120, 12));
  m_btnClose.setGeometry(dlu::Rect(0, 0, 27, 17));
  const int bandTop = height() - kAreaBottom;
  m_radHorizontal.setGeometry(20, bandTop + 14, 160, 22);
  m_radVertical.setGeometry(190, bandTop + 14, 160, 22);
  m_lblGap.setGeometry(20, bandTop + 48, 80, 22);
  m_sldGap.setGeometry(104, bandTop + 48, 240, 22);
  m_btnSave.setGeometry(width() - 150, bandTop + 30, 120, 30);
  m_btnSave.setStyleSheet(kButtonStyle);
  m_btnSave.setAutoDefault(false);
  QObject::connect(&m_btnSave, &QPushButton::clicked, this, [this] { OnBnClickedSave(); });
  QObject::connect(&m_sldGap, &QSlider::valueChanged, this, [this] { Redraw(); });
}

CDlg_ImageMerge::~CDlg_ImageMerge() = default;

BOOL CDlg_ImageMerge::OnInitDialog() {
  RenderBackground();
  const std::u16string normal = controls::SkinPath(u"RadioButton\\normal.png");
  for (controls::FRadioButton* r : {&m_radHorizontal, &m_radVertical}) {
    r->SetImages(normal, controls::SkinPath(u"RadioButton\\Normal_Selected.png"),
                 controls::SkinPath(u"RadioButton\\hover.png"), controls::SkinPath(u"RadioButton\\Down_Selected.png"),
                 normal);
    r->SetParentMemDC(&m_memDC);
    r->SetTextColor(0xFFFFFF);
    r->SetTextAlign(0);
  }
  m_radHorizontal.SetChecked(TRUE);
  m_radVertical.SetChecked(FALSE);
  dialogs::SkinCloseButton(m_btnClose, &m_memDC);
  PlaceCloseButtonTopRight(this, &m_btnClose);
  m_lblTitle.SetTextColor(0xFFFFFF);
  m_lblTitle.SetTextFormat(DT_LEFT);
  m_lblTitle.SetFont(u"Tahoma", 10, FALSE, 0, 0);
  m_lblTitle.SetParentMemDC(&m_memDC);
  m_lblGap.SetTextColor(0xFFFFFF);
  m_lblGap.SetTextFormat(DT_LEFT);
  m_lblGap.SetFont(u"Tahoma", 8, FALSE, 0, 0);
  m_lblGap.SetParentMemDC(&m_memDC);
  {
    // Signals are held back so that setting up the slider cannot start a Redraw in the middle of
    // the initialisation.
    const QSignalBlocker block(m_sldGap);
    m_sldGap.setRange(0, 150);
    m_sldGap.setValue(0);
  }
  const UiTextTable& t = MainUiTexts();
  m_lblTitle.SetText(t[UiTextId::CameraSetting_ImageMerge]);
  m_lblGap.SetText(t[UiTextId::Setting_ImageMerge_jianju]);
  m_radHorizontal.SetWindowText(t[UiTextId::Setting_ImageMerge_shuiping]);
  m_radVertical.SetWindowText(t[UiTextId::Setting_ImageMerge_chuizhi]);
  m_btnSave.setText(QString::fromStdU16String(text::JoinWords(t[UiTextId::Tooltip_Save], t[UiTextId::Tooltip_Image])));
  // The first preview is drawn while the slider still stands at 0; whether the slider is shown is
  // settled just after, and Gap follows that from then on.
  RenderPreview();
  BatchHost* main = m_host;
  const bool gap = imaging::MergeGapAvailable(main ? main->CameraModelNumber() : 0);
  m_sldGap.setVisible(gap);
  m_lblGap.setVisible(gap);
  return TRUE;
}

// isVisibleTo asks whether the slider itself was hidden, even while the dialog is not on screen. A
// camera model without the gap therefore joins with 0, whatever the slider holds.
int CDlg_ImageMerge::Gap() const { return m_sldGap.isVisibleTo(this) || !IsInitialised() ? m_sldGap.value() : 0; }

// A QRect made from two points includes both corners, hence the -1. In a dialog 600 px high the
// area runs from row 44 to row 510, which is 467 rows, or 600 - 44 - 89.
QRect CDlg_ImageMerge::DrawingArea() const {
  return QRect(QPoint(0, kAreaTop), QPoint(width() - 1, height() - kAreaBottom - 1));
}

void CDlg_ImageMerge::RenderBackground() { PaintBackgroundImage(u"bg.png", 1, kAreaTop, 1, kAreaBottom); }

QImage CDlg_ImageMerge::JoinImages() const {
  const QImage first = Load(m_strFirstImage);
  const QImage second = Load(m_strSecondImage);
  if (first.isNull() || second.isNull()) return {};
  const imaging::JoinLayout j = imaging::JoinImages(m_bHorizontal, first.width(), first.height(), second.width(),
                                                    second.height(), Gap());
  // QPainter cannot draw on an Indexed8 image, so a first image of that format gets an RGB32
  // canvas. Otherwise the canvas keeps the first image's format and the second is converted as it
  // is drawn.
  QImage canvas(j.width, j.height, first.format() == QImage::Format_Indexed8 ? QImage::Format_RGB32 : first.format());
  if (canvas.isNull()) return {};
  canvas.fill(QColor(0xFF, 0xFF, 0xFF, 0xFF));
  QPainter p(&canvas);
  p.drawImage(0, 0, first);
  p.drawImage(j.secondX, j.secondY, second);
  return canvas;
}

void CDlg_ImageMerge::RenderPreview() {
  const QImage joined = JoinImages();
  if (joined.isNull() || m_memDC.Surface().isNull()) return;
  const QRect area = DrawingArea();
  QRect target;
  // QRect's right and bottom name the last column and row inside the area, so 1 is added to pass
  // the edges just beyond them.
  controls::FCommonAPI::FitRect(area.left(), area.top(), area.right() + 1, area.bottom() + 1, joined.width(),
                                joined.height(), &target);
  QPainter& dc = m_memDC.dc();
  dc.setRenderHint(QPainter::SmoothPixmapTransform, true);
  dc.drawImage(target, joined);
}

// The background has to come first: the new picture may cover a smaller rectangle, and the edges
// of the former one would otherwise remain in m_memDC. If an image cannot be read, the bare
// background is what is left.
void CDlg_ImageMerge::Redraw() {
  RenderBackground();
  RenderPreview();
  update(DrawingArea());
}

void CDlg_ImageMerge::OnBnClickedHorizontal() {
  m_bHorizontal = true;
  m_radHorizontal.SetChecked(TRUE);
  m_radVertical.SetChecked(FALSE);
  Redraw();
}

void CDlg_ImageMerge::OnBnClickedVertical() {
  m_bHorizontal = false;
  m_radHorizontal.SetChecked(FALSE);
  m_radVertical.SetChecked(TRUE);
  Redraw();
}

void CDlg_ImageMerge::OnBnClickedSave() {
  BatchHost* main = m_host;
  if (!main) return;
  BookNode* node = main->GetSelectedNode();
  if (!node) return;
  const QImage joined = JoinImages();
  if (joined.isNull()) {
    Tell(this, UiTextId::MessageBox_Error, MainUiTexts()[UiTextId::MessageBox_FailToSave]);
    return;
  }
  // Both flags enclose just the AppendFile call and are cleared before its result is looked at, so
  // neither is still set while a message is open.
  main->SetImageMergeFlag(true);
  main->SetMergeBusy(true);
  const int filed =
      main->AppendFile(joined, node, main->GetSelectedNodeSourceDir(), main->GetSelectedItemText(), false);
  main->SetMergeBusy(false);
  main->SetImageMergeFlag(false);
  if (filed != 0) {
    // The captures stay with the opener and the dialog stays open.
    Tell(this, UiTextId::MessageBox_Error, MainUiTexts()[UiTextId::MessageBox_FailToSave]);
    return;
  }
  if (const int count = main->GetPageCount(); count > 0) {
    PageRecord* last = main->SelectPageAt(count - 1);
    main->EnsurePageVisible(last);
  }
  // The page is already filed at this point, so a failed save is told but the dialog still ends
  // with IDOK.
  if (!main->Store().SaveAll())
    Tell(this, UiTextId::MessageBox_Error, MainUiTexts()[UiTextId::MessageBox_FailToSave]);
  EndDialog(IDOK);
}

void CDlg_ImageMerge::OnCommand(int id) {
  switch (id) {
    case 1002: OnBnClickedHorizontal(); break;
    case 1003: OnBnClickedVertical(); break;
    case 1009: EndDialog(IDCANCEL); break;
    default: break;
  }
}

LRESULT CDlg_ImageMerge::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  // Closing the window ends the dialog as the close button does, and the base class does not get
  // the message.
  if (message == WM_CLOSE) {
    EndDialog(IDCANCEL);
    return 0;
  }
  return SkinnedDialog::WindowProc(message, wParam, lParam);
}
