/*
 * Shows a source image and two results side by side and reruns background removal on the results
 * whenever the threshold changes. Slider, spin box and edit are kept in step, and their changes
 * meet in OnThresholdEdited, which hands the spin box's value to ApplyThreshold. That stores it in
 * the host's settings, runs the middle view's pass directly and posts the right view's to a
 * worker. The worker uses a view handle, so it must end before the views are destroyed.
 */
#include "imaging/CDlg_FlatPreview.h"

#include <QGuiApplication>
#include <algorithm>
#include <QRegularExpressionValidator>
#include <QScreen>

#include "dialogbase/DialogFunctions.h"
#include "dialogbase/MainUiTexts.h"
#include "roles/EditToolHost.h"
#include "config/AppSettings.h"
#include "config/CAppData.h"
#include "config/UiTextTable.h"
#include "dialogbase/DialogSkin.h"
#include "controls/SkinImage.h"
#include "imaging/core/BatchRules.h"
#include "pageview/view/PageView.h"
#include "win/messagebox.h"
#include "roles/PagePreview.h"

namespace {

// Heights kept free above and below the views. A 700 pixel window leaves them y 33 to 639.
constexpr int kTitleBand = 33, kControlBand = 61;

}  // namespace

// The views are taken only together with a host; without one, no view is created and RunPass
// returns -1.
CDlg_FlatPreview::CDlg_FlatPreview(EditToolHost* host, ViewWindows* views, QWidget* parent)
    : SkinnedDialog(parent, QSize(1100, 700)), m_host(host), m_views(host ? views : nullptr),
      m_lblCaption(this, 1005),
      m_btnClose(this, 1002),
      m_sldThreshold(Qt::Horizontal, this),
      m_edtThreshold(this),
      m_spnThreshold(this) {
  m_lblCaption.setGeometry(8, 8, 300, 18);
  m_btnClose.setGeometry(0, 0, 40, 25);
  m_sldThreshold.resize(300, 22);
  m_sldThreshold.setStyleSheet("QSlider { background: #464646; }");
  m_edtThreshold.resize(44, 22);
  m_edtThreshold.setAlignment(Qt::AlignCenter);
  m_edtThreshold.setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9]*"), &m_edtThreshold));
  m_spnThreshold.resize(18, 22);
  m_spnThreshold.setButtonSymbols(QAbstractSpinBox::UpDownArrows);
  // The up-down control holds the position; the slider follows it and it
  // rewrites its buddy's text, whose change stores and applies the value.
  QObject::connect(&m_sldThreshold, &QSlider::valueChanged, this, [this](int v) {
    // Moving the slider to 40 sets the spin box, whose handler writes "40" to the edit, and that
    // text change applies the value once. This test and the blocker in the next handler keep the
    // two from calling each other back.
    if (m_spnThreshold.value() != v) m_spnThreshold.setValue(v);
  });
  QObject::connect(&m_spnThreshold, qOverload<int>(&QSpinBox::valueChanged), this, [this](int v) {
    {
      const QSignalBlocker block(m_sldThreshold);
      m_sldThreshold.setValue(v);
    }
    m_edtThreshold.setText(QString::number(v));
  });
  QObject::connect(&m_edtThreshold, &QLineEdit::textChanged, this, [this] { OnThresholdEdited(); });
}

// The worker goes first because its callback uses the right view. After OnBnClickedClose the
// handles are 0 and the loop destroys nothing twice.
CDlg_FlatPreview::~CDlg_FlatPreview() {
  m_rightWorker.reset();
  ViewWindows* preview = m_views;
  for (int& view : m_hView) {
    if (view && preview) preview->DestroyView(view);
    view = 0;
  }
}

BOOL CDlg_FlatPreview::OnInitDialog() {
  resize(1100, 700);
  if (QScreen* screen = QGuiApplication::primaryScreen()) setGeometry(screen->availableGeometry());
  PaintBackgroundImage(u"bg_small_bigToolbar.png", 1, kTitleBand, 1, kControlBand);

  dialogs::SkinCloseButton(m_btnClose, &m_memDC);
  const std::u16string& caption = MainUiTexts()[UiTextId::ScanOperator_FlatDelBKPreview];
  m_lblCaption.SetText(caption.empty() ? u"Setting" : caption);
  m_lblCaption.SetTextColor(0xFFFFFF);
  m_lblCaption.SetTextFormat(0);
  m_lblCaption.SetFont(u"Tahoma", 10, FALSE, 0, 0);
  m_lblCaption.SetParentMemDC(&m_memDC);

  EditToolHost* main = m_host;
  const int t = imaging::FlatThreshold(main ? main->Settings().Threshold_FlatToBlackWhite : u"");
  {
    // Unblocked, setRange would lift a fresh spin box from 0 to 1 and send that 1 through the edit
    // into the settings.
    const QSignalBlocker a(m_spnThreshold), b(m_sldThreshold);
    m_spnThreshold.setRange(1, 100);
    m_spnThreshold.setValue(t);
    m_sldThreshold.setRange(1, 100);
    m_sldThreshold.setValue(t);
  }
  // Writing the start position counts as a change: t is stored back.
  m_edtThreshold.setText(QString::number(t));
  LayoutControls();

  ViewWindows* preview = m_views;
  if (preview) {
    const int top = kTitleBand, bottom = height() - kControlBand;
    // The source gets three tenths of the width and the results share the rest: at 1000 pixels the
    // columns are 300, 350 and 350 wide. The last one takes any rounding remainder.
    const int x1 = width() * 3 / 10;
    const int x2 = x1 + (width() - x1) / 2;
    const int xs[] = {0, x1, x2, width()};
    for (int i = 0; i < 3; ++i) {
      m_hView[i] = preview->CreateView(this, xs[i], top, xs[i + 1] - xs[i], bottom - top, i);
      preview->ShowView(m_hView[i], true);
    }
    preview->SetViewImage(m_hView[0], m_strSourcePath);
    preview->SetViewImage(m_hView[1], m_strLeftPath);
    preview->SetViewImage(m_hView[2], m_strRightPath);
  }
  // Created after the views have their images. The two first passes run directly, not through the
  // worker.
  m_rightWorker = std::make_unique<imaging::LatestValueWorker>([this](int v) { RunPass(m_hView[2], v); });
  RunPass(m_hView[1], t);
  RunPass(m_hView[2], t);
  return TRUE;
}

// In a window of 1100 by 700 the slider is at x 400, the edit at 710 and the spin box at 754, all
// at y 658.
void CDlg_FlatPreview::LayoutControls() {
  PlaceCloseButtonTopRight(this, &m_btnClose);
  m_lblCaption.resize(std::max(0, m_btnClose.x() - m_lblCaption.x() - 8), m_lblCaption.height());
  const int bandTop = height() - kControlBand;
  const int y = bandTop + (kControlBand - m_sldThreshold.height()) / 2;
  m_sldThreshold.move((width() - m_sldThreshold.width()) / 2, y);
  m_edtThreshold.move(m_sldThreshold.geometry().right() + 1 + 10, y);
  m_spnThreshold.move(m_edtThreshold.geometry().right() + 1, y);
}

void CDlg_FlatPreview::OnThresholdEdited() {
  // A typed number within range moves the up-down control; the value is
  // always the control's position.
  bool ok = false;
  const int typed = m_edtThreshold.text().toInt(&ok);
  if (ok && typed >= 1 && typed <= 100 && typed != m_spnThreshold.value()) {
    // Blocked so that the spin box does not rewrite the text while the operator is typing. The
    // slider is therefore moved here as well.
    const QSignalBlocker a(m_spnThreshold), b(m_sldThreshold);
    m_spnThreshold.setValue(typed);
    m_sldThreshold.setValue(typed);
  }
  // Empty text or 150 leaves the spin box alone, and its present value is applied again.
  ApplyThreshold(m_spnThreshold.value());
}

void CDlg_FlatPreview::ApplyThreshold(int value) {
  // Stored before the view check, so the setting is kept even when there are no views to update.
  if (EditToolHost* main = m_host)
    main->Settings().Threshold_FlatToBlackWhite = QString::number(value).toStdU16String();
  if (!m_hView[1] && !m_hView[2]) return;
  if (m_rightWorker) m_rightWorker->Post(value);
  RunPass(m_hView[1], value);
}

int CDlg_FlatPreview::RunPass(int view, int threshold) {
  ViewWindows* preview = m_views;
  return preview && view ? preview->ViewThresholdDelBack(view, threshold) : -1;
}

// Zeroing the handles makes a later ApplyThreshold return before any pass and leaves the
// destructor no views to destroy.
void CDlg_FlatPreview::OnBnClickedClose() {
  // The right view's pass ends before its view goes.
  if (m_rightWorker) m_rightWorker->Stop();
  ViewWindows* preview = m_views;
  for (int& view : m_hView) {
    if (view && preview) {
      preview->SetViewImage(view, u"");
      preview->DestroyView(view);
    }
    view = 0;
  }
  EndDialog(IDCANCEL);
}

void CDlg_FlatPreview::OnCommand(int id) {
  if (id == 1002) OnBnClickedClose();
}

LRESULT CDlg_FlatPreview::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_PAGEVIEW_ACTIVATE) {
    // wParam is compared with the position 0 to 2 that CreateView was given, so one view gets the
    // frame and the others lose it.
    const int index = static_cast<int>(wParam);
    if (ViewWindows* preview = m_views)
      for (int i = 0; i < 3; ++i)
        if (m_hView[i]) preview->DrawViewSelFrame(m_hView[i], i == index);
    return 0;
  }
  if (message == WM_PAGEVIEW_DBLCLK) return 0;
  return SkinnedDialog::WindowProc(message, wParam, lParam);
}
