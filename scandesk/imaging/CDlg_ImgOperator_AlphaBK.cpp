/*
 * Turns clicks on the curve bar into calls on the preview's curve and into jobs of the host.
 * Buttons arrive in OnCommand by their id, while a choice in the page type box comes through its
 * activated signal and runs OnBnClickedAuto. Flattening, and automatic dots for page types 0 and
 * 1, write the type into the current page's record, store the records, run a job and finish in the
 * hand tool. SetHost has to come before OnInitDialog for the page's type, the finger option and
 * the tool tips to be filled in there.
 */
#include "imaging/CDlg_ImgOperator_AlphaBK.h"

#include <algorithm>

#include "dialogbase/DialogUnits.h"
#include "dialogbase/MainUiTexts.h"
#include "roles/BatchHost.h"
#include "config/BookModel.h"
#include "config/StoreBooks.h"
#include "config/UiTextTable.h"
#include "dialogbase/DialogSkin.h"
#include "dialogbase/ShowMessage.h"
#include "controls/SkinImage.h"
#include "roles/PagePreview.h"

namespace {

// Entry i of both lists belongs to m_tools[i], and CheckTool and kTips use the same index. A
// change of order has to be made in each of them.
constexpr int kToolIds[] = {1004, 1005, 1006, 1009};
constexpr const char16_t* kToolFolders[] = {u"curve\\add", u"curve\\remove", u"curve\\move", u"curve\\hand"};
constexpr char kBoxStyle[] =
    "QComboBox, QCheckBox { background: #464646; color: white; }"
    "QComboBox QAbstractItemView { background: #464646; color: white; }";

void SkinButton(controls::FButton& b, const std::u16string& folder) {
  b.SetImages(controls::SkinPath(folder + u"\\normal.png"), controls::SkinPath(folder + u"\\hover.png"),
              controls::SkinPath(folder + u"\\down.png"), controls::SkinPath(folder + u"\\disabled.png"));
}

// Reads the picture just for its size, so that the layout follows the skin; a missing or
// unreadable picture gives the fallback and the bar can still be laid out.
QSize SkinSize(const std::u16string& relative, QSize fallback) {
  const QImage image(QString::fromStdU16String(controls::SkinPath(relative)));
  return image.isNull() ? fallback : image.size();
}

}  // namespace

CDlg_ImgOperator_AlphaBK::CDlg_ImgOperator_AlphaBK()
    : ChildPanel(dlu::Size(363, 24), 0x464646),
      m_cmbPageType(this),
      m_btnAuto(this, 1008),
      m_btnRemoveAll(this, 1003),
      m_btnFlat(this, 1007),
      m_btnCancel(this, 1010),
      m_chkRemoveFinger(this),
      m_lblRemoveFinger(this, 1057) {
  static constexpr int separatorIds[] = {1014, 1011, 1012, 1013};
  for (int i = 0; i < 4; ++i) {
    m_separators[i].setParent(this);
    m_separators[i].SetDlgCtrlID(separatorIds[i]);
    m_tools[i].setParent(this);
    m_tools[i].SetDlgCtrlID(kToolIds[i]);
  }
  m_cmbPageType.setGeometry(dlu::Rect(4, 5, 60, 14));
  m_cmbPageType.setStyleSheet(kBoxStyle);
  m_chkRemoveFinger.setStyleSheet(kBoxStyle);
  // Qt sends activated for a choice by the user, even of the item already selected, and not for
  // setCurrentIndex. Choosing the same type again thus repeats the automatic dots, while filling
  // the box starts no job.
  QObject::connect(&m_cmbPageType, qOverload<int>(&QComboBox::activated), this,
                   [this](int) { OnCbnSelchangePageType(); });
}

CDlg_ImgOperator_AlphaBK::~CDlg_ImgOperator_AlphaBK() = default;

BOOL CDlg_ImgOperator_AlphaBK::OnInitDialog() {
  SkinButton(m_btnAuto, u"curve\\curveAuto");
  SkinButton(m_btnRemoveAll, u"curve\\RemoveAll");
  SkinButton(m_btnFlat, u"curve\\flat");
  SkinButton(m_btnCancel, u"Cancel");
  for (int i = 0; i < 4; ++i) {
    const std::u16string f = kToolFolders[i];
    m_tools[i].SetImages(controls::SkinPath(f + u"\\normal.png"), controls::SkinPath(f + u"\\normalSel.png"),
                         controls::SkinPath(f + u"\\hover.png"), controls::SkinPath(f + u"\\downSel.png"),
                         controls::SkinPath(f + u"\\disabled.png"));
    m_tools[i].SetParentMemDC(&m_memDC);
    m_separators[i].SetImage(controls::SkinPath(u"splitLine.png"));
    m_separators[i].SetParentMemDC(&m_memDC);
  }
  for (controls::FButton* b : {&m_btnAuto, &m_btnRemoveAll, &m_btnFlat, &m_btnCancel}) b->SetParentMemDC(&m_memDC);
  m_lblRemoveFinger.SetTextColor(0xFFFFFF);
  m_lblRemoveFinger.SetTextFormat(DT_LEFT);
  m_lblRemoveFinger.SetParentMemDC(&m_memDC);
  UpdateTexts();
  // UpdateTexts has laid out the bar once, but before the finger label got its text; this second
  // pass gives the label its real width and moves the tools after it.
  Layout();
  RegisterToolTips();
  LoadRemoveFinger();
  return TRUE;
}

void CDlg_ImgOperator_AlphaBK::Layout() {
  const QSize tool = SkinSize(u"curve\\add\\normal.png", QSize(22, 22));
  const QSize cancel = SkinSize(u"Cancel\\normal.png", tool);
  const QSize split = SkinSize(u"splitLine.png", QSize(2, 22));
  const int top = 2;
  const int splitTop = (height() - split.height()) / 2;
  // x is the first free column, here 5 px to the right of the page type box. The box must have its
  // final width before this runs, which is why FillPageTypeBox resizes it first.
  int x = m_cmbPageType.geometry().right() + 1 + 5;
  // Puts a widget gap px after x and moves x just past it. With x = 100, a gap of 1 and a width of
  // 22 it covers columns 101 to 122, and x becomes 123.
  auto place = [&](QWidget& w, QSize s, int gap, int y) {
    w.setGeometry(x + gap, y, s.width(), s.height());
    x = w.geometry().right() + 1;
  };
  place(m_separators[0], split, 0, splitTop);
  place(m_btnAuto, tool, 1, top);
  place(m_btnRemoveAll, tool, 0, top);
  place(m_separators[1], split, 1, splitTop);
  place(m_tools[0], tool, 1, top);
  place(m_tools[1], tool, 1, top);
  place(m_tools[2], tool, 1, top);
  place(m_separators[2], split, 1, splitTop);
  place(m_chkRemoveFinger, QSize(14, 14), 5, 10);
  // The text width plus 6 px, but at least 40: a text of 50 px gets 56, one of 20 px gets 40.
  const int labelWidth = std::max(40, m_lblRemoveFinger.fontMetrics().horizontalAdvance(
                                          QString::fromStdU16String(m_lblRemoveFinger.GetText())) + 6);
  m_lblRemoveFinger.setGeometry(x + 2, 6, labelWidth, 16);
  x = m_lblRemoveFinger.geometry().right() + 1;
  place(m_btnFlat, tool, 1, top);
  place(m_separators[3], split, 2, splitTop);
  place(m_tools[3], QSize(40, tool.height()), 3, top);
  place(m_btnCancel, cancel, 3, top);
  // The bar grows when its tools need more room, with 2 px to spare, but is not made narrower
  // again when shorter texts follow.
  if (x > width()) resize(x + 2, height());
}

void CDlg_ImgOperator_AlphaBK::OnCommand(int id) {
  switch (id) {
    case 1004: OnBnClickedAddDot(); break;
    case 1005: OnBnClickedRemoveDot(); break;
    case 1006: OnBnClickedMoveDot(); break;
    case 1009: OnBnClickedHand(); break;
    case 1003: OnBnClickedRemoveAll(); break;
    case 1008: OnBnClickedAuto(); break;
    case 1007: OnBnClickedFlat(); break;
    case 1010: OnBnClickedCancel(); break;
    default: break;
  }
}

// Checks one tool and unchecks the other three, as the radio buttons are not left to do this among
// themselves.
void CDlg_ImgOperator_AlphaBK::CheckTool(int index) {
  for (int i = 0; i < 4; ++i) m_tools[i].SetChecked(i == index);
}

void CDlg_ImgOperator_AlphaBK::OnBnClickedAddDot() {
  CheckTool(0);
  // m_host stands for both pointers here and in the other tools: SetHost clears m_curve when there
  // is no host, so a host must be given together with a valid curve.
  if (m_host) m_curve->AddCurveDot();
  m_bHandTool = false;
  // Undoes the disabling done by OnBnClickedRemoveAll, since there can be a curve to flatten along
  // again.
  m_btnFlat.SetDisabled(false);
}

void CDlg_ImgOperator_AlphaBK::OnBnClickedRemoveDot() {
  CheckTool(1);
  if (m_host) m_curve->RemoveCurveDot();
  m_bHandTool = false;
}

void CDlg_ImgOperator_AlphaBK::OnBnClickedMoveDot() {
  CheckTool(2);
  if (m_host) m_curve->MoveCurveDot();
  m_bHandTool = false;
}

void CDlg_ImgOperator_AlphaBK::OnBnClickedHand() {
  m_bHandTool = true;
  CheckTool(3);
  if (m_host) m_curve->ExitCurveMode();
}

void CDlg_ImgOperator_AlphaBK::OnBnClickedRemoveAll() {
  if (m_host) m_curve->RemoveCurve();
  m_bHandTool = false;
  // The hand handler sets m_bHandTool back to true, so after removing the curve the bar is in the
  // hand tool and not in one of the dot tools.
  OnBnClickedHand();
  // With the curve gone the flatten button is off until a dot is added or OnBnClickedAuto enables
  // it.
  m_btnFlat.SetDisabled(true);
}

void CDlg_ImgOperator_AlphaBK::SaveRecords() {
  BatchHost* main = m_host;
  // Quiet when there is no host or the save succeeds. The callers go on with their job even after
  // a failure has been told.
  if (!main || main->Store().SaveAll()) return;
  dialogs::ShowMessage(main->Window(), MainUiTexts()[UiTextId::MessageBox_Error],
                       MainUiTexts()[UiTextId::MessageBox_FailToSave], false, true);
}

void CDlg_ImgOperator_AlphaBK::OnBnClickedAuto() {
  const int item = m_cmbPageType.currentIndex();
  if (item < 0) return;
  const int type = m_cmbPageType.itemData(item).toInt();
  // Type 2 keeps the source: the curve is removed and no job runs.
  if (type == 2) {
    OnBnClickedRemoveAll();
    EnableTools(false);
    // EnableTools(false) has also switched off the type box and the flatten button. Both are
    // enabled again after it, in this order, or the user could not choose another type.
    m_cmbPageType.setEnabled(true);
    m_btnFlat.SetDisabled(false);
    return;
  }
  EnableTools(true);
  // Type 0 is the double page, so PaperType and the job get 1 for it and 0 for type 1;
  // ScanPaperType keeps the type itself.
  const bool spread = type == 0;
  BatchHost* main = m_host;
  PageRecord* page = main ? main->GetCurrentPage() : nullptr;
  if (!page) return;
  page->PaperType = spread;
  page->ScanPaperType = type;
  // The records are stored before the job rewrites the files, so that they
  // never contradict each other after a crash.
  SaveRecords();
  main->RunBusyJob({7, static_cast<BYTE>(spread), 1, 0, 0, 0});
  OnBnClickedHand();
  m_btnFlat.SetDisabled(false);
}

void CDlg_ImgOperator_AlphaBK::OnBnClickedFlat() {
  const int item = m_cmbPageType.currentIndex();
  if (item < 0) return;
  // Types 1 and 2 both count as not a spread here. The finger option is taken from the box as it
  // stands at the click, not from the store.
  const bool spread = m_cmbPageType.itemData(item).toInt() == 0;
  const bool removeFinger = m_chkRemoveFinger.isChecked();
  BatchHost* main = m_host;
  PageRecord* page = main ? main->GetCurrentPage() : nullptr;
  if (!page) return;
  page->PaperType = spread;
  SaveRecords();
  // Disabled for the length of the job, so that the button takes no second click while the page is
  // being flattened.
  m_btnFlat.setEnabled(false);
  main->RunBusyJob({11, static_cast<BYTE>(spread), static_cast<BYTE>(removeFinger), 1, static_cast<BYTE>(page->Seal), 0});
  OnBnClickedHand();
  m_btnFlat.setEnabled(true);
}

void CDlg_ImgOperator_AlphaBK::OnBnClickedCancel() {
  if (BatchHost* main = m_host) main->ShowCaptureControls();
}

// The casts bring the two button classes to their common base, as the list needs one element type.
// Cancel, the type box and the finger box are switched too, so a caller that wants one of them to
// stay usable has to enable it afterwards.
void CDlg_ImgOperator_AlphaBK::EnableTools(bool enable) {
  for (controls::FButtonBase* b : {static_cast<controls::FButtonBase*>(&m_btnRemoveAll),
                                   static_cast<controls::FButtonBase*>(&m_tools[0]),
                                   static_cast<controls::FButtonBase*>(&m_tools[1]),
                                   static_cast<controls::FButtonBase*>(&m_tools[2]),
                                   static_cast<controls::FButtonBase*>(&m_btnAuto),
                                   static_cast<controls::FButtonBase*>(&m_btnFlat),
                                   static_cast<controls::FButtonBase*>(&m_btnCancel),
                                   static_cast<controls::FButtonBase*>(&m_tools[3])}) {
    b->SetDisabled(!enable);
    b->update();
  }
  m_cmbPageType.setEnabled(enable);
  m_chkRemoveFinger.setEnabled(enable);
}

void CDlg_ImgOperator_AlphaBK::FillPageTypeBox() {
  const UiTextTable& t = MainUiTexts();
  const QSignalBlocker block(m_cmbPageType);
  m_cmbPageType.clear();
  // The item data is the page type that OnBnClickedAuto and OnBnClickedFlat read. It equals the
  // item's index, which lets the type be used as the index below; a new order would break that.
  m_cmbPageType.addItem(QString::fromStdU16String(t[UiTextId::ScanOperator_DoublePage]), 0);
  m_cmbPageType.addItem(QString::fromStdU16String(t[UiTextId::ScanOperator_SinglePage]), 1);
  m_cmbPageType.addItem(QString::fromStdU16String(t[UiTextId::ScanOperator_KeepSrc]), 2);
  BatchHost* main = m_host;
  const PageRecord* page = main ? main->GetCurrentPage() : nullptr;
  const int type = page ? page->ScanPaperType : 0;
  // A stored type outside 0..2, such as 5, selects the double page, as does having no current
  // page.
  m_cmbPageType.setCurrentIndex(type >= 0 && type <= 2 ? type : 0);
  // As wide as its longest name in the language shown; the tools follow.
  m_cmbPageType.ensurePolished();
  // Not narrower than the template's 60 units. The size hint is asked after the style sheet has
  // been applied, since that changes it.
  m_cmbPageType.resize(std::max(dlu::Rect(4, 5, 60, 14).width(), m_cmbPageType.sizeHint().width()),
                       m_cmbPageType.height());
  Layout();
}

// Unchecked without a host. A later click on the box is not written back to the store by this
// class.
void CDlg_ImgOperator_AlphaBK::LoadRemoveFinger() {
  BatchHost* main = m_host;
  m_chkRemoveFinger.setChecked(main && main->Store().IsRemoveFingerOn());
}

// Refilling the box also selects the type stored with the current page again, so a choice that was
// not stored is lost.
void CDlg_ImgOperator_AlphaBK::UpdateTexts() {
  FillPageTypeBox();
  m_lblRemoveFinger.SetText(MainUiTexts()[UiTextId::Setting_LabelRemoveFinger]);
  m_lblRemoveFinger.update();
}

namespace {

struct Tip {
  int index;  // 0..3 tools, 4 auto, 5 remove all, 6 flat, 7 cancel
  UiTextId text;
};
constexpr Tip kTips[] = {{4, UiTextId::Tooltip_Curve_AutoFlat},     {5, UiTextId::Tooltip_Curve_DelAllDot},
                         {0, UiTextId::Tooltip_Curve_AddDot},       {1, UiTextId::Tooltip_Curve_DelDot},
                         {2, UiTextId::Tooltip_Curve_MoveDot},      {6, UiTextId::Tooltip_Curve_FlatManual},
                         {3, UiTextId::Tooltip_Curve_BackToPageView}, {7, UiTextId::Tooltip_Cancel}};

}  // namespace

// Without a host the flag stays false, and a later UpdateToolTips with a host registers the tips
// then.
void CDlg_ImgOperator_AlphaBK::RegisterToolTips() {
  BatchHost* main = m_host;
  if (!main) return;
  // The order has to match Tip::index, here and in UpdateToolTips: the first entry of kTips has
  // index 4 and so belongs to m_btnAuto.
  QWidget* controls[] = {&m_tools[0], &m_tools[1], &m_tools[2], &m_tools[3],
                         &m_btnAuto,  &m_btnRemoveAll, &m_btnFlat, &m_btnCancel};
  for (const Tip& tip : kTips) main->AddToolTip(controls[tip.index], MainUiTexts()[tip.text]);
  m_bTipsRegistered = true;
}

void CDlg_ImgOperator_AlphaBK::UpdateToolTips() {
  BatchHost* main = m_host;
  if (!main) return;
  if (!m_bTipsRegistered) {
    RegisterToolTips();
    return;
  }
  QWidget* controls[] = {&m_tools[0], &m_tools[1], &m_tools[2], &m_tools[3],
                         &m_btnAuto,  &m_btnRemoveAll, &m_btnFlat, &m_btnCancel};
  for (const Tip& tip : kTips) main->UpdateToolTipText(controls[tip.index], MainUiTexts()[tip.text]);
}
