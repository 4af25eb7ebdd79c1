/*
 * Prints one image file on one sheet and previews the result beside the settings. The combos and
 * radio buttons are the only store of the settings: Current reads them into a Choice whenever a
 * size, a placement or a printer mode is needed. The preview and the printout both go through
 * DrawPageImage, which computes the placement and leaves the drawing to a callback, so the two
 * follow the same layout rules. OnInitDialog has to fill the combos before it connects them and
 * draws the first preview. OnPrint closes the dialog with OK only when the whole print job went
 * through; after a failure it stays open.
 */
#include "jobs/CDlg_Print.h"

#include <QImageReader>
#include <QPainter>

#include "dialogbase/DialogFunctions.h"
#include "dialogbase/DialogUnits.h"
#include "dialogbase/DialogSkin.h"
#include "dialogbase/ShowMessage.h"
#include "controls/FCommonAPI.h"
#include "controls/SkinImage.h"
#include "print/PrintLayout.h"
#include "ui/gdi.h"
#include "win/messagebox.h"

using dialogs::Q;
using dialogs::Text;

namespace {

// RECT holds its right and bottom edges while QRect takes a width and height: {10, 20, 110, 70}
// becomes x 10, y 20, 100 wide and 50 high.
QRect ToQ(const RECT& r) { return QRect(r.left, r.top, r.right - r.left, r.bottom - r.top); }

// Gives a null image when the file cannot be read; DrawPageImage and OnPrint both test for that.
QImage LoadImage(const std::u16string& path) {
  QImageReader reader(Q(path));
  return reader.read();
}

// The printer's pixels of the chosen paper, from its resolution.
SIZE PixelsOn(print::HPRINTDC dc, SIZE mm) {
  return printlayout::PaperSizePixels(mm, print::GetDeviceCaps(dc, print::LOGPIXELSX),
                                      print::GetDeviceCaps(dc, print::LOGPIXELSY));
}

}  // namespace

CDlg_Print::CDlg_Print(QWidget* parent)
    : SkinnedDialog(parent, dlu::Size(625, 363)),
      m_lblTitle(this, 1005),
      m_btnClose(this, 1004),
      m_lblPrinter(this, 1002),
      m_lblPaper(this, 1003),
      m_lblOrient(this, 1008),
      m_lblLayoutV(this, 1012),
      m_lblLayoutH(this, 1011),
      m_lblRatio(this, 1013),
      m_cmbPrinter(this),
      m_cmbPaper(this),
      m_cmbLayoutH(this),
      m_cmbLayoutV(this),
      m_cmbRatio(this),
      m_radLandscape(this, 1009),
      m_radPortrait(this, 1010),
      m_btnPrint(this),
      m_btnCancel(this) {
  m_lblTitle.setGeometry(dlu::Rect(7, 0, 150, 17));
  m_btnClose.setGeometry(dlu::Rect(598, 0, 27, 17));
  // The controls in the left part, one row each; the preview takes the rest.
  struct Row {
    controls::FStatic* label;
    QWidget* control;
  };
  // The order of the rows fixes their height in the dialog. The orientation row has no control
  // here because its two radio buttons are placed separately below.
  const Row rows[] = {{&m_lblPrinter, &m_cmbPrinter}, {&m_lblPaper, &m_cmbPaper},  {&m_lblOrient, nullptr},
                      {&m_lblLayoutV, &m_cmbLayoutV}, {&m_lblLayoutH, &m_cmbLayoutH}, {&m_lblRatio, &m_cmbRatio}};
  // In dialog units: the labels land at 40, 70, 100, 130, 160 and 190.
  int y = 40;
  for (const Row& r : rows) {
    r.label->setGeometry(dlu::Rect(14, y, 92, 14));
    if (r.control) r.control->setGeometry(dlu::Rect(108, y, 140, 14));
    y += 30;
  }
  // 100 is the top of the third row, 40 + 2 * 30. Moving the orientation row or changing the step
  // means changing this value for both radio buttons.
  m_radLandscape.setGeometry(dlu::Rect(108, 100, 76, 14));
  m_radPortrait.setGeometry(dlu::Rect(188, 100, 60, 14));
  for (QComboBox* c : {&m_cmbPrinter, &m_cmbPaper, &m_cmbLayoutH, &m_cmbLayoutV, &m_cmbRatio}) {
    c->setStyleSheet(dialogs::kComboStyle);
    c->setFocusPolicy(Qt::ClickFocus);
  }
  m_btnPrint.setGeometry(dlu::Rect(50, 320, 72, 19));
  m_btnCancel.setGeometry(dlu::Rect(140, 320, 72, 19));
  m_btnPrint.setText(QStringLiteral("Confirm"));
  m_btnCancel.setText(QStringLiteral("Cancel"));
  for (QPushButton* b : {&m_btnPrint, &m_btnCancel}) {
    b->setStyleSheet(dialogs::kButtonStyle);
    b->setAutoDefault(false);
    // Enter and Esc do nothing: the buttons never hold the focus to take Enter.
    b->setFocusPolicy(Qt::ClickFocus);
  }
  QObject::connect(&m_btnPrint, &QPushButton::clicked, this, [this] { OnPrint(); });
  QObject::connect(&m_btnCancel, &QPushButton::clicked, this, [this] { EndDialog(IDCANCEL); });
}

CDlg_Print::~CDlg_Print() = default;

// Looks a combo up by its control id; an unknown id gives null, so the caller has to test the
// result.
QComboBox* CDlg_Print::Combo(int id) {
  switch (id) {
    case 1017: return &m_cmbPrinter;
    case 1018: return &m_cmbPaper;
    case 1019: return &m_cmbLayoutH;
    case 1020: return &m_cmbLayoutV;
    case 1021: return &m_cmbRatio;
    default: return nullptr;
  }
}

void CDlg_Print::PaintBackground() {
  // The skin's body colour under the nine-grid: a skin image narrower
  // than its margins leaves the bottom edge without a source.
  const QImage skin = controls::LoadSkinImage(controls::SkinPath(u"bg\\bg_small_NoToolBar.png"));
  // The fill colour is the pixel in the middle of the skin, or a dark grey when the skin cannot be
  // loaded.
  const QRgb under = skin.isNull() ? qRgb(0x46, 0x46, 0x46) : skin.pixel(skin.width() / 2, skin.height() / 2);
  FillBackground(RGB(qRed(under), qGreen(under), qBlue(under)));
  if (m_memDC.Surface().isNull()) return;
  controls::FCommonAPI::DrawImage9Grid(m_memDC.dc(), skin, rect(), 1, 33, 1, 60, true);
}

// The background is painted into m_memDC before InitSkin hands that surface to the labels and
// buttons. Portrait is the starting orientation, and it must be set before DrawPreview, which
// reads it through Current.
BOOL CDlg_Print::OnInitDialog() {
  PaintBackground();
  InitSkin();
  PlaceCloseButtonTopRight(this, &m_btnClose);
  FillCombos();
  SetLandscape(false);
  // Connected after filling, so that the start selections draw once, below.
  for (QComboBox* c : {&m_cmbPaper, &m_cmbLayoutH, &m_cmbLayoutV, &m_cmbRatio})
    QObject::connect(c, QOverload<int>::of(&QComboBox::currentIndexChanged), this, [this] { DrawPreview(); });
  // Another printer keeps the drawn sheet; only the area is painted again.
  QObject::connect(&m_cmbPrinter, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
                   [this] { update(ToQ(GetPreviewArea())); });
  DrawPreview();
  return TRUE;
}

void CDlg_Print::InitSkin() {
  dialogs::SkinCloseButton(m_btnClose, &m_memDC);
  dialogs::SkinTitle(m_lblTitle, dialogs::TextOr(UiTextId::Setting_Caption, u"Setting"), &m_memDC);
  struct Label {
    controls::FStatic* label;
    UiTextId text;
  };
  const Label labels[] = {{&m_lblPrinter, UiTextId::PrintSetting_PrintSetting_Printer},
                          {&m_lblPaper, UiTextId::PrintSetting_PrintSetting_PageSize},
                          {&m_lblOrient, UiTextId::PrintSetting_PrintSetting_PageOrient},
                          {&m_lblLayoutV, UiTextId::PrintSetting_PrintSetting_LayoutV},
                          {&m_lblLayoutH, UiTextId::PrintSetting_PrintSetting_LayoutH},
                          {&m_lblRatio, UiTextId::PrintSetting_PrintSetting_PrintRatio}};
  for (const Label& l : labels) {
    dialogs::SkinLabel(*l.label, Text(l.text), &m_memDC, 0xFFFFFF, DT_LEFT | DT_VCENTER | DT_SINGLELINE);
    l.label->SetFont(u"Tahoma", 10.0f, FALSE, 0, 0);
  }
  const std::u16string folder = u"RadioButton\\";
  QFont font(QStringLiteral("tahoma"));
  font.setPointSize(10);  // as the labels beside them
  for (controls::FRadioButton* r : {&m_radLandscape, &m_radPortrait}) {
    r->SetImages(controls::SkinPath(folder + u"normal.png"), controls::SkinPath(folder + u"Down_Selected.png"),
                 controls::SkinPath(folder + u"hover.png"), controls::SkinPath(folder + u"Normal_Selected.png"),
                 controls::SkinPath(folder + u"normal.png"));
    r->SetParentMemDC(&m_memDC);
    r->setFont(font);
  }
  m_radLandscape.SetWindowText(Text(UiTextId::PrintSetting_PrintSetting_PageOrientH));
  m_radPortrait.SetWindowText(Text(UiTextId::PrintSetting_PrintSetting_PageOrientV));
  const std::u16string& confirm = Text(UiTextId::Setting_ButtonConfirm);
  // An empty text leaves the caption that the constructor set, so the button is never blank. The
  // same holds for Cancel below.
  if (!confirm.empty()) m_btnPrint.setText(Q(confirm));
  const std::u16string& cancel = Text(UiTextId::Wizard_ButtonCancel);
  if (!cancel.empty()) m_btnCancel.setText(Q(cancel));
}

// Paper, placement and ratio rows carry their value as item data, which Current reads back; the
// printer rows carry only the name, which PrinterName reads as text.
void CDlg_Print::FillCombos() {
  for (const print::PRINTER_INFO_5W& p : print::EnumPrintersW(print::PRINTER_ENUM_LOCAL | print::PRINTER_ENUM_CONNECTIONS))
    m_cmbPrinter.addItem(Q(p.pPrinterName));
  if (m_cmbPrinter.count() > 0) m_cmbPrinter.setCurrentIndex(0);
  for (const printlayout::Paper& p : printlayout::kPapers) m_cmbPaper.addItem(Q(p.caption), p.item);
  // The default is found by its data, not by its row. If it were not in the list, findData would
  // give -1, no row would be selected, and Current would fall back to the same default.
  m_cmbPaper.setCurrentIndex(m_cmbPaper.findData(printlayout::kDefaultPaperItem));
  const UiTextId h[] = {UiTextId::PrintSetting_PrintSetting_LayoutH_Left, UiTextId::PrintSetting_PrintSetting_LayoutH_Center,
                        UiTextId::PrintSetting_PrintSetting_LayoutH_Right};
  const UiTextId v[] = {UiTextId::PrintSetting_PrintSetting_LayoutV_Top, UiTextId::PrintSetting_PrintSetting_LayoutV_Center,
                        UiTextId::PrintSetting_PrintSetting_LayoutV_Bottom};
  const UiTextId s[] = {UiTextId::PrintSetting_PrintSetting_PrintSrc, UiTextId::PrintSetting_PrintSetting_PrintFitable,
                        UiTextId::PrintSetting_PrintSetting_PrintFill};
  // Row number and item data are both i. The start selections below use the printlayout constants
  // as row numbers, while Current returns the data as such constants, so the text arrays must stay
  // in the order of those constants.
  for (int i = 0; i < 3; ++i) {
    m_cmbLayoutH.addItem(Q(Text(h[i])), i);
    m_cmbLayoutV.addItem(Q(Text(v[i])), i);
    m_cmbRatio.addItem(Q(Text(s[i])), i);
  }
  m_cmbLayoutH.setCurrentIndex(printlayout::kCenterH);
  m_cmbLayoutV.setCurrentIndex(printlayout::kCenterV);
  m_cmbRatio.setCurrentIndex(printlayout::kFit);
}

// Sets both buttons together so that exactly one is checked. Current looks at the landscape button
// alone.
void CDlg_Print::SetLandscape(bool landscape) {
  m_radLandscape.SetChecked(landscape ? TRUE : FALSE);
  m_radPortrait.SetChecked(landscape ? FALSE : TRUE);
}

// Takes a fresh snapshot on each call, so nothing has to be kept in step when a control changes. A
// combo without a selected row yields the start value given as its fallback.
CDlg_Print::Choice CDlg_Print::Current() const {
  const auto data = [](const QComboBox& c, int fallback) {
    return c.currentIndex() < 0 ? fallback : c.currentData().toInt();
  };
  return Choice{data(m_cmbPaper, printlayout::kDefaultPaperItem), data(m_cmbLayoutH, printlayout::kCenterH),
                data(m_cmbLayoutV, printlayout::kCenterV), data(m_cmbRatio, printlayout::kFit),
                m_radLandscape.IsChecked()};
}

// Empty when the printer list is empty; GetPaperSizePixels and OnPrint both test for this.
std::u16string CDlg_Print::PrinterName() const { return dialogs::U(m_cmbPrinter.currentText()); }

SIZE CDlg_Print::GetPaperSizeMm() const {
  const Choice c = Current();
  return printlayout::PaperSizeMm(c.paper, c.landscape);
}

// Opens the selected printer briefly, just to ask for its resolution. No printer mode is passed,
// because the paper size comes from the dialog's own choice in millimetres. The result is {0, 0}
// when there is no printer or it cannot be opened.
SIZE CDlg_Print::GetPaperSizePixels() const {
  const std::u16string name = PrinterName();
  print::HPRINTDC dc = name.empty() ? nullptr : print::CreateDCW(nullptr, name.c_str(), nullptr, nullptr);
  if (!dc) return SIZE{0, 0};
  const SIZE px = PixelsOn(dc, GetPaperSizeMm());
  print::DeleteDC(dc);
  return px;
}

RECT CDlg_Print::GetPreviewArea() const { return printlayout::PreviewArea(RECT{0, 0, width(), height()}); }

// The target is the area to draw in, and paperPx is the sheet in the printer's pixels. For the
// preview they differ, a small area against a full sheet; for printing they have the same size.
// Returns false without calling draw when the image is null or the placement leaves an empty
// destination, otherwise whatever draw returns.
bool CDlg_Print::DrawPageImage(const QImage& image, const RECT& target, SIZE paperPx, const DrawFn& draw) const {
  if (image.isNull()) return false;
  const Choice c = Current();
  const printlayout::Placement p =
      printlayout::PlaceImage(target, paperPx, image.width(), image.height(), c.hPlace, c.vPlace, c.scale);
  if (p.dest.right <= p.dest.left || p.dest.bottom <= p.dest.top) return false;
  return draw(image, p.source, p.dest);
}

bool CDlg_Print::DrawPage(QPainter& dc, const RECT& target, const std::u16string& path) const {
  return DrawPageImage(LoadImage(path), target, GetPaperSizePixels(),
                       [&dc](const QImage& image, const RECT& source, const RECT& dest) {
                         // The painter belongs to the caller, which goes on using it; save and
                         // restore keep the smoothing hint from staying set on it.
                         dc.save();
                         dc.setRenderHint(QPainter::SmoothPixmapTransform, true);
                         dc.drawImage(ToQ(dest), image, ToQ(source));
                         dc.restore();
                         return true;
                       });
}

// Takes an image that is already loaded, so that OnPrint can check it before it opens the printer.
// The resolution comes from the open device context, not from a second one.
bool CDlg_Print::DrawPage(print::HPRINTDC dc, const RECT& target, const QImage& image) const {
  return DrawPageImage(image, target, PixelsOn(dc, GetPaperSizeMm()),
                       [dc](const QImage& image, const RECT& source, const RECT& dest) {
                         return print::DrawImage(dc, image, source, dest) != FALSE;
                       });
}

// Works from back to front: background, white sheet, image. It runs at the start and after each
// change of paper, placement, ratio or orientation.
void CDlg_Print::DrawPreview() {
  // The background again, so that the previous sheet is erased.
  PaintBackground();
  if (!m_memDC.Surface().isNull()) {
    const RECT area = GetPreviewArea();
    const SIZE paper = GetPaperSizePixels();
    QRect sheet;
    // Fits the paper's proportions into the preview area; the white rectangle is the sheet as it
    // will be seen.
    controls::FCommonAPI::FitRect(area.left, area.top, area.right, area.bottom, paper.cx, paper.cy, &sheet);
    if (!sheet.isEmpty()) m_memDC.dc().fillRect(sheet, Qt::white);
    // Gets the whole area, not the fitted sheet, since the placement is computed from the area and
    // the paper size together. The result is ignored: an unreadable image just leaves the sheet
    // without a picture.
    DrawPage(m_memDC.dc(), area, m_strImagePath);
  }
  // The controls draw the new background behind themselves.
  update();
  for (QWidget* w : findChildren<QWidget*>()) w->update();
}

print::DEVMODEW CDlg_Print::ApplyPrinterDefaults() const {
  const Choice c = Current();
  print::DEVMODEW mode;
  const printlayout::Paper* paper = printlayout::PaperByItem(c.paper);
  // A paper item that is not in the table falls back to A4.
  mode.dmPaperSize = paper ? paper->code : print::DMPAPER_A4;
  mode.dmPaperLength = 0;
  mode.dmPaperWidth = 0;
  mode.dmOrientation = printlayout::OrientationCode(c.landscape);
  // dmFields tells the driver which members to take from the structure, so a member added above
  // also needs its flag here.
  mode.dmFields = print::DM_ORIENTATION | print::DM_PAPERSIZE | print::DM_PAPERLENGTH | print::DM_PAPERWIDTH;
  return mode;
}

// Only shows the message; it does not close the dialog, so the user can change the settings and
// try again.
void CDlg_Print::Fail(const std::u16string& message) {
  dialogs::ShowMessage(this, dialogs::TextOr(UiTextId::Setting_Caption, u"Setting"), message, false, true);
}

void CDlg_Print::OnPrint() {
  // The image first: an unreadable one would print a blank sheet.
  const QImage image = LoadImage(m_strImagePath);
  if (image.isNull()) {
    Fail(u"The image cannot be read, nothing was printed:\n" + m_strImagePath);
    return;
  }
  const std::u16string name = PrinterName();
  if (name.empty()) {
    Fail(u"No printer is installed, nothing was printed.");
    return;
  }
  // Paper and orientation come from the same controls as GetPaperSizeMm below, so the printer's
  // mode and the computed sheet size agree.
  const print::DEVMODEW mode = ApplyPrinterDefaults();
  print::HPRINTDC dc = print::CreateDCW(nullptr, name.c_str(), nullptr, &mode);
  if (!dc) {
    Fail(u"The printer \"" + name + u"\" cannot be opened, nothing was printed.");
    return;
  }
  print::DOCINFOW info;
  info.lpszDocName = u"My Printer";
  // Errors from here on are collected instead of returned at once, so that every path reaches
  // DeleteDC before the message is shown.
  std::u16string failure;
  // StartDocW reports failure with zero or less. No document has been started then, so this
  // branch, unlike the later ones, calls no AbortDoc.
  if (print::StartDocW(dc, &info) <= 0) {
    failure = u"The printer \"" + name + u"\" did not start the document, nothing was printed.";
  } else if (print::StartPage(dc) <= 0) {
    print::AbortDoc(dc);
    failure = u"The printer \"" + name + u"\" did not start the page, nothing was printed.";
  } else {
    const SIZE px = PixelsOn(dc, GetPaperSizeMm());
    // The target is the full sheet from 0, 0, in the same pixels as the paper size, so the
    // placement applies at full scale.
    const bool drawn = DrawPage(dc, RECT{0, 0, px.cx, px.cy}, image);
    if (!drawn) {
      print::AbortDoc(dc);
      failure = u"The image could not be drawn on the sheet, nothing was printed.";
    } else if (print::EndPage(dc) <= 0 || print::EndDoc(dc) <= 0) {
      print::AbortDoc(dc);
      failure = u"The printer \"" + name + u"\" did not take the document.";
    }
  }
  print::DeleteDC(dc);
  if (!failure.empty()) {
    Fail(failure);
    return;
  }
  EndDialog(IDOK);
}

// The orientation buttons arrive here as commands, not through the combo connections, so this case
// has to update the pair and redraw the preview itself. Confirm and Cancel are wired directly to
// their clicks in the constructor.
void CDlg_Print::OnCommand(int id) {
  switch (id) {
    case 1004:
      EndDialog(IDCANCEL);
      break;
    case 1009:
    case 1010:
      SetLandscape(id == 1009);
      DrawPreview();
      break;
    default:
      break;
  }
}

LRESULT CDlg_Print::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  // Closing the window counts as Cancel. Returning 0 here keeps the message from the base class,
  // so the dialog ends once, with IDCANCEL.
  if (message == WM_CLOSE) {
    EndDialog(IDCANCEL);
    return 0;
  }
  return SkinnedDialog::WindowProc(message, wParam, lParam);
}
