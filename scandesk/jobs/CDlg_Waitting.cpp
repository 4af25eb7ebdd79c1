/*
 * Runs one long job on a worker thread while the GUI thread animates a GIF and paints the status
 * text. OnInitDialog prepares the host, the online state and the frames, then starts the timer and
 * last the worker. When the job is done, the next timer tick joins the worker and either posts
 * WM_CLOSE or keeps the window open with the list of problems. The worker reaches the GUI thread
 * by blocking sends, so pointers to its locals stay valid meanwhile. g_open, guarded by
 * g_openLock, lets the static progress callback find the open dialog.
 */
#include "jobs/CDlg_Waitting.h"

#include <pthread.h>

#include <QBuffer>
#include <QFile>
#include <QFontMetrics>
#include <QImageReader>
#include <QKeyEvent>
#include <QThread>
#include <QPainter>
#include <QPainterPath>
#include <QRegion>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <mutex>

#include "dialogbase/MainUiTexts.h"
#include "roles/JobsHost.h"
#include "config/AppSettings.h"
#include "config/StoreBooks.h"
#include "config/BookModel.h"
#include "dialogbase/DialogSkin.h"
#include "jobs/JobHost.h"
#include "jobs/PanelJobHost.h"
#include "jobs/online/OnlineJobDialogs.h"
#include "jobs/online/OnlineText.h"
#include "jobs/VxocrClient.h"
#include "controls/SkinImage.h"
#include "ui/gdi.h"
#include "win/paths.h"
#include "win/strings.h"
#include "config/LanguageMode.h"
#include "win/messagebox.h"
#include "win/reasons.h"

namespace {

// WPARAM points to a std::function on the sender's stack, so this message must be sent, never
// posted.
constexpr UINT WM_RUN_ON_GUI = WM_APP + 0x150;
// A frame delay of 0 would spin; frames last at least this long.
constexpr int kMinFrameDelayMs = 20;

// Held by OcrProgressCallback for the whole ShowProgress call, so the dialog cannot be
// unregistered in the middle of it. The mutex is not recursive: nothing called under it may lock
// it again.
std::mutex g_openLock;
CDlg_Waitting* g_open = nullptr;

// The frame delays of a GIF in hundredths of a second, from its graphic
// control extensions (the image reader substitutes its own value for 0).
std::vector<int> GifDelays(const QByteArray& gif) {
  std::vector<int> delays;
  const auto* b = reinterpret_cast<const unsigned char*>(gif.constData());
  const size_t n = static_cast<size_t>(gif.size());
  // The 13 bytes are the 6-byte signature and the 7-byte logical screen descriptor; blocks can
  // only start after them.
  if (n < 13 || gif.left(3) != "GIF") return delays;
  size_t at = 13;
  // A global colour table follows when bit 7 is set, with 3 bytes for each of 2^(n+1) colours.
  // Flags 0xF7 give n = 7, so 768 bytes are skipped and the blocks start at 781.
  if (b[10] & 0x80) at += 3u * (1u << ((b[10] & 7) + 1));
  int pending = 0;
  // Sub-blocks are a length byte and that many data bytes, ended by a zero length. In a truncated
  // file `at` runs past n, which also ends the outer loop.
  auto skipSubBlocks = [&] {
    while (at < n && b[at] != 0) at += 1u + b[at];
    ++at;
  };
  while (at < n) {
    if (b[at] == 0x21 && at + 1 < n) {
      // The delay is little-endian in bytes 4 and 5 of the extension: 0x0A 0x00 is 10 hundredths,
      // or 100 ms. It is kept until the image it applies to turns up.
      if (b[at + 1] == 0xF9 && at + 7 < n) pending = b[at + 4] | (b[at + 5] << 8);
      at += 2;
      skipSubBlocks();
    } else if (b[at] == 0x2C && at + 10 < n) {
      const unsigned char flags = b[at + 9];
      at += 10;
      // An image may carry a colour table of its own, sized like the global one; without this skip
      // its colours would be read as sub-block lengths.
      if (flags & 0x80) at += 3u * (1u << ((flags & 7) + 1));
      ++at;  // LZW minimum code size
      skipSubBlocks();
      delays.push_back(pending);
      // Reset so that an image without its own control extension counts as delay 0 rather than
      // inheriting the previous one.
      pending = 0;
    } else {
      // The trailer or an unknown byte ends the scan; the delays gathered so far are still
      // returned.
      break;
    }
  }
  return delays;
}

}  // namespace

CDlg_Waitting::CDlg_Waitting(QWidget* parent, JobsHost* panels)
    : SkinnedDialog(parent, QSize(200, 90)),
      closeButton(this, 1002),
      panels_(panels ? panels : dynamic_cast<JobsHost*>(parent)) {
  closeButton.SetCaption(u"Esc");
  // Each tick arms the next one with its own delay, so frames can last differently and the
  // animation ends simply by not arming it again.
  animation_.setSingleShot(true);
  QObject::connect(&animation_, &QTimer::timeout, this, [this] { Draw_GdiPlus(); });
}

CDlg_Waitting::~CDlg_Waitting() {
  // The job uses this object's members, so it has to end before they go; destroying a joinable
  // std::thread would also terminate the program.
  if (worker_.joinable()) worker_.join();
  ocrWorker.Stop();
  std::lock_guard<std::mutex> lock(g_openLock);
  if (g_open == this) g_open = nullptr;
}

void CDlg_Waitting::UseHost(std::unique_ptr<JobHost> host) {
  // ownedHost_ keeps the host alive, while SetHost receives only a raw pointer to it.
  ownedHost_ = std::move(host);
  SetHost(ownedHost_.get());
}

CDlg_Waitting* CDlg_Waitting::OpenDialog() {
  std::lock_guard<std::mutex> lock(g_openLock);
  return g_open;
}

void CDlg_Waitting::OcrProgressCallback(int percent) {
  std::lock_guard<std::mutex> lock(g_openLock);
  // A percentage that arrives when no dialog is registered is dropped.
  if (g_open) g_open->ShowProgress(percent);
}

void CDlg_Waitting::RunOnGuiThread(const std::function<void()>& task) {
  if (QThread::currentThread() == thread()) {
    task();
    return;
  }
  // The copy lives on the calling thread's stack; the send returns only after WindowProc has run
  // it.
  auto copy = task;
  SendMessage(WM_RUN_ON_GUI, reinterpret_cast<WPARAM>(&copy), 0);
}

void CDlg_Waitting::LoadAnimation() {
  frames_.clear();
  delays_.clear();
  QFile file(QString::fromStdString(win::Utf16ToUtf8(gifPath)));
  // The file is read once, and both the delay scan and the image reader work on the same bytes. An
  // unreadable file gives no frames, and the dialog then shows only its text.
  const QByteArray bytes = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  const std::vector<int> stored = GifDelays(bytes);
  QBuffer buffer;
  buffer.setData(bytes);
  buffer.open(QIODevice::ReadOnly);
  QImageReader reader(&buffer);
  while (reader.canRead()) {
    QImage frame = reader.read();
    if (frame.isNull()) break;
    const size_t i = frames_.size();
    frames_.push_back(std::move(frame));
    // Hundredths become milliseconds with the minimum applied: 10 gives 100, while 0 gives 20. A
    // frame beyond the scanned list takes the reader's delay.
    delays_.push_back(std::max(kMinFrameDelayMs, i < stored.size() ? stored[i] * 10 : reader.nextImageDelay()));
  }
  animationSize_ = frames_.empty() ? QSize(160, 10) : frames_.front().size();
}

BOOL CDlg_Waitting::OnInitDialog() {
  // A host set earlier through UseHost is kept; otherwise panels_ must not be null here.
  if (!host_) UseHost(std::make_unique<PanelJobHost>(*this, *panels_));
  cancelRequested = 0;
  jobDone = false;
  // The online jobs' easy handle lives as long as the dialog is open.
  online = std::make_unique<online::OnlineBusyState>(this, host_->Settings(), host_->Store(), &cancelRequested);
  online->client.transport.caFile = onlineCaFile;
  if (!online->curlHandle.Get()) MessageBoxW(nullptr, u"curl_easy_init failed", nullptr, MB_OK);
  SetProgressText(MainLanguageMode() == u"中文" ? u"处理中..." : u"Processing...");

  gifPath = win::Utf8ToUtf16(win::ResolveProgramPath("resource/image/loading/loading.gif"));
  LoadAnimation();
  // The margin is shared by both sides: with 40, the picture sits 20 pixels from each edge, and
  // the lower strip holds the status text.
  resize(animationSize_.width() + margin, animationSize_.height() + margin);
  FillBackground(0x464646);
  setWindowOpacity(225.0 / 255.0);
  Reshape();

  // The small close images; a skin without them lends the dialogs' own.
  const std::u16string suffix =
      win::FileExists(controls::ResolveSkinPath(controls::SkinPath(u"SystemButton\\close_normal_2.png"))) ? u"_2"
                                                                                                   : u"";
  dialogs::SkinCloseButton(closeButton, &m_memDC, suffix);
  const QSize image = closeButton.NormalImage().isNull() ? QSize(40, 40) : closeButton.NormalImage().size();
  // As wide as its caption needs, so that "Esc" stays on the button.
  const QFontMetrics caption(closeButton.CaptionFont(logicalDpiY()));
  // Half the skin image's width, or more if the caption needs it. Without an image the assumed 40
  // x 40 gives a button at least 20 wide and 20 high.
  const int buttonWidth =
      std::max(image.width() / 2, caption.horizontalAdvance(QString::fromStdU16String(closeButton.GetCaption())) + 4);
  closeButton.setGeometry(width() - buttonWidth - 2, 0, buttonWidth, image.height() / 2);
  WidenFor(ProgressText(), kRunningPoints);

  {
    std::lock_guard<std::mutex> lock(g_openLock);
    // Registered before the worker starts, so that the first progress report already finds the
    // dialog.
    g_open = this;
  }
  AnimationThread();
  // Started last, because the job uses the host, the flags and the online state set up above.
  worker_ = std::thread([this] { WorkerThread(); });
  return TRUE;
}

void CDlg_Waitting::WorkerThread() {
  pthread_setname_np(pthread_self(), "busy-job");
  ProcessWaittingModeJob();
  // Must stay the last step: once the GUI thread sees the flag it joins this thread, and that wait
  // blocks the interface.
  SetJobDone();
}

// Starts no thread, despite its name: it arms the timer with 0, so the first Draw_GdiPlus comes
// from the event loop.
void CDlg_Waitting::AnimationThread() {
  if (host_) host_->Log(u"Draw_GdiPlus() begin");
  closeButton.show();
  frame_ = 0;
  animation_.start(0);
}

// One step of the animation on the GUI thread: the next frame and the text,
// or, once the job is done, the final text.
void CDlg_Waitting::Draw_GdiPlus() {
  if (!IsJobDone()) {
    WidenFor(ProgressText(), kRunningPoints);
    update();
    // The timer also notices the end of the job, so it keeps ticking every 100 ms when there are
    // no frames.
    const int delay = delays_.empty() ? 100 : delays_[static_cast<size_t>(frame_)];
    if (!frames_.empty()) frame_ = (frame_ + 1) % static_cast<int>(frames_.size());
    animation_.start(delay);
    return;
  }
  if (worker_.joinable()) worker_.join();
  finalShown_ = true;
  if (host_) host_->Log(u"Draw_GdiPlus() end");
  if (ShouldStayOpen()) {
    // The operator reads what went wrong and closes the dialog.
    std::vector<std::u16string> lines = Problems();
    // Room for the lines OnPaint draws, 18 pixels each and at most 12: three problems add 3 * 18 +
    // 10 = 64 pixels to the height.
    const int extra = std::min<int>(static_cast<int>(lines.size()), 12);
    resize(std::max(width(), 520), height() + 18 * extra + 10);
    Reshape();
    closeButton.show();
    update();
    return;
  }
  closeButton.hide();
  WidenFor(ProgressText(), finalFontSize);
  update();
  // Posted, so OnClose runs from the event loop after this tick has returned.
  PostMessage(WM_CLOSE);
}

void CDlg_Waitting::Reshape() {
  QPainterPath rounded;
  rounded.addRoundedRect(QRectF(rect()), 2, 2);
  // The mask does not follow the window's size; without a new one after a resize, the added area
  // would stay clipped away.
  setMask(QRegion(rounded.toFillPolygon().toPolygon()));
  closeButton.move(width() - closeButton.width() - 2, 0);
}

void CDlg_Waitting::WidenFor(const std::u16string& text, int points) {
  const QFontMetrics fm(StatusFont(points));
  const int need = fm.horizontalAdvance(QString::fromStdU16String(text)) + margin;
  // The window only grows, so a shorter text does not make it jump back. For a need of 270 at
  // width 200, it moves 35 pixels left and widens by 70.
  if (need <= width()) return;
  // Grows about its centre, so that it stays where it was put.
  const QRect g = geometry();
  setGeometry(g.x() - (need - g.width()) / 2, g.y(), need, g.height());
  Reshape();
}

QFont CDlg_Waitting::StatusFont(int points) const {
  return ui::CreateFont(ui::PointFont(u"tahoma", points, 400, false, false, logicalDpiY()));
}

void CDlg_Waitting::DrawStatusText(QPainter& p, const std::u16string& text, const QRect& r, int points) {
  p.setFont(StatusFont(points));
  p.setPen(Qt::white);
  ui::DrawText(p, text, r, DT_SINGLELINE | DT_CENTER | DT_VCENTER);
}

void CDlg_Waitting::OnPaint(QPainter& p) {
  p.fillRect(rect(), ui::ColorFromRef(0x464646));
  const std::u16string text = ProgressText();
  if (finalShown_) {
    const std::vector<std::u16string> lines = Problems();
    // Without problems the final text fills the whole window; otherwise it becomes a heading above
    // the list.
    if (lines.empty()) {
      DrawStatusText(p, text, rect(), finalFontSize);
      return;
    }
    DrawStatusText(p, text, QRect(0, 4, width(), 30), 12);
    p.setFont(ui::CreateFont(ui::PointFont(u"tahoma", 9, 400, false, false, logicalDpiY())));
    int y = 40;
    const bool chinese = MainLanguageMode() == kChineseLanguageMode;
    for (size_t i = 0; i < lines.size() && i < 12; ++i, y += 18) {
      const std::string line = win::Utf16ToUtf8(lines[i]);
      p.drawText(QRect(10, y, width() - 20, 18), Qt::AlignLeft | Qt::AlignVCenter,
                 QString::fromStdString(chinese ? win::ReasonsInChinese(line) : line));
    }
    // With more than 12 problems, the dots take the row after the last one drawn, at y = 40 + 12 *
    // 18 = 256.
    if (lines.size() > 12) p.drawText(QRect(10, y, width() - 20, 18), Qt::AlignLeft, QStringLiteral("..."));
    return;
  }
  const int inset = margin / 2;
  if (!frames_.empty()) p.drawImage(QPoint(inset, inset), frames_[static_cast<size_t>(frame_)]);
  DrawStatusText(p, text, QRect(0, height() - inset, width(), inset), kRunningPoints);
}

void CDlg_Waitting::paintEvent(QPaintEvent*) {
  QPainter p(this);
  OnPaint(p);
}

LRESULT CDlg_Waitting::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  // Runs on the GUI thread while the sender waits, which keeps the pointer in wParam valid.
  if (message == WM_RUN_ON_GUI) {
    (*reinterpret_cast<std::function<void()>*>(wParam))();
    return 1;
  }
  if (message == WM_OCR_RESULT_READY) {
    OnOcrResultReady(*reinterpret_cast<const std::u16string*>(wParam));
    return 1;
  }
  if (message == WM_CLOSE) {
    // OnClose decides whether closing is allowed; the message is not passed on, so the base class
    // cannot end the dialog under a running job.
    OnClose();
    return 0;
  }
  return SkinnedDialog::WindowProc(message, wParam, lParam);
}

void CDlg_Waitting::OnCommand(int id) {
  if (id == 1002) OnCloseButton();
}

void CDlg_Waitting::keyPressEvent(QKeyEvent* e) {
  if (e->key() != Qt::Key_Escape) return SkinnedDialog::keyPressEvent(e);
  e->accept();
  if (!closing_) OnCloseButton();
}

// Before the final text is shown this only asks the job to stop; the window stays until the job
// has ended and a timer tick sees it. Afterwards it closes the dialog.
void CDlg_Waitting::OnCloseButton() {
  if (finalShown_) {
    OnClose();
    return;
  }
  RequestCancel();
  if (jobCode == 10 || jobCode == 13) {
    if (VxocrClient* addOn = panels_ ? panels_->OcrAddOn() : nullptr) addOn->Stop();
  }
  update();
}

void CDlg_Waitting::OnClose() {
  // The worker may still use the online state freed below, so a close request during the job is
  // ignored, as is a second one.
  if (closing_ || !IsJobDone()) return;
  closing_ = true;
  animation_.stop();
  {
    std::lock_guard<std::mutex> lock(g_openLock);
    if (g_open == this) g_open = nullptr;
  }
  if (host_) host_->Log(u"Dlg_Waitting OnClose()");
  online.reset();
  EndDialog(IDOK);
}

// --- OCR jobs ---------------------------------------------------------------------

int CDlg_Waitting::IntSetting(const std::u16string& value) const {
  // Parsing stops at the first character that is not part of a number: "12abc" gives 12, and an
  // empty or non-numeric text gives 0.
  const std::string text = win::Utf16ToUtf8(value);
  return static_cast<int>(std::strtol(text.c_str(), nullptr, 10));
}

// Maps the OCR code's fixed keys to interface texts. An unknown key, or one whose text is empty,
// is shown as it is.
void CDlg_Waitting::SetProgressText(const char* key) {
  static const std::pair<const char*, UiTextId> keys[] = {
      {"InitEngine", UiTextId::WaittingDlg_InitEngine}, {"Ocr", UiTextId::WaittingDlg_Ocr},
      {"Success", UiTextId::WaittingDlg_Success},       {"ExitEngine", UiTextId::WaittingDlg_ExitEngine},
      {"Fail", UiTextId::WaittingDlg_Fail},             {"Cancel", UiTextId::WaittingDlg_Cancel}};
  for (const auto& [name, id] : keys) {
    if (std::strcmp(name, key) != 0) continue;
    const std::u16string text = Text(id);
    SetProgressText(text.empty() ? win::Utf8ToUtf16(key) : text);
    return;
  }
  SetProgressText(win::Utf8ToUtf16(key));
}

void CDlg_Waitting::ResultReady(const std::u16string& path) {
  if (QThread::currentThread() == thread()) {
    OnOcrResultReady(path);
    return;
  }
  // Blocks until the operator has answered, so the reference to the caller's path stays valid.
  SendMessage(WM_OCR_RESULT_READY, reinterpret_cast<WPARAM>(&path), 0);
}

void CDlg_Waitting::OnOcrResultReady(const std::u16string& path) {
  if (!host_ || !win::FileExists(win::Utf16ToUtf8(path))) return;
  if (host_->MessageBox(Text(UiTextId::MessageBox_Tooltip), Text(UiTextId::MessageBox_OKOpenFileElseCancel),
                        true) == IDOK)
    host_->OpenWithShell(path);
}

void CDlg_Waitting::ReportFailure(bool initFailed, int code) {
  const std::u16string number = win::Utf8ToUtf16(std::to_string(code));
  AddProblem(initFailed ? u"The recognition engine did not start (code " + number + u")."
                        : u"The recognition failed (code " + number + u").");
}

void CDlg_Waitting::ReportBadSaveType(int saveType) {
  Fail(u"OcrSaveType " + win::Utf8ToUtf16(std::to_string(saveType)) +
       u" names no output format (0 to 3); nothing was recognised.");
}

void CDlg_Waitting::RunOcrJob(int job) {
  if (job == 13) RecognizePreviewPage();
  else RunOnlineJob(job);
}

void CDlg_Waitting::RecognizePreviewPage() {
  PageRecord* page = host_->CurrentPage();
  std::u16string active;
  const int mode = host_->PreviewActiveView(&active);
  const std::u16string source = OcrPageSource(mode, active, active, active);
  if (!page || source.empty() || !win::FileExists(win::Utf16ToUtf8(source))) {
    SetProgressText("Fail");
    return;
  }
  const int options = IntSetting(host_->Settings().TQOCROptions);
  const std::optional<std::u16string> output =
      host_->ChooseSaveFile(OcrSaveFilter(options), u"rtf", OcrProposedName(page->baseName, std::time(nullptr)));
  if (!output) {
    SetProgressText("Cancel");
    return;
  }
  // Checked before recognition starts, so that an output file in use is reported without running
  // the engine first.
  if (OcrOutputHeldOpen(*output)) {
    host_->MessageBox(Text(UiTextId::MessageBox_Warning), Text(UiTextId::MessageBox_FileHasOpenYet), false);
    return;
  }
  const size_t slash = output->find_last_of(u"/\\");
  const size_t dot = output->find_last_of(u'.');
  // A dot counts only after the last separator: "out.rtf" gives "rtf", while "a.b/out" gives an
  // empty extension.
  const std::u16string extension =
      dot == std::u16string::npos || (slash != std::u16string::npos && dot < slash) ? u"" : output->substr(dot + 1);
  ocrJobCount = 0;
  RunPageOcr(ocrWorker, *this, {OcrProgressCallback, OcrFormatFromExtension(extension), ocrLanguageText, options},
             source, *output);
}

void CDlg_Waitting::RunOcrExport(const OcrExportRequest& request) {
  OcrExportRequest r = request;
  // The request is copied because it is const; its progress target is replaced so that percentages
  // reach this dialog.
  r.progress = OcrProgressCallback;
  ocrLanguageText = OcrExportLanguage(r.tqocrOptions, r.exporOcrLanguage);
  RunExportOcr(ocrWorker, *this, r, &ocrJobCount);
}

// --- Online jobs ------------------------------------------------------------------

std::string CDlg_Waitting::GetAccessToken() { return online ? online::GetAccessToken(online->client) : std::string(); }

void CDlg_Waitting::RunOnlineJob(int job) {
  if (!online) return;
  online::OnlineClient& client = online->client;
  // These two jobs need no page, only the login dialog's fields; the registration writes its
  // result straight into m_nLoginResult.
  if (job == 28 || job == 29) {
    if (!onlineLogin) {
      Fail(u"The online login dialog is not open.");
      return;
    }
    if (job == 28) online::RequestSmsCode(client, onlineLogin->m_strPhone);
    else online::QuickRegister(client, onlineLogin->m_strPhone, onlineLogin->m_strCode, &onlineLogin->m_nLoginResult);
    return;
  }
  const std::optional<online::OnlinePage> page =
      online::ChooseOnlinePage(host_->SelectedNode(), online::WideToAnsi(host_->SelectedNodeDir()));
  // Without a usable page the job ends here, before any request is made.
  if (!page) return;
  host_->SelectPageInList(page->index);
  switch (job) {
    case 23: online::RunOnlineDocumentJob(client, *page); break;
    case 24: online::OnlineRecognizeInvoice(client, *page); break;
    case 25: online::OnlineRecognizeTicket(client, *page); break;
    case 26: online::OnlineRecognizeCard(client, *page); break;
    case 27: online::OnlineRecognizeFormula(client, *page); break;
    default: break;
  }
}
