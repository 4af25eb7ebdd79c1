// CDlg_FileList: the capture intake. A capture becomes one or more page
// files in the book's Source folder (straightened and cut in keep-the-
// picture mode), is flattened when automatic flattening is on, and is filed
// as page records; Config.xml is rewritten before the handler returns.
//
// In keep-the-picture mode with deskew on, the capture is straightened in
// memory and encoded once (workers turn the cut band by band while this
// thread encodes the bands); otherwise it is encoded once as it came. The
// files of a capture are each flushed before they are renamed into place,
// and their folders synced once, before Config.xml lists them.
#include <QCoreApplication>
#include <cstdio>
#include <QDateTime>
#include <QPainter>
#include <QThread>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>
#include <thread>

#include "dialogbase/UiMode.h"
#include "book/CDlg_FileList.h"
#include "config/PagePaths.h"
#include "dialogbase/DialogSkin.h"
#include "dialogbase/ShowMessage.h"
#include "book/PageFiles.h"
#include "book/PageJpegWriter.h"
#include "book/PageSelection.h"
#include "book/PreviewNotices.h"
#include "config/CAppData.h"
#include "controls/core/PageListLayout.h"
#include "imaging/CDlg_AutoDeskewAnimation.h"
#include "imaging/core/BlankPage.h"
#include "imaging/core/DeskewDetector.h"
#include "pageview/passes/ImageFile.h"
#include "roles/CaptureIntakeHost.h"
#include "roles/PageListHost.h"
#include "roles/PagePasses.h"
#include "roles/ScanOptions.h"
#include "roles/SelectedBook.h"
#include "win/atomicfile.h"
#include "win/paths.h"
#include "win/messagebox.h"
#include "win/strings.h"

namespace {

// printf-style text for the log.
template <class... Args>
std::string Fmt(const char* format, Args... args) {
  // Text longer than 511 characters is cut, not overflowed, because snprintf is given the buffer
  // size. The arguments pass through C varargs, so only plain values that match the format may be
  // given, never a std::string.
  char buffer[512];
  std::snprintf(buffer, sizeof buffer, format, args...);
  return buffer;
}

// Indexed by the stored ClrMode, 0 to 4, and not in rising order: ClrMode 3 gives 6 and ClrMode 4
// gives 5. ReadScanValues checks the range before it indexes.
constexpr int kColorCodes[] = {1, 2, 3, 6, 5};

using win::U8;
std::u16string U16(const std::string& s) { return win::Utf8ToUtf16(s); }

using win::WithSlash;

// Splits at either kind of slash, and a path without one comes back whole. FindPageByFile relies
// on this to compare paths that are written differently.
std::u16string FileNameOf(const std::u16string& path) {
  const size_t slash = path.find_last_of(u"/\\");
  return slash == std::u16string::npos ? path : path.substr(slash + 1);
}

// Splits at '/' only and drops the slash: "Book/Source/a.jpg" gives "Book/Source", a bare name
// gives an empty string.
std::string FolderOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

using win::Exists;

// Dots per metre to dots per inch, rounded: 11811 * 0.0254 = 299.9994, so 300. Zero or a negative
// density gives 0, which WriteJpeg takes as "not known".
int DpiOf(int dotsPerMeter) {
  return dotsPerMeter > 0 ? static_cast<int>(std::lround(dotsPerMeter * 0.0254)) : 0;
}

// The capture as a BGR matrix over its own pixels (a BGR888 capture is not
// copied); `holder` keeps the pixels alive.
cv::Mat BgrView(const QImage& image, QImage* holder) {
  *holder = image.format() == QImage::Format_BGR888 ? image : image.convertToFormat(QImage::Format_BGR888);
  // constBits() keeps QImage from detaching into a copy, so the matrix must only be read. The row
  // length is passed because QImage pads its rows, and a width that is no multiple of four would
  // otherwise come out sheared.
  return cv::Mat(holder->height(), holder->width(), CV_8UC3, const_cast<uchar*>(holder->constBits()),
                 static_cast<size_t>(holder->bytesPerLine()));
}

// The clock is read once, so date and time cannot fall on two sides of midnight. 14:07:09 and 42
// ms ends the name with "_140709_042.jpg". Two calls within one millisecond give the same name,
// which is why the callers test for an existing file.
std::u16string TimestampName() {
  const QDateTime now = QDateTime::currentDateTime();
  const QDate d = now.date();
  const QTime t = now.time();
  return win::Utf8ToUtf16(Fmt("%04d%02d%02d_%02d%02d%02d_%03d.jpg", d.year(), d.month(), d.day(), t.hour(),
                                      t.minute(), t.second(), t.msec()));
}

// Depth first, a node before its children; the first match wins and null means no such book.
BookNode* FindBookByCreateTime(BookNode* node, const std::u16string& createTime) {
  if (!node) return nullptr;
  if (node->type == kBookNodeBook && node->createTime == createTime) return node;
  for (BookNode* child : node->children)
    if (BookNode* found = FindBookByCreateTime(child, createTime)) return found;
  return nullptr;
}

// Compares file names only, so the folder part of either path does not matter. A null book gives
// null, which lets OnFlattenEnd pass on the result of a failed book search.
PageRecord* FindPageByFile(BookNode* book, const std::u16string& file) {
  if (!book) return nullptr;
  const std::u16string name = FileNameOf(file);
  for (PageRecord* p : book->pages)
    if (FileNameOf(p->filePath) == name) return p;
  return nullptr;
}

// The JPEG quality setting; 95 when it is out of range.
int JpegQuality(PageListHost* main) {
  // 1 to 100 pass unchanged; 0 and 101 both become 95, as does a missing host.
  const int quality = main ? win::ParseInt(main->Settings().ImageQuality) : 95;
  return quality <= 0 || quality > 100 ? 95 : quality;
}

// Cuts the box out of the turned capture into `cut` and writes it as the
// page file: turned band by band on workers while this thread encodes.
pagefiles::CutWrite WriteCutFile(const scandesk::imaging::DeskewDetector& detector, const cv::Mat& src, float angle,
                                 const int box[4], cv::Mat& cut, const std::string& target, int quality, int dpiX,
                                 int dpiY) {
  // A refusal here returns before the folder is made or the target is touched. The two failures
  // are kept apart because the caller tells the operator about kNotWritten only.
  if (detector.image_rotate_crop_rows(src, cut, angle, box[0], box[1], box[2], box[3], 0, 0) != 0)
    return pagefiles::CutWrite::kNotCut;
  if (!win::MakeDirectories(FolderOf(target))) return pagefiles::CutWrite::kNotWritten;
  return pagefiles::WriteStraightCutJpeg(detector, src, angle, box, cut, target, quality, dpiX, dpiY);
}

// Uses the error_code form of rename, so a failure comes back as false instead of an exception. An
// existing file at the target is replaced.
bool MoveFileOver(const std::u16string& from, const std::u16string& to) {
  std::error_code ec;
  std::filesystem::rename(std::filesystem::path(U8(from)), std::filesystem::path(U8(to)), ec);
  return !ec;
}

}  // namespace

// The scan choices for one capture, read once by ReadScanValues and then handed through the
// filing, so that each file cut from the same capture is recorded with the same values. The
// defaults hold when there is no host.
struct CDlg_FileList::ScanValues {
  int processType = 2;     // 0 double page, 1 single page, 2 keep the picture
  // Derived: true exactly when processType is 0.
  bool doublePage = false;
  bool flatOption = false;
  // Stays 1 when there are no scan choices and the stored ClrMode is outside 0 to 4.
  int colorCode = 1;
  // Picks the cut into several documents, and with it MultiDeskewCrop instead of DeskewCrop as the
  // setting that DeskewApplies asks.
  bool multi = false;
};

// --- Small services ------------------------------------------------------------------

std::u16string CDlg_FileList::LanguageMode() const {
  return m_host ? m_host->Settings().LanguageMode : std::u16string();
}

void CDlg_FileList::Log(const std::string& line) const {
  if (m_intake) m_intake->WriteLog(U16(line));
}

// On the GUI thread the task has run when this returns; from a worker it is only queued. A task
// must therefore capture its values by copy, since references to the caller's locals could be dead
// by the time it runs.
void CDlg_FileList::OnGuiThread(std::function<void()> task) {
  if (QThread::currentThread() == thread()) {
    task();
    return;
  }
  QMetaObject::invokeMethod(this, std::move(task), Qt::QueuedConnection);
}

// Returns only after the task has run, so capturing locals by reference is fine here. The direct
// call is required: a blocking queued call to the own thread would deadlock. For the same reason
// the GUI thread must not be blocked waiting for a worker that calls this.
void CDlg_FileList::OnGuiThreadAndWait(const std::function<void()>& task) {
  if (QThread::currentThread() == thread()) {
    task();
    return;
  }
  QMetaObject::invokeMethod(this, task, Qt::BlockingQueuedConnection);
}

// Queued even when called on the GUI thread, so the list changes only once control is back in the
// event loop, not in the middle of the caller's work.
void CDlg_FileList::PostThumbnailWritten(const std::u16string& thumbnailPath) {
  QMetaObject::invokeMethod(
      this, [this, thumbnailPath] { m_list.ThumbnailWritten(thumbnailPath); }, Qt::QueuedConnection);
}

// From a worker this returns before the message is shown. The host is read inside the task because
// the task can run later than the call.
void CDlg_FileList::Tell(const std::u16string& message) {
  OnGuiThread([this, message] {
    PageListHost* main = m_host;
    if (!main) return;
    dialogs::ShowMessage(main->Window(), main->UiTexts()[UiTextId::MessageBox_Tooltip], message, false,
                         false);
  });
}

// Looks the texts up when the task runs, so the text table is read on the GUI thread only.
void CDlg_FileList::TellText(UiTextId title, UiTextId text) {
  OnGuiThread([this, title, text] {
    PageListHost* main = m_host;
    if (!main) return;
    const UiTextTable& t = main->UiTexts();
    dialogs::ShowMessage(main->Window(), t[title], t[text], false, false);
  });
}

// Run by the destructor of CaptureScope, so it takes effect on early returns of a handler as well
// as after a filed capture.
void CDlg_FileList::EndCaptureGuards() {
  PageListHost* main = m_host;
  if (!main) return;
  m_intake->EndCapture();
  m_intake->SetCameraButtonBusy(false);
}

bool CDlg_FileList::GetEncoderClsid(const std::u16string& formatName, std::string* writerFormat) {
  return CAppData::GetEncoderClsid(formatName, writerFormat);
}

// fromScanPanel decides only where processType comes from: an append passes false and uses the
// stored setting, insert and replace pass true and use the panel when there is one. The flatten
// option, the colour code and the multi flag come from the panel whenever it exists. It reads the
// panel, so workers reach it through OnGuiThreadAndWait.
CDlg_FileList::ScanValues CDlg_FileList::ReadScanValues(bool fromScanPanel) const {
  ScanValues v;
  PageListHost* main = m_host;
  if (!main) return v;
  const AppSettings& s = main->Settings();
  const ScanOptions* scan = m_intake->ScanChoices();
  v.processType = fromScanPanel && scan ? scan->GetImageProcessType() : win::ParseInt(s.ImageProcessType);
  v.doublePage = v.processType == 0;
  v.flatOption = scan ? scan->GetFlatOptionFlag() : false;
  if (scan) {
    v.colorCode = scan->ColorCode();
  } else if (const int clr = win::ParseInt(s.ClrMode); clr >= 0 && clr <= 4) {
    // The range test above keeps the index inside the table; ClrMode 2 gives 3, for example.
    v.colorCode = kColorCodes[clr];
  }
  v.multi = scan && scan->IsMultiDeskewCropChecked();
  return v;
}

// Flips the side only while TQProcessMode is 1. The capture handlers return before this call for a
// null image, so such a capture leaves the side as it was.
void CDlg_FileList::ToggleIdCardSide() {
  PageListHost* main = m_host;
  if (!main) return;
  AppSettings& s = main->Settings();
  if (win::ParseInt(s.TQProcessMode) == 1) s.cardSideFlag = !s.cardSideFlag;
}

// When called from a worker the question is queued, and the filing returns -1 without waiting for
// the answer. Only an OK leads on to OnShowAttention.
void CDlg_FileList::ShowFlattenFailedMessage() {
  OnGuiThread([this] {
    PageListHost* main = m_host;
    if (!main) return;
    const UiTextTable& t = main->UiTexts();
    if (dialogs::ShowMessage(main->Window(), t[UiTextId::MessageBox_Warning], t[UiTextId::MessageBox_FlatFailTooltip],
                             true, false) == IDOK)
      m_intake->OnShowAttention();
  });
}

// --- Saving the capture ----------------------------------------------------------------

std::u16string CDlg_FileList::NewTimestampPath(const BookNode* node) {
  // An empty result means no path: no host or node, a folder the store refuses, or no free name
  // found. Callers must treat it as a failure; SaveImageEx does so by refusing an empty path.
  PageListHost* main = m_host;
  if (!main || !node) return {};
  // Captures and imports write into the book only through the store's check.
  StoreBooks& data = main->Store();
  const std::u16string folder = data.WritableNodeFolder(node);
  if (folder.empty()) {
    // The store leaves its reasons as notices; they are taken and shown here, since the caller
    // learns only that the path is empty.
    for (const std::u16string& notice : data.TakeNotices()) Tell(notice);
    return {};
  }
  const std::u16string dir = WithSlash(folder) + u"Source/";
  // The millisecond part tells captures apart; never reuse a name.
  for (int tries = 0; tries < 2000; ++tries) {
    // Nothing is created here: the name is merely found free and is taken once the caller writes
    // the file.
    std::u16string path = dir + TimestampName();
    if (!Exists(path)) return path;
    // Waiting a millisecond moves the clock on to the next name. With 2000 tries the search lasts
    // at least two seconds before it gives up.
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return {};
}

// Both ways of encoding end in the same notice on failure, so callers only pass the false on and
// need not tell the operator again.
bool CDlg_FileList::WriteJpeg(const cv::Mat& image, const std::u16string& path, int dpiX, int dpiY) {
  const int quality = JpegQuality(m_host);
  const std::string target = U8(path);
  if (image.type() == CV_8UC3) {
    // Encoded straight into the file's bytes, without a copy of them.
    const bool ok =
        win::MakeDirectories(FolderOf(target)) && pagefiles::WritePageJpeg(image, target, quality, dpiX, dpiY);
    if (!ok) Tell(previewnotice::FileNotWritten(LanguageMode(), path));
    return ok;
  }
  std::vector<uchar> bytes;
  bool ok = false;
  // imencode throws for a matrix it cannot encode; turned into false, that ends in the same notice
  // as a failed write.
  try {
    ok = !image.empty() && win::MakeDirectories(FolderOf(target)) &&
         cv::imencode(".jpg", image, bytes, {cv::IMWRITE_JPEG_QUALITY, quality});
  } catch (const cv::Exception&) {
    ok = false;
  }
  if (ok) {
    std::string jpeg(bytes.begin(), bytes.end());
    // The density is stamped only when both values are known, since DpiOf gives 0 for a missing
    // one.
    if (dpiX > 0 && dpiY > 0) pagefiles::StampJpegDensity(&jpeg, dpiX, dpiY);
    ok = win::WriteFileAtomically(target, jpeg).ok;
  }
  if (!ok) Tell(previewnotice::FileNotWritten(LanguageMode(), path));
  return ok;
}

// A null image fails silently; a real image without a usable path is told, because the operator
// would otherwise lose a capture without a word.
bool CDlg_FileList::SaveImageEx(const QImage& image, const std::u16string& path) {
  if (image.isNull() || path.empty()) {
    if (!image.isNull()) Tell(previewnotice::UnusablePath(LanguageMode(), path));
    return false;
  }
  Log(Fmt("SaveImageEx begin imageW:%d imageH:%d", image.width(), image.height()));
  // Has to stay in scope until WriteJpeg returns, since the matrix has no pixels of its own.
  QImage holder;
  const cv::Mat m = BgrView(image, &holder);
  return WriteJpeg(m, path, DpiOf(image.dotsPerMeterX()), DpiOf(image.dotsPerMeterY()));
}

// Fits the image into a fixed black canvas chosen by camera model, centred and with its
// proportions kept, so the saved file has the same pixel size whatever the size of the capture.
bool CDlg_FileList::SaveImageOnModelCanvas(const QImage& image, const std::u16string& path) {
  const int model = m_intake ? m_intake->CameraModelNumber() : 0;
  QSize canvas(4416, 3312);
  if (model >= 9 && model <= 12) canvas = QSize(4898, 3672);
  if (model == 13 || model == 14) canvas = QSize(4896, 3672);
  QImage out(canvas, QImage::Format_BGR888);
  out.fill(Qt::black);
  // A new QImage starts with a default density of its own. Without these two lines the file would
  // be stamped with that one instead of the capture's.
  out.setDotsPerMeterX(image.dotsPerMeterX());
  out.setDotsPerMeterY(image.dotsPerMeterY());
  // Keeps the divisions below from a zero size; such an image leaves the canvas black.
  if (image.width() > 0 && image.height() > 0) {
    // The smaller ratio wins, so nothing is cut off. An image of 2208 x 1000 on 4416 x 3312 has
    // the ratios 2 and 3.312: it is drawn at 4416 x 2000, with 656 black rows above and below.
    const double s = std::min(static_cast<double>(canvas.width()) / image.width(),
                              static_cast<double>(canvas.height()) / image.height());
    const QRectF target((canvas.width() - image.width() * s) / 2, (canvas.height() - image.height() * s) / 2,
                        image.width() * s, image.height() * s);
    // The painter ends with this block, before the canvas is read for saving.
    QPainter p(&out);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawImage(target, image);
  }
  return SaveImageEx(out, path);
}

// Names the file after the selected node, so it belongs on the GUI thread. The path is handed back
// even when the save fails and may then be empty; only the return value says whether there is a
// file.
bool CDlg_FileList::SaveImage_ByTimestamp(const QImage& image, std::u16string* path) {
  Log("SaveImage_ByTimestamp begin");
  PageListHost* main = m_host;
  if (!main) return false;
  *path = NewTimestampPath(main->GetSelectedNode());
  const AppSettings& s = main->Settings();
  const int model = m_intake->CameraModelNumber();
  // The canvas is for plain captures only: a known model other than 15, capture mode,
  // keep-the-picture, and both deskew settings and ShowFlag at 0. Anything else is saved at its
  // own size.
  if (model != 0 && model != 15 && main->GetUiMode() == uimode::kCapture &&
      win::ParseInt(s.ImageProcessType) == 2 && win::ParseInt(s.DeskewCrop) == 0 &&
      win::ParseInt(s.MultiDeskewCrop) == 0 && win::ParseInt(s.ShowFlag) == 0) {
    Log("SaveImage_ByTimestamp begin 1");
    const int index = std::max(0, win::ParseInt(s.ResolutionIndex));
    // Models 9 to 12 use the canvas at any resolution index, the others only at index 0. Model 13
    // with index 2 therefore falls through to the plain save. A negative index counts as 0.
    if (index == 0 || (model >= 9 && model <= 12)) {
      Log(Fmt("SaveImage_ByTimestamp begin nIndex:%d", index));
      return SaveImageOnModelCanvas(image, *path);
    }
  }
  const bool r = SaveImageEx(image, *path);
  Log(Fmt("SaveImage_ByTimestamp end ret: %d", r ? 1 : 0));
  return r;
}

// --- Deskew ------------------------------------------------------------------------------

bool CDlg_FileList::DeskewApplies(bool multi) const {
  PageListHost* main = m_host;
  if (!main) return false;
  Log("DeskewAndCrop begin");
  if (m_intake->ImageMergeFlag()) {
    Log("pMain->m_bImageMergeFlag == true");
    return false;
  }
  // The file import runs without deskew, whatever the stored values say.
  if (m_bImporting) return false;
  const AppSettings& s = main->Settings();
  const ScanOptions* scan = m_intake->ScanChoices();
  // The panel's choice goes before the stored one, since the operator may have changed it for this
  // capture.
  const int paperType = scan ? scan->GetImageProcessType() : win::ParseInt(s.ImageProcessType);
  if (paperType != 2) {
    Log("paperType != PaperType_KeepSrc");
    return false;
  }
  // The two settings are independent. With multi set, DeskewCrop 1 and MultiDeskewCrop 0 the
  // answer is false.
  if (multi ? win::ParseInt(s.MultiDeskewCrop) <= 0 : win::ParseInt(s.DeskewCrop) <= 0) {
    Log(multi ? "nMultiDeskew <= 0" : "nDeskew <= 0");
    return false;
  }
  return true;
}

// Finds the document or documents in src and writes each as a page file, the first under
// firstPath. True means at least one file was written and `files` lists them in detection order;
// on false the caller still has the uncut capture to fall back on. The density comes from m_nDpiX
// and m_nDpiY, which must be set before the call.
bool CDlg_FileList::CutDocuments(const cv::Mat& src, const std::u16string& firstPath, bool multi,
                                 std::vector<std::u16string>* files, bool animate) {
  files->clear();
  if (src.empty()) return false;
  const scandesk::imaging::DeskewDetector detector;
  // One box cut into `cut` and written; false when either fails (a file
  // that could not be written is told).
  auto writeCut = [&](float angle, const int* box, cv::Mat& cut, const std::u16string& path) {
    // Matrices other than 8-bit BGR are turned as a whole and written through WriteJpeg, which
    // tells its own failures. The band writer tells nothing, hence the notice further down.
    if (src.type() != CV_8UC3)
      return detector.image_rotate_crop(src, cut, angle, box[0], box[1], box[2], box[3]) == 0 &&
             WriteJpeg(cut, path, m_nDpiX, m_nDpiY);
    const pagefiles::CutWrite r =
        WriteCutFile(detector, src, angle, box, cut, U8(path), JpegQuality(m_host), m_nDpiX, m_nDpiY);
    if (r == pagefiles::CutWrite::kNotWritten) Tell(previewnotice::FileNotWritten(LanguageMode(), path));
    return r == pagefiles::CutWrite::kWritten;
  };
  if (!multi) {
    float angle = 0;
    cv::Point corners[4];
    int box[4] = {0, 0, 0, 0};
    Log("\tauto_rotate begin");
    if (detector.auto_rotate(src, &angle, corners, box, 0) != 0) return false;
    Log("\tauto_rotate end");
    // The box is left, top, right, bottom. An empty or reversed one is refused before it can
    // become a matrix size.
    if (box[2] <= box[0] || box[3] <= box[1]) return false;
    // The size follows from the box: {100, 50, 900, 1250} gives 1200 rows and 800 columns.
    cv::Mat cut(box[3] - box[1], box[2] - box[0], src.type());
    Log("\timage_rotate_crop begin");
    if (!writeCut(angle, box, cut, firstPath)) return false;
    Log(Fmt("\timage_rotate_crop end, nRet=%d", 0));
    files->push_back(firstPath);
    // The animation is a modal window, so a worker never opens it. The page file is already
    // written and listed by then, and how the animation ends does not change the result.
    if (animate && m_bDeskewAnimation && QThread::currentThread() == thread()) {
      PageListHost* main = m_host;
      CDlg_AutoDeskewAnimation animation(m_intake ? m_intake->DeskewAnimationHost() : nullptr,
                                         main ? main->Window() : nullptr);
      // The detector gives radians, the animation takes degrees: 0.05 becomes about 2.86.
      animation.SetDeskewAngle(static_cast<float>(angle / 3.141592653589793 * 180));
      animation.SetDeskewImage(cut, nullptr);
      animation.GetDeskewPreviewPoint(src.cols, src.rows, corners);
      animation.DoModal();
    }
    return true;
  }
  int count = 0;
  int reserved[scandesk::imaging::DeskewDetector::kMaxDocuments] = {};
  float angles[scandesk::imaging::DeskewDetector::kMaxDocuments] = {};
  cv::Point corners[4 * scandesk::imaging::DeskewDetector::kMaxDocuments];
  int boxes[4 * scandesk::imaging::DeskewDetector::kMaxDocuments] = {};
  Log("\tmultiAutoRotate begin");
  if (detector.multiAutoRotate(src, &count, reserved, angles, corners, boxes, 2) != 0 || count <= 0) return false;
  Log("\tmultiAutoRotate end");
  // The slash is kept. Without any slash npos + 1 wraps to 0 and the folder is empty, which still
  // gives a usable relative name.
  const std::u16string folder = firstPath.substr(0, firstPath.find_last_of(u'/') + 1);
  // The arrays hold kMaxDocuments entries, so a larger count is capped before it indexes them.
  for (int i = 0; i < std::min(count, scandesk::imaging::DeskewDetector::kMaxDocuments); ++i) {
    std::u16string path = firstPath;
    if (i > 0) {
      // Later documents need names of their own; the wait moves the clock past the name just used,
      // and the loop below covers names that are taken all the same.
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
      path = folder + TimestampName();
      while (Exists(path)) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        path = folder + TimestampName();
      }
    }
    // Four numbers per document: document 2 uses boxes[8] to boxes[11].
    const int* b = boxes + 4 * i;
    // An unusable box or a failed write ends the loop, but the files written so far stay listed
    // and count as a success.
    if (b[2] <= b[0] || b[3] <= b[1]) break;
    cv::Mat cut(b[3] - b[1], b[2] - b[0], src.type());
    Log("\timage_rotate_crop begin");
    if (!writeCut(angles[i], b, cut, path)) break;
    Log(Fmt("\timage_rotate_crop end, nRet=%d", 0));
    files->push_back(path);
  }
  return !files->empty();
}

// Turns one capture into files in the book's folder without touching the page records, which
// FileCaptureFiles adds afterwards. With deskew off, or when nothing could be cut, the result is
// one uncut file. On false nothing may be filed.
bool CDlg_FileList::WriteCaptureFiles(const QImage& image, BookNode* node, bool multi,
                                      std::vector<std::u16string>* files) {
  files->clear();
  if (image.isNull()) return false;
  // Set before the cut, because CutDocuments reads the density from these members.
  m_nDpiX = DpiOf(image.dotsPerMeterX());
  m_nDpiY = DpiOf(image.dotsPerMeterY());
  const bool deskew = DeskewApplies(multi);
  std::u16string path;
  if (!deskew) {
    // Import workers never read the tree; they file into the node given.
    PageListHost* main = m_host;
    // SaveImage_ByTimestamp names its file after the selected node, so it is used only when that
    // is the node given. The thread test comes first so that a worker never asks for the
    // selection.
    if (main && QThread::currentThread() == thread() && node == main->GetSelectedNode()) {
      if (!SaveImage_ByTimestamp(image, &path)) return false;
    } else {
      path = NewTimestampPath(node);
      if (!SaveImageEx(image, path)) return false;
    }
    files->push_back(path);
    return true;
  }
  path = NewTimestampPath(node);
  // Checked before the detection, so no time is spent on a cut that could not be stored.
  if (path.empty()) {
    Tell(previewnotice::UnusablePath(LanguageMode(), path));
    return false;
  }
  QImage holder;
  const cv::Mat src = BgrView(image, &holder);
  if (CutDocuments(src, path, multi, files, true)) {
    // Kept as the result of the latest deskew; the fallback below clears both, so a count of 0
    // means the picture was not cut.
    m_arrDeskewFiles = *files;
    m_nDeskewCount = static_cast<int>(files->size());
    return true;
  }
  // Nothing cut: the capture is filed as it came.
  Log("DeskewAndCrop end");
  m_arrDeskewFiles.clear();
  m_nDeskewCount = 0;
  if (!SaveImageEx(image, path)) return false;
  files->assign({path});
  return true;
}

// Works on a file already on disk and writes the cut over that same file. That is possible because
// the picture is held in memory before the write. When deskew does not apply or no document is
// found, the file stays as it is.
void CDlg_FileList::DeskewAndCrop(const std::u16string& file) {
  if (!DeskewApplies(false)) return;
  const pageview::LoadedImage loaded = pageview::LoadImageFile(U8(file));
  Log("2");
  if (loaded.image.empty()) {
    Log("DeskewAndCrop end");
    return;
  }
  m_nDpiX = static_cast<int>(std::lround(loaded.resolution.x));
  m_nDpiY = static_cast<int>(std::lround(loaded.resolution.y));
  cv::Mat src = loaded.image;
  // A grey picture is widened to BGR so that it takes the band-by-band way in CutDocuments, which
  // asks for CV_8UC3.
  if (src.channels() == 1) cv::cvtColor(src, src, cv::COLOR_GRAY2BGR);
  std::vector<std::u16string> files;
  CutDocuments(src, file, false, &files, true);
  Log("DeskewAndCrop end");
}

// The first document replaces the given file, the others get new names beside it. The members are
// cleared ahead of any test, so a skipped deskew does not leave the files of an earlier capture in
// them.
void CDlg_FileList::DeskewAndCropMulti(const std::u16string& file) {
  m_arrDeskewFiles.clear();
  m_nDeskewCount = 0;
  if (!DeskewApplies(true)) return;
  const pageview::LoadedImage loaded = pageview::LoadImageFile(U8(file));
  Log("2");
  if (loaded.image.empty()) return;
  m_nDpiX = static_cast<int>(std::lround(loaded.resolution.x));
  m_nDpiY = static_cast<int>(std::lround(loaded.resolution.y));
  cv::Mat src = loaded.image;
  if (src.channels() == 1) cv::cvtColor(src, src, cv::COLOR_GRAY2BGR);
  std::vector<std::u16string> files;
  CutDocuments(src, file, true, &files, false);
  m_arrDeskewFiles = files;
  m_nDeskewCount = static_cast<int>(files.size());
  Log("DeskewAndCrop end");
}

// --- Flatten and filing --------------------------------------------------------------------

int CDlg_FileList::FlattenDirect(const std::u16string& file, bool doublePage, bool flatOption) {
  PageListHost* main = m_host;
  if (!main) return -1;
  // The selection and the views follow the capture on the GUI thread before
  // the flatten, which works on the capture's file, reads them.
  OnGuiThreadAndWait([&] {
    main->SetFlattenEndHandler([this](const FlattenEnd& e) { OnFlattenEnd(e); });
    if (m_selection) m_selection->Captured(file);
  });
  return main->AutoFlatCurrentPage(main->Store().IsRemoveFingerOn() ? 1 : 0, doublePage ? 1 : 0, 0,
                                   flatOption ? 1 : 0, 0);
}

// Returns 0 both when automatic flattening is off and when the flatten succeeded, so callers
// handle the two alike. Only -1 makes FileCaptureFiles drop the file.
int CDlg_FileList::AutoFlatCapturedPage(const std::u16string& file, bool inBusyDialog, bool doublePage,
                                        bool flatOption, int extra) {
  PageListHost* main = m_host;
  if (!main || !main->Store().IsAutoFlatOn()) return 0;
  (void)extra;
  // Inside a busy dialog (an import job) the flatten runs on its worker;
  // otherwise it runs as the busy dialog's job 0. Only the GUI thread opens
  // a busy dialog: a job already on a worker flattens there.
  if (inBusyDialog || QThread::currentThread() != thread()) return FlattenDirect(file, doublePage, flatOption);
  main->SetFlattenEndHandler([this](const FlattenEnd& e) { OnFlattenEnd(e); });
  if (m_selection) m_selection->Captured(file);  // the flatten works on the capture's file
  // The order differs from the direct call: here the double-page flag comes before the
  // remove-finger flag, while AutoFlatCurrentPage takes remove-finger first. The leading 0 is the
  // job number.
  return main->RunBusyJob({0, static_cast<BYTE>(doublePage ? 1 : 0),
                           static_cast<BYTE>(main->Store().IsRemoveFingerOn() ? 1 : 0), 0,
                           static_cast<BYTE>(flatOption ? 1 : 0), 0});
}

void CDlg_FileList::RebindAfterLoad(BookNode* node) {
  OnGuiThread([this, node] {
    PageListHost* main = m_host;
    // Tested when the task runs, since the list may show another book by then; binding it to this
    // node's pages would show the wrong ones.
    if (!main || node != m_pBookNode) return;
    m_list.SetItems(&node->pages, CAppData::GetNodeFolderPath(node, main->BooksFolder()));
    UpdateButtonsAfterLoad();
  });
}

// Flattens and files each file in turn. Mode 0 appends, 1 inserts before the reference, 2 after
// it. The result is 0, or -1 at the first failed flatten; pages filed before that stay, so the
// capture handlers save the store afterwards.
int CDlg_FileList::FileCaptureFiles(const std::vector<std::u16string>& files, BookNode* node,
                                    const std::u16string& bookName, const ScanValues& v, int mode,
                                    PageRecord* reference, bool inBusyDialog) {
  PageListHost* main = m_host;
  if (!main) return -1;
  StoreBooks& data = main->Store();
  const int afterPosition = mode == 2 ? node->pages.Find(reference) + 1 : -1;
  for (const std::u16string& file : files) {
    // Compared after filing: an unchanged count means no flatten was started on a worker, so no
    // end report is to be expected for this page.
    const int started = main->StartedFlattens();
    const int f = AutoFlatCapturedPage(file, inBusyDialog, v.doublePage, v.flatOption, 0);
    if (f == -1) {
      main->EmptyViews(true, false, false);
      // No record exists for this file yet, so it is deleted rather than left in the folder
      // without a page.
      DeleteFileIfExists(file);
      ShowFlattenFailedMessage();
      return -1;
    }
    // -2, -3 and -4: the flatten told the operator; the capture stays filed.
    // The book's pages change on the GUI thread, which paints them.
    PageRecord* page = nullptr;
    // Has to wait, because the task fills `page` through a reference and the code below reads it.
    OnGuiThreadAndWait([&] {
      if (mode == 0) {
        page = data.AppendPageFile(file, node, bookName, v.doublePage, v.flatOption, false, v.processType,
                                   v.colorCode);
      } else {
        main->EmptyViews(true, false, false);
        // The reference is looked up again for each file, as an insert ahead of it moves it down.
        // A reference that is gone gives a negative index, which becomes 0, the start of the book.
        const int position = mode == 1 ? std::max(0, node->pages.Find(reference)) : afterPosition;
        page = data.InsertPageFile(file, node, position, bookName, v.doublePage, v.flatOption, false,
                                   v.processType, v.colorCode);
      }
    });
    RebindAfterLoad(node);
    // A flatten that ended before returning (or none) leaves the page
    // finished now; a worker's end runs the test when it reports.
    if (page && f == 0 && main->StartedFlattens() == started) {
      // The id is kept, not the pointer: when queued, the task may run after the page was removed,
      // and then it simply finds no match.
      const int id = page->id;
      OnGuiThread([this, node, id] {
        for (PageRecord* p : node->pages)
          if (p->id == id) {
            if (CheckBlankPageOf(node, p) != 0)
              if (m_host) m_host->Store().SaveAll();
            // Needed for more than speed: CheckBlankPageOf may have deleted the page and shortened
            // the list this loop walks.
            break;
          }
      });
    }
  }
  return 0;
}

// Finishes pages whose flatten ended later, on a worker. Book and page are looked up by creation
// time and file name, so one removed in the meantime is just not found. A failed flatten skips the
// blank test.
void CDlg_FileList::OnFlattenEnd(const FlattenEnd& end) {
  if (end.result != 0) return;
  PageListHost* main = m_host;
  if (!main) return;
  BookNode* book = FindBookByCreateTime(main->Store().GetRootNode(), end.bookCreateTime);
  PageRecord* page = FindPageByFile(book, end.source);
  if (page && CheckBlankPageOf(book, page) != 0) main->Store().SaveAll();
}

// Writes and files one capture at the end of the given book; it can run on a worker as well as on
// the GUI thread. It does not save the store, which is left to the caller.
int CDlg_FileList::AppendFile(const QImage& image, BookNode* node, const std::u16string& folder,
                              const std::u16string& bookName, bool inBusyDialog) {
  (void)folder;
  // The second screen plays its loading animation while the append runs,
  // on every way out of it too.
  struct BusyScope {
    CaptureIntakeHost* intake;
    ~BusyScope() {
      if (intake) intake->SetSecondScreenBusy(false);
    }
  } const busy{m_intake};
  if (m_intake) m_intake->SetSecondScreenBusy(true);
  Log("AppendFile begin");
  // Only a book node holds pages, so anything else is refused before a file is written.
  if (!node || node->type != kBookNodeBook) {
    Tell(previewnotice::NotABook(LanguageMode()));
    return -1;
  }
  ScanValues v;
  // The panel and settings are read on the GUI thread; the wait makes the by-reference capture of
  // v valid.
  OnGuiThreadAndWait([&] { v = ReadScanValues(false); });
  std::vector<std::u16string> files;
  if (!WriteCaptureFiles(image, node, v.multi, &files)) return -1;
  const int r = FileCaptureFiles(files, node, bookName, v, 0, nullptr, inBusyDialog);
  OnGuiThread([this] { RedrawList(); });
  Log("AppendFile end");
  return r;
}

// --- The capture handlers ---------------------------------------------------------------------

namespace {

// Ends the capture on every way out of a handler.
struct CaptureScope {
  // The handlers declare this first. Locals are destroyed in reverse order, so the capture is
  // reported as ended only after the other locals, the deferred folder syncs among them, are gone.
  explicit CaptureScope(std::function<void()> end) : end_(std::move(end)) {}
  ~CaptureScope() { end_(); }
  std::function<void()> end_;
};

}  // namespace

// Appends to the selected book. The flatten runs directly and not as a busy job, because
// AppendFile is told it is already inside a busy dialog.
LRESULT CDlg_FileList::Custom_ScanAppend_ImgBack(const QImage& image) {
  CaptureScope scope([this] { EndCaptureGuards(); });
  const win::DeferredFolderSyncs durable;  // each folder synced once, before Config.xml
  Log("Custom_ScanAppend_ImgBack begin");
  PageListHost* main = m_host;
  if (image.isNull()) {
    Log("pbmp == NULL");
    return -1;
  }
  BookNode* node = main ? main->GetSelectedNode() : nullptr;
  if (!node) {
    Log("parr == NULL");
    return -1;
  }
  const int r = AppendFile(image, node, main->GetSelectedNodeSourceDir(),
                           main->GetSelectedItemText(), true);
  Log(Fmt("AppendFile ret:%d", r));
  // The list follows to the new page only if the book filed into is the one on show; otherwise the
  // selection would jump in an unrelated book.
  if (r == 0 && node == m_pBookNode) {
    m_list.ScrollToEnd();
    m_list.SelectLastItem();
    TrackPage(m_list.GetCurrentItem());
  }
  main->Store().SaveAll();
  Log("Custom_ScanAppend_ImgBack end");
  ToggleIdCardSide();
  return 0;
}

// Inserts the capture next to the current page. All refusals come before WriteCaptureFiles, so a
// refused insert leaves no file behind.
LRESULT CDlg_FileList::OnScanInsert(const QImage& image, bool after) {
  CaptureScope scope([this] { EndCaptureGuards(); });
  const win::DeferredFolderSyncs durable;
  PageListHost* main = m_host;
  if (!main) return -1;
  PageRecord* reference = GetCurrentPage();
  if (!reference) {
    TellText(UiTextId::MessageBox_Tooltip, UiTextId::MessageBox_NoImageSelected);
    return -1;
  }
  BookNode* node = main->GetSelectedNode();
  if (image.isNull() || !node) return -1;
  // The reference page comes from the list on show, so its position means something only when the
  // selected node is that same book.
  if (node->type != kBookNodeBook || node != m_pBookNode) {
    Tell(previewnotice::NotABook(LanguageMode()));
    return -1;
  }
  const ScanValues v = ReadScanValues(true);
  std::vector<std::u16string> files;
  if (!WriteCaptureFiles(image, node, v.multi, &files)) return -1;
  const int r = FileCaptureFiles(files, node, main->GetSelectedItemText(), v, after ? 2 : 1, reference,
                                 true);
  m_list.UpdateScrollBars();
  UpdateButtonsAfterLoad();
  RedrawList();
  // Pages filed before a failure are kept, so they are stored too.
  main->Store().SaveAll();
  if (r != 0) return -1;
  ToggleIdCardSide();
  return 0;
}

LRESULT CDlg_FileList::OnScanInsertBefore(const QImage& image) { return OnScanInsert(image, false); }
LRESULT CDlg_FileList::OnScanInsertAfter(const QImage& image) { return OnScanInsert(image, true); }

LRESULT CDlg_FileList::OnScanReplacePage(const QImage& image) {
  CaptureScope scope([this] { EndCaptureGuards(); });
  if (image.isNull()) return -1;
  // Keeps its own deferred folder syncs, so none are opened in this handler.
  ReplacePageImage(image);
  ToggleIdCardSide();
  return 0;
}

// Puts one file in the place of one page. The old page is deleted only after the flatten has not
// failed, so a failure with -1 keeps it. `stop` tells the caller to end the whole replacement; a
// null result without it means only that no new record was made.
PageRecord* CDlg_FileList::ReplaceOne(PageRecord* target, const std::u16string& file, BookNode* node,
                                      const std::u16string& bookName, const ScanValues& v, bool* stop) {
  PageListHost* main = m_host;
  *stop = false;
  // Taken before the delete, since the new page goes into the same slot and the old record can no
  // longer be looked up afterwards.
  const int position = m_list.FindItemIndex(target);
  if (position < 0) {
    *stop = true;
    return nullptr;
  }
  // A page that had a left half on disk is flattened again even when automatic flattening is off,
  // so its replacement is processed like the page it stands in for.
  const bool hadHalves =
      Exists(WithSlash(main->GetSelectedNodeProcessedDir()) + target->baseName + u"_left.jpg");
  const int started = main->StartedFlattens();
  int f = 0;
  bool flattened = false;
  if (hadHalves || main->Store().IsAutoFlatOn()) {
    flattened = true;
    f = FlattenDirect(file, v.doublePage, v.flatOption);
    if (f == -1) {
      ShowFlattenFailedMessage();
      *stop = true;
      return nullptr;
    }
  }
  // FlattenDirect has already moved the selection to the file; this does it for the case without a
  // flatten.
  if (!flattened && m_selection) m_selection->Captured(file);
  DeletePage(target);
  PageRecord* page = main->Store().InsertPageFile(file, node, position, bookName, v.doublePage, v.flatOption,
                                                  false, v.processType, v.colorCode);
  m_list.SetItems(&node->pages, CAppData::GetNodeFolderPath(node, main->BooksFolder()));
  // Same rule as in FileCaptureFiles: test now only if no worker flatten is pending. With one
  // pending, OnFlattenEnd runs the test.
  if (page && f == 0 && (!flattened || main->StartedFlattens() == started)) CheckBlankPageOf(node, page);
  return page;
}

// Replaces one page, or in multi mode several, with the documents of one capture. It saves the
// store once at the end, also when the loop stopped early, so the replacements already made are
// kept.
void CDlg_FileList::ReplacePageImage(const QImage& image) {
  PageListHost* main = m_host;
  if (!main) return;
  const win::DeferredFolderSyncs durable;
  const ScanValues v = ReadScanValues(true);
  BookNode* node = main->GetSelectedNode();
  if (node && (node->type != kBookNodeBook || node != m_pBookNode)) {
    Tell(previewnotice::NotABook(LanguageMode()));
    return;
  }
  const std::u16string bookName = main->GetSelectedItemText();
  std::vector<PageRecord*> targets;
  if (!v.multi) {
    // Checked before the save, so no unfiled picture is left behind.
    PageRecord* current = GetCurrentPage();
    if (!current) {
      TellText(UiTextId::MessageBox_Tooltip, UiTextId::MessageBox_NoImageSelected);
      return;
    }
    if (!node) return;
    targets.push_back(current);
  } else {
    if (!node) return;
    // The ticked pages of this book, in list order: document i replaces the i-th.
    for (int i = 0; i < m_list.GetCount(); ++i)
      if (PageRecord* p = m_list.GetItemAt(i); p && p->isChecked) targets.push_back(p);
  }
  std::vector<std::u16string> files;
  if (!WriteCaptureFiles(image, node, v.multi, &files)) return;
  // With nothing ticked and a single document found, the current page is the target, as in single
  // mode.
  if (v.multi && targets.empty() && files.size() == 1)
    if (PageRecord* current = GetCurrentPage()) targets.push_back(current);
  // Each document needs a target, or none is replaced. Surplus targets are left alone: three
  // ticked pages and two documents replace the first two.
  if (targets.size() < files.size()) {
    TellText(UiTextId::MessageBox_Tooltip, UiTextId::MessageBox_NoImageSelected);
    return;
  }
  PageRecord* last = nullptr;
  for (size_t i = 0; i < files.size(); ++i) {
    bool stop = false;
    PageRecord* page = ReplaceOne(targets[i], files[i], node, bookName, v, &stop);
    if (stop) break;
    if (page) last = page;
  }
  // The view moves to the last page that was really replaced; if none was, it stays where it is.
  if (last) {
    PageRecord* shown = SelectPageAt(m_list.FindItemIndex(last));
    if (shown) {
      ShowPage(shown);
      s_nLastShownPageId = shown->id;
    }
  }
  m_list.UpdateScrollBars();
  RedrawList();
  main->Store().SaveAll();
}

void CDlg_FileList::QueueReplaceTarget(PageRecord* page) {
  // The replace targets are the ticked pages at replace time; a click while
  // the replace target is chosen only needs a current page.
  (void)page;
  PageListHost* main = m_host;
  const ScanOptions* scan = main ? m_intake->ScanChoices() : nullptr;
  if (!scan || !scan->IsReplaceChecked()) return;
  if (!GetCurrentPage()) TellText(UiTextId::MessageBox_Tooltip, UiTextId::MessageBox_NoImageSelected);
}

// --- Blank-page test ----------------------------------------------------------------------

int CDlg_FileList::CheckBlankPage(PageRecord* page) {
  // The result is dropped, but the page may have been deleted by the test, so the caller must not
  // use the pointer afterwards.
  CheckBlankPageOf(m_pBookNode, page);
  return 0;
}

// Removes a blank page, or the blank half of a double page. Returns 1 when something changed,
// which tells the caller to save the store, and 0 otherwise. After a 1 the record may be gone, so
// look it up again before using it.
int CDlg_FileList::CheckBlankPageOf(BookNode* book, PageRecord* page) {
  PageListHost* main = m_host;
  if (!main || !book || !page) return 0;
  if (win::ParseInt(main->Settings().BlankPaperCheck) < 1) return 0;
  const std::u16string folder = WithSlash(CAppData::GetNodeFolderPath(book, main->BooksFolder()));
  const std::u16string sl = pagepaths::PageSplitSourcePath(folder, page, true);
  const std::u16string sr = pagepaths::PageSplitSourcePath(folder, page, false);
  const std::u16string pl = pagepaths::PageImagePath(folder, page, false, true);
  const std::u16string pr = pagepaths::PageImagePath(folder, page, false, false);
  const std::u16string tl = pagepaths::PageThumbnailPath(folder, page, false, true);
  const std::u16string tr = pagepaths::PageThumbnailPath(folder, page, false, false);
  // A missing file counts as not blank, so a page whose pictures are not there is never removed on
  // that ground.
  auto blank = [](const std::u16string& path) { return Exists(path) && imaging::IsBlankPageFile(U8(path)); };
  auto remove = [&] {
    // A page in the list on show goes through the list, which has to drop it as well. For any
    // other book the files and the record are removed by hand below.
    if (book == m_pBookNode && m_list.FindItemIndex(page) >= 0) {
      RemovePageSilently(page);
      return;
    }
    for (const std::u16string& f : {pagepaths::PageThumbnailPath(folder, page, true, false), tl, tr,
                                    pagepaths::PageImagePath(folder, page, true, false), pl, pr, sl, sr})
      DeleteFileIfExists(f);
    const int at = book->pages.Find(page);
    // Taken out of the book before it is freed, so the page list never holds a dead pointer.
    if (at >= 0) book->pages.RemoveAt(at);
    delete page;
  };
  // These types have one picture, stored under the left-hand names, so testing that file decides
  // for the whole page.
  if (page->ScanPaperType == 1 || page->ScanPaperType == 2) {
    if (!blank(sl)) return 0;
    remove();
    return 1;
  }
  if (page->ScanPaperType != 0) return 0;
  const bool bl = blank(sl), br = blank(sr);
  if (bl && br) {
    remove();
    return 1;
  }
  if (!bl && !br) return 0;
  // With one half blank the page becomes a single page. Its remaining picture must then sit under
  // the left-hand names, which the steps below see to.
  page->ScanPaperType = 1;
  if (book == m_pBookNode) {
    // The views are emptied before the files they may be showing are deleted or renamed.
    main->EmptyViews(false, true, true);
  }
  if (br) {
    for (const std::u16string& f : {sr, pr, tr}) DeleteFileIfExists(f);
  } else {
    for (const std::u16string& f : {sl, pl, tl}) DeleteFileIfExists(f);
    // With the left half blank the right one takes over its names: source, processed picture and
    // thumbnail. The left files were deleted just before. A picture that does not exist is
    // skipped, and a failed rename is told without stopping the others.
    const std::pair<std::u16string, std::u16string> moves[] = {{sr, sl}, {pr, pl}, {tr, tl}};
    for (const auto& [from, to] : moves)
      if (Exists(from) && !MoveFileOver(from, to)) Tell(previewnotice::NotRenamed(LanguageMode(), from));
  }
  // The views were emptied above, so the page is shown again, now from its remaining half.
  if (book == m_pBookNode && GetCurrentPage() == page) ShowPage(page);
  RedrawList();
  return 1;
}

// --- Scan-to-position requests -------------------------------------------------------------

LRESULT CDlg_FileList::OnScanBefore(PageRecord* page) {
  // The three requests differ in this number: 0 scans before the page, 1 replaces it, 2 scans
  // after it. The page is tracked so that the capture that follows has its reference.
  if (m_intake) m_intake->OnCameraSwitch(0);
  TrackPage(page);
  return 0;
}

LRESULT CDlg_FileList::OnScanReplace(PageRecord* page) {
  if (m_intake) m_intake->OnCameraSwitch(1);
  TrackPage(page);
  return 0;
}

LRESULT CDlg_FileList::OnScanAfter(PageRecord* page) {
  if (m_intake) m_intake->OnCameraSwitch(2);
  TrackPage(page);
  return 0;
}
