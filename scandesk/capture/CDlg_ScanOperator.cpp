/*
 * Runs the tool bar of the camera view: it turns button presses into requests to the camera and
 * switches the bar between its idle and recording looks. Clicks arrive as command ids in
 * OnCommand, while captured pictures, timer ticks and the end of a refocus arrive as messages in
 * WindowProc. Host, camera and settings panel are looked up on use and may be absent. A picture is
 * fetched from the camera by its token, and both picture handlers finish with EndCapture on each
 * way out. Refocusing waits on a thread of its own, which the destructor wakes and joins.
 */
#include "capture/CDlg_ScanOperator.h"

#include <QMouseEvent>
#include <filesystem>
#include <initializer_list>
#include <utility>

#include "dialogbase/DialogUnits.h"
#include "dialogbase/MainUiTexts.h"
#include "dialogbase/PrivateMessages.h"
#include "dialogbase/UiMode.h"
#include "book/CDlg_FileList.h"
#include "book/CDlg_ImgPreview.h"
#include "roles/CaptureCamera.h"
#include "roles/CaptureChoices.h"
#include "capture/CaptureBoxes.h"
#include "capture/CameraMessages.h"
#include "capture/core/CameraModels.h"
#include "capture/core/Recording.h"
#include "config/AppSettings.h"
#include "config/BookModel.h"
#include "config/StoreBooks.h"
#include "config/UiTextTable.h"
#include "roles/CaptureToolbarHost.h"
#include "controls/SkinImage.h"
#include "jobs/CDlg_Waitting.h"
#include "win/paths.h"
#include "win/strings.h"

namespace {

constexpr UINT_PTR kRecordTimer = 1;

// The folder is relative to the skin folder and must hold the four state images under these fixed
// names.
void SkinButton(controls::FButton& b, const std::u16string& folder) {
  const std::u16string f = controls::SkinPath(folder + u"\\");
  b.SetImages(f + u"normal.png", f + u"hover.png", f + u"down.png", f + u"disabled.png");
}

// Falls back to the format name "jpg" when the encoder lookup fails. A null image gives false
// before anything is written, and a failed write gives false too, so callers need only the one
// test.
bool SaveJpeg(const QImage& image, const std::u16string& path) {
  std::string format;
  if (!CDlg_ImgPreview::GetEncoderClsid(u"jpg", &format)) format = "jpg";
  return !image.isNull() && image.save(QString::fromStdU16String(path), format.c_str());
}

}  // namespace

// These plain Qt buttons and boxes are wired to OnCommand by hand, so their clicks take the same
// road as the other controls' ids.
CDlg_ScanOperator::CDlg_ScanOperator() : ChildPanel(dlu::Size(300, 40), 0x464646) {
  for (auto [box, id] : {std::pair{&m_chkAutoFlat, 1015}, std::pair{&m_chkRemoveFinger, 1016}}) {
    box->setObjectName(QString::number(id));
    // The id is copied into the lambda, because the loop variable is gone by the time a click
    // comes.
    QObject::connect(box, &QCheckBox::clicked, this, [this, id = id] { OnCommand(id); });
  }
  for (auto [button, id] : {std::pair{&m_btnAutoScan, 1018}, std::pair{&m_btn1002, 1002}}) {
    button->setObjectName(QString::number(id));
    QObject::connect(button, &QPushButton::clicked, this, [this, id = id] { OnCommand(id); });
  }
}

// Null without a host, and possibly null with one, so callers test the result each time instead of
// keeping it.
CaptureCamera* CDlg_ScanOperator::Camera() const { return m_host ? m_host->CapturingCamera() : nullptr; }
CaptureChoices* CDlg_ScanOperator::Settings() const { return m_host ? m_host->CaptureSettings() : nullptr; }

// Tells the camera that the picture just delivered has been dealt with. The two picture handlers
// call it on failure as well as on success.
void CDlg_ScanOperator::EndCapture() const {
  if (CaptureCamera* camera = Camera()) camera->EndCapture();
}

// The refocus thread uses this object, so it has to end before the members go. The flag is set
// under the mutex so that the waiting thread cannot miss it, and the join is needed because
// destroying a joinable std::thread ends the program.
CDlg_ScanOperator::~CDlg_ScanOperator() {
  {
    std::lock_guard lock(m_refocusMutex);
    m_bClosing = true;
  }
  m_refocusWake.notify_all();
  if (m_refocusThread.joinable()) m_refocusThread.join();
}

// The result ends in a slash, so file names can be appended directly: "/data/app" gives
// "/data/app/~Temp/". An empty program folder gives the relative "~Temp/". The folder is not
// created here; the picture handlers do that before saving.
std::u16string CDlg_ScanOperator::WorkFolder() {
  std::u16string dir = win::Utf8ToUtf16(win::WritableProgramFolder());
  if (!dir.empty() && dir.back() != u'/') dir += u'/';
  return dir + u"~Temp/";
}

// False without a camera, so callers then follow the ordinary capture road.
bool CDlg_ScanOperator::StillGrabModel() const {
  CaptureCamera* camera = Camera();
  return camera && capture::CapturesByStillGrab(camera->GetCameraModel());
}

BOOL CDlg_ScanOperator::OnInitDialog() {
  PaintBackground();
  SkinButton(m_btnCapture, u"TakePicture");
  SkinButton(m_btnRotate, u"RotateVideo");
  SkinButton(m_btnRefocus, u"ReFocus");
  SkinButton(m_btnRecordStart, u"VideoSetting");
  SkinButton(m_btnRecordStop, u"VideoSetting\\StopVideo");
  m_lblTime.SetText(u"[00:00:00]");
  m_lblTime.SetFont(u"Tahoma", 14, TRUE, 0, 0);
  m_lblTime.SetTextColor(RGB(255, 255, 255));
  m_lblTime.SetTextFormat(DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  SkinButton(m_btnFlatPreview, u"FlatPreview");
  SkinButton(m_btnExit, u"SwitchToBrown");
  const std::u16string check = controls::SkinPath(u"CheckBox\\");
  m_chkCrop.SetImages(check + u"normal.png", check + u"Normal_Selected.png", check + u"hover.png",
                      check + u"Down_Selected.png", check + u"normal.png");
  CaptureToolbarHost* main = m_host;
  // ShowFlag is decimal text; a number above 0 ticks the box. OnCropFrameCheck writes the same
  // setting back as "1" or "0".
  m_chkCrop.SetChecked(main && win::ParseInt(main->Settings().ShowFlag) > 0);
  m_lblCrop.SetFont(u"Tahoma", 9, FALSE, 0, 0);
  m_lblCrop.SetTextColor(RGB(255, 255, 255));
  m_lblCrop.SetTextFormat(DT_LEFT | DT_VCENTER | DT_SINGLELINE);
  UpdateTexts();
  AddToolTips();
  LayoutButtons();
  LoadFlatOptions();
  // These controls stay out of sight although they are created, wired and given their state like
  // the rest.
  for (QWidget* never : std::initializer_list<QWidget*>{&m_btnExit, &m_btnFlatPreview, &m_chkAutoFlat,
                                                        &m_chkRemoveFinger, &m_btnAutoScan, &m_btn1002})
    never->hide();
  m_btnRecordStop.hide();
  m_lblTime.hide();
  CaptureCamera* camera = Camera();
  // A camera without a recorder keeps both record buttons on the bar, but disabled.
  if (camera && camera->LacksRecorder()) {
    m_btnRecordStart.SetDisabled(true);
    m_btnRecordStop.SetDisabled(true);
  }
  return TRUE;
}

void CDlg_ScanOperator::resizeEvent(QResizeEvent* e) {
  ChildPanel::resizeEvent(e);
  LayoutButtons();
}

void CDlg_ScanOperator::LayoutButtons() {
  // Each skinned button takes its image's size, centred vertically, from
  // left to right in the tool bar's order.
  int x = 10;
  // Places one control and moves x past it with a gap of 12: a 40 wide image at x = 10 leaves x at
  // 62. A control taller than the bar starts at 0 instead of at a negative offset.
  auto place = [&](QWidget& w, QSize s) {
    w.setGeometry(x, std::max(0, (height() - s.height()) / 2), s.width(), s.height());
    x += s.width() + 12;
  };
  auto sizeOf = [](controls::FButton& b) {
    // A missing skin image still leaves a 40 by 40 button to click.
    return b.NormalImage().isNull() ? QSize(40, 40) : b.NormalImage().size();
  };
  place(m_btnCapture, sizeOf(m_btnCapture));
  // Taken before place() moves x on, so that the stop button covers exactly the start button's
  // slot; only one of the two is shown at a time.
  const QRect record(x, std::max(0, (height() - sizeOf(m_btnRecordStart).height()) / 2),
                     sizeOf(m_btnRecordStart).width(), sizeOf(m_btnRecordStart).height());
  place(m_btnRecordStart, sizeOf(m_btnRecordStart));
  m_btnRecordStop.setGeometry(record);
  // The time label takes its text's width in its own font, so the running
  // time is never cut to an ellipsis.
  const int timeWidth = std::max(110, m_lblTime.fontMetrics().horizontalAdvance(QStringLiteral("[00:00:00]")) + 8);
  m_lblTime.setGeometry(x, 0, timeWidth, height());
  x += timeWidth + 10;
  m_chkCrop.setGeometry(x, (height() - 16) / 2, 18, 16);
  x += 20;
  m_lblCrop.setGeometry(x, 0, 80, height());
  x += 88;
  place(m_btnRotate, sizeOf(m_btnRotate));
  place(m_btnRefocus, sizeOf(m_btnRefocus));
  place(m_btnExit, sizeOf(m_btnExit));
  place(m_btnFlatPreview, sizeOf(m_btnFlatPreview));
}

void CDlg_ScanOperator::UpdateTexts() {
  const UiTextTable& t = MainUiTexts();
  m_lblCrop.SetText(t[UiTextId::ScanOperator_CropVideo]);
  m_lblCrop.update();
  m_chkAutoFlat.setText(QString::fromStdU16String(t[UiTextId::Setting_LabelAutoFlat]));
}

// The one table of tips serves both adding and updating, so a button entered here gets its tip and
// also follows a language change.
void CDlg_ScanOperator::ForEachToolTip(const std::function<void(QWidget*, UiTextId)>& apply) {
  const std::pair<QWidget*, UiTextId> tips[] = {
      {&m_btnCapture, UiTextId::ScanOperator_Scan},
      {&m_btnRecordStart, UiTextId::ScanOperator_StartVideo},
      {&m_btnRecordStop, UiTextId::ScanOperator_StopVideo},
      {&m_btnRotate, UiTextId::ScanOperator_RotateVideo},
      {&m_btnRefocus, UiTextId::ScanOperator_ReFocus},
      {&m_btnExit, UiTextId::ScanOperator_SwitchToBrown},
      {&m_btnFlatPreview, UiTextId::ScanOperator_FlatDelBKPreview},
  };
  for (const auto& [widget, text] : tips) apply(widget, text);
}

// Registers the tips with the host; UpdateToolTipTexts later only replaces their texts.
void CDlg_ScanOperator::AddToolTips() {
  CaptureToolbarHost* main = m_host;
  if (!main) return;
  const UiTextTable& t = main->UiTexts();
  ForEachToolTip([&](QWidget* w, UiTextId id) { main->AddToolTip(w, t[id]); });
}

void CDlg_ScanOperator::UpdateToolTipTexts() {
  CaptureToolbarHost* main = m_host;
  if (!main) return;
  const UiTextTable& t = main->UiTexts();
  ForEachToolTip([&](QWidget* w, UiTextId id) { main->UpdateToolTipText(w, t[id]); });
}

// Takes the ticks from the store, to which OnAutoFlatCheck and OnRemoveFingerCheck write them
// back. Without a host the boxes stay as they are.
void CDlg_ScanOperator::LoadFlatOptions() {
  CaptureToolbarHost* main = m_host;
  if (!main) return;
  m_chkAutoFlat.setChecked(main->Store().IsAutoFlatOn());
  m_chkRemoveFinger.setChecked(main->Store().IsRemoveFingerOn());
}

void CDlg_ScanOperator::ShowCameraButtons(bool show) {
  // Remembered because the end of a recording shows the whole button group again and must then
  // hide these two if they were hidden before.
  m_bCameraButtonsShown = show;
  m_btnRefocus.setVisible(show);
  m_btnRotate.setVisible(show);
}

void CDlg_ScanOperator::EnableCameraButtons(bool on) {
  for (QWidget* w : std::initializer_list<QWidget*>{&m_btnCapture, &m_btnRecordStart, &m_btnRotate, &m_btnRefocus,
                                                    &m_btnFlatPreview, &m_btnAutoScan})
    w->setEnabled(on);
}

// --- Capture --------------------------------------------------------------------

void CDlg_ScanOperator::OnBnClickedCapture() {
  CaptureToolbarHost* main = m_host;
  if (!main) return;
  // Process mode 4 is online recognition, which takes no pages into the book, so the operator gets
  // a message instead of a capture.
  if (win::ParseInt(main->Settings().TQProcessMode) == 4) {
    capture::ShowCaptureBox(main->Window(), main->UiTexts()[UiTextId::MessageBox_Tooltip],
                            u"Do not take photos in OCR option, please select other items!", false);
    return;
  }
  // Still-grab cameras are served by the main window through a posted message; no capture target
  // is passed on this road.
  if (StillGrabModel()) {
    ui::PostMessage(main->MessageWindow(), WM_GRAB_STILL, 0, 0);
    return;
  }
  CaptureChoices* settings = Settings();
  // Without a settings panel the page is appended (target 3). A target outside 0 to 3 is ignored
  // below.
  const int target = settings ? settings->CaptureTarget() : 3;
  if (target >= 0 && target <= 3) CaptureToTarget(target);
}

// The page views are emptied before the camera is asked for a picture, and this happens even when
// there is no camera. The target uses CaptureTarget's values: 0 insert before, 1 replace, 2 insert
// after, 3 append.
void CDlg_ScanOperator::CaptureToTarget(int target) {
  CaptureToolbarHost* main = m_host;
  if (!main) return;
  main->EmptyPageViews();
  if (CaptureCamera* camera = Camera()) camera->RequestCapture(target);
}

// --- Recording -----------------------------------------------------------------

void CDlg_ScanOperator::OnBnClickedRecordStart() {
  // A start while recording, or before the last stop ended, does nothing.
  if (!m_bRecordReady || m_bRecording) return;
  CaptureToolbarHost* main = m_host;
  CaptureCamera* camera = Camera();
  if (!main || !camera) return;
  // The recorder is started before any control changes, so a failure only has to reset the host's
  // record toggle.
  if (!camera->StartRecording()) {
    main->SetRecordToggle(false);
    return;
  }
  m_bRecording = true;
  main->SetRecordToggle(true);
  for (QWidget* w : std::initializer_list<QWidget*>{&m_btnCapture, &m_btnRefocus, &m_btnRotate, &m_chkCrop, &m_lblCrop})
    w->hide();
  // The call flips the frame instead of setting it, so a ticked box means the frame is taken off
  // here and put back by the matching call when recording stops. The box is hidden meanwhile and
  // keeps its tick for that second test.
  if (m_chkCrop.IsChecked()) camera->ToggleCropFrame();
  m_btnRecordStop.setGeometry(m_btnRecordStart.geometry());
  CaptureChoices* settings = Settings();
  if (settings) settings->ShowAutoScanButton(false);
  m_btnRecordStart.hide();
  m_btnRecordStop.show();
  m_lblTime.SetText(u"[00:00:00]");
  m_lblTime.show();
  m_lblTime.update();
  // The start time is set before the timer runs, since each tick computes its display from it.
  m_recordStart = m_clock();
  ui::SetTimer(GetSafeHwnd(), kRecordTimer, 1000);
  main->SetUiMode(uimode::kRecording);
  if (settings) settings->HideScanButtons();
}

// The time is measured from the start instead of counted per tick, so late or dropped timer
// messages do not make the display lag: a tick arriving 65.4 seconds after the start shows 65
// whole seconds.
void CDlg_ScanOperator::OnRecordTimer() {
  const auto elapsed = std::chrono::duration_cast<std::chrono::seconds>(m_clock() - m_recordStart).count();
  m_lblTime.SetText(capture::FormatRecordTime(elapsed));
  m_lblTime.update();
}

void CDlg_ScanOperator::OnBnClickedRecordStop() {
  // A stop while nothing records does nothing.
  if (!m_bRecordReady || !m_bRecording) return;
  // Lowered until StopRecording has returned. m_bRecording is cleared earlier, so in between this
  // flag alone keeps a new start out.
  m_bRecordReady = 0;
  CaptureToolbarHost* main = m_host;
  CaptureCamera* camera = Camera();
  for (QWidget* w : std::initializer_list<QWidget*>{&m_btnCapture, &m_btnRefocus, &m_btnRotate, &m_chkCrop, &m_lblCrop})
    w->show();
  const bool still = StillGrabModel();
  // The loop above has shown everything, so the camera buttons are hidden again for still-grab
  // cameras or when ShowCameraButtons had turned them off.
  if (still || !m_bCameraButtonsShown) {
    m_btnRefocus.hide();
    m_btnRotate.hide();
  }
  if (camera && m_chkCrop.IsChecked()) camera->ToggleCropFrame();
  m_btnRecordStart.setGeometry(m_btnRecordStop.geometry());
  CaptureChoices* settings = Settings();
  if (settings) settings->ShowAutoScanButton(true);
  m_btnRecordStart.show();
  m_btnRecordStop.hide();
  m_lblTime.hide();
  ui::KillTimer(GetSafeHwnd(), kRecordTimer);
  m_bRecording = false;
  if (main) {
    main->SetUiMode(uimode::kCapture);
    main->SetRecordToggle(false);
  }
  // Comes after the bar is back in its idle look; only then is m_bRecordReady raised and a new
  // recording possible.
  if (camera) camera->StopRecording();
  m_bRecordReady = 1;
  if (settings) settings->RestoreScanButtons();
}

// --- Crop frame, rotation, refocus ---------------------------------------------

void CDlg_ScanOperator::OnCropFrameCheck() {
  // The box must already hold its new state here, because the setting is taken from it while the
  // camera merely flips its frame.
  if (CaptureCamera* camera = Camera()) camera->ToggleCropFrame();
  if (CaptureToolbarHost* main = m_host) main->Settings().ShowFlag = m_chkCrop.IsChecked() ? u"1" : u"0";
}

// A click on the caption does not flip the box, so that is done here before the common handler
// runs.
void CDlg_ScanOperator::OnCropLabelClick() {
  m_chkCrop.SetChecked(!m_chkCrop.IsChecked());
  OnCropFrameCheck();
}

// Flips the frame alone; the box and the ShowFlag setting stay as they are.
void CDlg_ScanOperator::OnToggleCropFrame() {
  if (CaptureCamera* camera = Camera()) camera->ToggleCropFrame();
}

void CDlg_ScanOperator::OnRotateVideo() {
  if (CaptureCamera* camera = Camera()) camera->TurnPreviewLeft();
}

void CDlg_ScanOperator::OnRefocus() {
  CaptureCamera* camera = Camera();
  // The disabled state doubles as the busy mark: it lasts until WM_REFOCUS_DONE arrives, so a
  // second refocus cannot begin while the thread waits.
  if (!camera || m_btnRefocus.IsDisabled()) return;
  m_btnRefocus.SetDisabled(true);
  m_btnRefocus.setEnabled(false);
  // The previous thread has finished its work but is still joinable, and assigning a new thread
  // over a joinable one would end the program.
  if (m_refocusThread.joinable()) m_refocusThread.join();
  // The model is read now and passed by value, so the thread acts on the camera model that was
  // current at the click.
  m_refocusThread = std::thread(&CDlg_ScanOperator::RefocusThread, this, camera->GetCameraModel());
  camera->SetFocusAuto(true);
}

// Lets autofocus work for m_refocusWait, then ends it according to the model. Models 1 and 5 get
// automatic focus switched on once more and then off, 3 and 7 only off, and other models stay on
// automatic.
void CDlg_ScanOperator::RefocusThread(int model) {
  {
    std::unique_lock lock(m_refocusMutex);
    // True means the panel is closing: the thread leaves without touching the camera or posting to
    // the window.
    if (m_refocusWake.wait_for(lock, m_refocusWait, [this] { return m_bClosing; })) return;
  }
  if (CaptureCamera* camera = Camera()) {
    if (model == 1 || model == 5) {
      camera->SetFocusAuto(true);
      camera->SetFocusAuto(false);
    } else if (model == 3 || model == 7) {
      camera->SetFocusAuto(false);
    }
  }
  // Posted because Qt widgets may only be changed on the GUI thread; the handler in WindowProc
  // enables the button again.
  ui::PostMessage(GetSafeHwnd(), WM_REFOCUS_DONE);
}

void CDlg_ScanOperator::OnAutoFlatCheck() {
  if (CaptureToolbarHost* main = m_host) main->Store().SetAutoFlat(m_chkAutoFlat.isChecked() ? 1 : 0);
}

void CDlg_ScanOperator::OnRemoveFingerCheck() {
  if (CaptureToolbarHost* main = m_host) main->Store().SetRemoveFinger(m_chkRemoveFinger.isChecked() ? 1 : 0);
}

void CDlg_ScanOperator::OnAutoPageScan() {
  CaptureToolbarHost* main = m_host;
  if (!main) return;
  main->SetUiMode(uimode::kAutoScan);
  hide();
  main->LayoutCameraScale();
  main->ShowAutoScanPanel();
  if (CaptureCamera* camera = Camera()) camera->StartAutoPage();
}

void CDlg_ScanOperator::OnBnClickedExit() {
  hide();
  CaptureToolbarHost* main = m_host;
  if (!main) return;
  // Leaves edit mode only if the host is not already in preview mode, since the call is a toggle.
  if (!main->IsPreviewMode()) main->OnToggleEditMode();
  main->SetUiMode(uimode::kBrowsing);
  main->ReturnToCurrentPage();
}

// --- Captures for the flatten preview and the merge ---------------------------------

LRESULT CDlg_ScanOperator::OnCaptureToOperator(WPARAM token) {
  CaptureToolbarHost* main = m_host;
  CaptureCamera* camera = Camera();
  const QImage image = camera ? camera->TakeCapture(token) : QImage();
  if (image.isNull() || !main) {
    EndCapture();
    return -1;
  }
  const std::u16string dir = WorkFolder();
  const std::u16string source = dir + u"Source.jpg", left = dir + u"Left.jpg", right = dir + u"Right.jpg";
  std::error_code ec;
  std::filesystem::create_directories(win::Utf16ToUtf8(dir), ec);
  // Files left from an earlier run are removed first, so that the preview cannot pick up old left
  // or right pages if the job writes none.
  for (const auto& f : {source, left, right}) CDlg_FileList::DeleteFileIfExists(f);
  if (!SaveJpeg(image, source)) {
    EndCapture();
    return 0;
  }
  CaptureChoices* settings = Settings();
  // Page mode 0 is the double page that is split into halves. Without a settings panel the picture
  // counts as a single page.
  const BYTE doublePage = settings && settings->PageMode() == 0 ? 1 : 0;
  const BYTE removeFinger = main->Store().IsRemoveFingerOn() ? 1 : 0;
  const BYTE flatOption = settings && settings->GetFlatOptionFlag() ? 1 : 0;
  CDlg_Waitting wait(main->Window());
  wait.SetJobWithTexts(15, source, left, right, doublePage, removeFinger, 0, flatOption, 0);
  // Modal, so the preview opens only after the dialog has closed.
  wait.DoModal();
  main->OpenFlatPreview(source, left, right);
  // The work files go as soon as OpenFlatPreview returns, so it must be finished with them by
  // then.
  for (const auto& f : {source, left, right}) CDlg_FileList::DeleteFileIfExists(f);
  EndCapture();
  return 0;
}

// Collects two pictures over two calls, with the step count kept by the host. At count 0 the
// picture becomes the left file, the count goes to 1 and the result is -1, meaning not complete
// yet. At count 1 it becomes the right file, the merge opens on both, and the count returns to 0.
LRESULT CDlg_ScanOperator::OnCaptureToMerge(WPARAM token) {
  CaptureToolbarHost* main = m_host;
  CaptureCamera* camera = Camera();
  const QImage image = camera ? camera->TakeCapture(token) : QImage();
  if (image.isNull() || !main) {
    EndCapture();
    return -1;
  }
  const std::u16string dir = WorkFolder();
  const std::u16string left = dir + u"Left_ImageMerge.jpg", right = dir + u"Right_ImgeMerge.jpg";
  std::error_code ec;
  std::filesystem::create_directories(win::Utf16ToUtf8(dir), ec);
  const int count = main->MergeStep();
  // Only the first step clears old files; at the second one the left picture is already there and
  // must survive.
  if (count == 0) {
    CDlg_FileList::DeleteFileIfExists(left);
    CDlg_FileList::DeleteFileIfExists(right);
  }
  const std::u16string& target = count == 1 ? right : left;
  // A failed save leaves the count alone, so the next capture fills the same side.
  if (!SaveJpeg(image, target)) {
    EndCapture();
    return -1;
  }
  main->DeskewAndCropFile(target);
  main->SetMergeCaptureCount(count + 1);
  if (count + 1 < 2) {
    EndCapture();
    return -1;
  }
  main->OpenImageMerge(left, right);
  // Reset after the merge returns, so that the next capture starts a new pair on the left.
  main->SetMergeCaptureCount(0);
  CDlg_FileList::DeleteFileIfExists(left);
  CDlg_FileList::DeleteFileIfExists(right);
  if (CaptureChoices* settings = Settings()) settings->ShowAutoScanButton(true);
  show();
  EndCapture();
  return 0;
}

// --- Messages --------------------------------------------------------------------

void CDlg_ScanOperator::OnCommand(int id) {
  switch (id) {
    case 1011: OnBnClickedCapture(); break;
    case 1009: OnBnClickedRecordStart(); break;
    case 1010: OnBnClickedRecordStop(); break;
    case 1012: OnCropFrameCheck(); break;  // the box flipped itself
    case 1002: OnCropFrameCheck(); break;
    case 1003: OnCropLabelClick(); break;
    case 1008: OnToggleCropFrame(); break;
    case 1007: OnRotateVideo(); break;
    case 1013: OnRefocus(); break;
    case 1014: OnFlatPreviewCapture(); break;
    case 1015: OnAutoFlatCheck(); break;
    case 1016: OnRemoveFingerCheck(); break;
    case 1018: OnAutoPageScan(); break;
    case 1006: OnBnClickedExit(); break;
    default: break;
  }
}

void CDlg_ScanOperator::mousePressEvent(QMouseEvent* e) {
  // The visibility test matters while recording, when the caption is hidden: a press on its empty
  // place must not flip the crop frame.
  if (e->button() == Qt::LeftButton && m_lblCrop.isVisible() && m_lblCrop.geometry().contains(e->pos())) {
    OnCropLabelClick();
    return;
  }
  ChildPanel::mousePressEvent(e);
}

LRESULT CDlg_ScanOperator::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    // The timer id is not checked; the record timer is the one this panel starts.
    case WM_TIMER:
      OnRecordTimer();
      return 0;
    case WM_REFOCUS_DONE:
      m_btnRefocus.SetDisabled(false);
      m_btnRefocus.setEnabled(true);
      m_btnRefocus.update();
      return 0;
    // For both picture messages wParam is the token by which TakeCapture hands over the image.
    case WM_CAPTURE_TO_OPERATOR:
      return OnCaptureToOperator(wParam);
    case WM_CAPTURE_TO_MERGE:
      return OnCaptureToMerge(wParam);
    default:
      return ChildPanel::WindowProc(message, wParam, lParam);
  }
}
