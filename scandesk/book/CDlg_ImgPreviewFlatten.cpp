// CDlg_ImgPreview: the flatten of a page into its two Processed halves, the
// placeholder pictures while a worker runs, and the finishing steps
// (resolution stamp, Source halves, colour pass, thumbnails, views).
//
// The flatten reads the Source as captured: a page comes out at the frame's
// own scale, so pages captured alike have one size whatever their tilt.
#include <fcntl.h>
#include <unistd.h>

#include <QBuffer>
#include <QImageReader>
#include <QImageWriter>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <optional>

#include "dialogbase/LogWriter.h"
#include "dialogbase/MainUiTexts.h"
#include "dialogbase/UiMode.h"
#include "book/CDlg_FileList.h"
#include "book/CDlg_ImgPreview.h"
#include "book/CDlg_tree.h"
#include "book/PageFiles.h"
#include "book/PreviewNotices.h"
#include "config/CAppData.h"
#include "dialogbase/DialogSkin.h"
#include "dialogbase/ShowMessage.h"
#include "controls/core/PageListLayout.h"
#include "config/UiTextTable.h"
#include "imaging/core/ColorModeFilter.h"
#include "pageview/passes/ImageFile.h"
#include "pageview/view/PageView.h"
#include "roles/PreviewHost.h"
#include "roles/ScanOptions.h"
#include "win/atomicfile.h"
#include "win/messagebox.h"
#include "win/paths.h"
#include "win/strings.h"

namespace {

using win::U8;
using win::Exists;
using win::WithSlash;

// The open has no O_CREAT, so the file must already be there; FileAside passes the temporary file
// its replacer supplies. Empty bytes skip the loop and leave an empty file, which counts as
// success.
bool WriteAll(const std::string& path, const std::string& bytes) {
  const int fd = open(path.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
  if (fd < 0) return false;
  bool ok = true;
  for (size_t at = 0; ok && at < bytes.size();) {
    const ssize_t n = write(fd, bytes.data() + at, bytes.size() - at);
    // A signal can interrupt the write before it takes a byte. The same range is then tried again,
    // since `at` has not moved.
    if (n < 0 && errno == EINTR) continue;
    // A short write is normal and only moves `at`: if 10 of 25 bytes are taken, the next call
    // starts at 10 with 15 left. A return of 0 ends the loop as a failure, so it cannot spin.
    ok = n > 0;
    if (ok) at += static_cast<size_t>(n);
  }
  // close() stands first so that the descriptor is released after a failed write too, and an error
  // it reports makes the whole write fail.
  return close(fd) == 0 && ok;
}

// New bytes for a file, written beside it at once and flushed to disk while
// the caller goes on; Commit() waits for the flush and puts them in place.
// Without Commit() the file stays as it was.
class FileAside {
 public:
  // A failure here is not reported at once but kept in written_, so the caller learns of it from
  // Commit(). The flush starts only when every byte has been written.
  FileAside(const std::string& path, const std::string& bytes) : file_(path) {
    written_ = !file_.TempPath().empty() && WriteAll(file_.TempPath(), bytes);
    if (written_) file_.StartFlush();
  }
  FileAside(const FileAside&) = delete;
  FileAside& operator=(const FileAside&) = delete;
  // After a failed write the && stops before the replacer's Commit(), so a partial file never
  // replaces the old one.
  bool Commit() { return written_ && file_.Commit().ok; }

 private:
  win::AtomicFileReplacer file_;
  bool written_ = false;
};

// Where a picture's thumbnail goes (its name in the thumbnail folder, which
// is made) and the writer's format; false when it gets none.
bool ThumbnailTarget(const std::u16string& processedDir, const std::u16string& imagePath, std::string* thumbnail,
                     std::string* format) {
  // Returning here leaves *thumbnail untouched. Callers pass in an empty string and use that to
  // tell "no folder" from "folder known, but no writer for this extension", where the name is
  // filled in and the result is still false.
  if (processedDir.empty()) return false;
  const std::u16string folder = processedDir + u"KelvoThumbnail/";
  win::MakeDirectories(U8(folder));
  // Either kind of slash may end the folder part. A path without one is taken whole as the name.
  const size_t slash = imagePath.find_last_of(u"/\\");
  const std::u16string name = slash == std::u16string::npos ? imagePath : imagePath.substr(slash + 1);
  *thumbnail = U8(folder + name);
  const size_t dot = name.rfind(u'.');
  // For "p01.jpg" the text after the last dot, "jpg", is looked up. A name with no dot gets no
  // format.
  return dot != std::u16string::npos && CAppData::GetEncoderClsid(name.substr(dot + 1), format);
}

// The reader's picture at most 200 pixels a side (a JPEG is decoded
// straight at a reduced size), written in `format` to `path`.
bool WriteThumbnail(QImageReader& reader, const std::string& path, const std::string& format) {
  // With the transform off, the size read below and the scaled size set from it both refer to the
  // picture as stored; an orientation tag is not applied.
  reader.setAutoTransform(false);
  const QSize size = reader.size();
  if (size.width() <= 0 || size.height() <= 0) return false;
  // The longer side becomes 200: 4000 x 3000 gives a scale of 0.05 and 200 x 150. A smaller
  // picture is enlarged, 100 x 50 becoming 200 x 100.
  const float scale = 200.0f / static_cast<float>(std::max(size.width(), size.height()));
  // The lower limit of 1 matters for very long strips: 8000 x 20 gives a scale of 0.025 and a
  // height of 0.5, which the cast would cut to 0.
  const int w = std::max(1, static_cast<int>(static_cast<float>(size.width()) * scale));
  const int h = std::max(1, static_cast<int>(static_cast<float>(size.height()) * scale));
  reader.setScaledSize(QSize(w, h));
  const QImage image = reader.read();
  if (image.isNull()) return false;
  // The format is named outright because `path` may be a temporary file, whose ending need not
  // tell the writer what to encode.
  QImageWriter writer(QString::fromStdString(path), QByteArray(format.c_str()));
  return writer.write(image);
}

}  // namespace

void CDlg_ImgPreview::LogLine(const std::wstring& text) const {
  if (m_host)
    if (LogWriter* log = m_host->Log()) log->Printf(L"%s", text);
}

void CDlg_ImgPreview::Tell(const std::u16string& message) {
  // Workers call this too, so the message box is handed to the GUI thread, with the text captured
  // by value because the caller's string may be gone by then.
  OnGuiThread([this, message] {
    dialogs::ShowMessage(this, MainUiTexts()[UiTextId::MessageBox_Error], message, false, true);
  });
}

// Gives one mutex per Source path, so work on the same page runs in turn while other pages go on.
// The map holds only weak references: a caller must keep the returned pointer for as long as it
// holds the lock, and so declares it before the lock_guard. m_flattenLock covers the lookup only,
// not the wait for the page.
std::shared_ptr<std::mutex> CDlg_ImgPreview::PageLock(const std::u16string& source) {
  std::lock_guard lock(m_flattenLock);
  // A path seen for the first time gets an empty entry, and an entry whose holders have all gone
  // has expired. Both give null here and get a new mutex.
  std::shared_ptr<std::mutex> m = m_pageLocks[source].lock();
  if (!m) {
    m = std::make_shared<std::mutex>();
    m_pageLocks[source] = m;
  }
  return m;
}

bool CDlg_ImgPreview::GetEncoderClsid(const std::u16string& extension, std::string* writerFormat) {
  return CAppData::GetEncoderClsid(extension, writerFormat);
}

// --- The request ------------------------------------------------------------------------------

int CDlg_ImgPreview::MakeRequest(BYTE a, BYTE b, BYTE c, BYTE d, BYTE e, FlattenRequest* out) {
  // Gathers on the calling thread what a flatten needs from the host, so that a worker can run
  // from the copy. Returns 0, or -1 without a picture or host, or -4 after telling the operator
  // that the paths cannot be used. *out is written only on success.
  if (m_strSingleImage.empty()) return -1;
  PreviewHost* main = m_host;
  if (!main) return -1;
  FlattenRequest r;
  r.source = m_strSingleImage;
  const BookNode* book = main->GetSelectedNode();
  // The closing slash is needed because ThumbnailTarget appends its folder name directly to this
  // path.
  r.processedDir = WithSlash(main->GetSelectedNodeProcessedDir());
  const std::u16string sourceDir = WithSlash(main->GetSelectedNodeSourceDir());
  pagefiles::HalfPaths h;
  if (!book || !pagefiles::MakeHalfPaths(r.source, r.processedDir, sourceDir, &h)) {
    Tell(previewnotice::UnusablePath(MainLanguageMode(), r.source));
    return -4;
  }
  // The time is copied instead of keeping the node pointer; FlattenThread hands it back in
  // FlattenEnd, with the Source path, to identify the finished page.
  r.bookCreateTime = book->createTime;
  r.left = h.left;
  r.right = h.right;
  r.sourceLeft = h.sourceLeft;
  r.sourceRight = h.sourceRight;
  r.a = a;
  r.b = b;
  r.c = c;
  r.d = d;
  r.e = e;

  // These values hold when there is no current page. The page's record replaces them, and in the
  // capture and import modes the settings below replace the record's in turn.
  r.splitKind = 0;
  r.colorCode = 1;
  if (const PageRecord* page = main->GetCurrentPage()) {
    r.splitKind = page->ScanPaperType;
    r.colorCode = page->ColorMode;
  }
  const AppSettings& s = main->Settings();
  const int mode = main->GetUiMode();
  const ScanOptions* scan = main->ScanChoices();
  if (scan && (mode == uimode::kCapture || mode == uimode::kAutoScan)) {
    r.splitKind = scan->GetImageProcessType();
    r.colorCode = scan->ColorCode();
  } else if (mode == uimode::kListBusy) {
    // A file import takes the page mode and colour of the import settings.
    static constexpr int kColorCodes[] = {1, 2, 3, 6, 5};
    const int type = win::ParseInt(s.ImageProcessType);
    if (type >= 0 && type <= 2) r.splitKind = type;
    const int clr = win::ParseInt(s.ClrMode);
    // The setting is an index into the table, not a colour code itself: "3" selects 6. A value
    // outside 0 to 4 leaves the page's code in place.
    if (clr >= 0 && clr <= 4) r.colorCode = kColorCodes[clr];
  }
  r.threshold = pagefiles::FlattenThreshold(s.Threshold_FlatToBlackWhite);
  r.order = win::ParseInt(s.ImageXuLie);
  r.removeEdge = win::ParseInt(s.RemoveEdge) > 0;
  r.dpiX = s.DpiX();
  r.dpiY = s.DpiY();
  r.view = GetActiveView();
  *out = std::move(r);
  return 0;
}

// --- The library call ---------------------------------------------------------------------------

int CDlg_ImgPreview::RunFlatten(const FlattenRequest& r, bool automatic, bool thumbnails) {
  // Nothing is deleted first: the library writes both halves or neither,
  // so a failed flatten leaves the page's old halves in place.
  const std::string source = U8(r.source), left = U8(r.left), right = U8(r.right);
  // The callers here hold the page's lock during this call, since both halves are written. Zero is
  // the success value.
  int result;
  if (automatic) {
    LogLine(L"PageView_AutoFlat start");
    // The automatic call takes c before b, while the manual one has no c at all. Keep the order in
    // mind when adding a parameter, as neighbouring byte arguments can be swapped without a
    // compile error.
    result = PageView_AutoFlat(r.view, source.c_str(), left.c_str(), right.c_str(), r.a != 0, r.format, r.c, r.b,
                               r.d, r.e, r.threshold, r.order, r.removeEdge);
    LogLine(win::Format(L"PageView_AutoFlat end   RetValue:%d", result));
  } else {
    result = PageView_ManualFlat(r.view, source.c_str(), left.c_str(), right.c_str(), r.a != 0, r.format, r.b, r.d,
                                 r.e, r.threshold, r.order, r.removeEdge);
  }
  // Code 1 asks for a scaled thumbnail of the half as the library wrote it. Callers that run a
  // colour pass pass false and make their thumbnails afterwards.
  if (thumbnails && result == 0) {
    SaveThumbnailIn(r.processedDir, r.left, 1, ListToTell());
    SaveThumbnailIn(r.processedDir, r.right, 1, ListToTell());
  }
  return result;
}

// Flattens between paths the caller names and waits for the result. It makes thumbnails, but runs
// no colour pass and makes no Source halves. Without a host, processedDir stays empty and
// SaveThumbnailIn makes nothing.
int CDlg_ImgPreview::FlattenPage(bool automatic, const std::u16string& source, const std::u16string& left,
                                 const std::u16string& right, BYTE p5, int p6, BYTE p7, BYTE p8, BYTE p9,
                                 BYTE p10) {
  FlattenRequest r;
  if (PreviewHost* main = m_host) {
    const AppSettings& s = main->Settings();
    r.threshold = pagefiles::FlattenThreshold(s.Threshold_FlatToBlackWhite);
    r.order = win::ParseInt(s.ImageXuLie);
    r.removeEdge = win::ParseInt(s.RemoveEdge) > 0;
    r.processedDir = WithSlash(main->GetSelectedNodeProcessedDir());
  }
  r.source = source;
  r.left = left;
  r.right = right;
  r.a = p5;
  r.format = p6;
  r.c = p7;
  r.b = p8;
  r.d = p9;
  r.e = p10;
  r.view = GetActiveView();
  std::shared_ptr<std::mutex> page = PageLock(source);
  std::lock_guard lock(*page);
  return RunFlatten(r, automatic, true);
}

// The parameters are reordered on purpose: c goes to p7 and b to p8, which FlattenPage stores back
// in r.c and r.b. The logging comes from the automatic branch of RunFlatten.
int CDlg_ImgPreview::FlattenPageLogged(const std::u16string& source, const std::u16string& left,
                                       const std::u16string& right, int format, BYTE a, BYTE b, BYTE c, BYTE d,
                                       BYTE e) {
  return FlattenPage(true, source, left, right, a, format, c, b, d, e);
}

// --- The flatten of the single view's page --------------------------------------------------------

int CDlg_ImgPreview::AutoFlatCurrentPage(BYTE a, BYTE b, BYTE c, BYTE d, BYTE e) {
  // A return of 0 means finished for a kept picture or a file import, but only started when a
  // worker is used; the worker's own result arrives through m_onFlattenEnd.
  if (m_strSingleImage.empty()) return -1;
  LogLine(L"+++AutoFlat begin+++");
  FlattenRequest r;
  if (const int made = MakeRequest(a, b, c, d, e, &r); made != 0) return made;
  win::MakeDirectories(U8(r.processedDir) + "KelvoThumbnail");
  // The substring keeps the folder with its slash. With no slash, npos + 1 wraps to 0 and the
  // folder is empty.
  win::MakeDirectories(U8(r.sourceLeft.substr(0, r.sourceLeft.find_last_of(u'/') + 1)));
  if (Exists(r.left)) SetLeftImage(u"");
  if (Exists(r.right)) SetRightImage(u"");
  PreviewHost* main = m_host;
  const std::u16string lang = MainLanguageMode();

  // Split kind 2 does not flatten: the captured picture itself becomes the left half, on the
  // calling thread.
  if (r.splitKind == 2) {
    std::shared_ptr<std::mutex> page = PageLock(r.source);
    std::lock_guard lock(*page);
    const int kept = KeepPicture(r);
    if (kept != 0) {
      LogLine(win::Format(L"AutoFlat CopyFile ret:%d  [0 is false]", 0));
      Tell(previewnotice::FileNotWritten(lang, r.left));
      return -2;
    }
    LogLine(L"+++AutoFlat end+++");
    return 0;
  }

  if (main && main->GetUiMode() == uimode::kListBusy) {
    // A file import flattens on the calling thread and then finishes the
    // page as a capture is finished, so its halves match its colour mode.
    std::shared_ptr<std::mutex> page = PageLock(r.source);
    std::lock_guard lock(*page);
    const int result = RunFlatten(r, true, false);
    if (result == 0) FinishFlatten(r, false);
    return result;
  }

  // The flag is shared between the worker and its list entry, so it stays valid when the vector
  // moves or erases entries.
  auto done = std::make_shared<std::atomic<bool>>(false);
  try {
    std::lock_guard lock(m_flattenLock);
    // Workers that ended are joined here, the rest when the panel goes.
    std::erase_if(m_workers, [](Worker& w) {
      if (!w.done->load()) return false;
      w.thread.join();
      return true;
    });
    // Counted before the thread exists, so that a quick worker cannot lower the count first. The
    // catch takes it back when no thread could be started.
    ++m_nRunningFlattens;
    // The request is copied into the thread because this function returns while it runs. The done
    // flag is set last, so the join above waits only for the thread to exit.
    m_workers.push_back({std::thread([this, r, done] {
                           FlattenThread(r);
                           --m_nRunningFlattens;
                           done->store(true);
                         }),
                         done});
    ++m_nStartedFlattens;
  } catch (const std::system_error&) {
    --m_nRunningFlattens;
    LogLine(L"开启展平线程失败！");
    Tell(previewnotice::FlattenNotStarted(lang));
    return -3;
  }
  return 0;
}

// Puts the loading picture in the left half, flattens, finishes the files and reports the end. The
// page's lock is held throughout, delay included, so a second request for the same page waits for
// all of it.
void CDlg_ImgPreview::FlattenThread(FlattenRequest r) {
  std::shared_ptr<std::mutex> page = PageLock(r.source);
  std::lock_guard pageLock(*page);
  std::this_thread::sleep_for(std::chrono::milliseconds(m_nFlattenDelayMs));
  const std::u16string lang = MainLanguageMode();
  // Each way out below goes through this lambda, so the listener hears of failures too. It runs on
  // the GUI thread with its own copy of the result, as the worker's request may be gone.
  auto end = [this, &r](int result) {
    LogLine(win::Format(L"展平结果：nSplitW = %d", result));
    FlattenEnd fe{result, r.bookCreateTime, r.source};
    OnGuiThread([this, fe] {
      if (m_onFlattenEnd) m_onFlattenEnd(fe);
    });
  };
  auto uiMode = [this] { return m_host ? m_host->GetUiMode() : -1; };

  std::string why;
  if (!pagefiles::CopyFileOver(controls::ProcessingPicturePath(), U8(r.left), &why)) {
    LogLine(win::Format(L"sAutoSource CopyFile ret:%d  [0 is false]", 0));
    Tell(previewnotice::FileNotWritten(lang, r.left));
    return end(-2);
  }
  SaveThumbnailIn(r.processedDir, r.left, r.colorCode, ListToTell());
  // The mode is asked for when the call runs on the GUI thread, not when it is posted, because the
  // operator may have left correction meanwhile.
  OnGuiThread([this, left = r.left, uiMode] {
    if (uiMode() == uimode::kCorrection) SetLeftImage(left);
    if (m_host) m_host->Window()->update();
  });

  int result = RunFlatten(r, true, false);
  if (result == -1) {
    // The halves become the picture as captured and the failure picture,
    // and the operator is asked whether to read how to photograph a book.
    if (!pagefiles::CopyFileOver(U8(r.source), U8(r.left), &why)) {
      LogLine(win::Format(L"AutoFlat CopyFile ret:%d  [0 is false]", 0));
      // No half keeps the loading picture.
      CDlg_FileList::DeleteFileIfExists(r.left);
      Tell(previewnotice::FileNotWritten(lang, r.left));
      return end(-2);
    }
    if (!pagefiles::CopyFileOver(controls::FlattenFailedPicturePath(), U8(r.right), &why)) {
      LogLine(win::Format(L"sAutoSource CopyFile ret:%d  [0 is false]", 0));
      Tell(previewnotice::FileNotWritten(lang, r.right));
      // The left half already holds the captured picture, so it is still stamped, copied and shown
      // although the right one could not be written.
      FinishFlatten(r, true);
      return end(-2);
    }
    OnGuiThread([this] {
      const UiTextTable& t = MainUiTexts();
      if (dialogs::ShowMessage(this, t[UiTextId::MessageBox_Warning], t[UiTextId::MessageBox_FlatFailTooltip], true,
                               false) == IDOK)
        if (m_host) m_host->OnShowAttention();
    });
  }
  FinishFlatten(r, true);
  end(result);
}

// Makes the left half from the captured picture without flattening. Returns 0, or -2 when the
// Source cannot be read or is empty, or the half cannot be written. The caller holds the page's
// lock and has made the folders.
int CDlg_ImgPreview::KeepPicture(const FlattenRequest& r) {
  // The Source file read once: its bytes with the page's density are the
  // half and the half's Source copy, and the thumbnail is decoded from them.
  std::string half = pageview::ReadFileBytes(U8(r.source));
  if (half.empty()) return -2;
  if (!pagefiles::StampJpegDensity(&half, r.dpiX, r.dpiY)) {
    // Not a JPEG: the half is a copy stamped as a picture file.
    if (!pagefiles::CopyFileOver(U8(r.source), U8(r.left))) return -2;
    // FinishFlatten does the stamp, Source copy, colour pass and thumbnails for this route, so
    // nothing below may run as well.
    FinishFlatten(r, false);
    return 0;
  }
  // Both copies and the thumbnail are written beside their files on this
  // thread, each flushed while the next is made; then they replace their
  // files in the road's order, the half first: no copy or thumbnail is left
  // without it.
  FileAside left(U8(r.left), half);
  FileAside sourceLeft(U8(r.sourceLeft), half);
  std::string thumbnail, format;
  // Optional because the replacer needs its path at construction, and that is known only after
  // ThumbnailTarget has answered.
  std::optional<win::AtomicFileReplacer> thumbnailFile;
  bool thumbnailReady = false;
  // Only code 1 leaves the half's colours alone. For any other code the thumbnail must wait for
  // the colour pass, so `thumbnail` stays empty here.
  if (r.colorCode == 1 && ThumbnailTarget(r.processedDir, r.left, &thumbnail, &format)) {
    thumbnailFile.emplace(thumbnail);
    // fromRawData does not copy: `half` must stay alive and unchanged while the reader uses these
    // bytes.
    QByteArray bytes = QByteArray::fromRawData(half.data(), static_cast<int>(half.size()));
    QBuffer buffer(&bytes);
    QImageReader reader(&buffer, QByteArray(U8(r.left.substr(r.left.rfind(u'.') + 1)).c_str()));
    thumbnailReady = !thumbnailFile->TempPath().empty() && WriteThumbnail(reader, thumbnailFile->TempPath(), format);
    if (thumbnailReady) thumbnailFile->StartFlush();
  }
  const bool written = left.Commit();
  // The Source copy is put in place before the colour pass below, so it keeps the captured
  // colours.
  if (written) sourceLeft.Commit();
  const bool thumbnailMade = written && thumbnailReady && thumbnailFile->Commit().ok;
  if (!written) return -2;
  const bool hasRight = Exists(r.right);
  if (hasRight) pagefiles::StampResolution(U8(r.right), r.dpiX, r.dpiY);
  if (hasRight) pagefiles::CopyFileOver(U8(r.right), U8(r.sourceRight));
  if (r.colorCode != 1) {
    ApplyColorPass(r.left, r.right, r.colorCode, r.threshold);
    SaveThumbnailIn(r.processedDir, r.left, r.colorCode, ListToTell());
  } else if (thumbnail.empty()) {
    SaveThumbnailIn(r.processedDir, r.left, r.colorCode, ListToTell());
  } else if (thumbnailMade) {
    // This thumbnail is already in place, so only the list has to be told; SaveThumbnailIn does
    // that itself in the other branches.
    if (PageFiling* list = ListToTell()) list->PostThumbnailWritten(win::Utf8ToUtf16(thumbnail));
  }
  SaveThumbnailIn(r.processedDir, r.right, r.colorCode, ListToTell());
  ShowFinishedHalves(r, false);
  return 0;
}

// The order matters: stamp first so the Source copies carry the resolution, copy before the colour
// pass because a later change of colour mode remakes the halves from the Source halves, and make
// thumbnails last so they show the final colours.
void CDlg_ImgPreview::FinishFlatten(const FlattenRequest& r, bool repaintMain) {
  const bool hasLeft = Exists(r.left), hasRight = Exists(r.right);
  if (hasLeft) pagefiles::StampResolution(U8(r.left), r.dpiX, r.dpiY);
  if (hasRight) pagefiles::StampResolution(U8(r.right), r.dpiX, r.dpiY);
  if (hasLeft) pagefiles::CopyFileOver(U8(r.left), U8(r.sourceLeft));
  if (hasRight) pagefiles::CopyFileOver(U8(r.right), U8(r.sourceRight));
  // A single page keeps no right Source half. RemakeHalvesInColorMode then finds none and leaves
  // that side alone.
  if (r.splitKind == 1) CDlg_FileList::DeleteFileIfExists(r.sourceRight);
  ApplyColorPass(r.left, r.right, r.colorCode, r.threshold);
  SaveThumbnailIn(r.processedDir, r.left, r.colorCode, ListToTell());
  SaveThumbnailIn(r.processedDir, r.right, r.colorCode, ListToTell());
  ShowFinishedHalves(r, repaintMain);
}

// Workers reach this too, so the views are touched only on the GUI thread, with the request
// copied. Outside correction mode they are left as they are.
void CDlg_ImgPreview::ShowFinishedHalves(const FlattenRequest& r, bool repaintMain) {
  OnGuiThread([this, r, repaintMain] {
    PreviewHost* main = m_host;
    if (main && main->GetUiMode() == uimode::kCorrection) {
      SetSingleImage(m_strSingleImage);
      SetLeftImage(r.left);
      SetRightImage(r.right);
    }
    if (main && repaintMain) main->Window()->update();
  });
}

// --- Re-flatten, flatten preview, curve dots --------------------------------------------------------

int CDlg_ImgPreview::ReflattenCurrentPage(BYTE a, BYTE b, BYTE c) {
  // The manual counterpart of AutoFlatCurrentPage. It runs on the calling thread and returns the
  // flatten's own result, or MakeRequest's code when no request could be made.
  FlattenRequest r;
  if (const int made = MakeRequest(a, b, c, 0, 0, &r); made != 0) return made;
  PreviewHost* main = m_host;
  // MakeRequest may have taken these from the scan or import settings. A page flattened again
  // keeps the split and colour of its own record, so they are set anew.
  r.splitKind = -1;
  r.colorCode = 0;
  if (const PageRecord* page = main->GetCurrentPage()) {
    r.splitKind = page->ScanPaperType;
    r.colorCode = page->ColorMode;
  }
  if (Exists(r.left)) SetLeftImage(u"");
  if (Exists(r.right)) SetRightImage(u"");
  int result;
  {
    // The block ends the page's lock before the views load the halves again.
    std::shared_ptr<std::mutex> page = PageLock(r.source);
    std::lock_guard lock(*page);
    r.format = 2;
    result = RunFlatten(r, false, false);
    if (result == 0) {
      // Source copies come before the colour pass here too, for the same reason as in
      // FinishFlatten.
      pagefiles::CopyFileOver(U8(r.left), U8(r.sourceLeft));
      pagefiles::CopyFileOver(U8(r.right), U8(r.sourceRight));
      if (r.splitKind == 1) CDlg_FileList::DeleteFileIfExists(r.sourceRight);
      ApplyColorPass(r.left, r.right, r.colorCode, r.threshold);
      SaveThumbnailIn(r.processedDir, r.left, r.colorCode, ListToTell());
      SaveThumbnailIn(r.processedDir, r.right, r.colorCode, ListToTell());
    }
  }
  // After a failure the views show the page's old halves again.
  SetLeftImage(r.left);
  SetRightImage(r.right);
  return result;
}

// Writes a trial flatten to the caller's paths, with no page lock, Source halves or thumbnails.
// All three paths must be given, else -1. The converted strings are temporaries that live until
// the call returns, so the library may use them only during it.
int CDlg_ImgPreview::FlattenPreviewFiles(const std::u16string& source, const std::u16string& left,
                                         const std::u16string& right, BYTE p16, int p20, BYTE p24, BYTE p28,
                                         BYTE p32, BYTE p36) {
  if (source.empty() || left.empty() || right.empty()) return -1;
  return PageView_AutoFlat_FlatPreview(GetSafeHwnd(), U8(source).c_str(), U8(left).c_str(), U8(right).c_str(),
                                       p16 != 0, p20, p24, p28, p32, p36, 100);
}

int CDlg_ImgPreview::AutoCurveDots(BYTE spread) {
  PreviewHost* main = m_host;
  const bool removeEdge = main && win::ParseInt(main->Settings().RemoveEdge) > 0;
  // Zero from the library means the dots were set. Any other value is shown to the operator and
  // returned as -1.
  if (PageView_SetCurveDotAuto(GetActiveView(), spread, removeEdge) == 0) return 0;
  OnGuiThread([this] {
    const UiTextTable& t = MainUiTexts();
    dialogs::ShowMessage(this, t[UiTextId::MessageBox_Error], t[UiTextId::MessageBox_FailToAutoGenCurveDot], false,
                         false);
  });
  return -1;
}

// --- Colour pass, thumbnails, resolution ---------------------------------------------------------------

int CDlg_ImgPreview::ApplyColorPass(const std::u16string& left, const std::u16string& right, int colorCode) const {
  // This overload reads the threshold from the present settings, whereas the flatten passes the
  // one stored in its request, so a setting changed meanwhile does not affect a running page.
  PreviewHost* main = m_host;
  const int threshold =
      pagefiles::FlattenThreshold(main ? main->Settings().Threshold_FlatToBlackWhite : u"");
  return ApplyColorPass(left, right, colorCode, threshold);
}

// Rewrites the halves that exist, in place. Code 1 means leave the colours alone. If one half
// fails the other is still processed, and the result is -1.
int CDlg_ImgPreview::ApplyColorPass(const std::u16string& left, const std::u16string& right, int colorCode,
                                    int threshold) const {
  if (colorCode == 1) return 0;
  imaging::ColorModeFilter filter;
  // The threshold is used for code 3 only; other codes ignore it.
  if (colorCode == 3) filter.MakeOddFilterSize(threshold);
  int result = 0;
  for (const std::u16string* half : {&left, &right})
    if (Exists(*half) && filter.ApplyColorModeToFile(U8(*half), colorCode) != 0) result = -1;
  return result;
}

bool CDlg_ImgPreview::SaveThumbnail(const std::u16string& imagePath, int colorCode) {
  PreviewHost* main = m_host;
  if (!main) return false;
  return SaveThumbnailIn(WithSlash(main->GetSelectedNodeProcessedDir()), imagePath, colorCode, ListToTell());
}

PageFiling* CDlg_ImgPreview::ListToTell() const { return m_host; }

// Returns true only once the thumbnail is in place. It takes the folder and list as arguments, not
// from the selected node, because a worker may finish after another book has been selected.
bool CDlg_ImgPreview::SaveThumbnailIn(const std::u16string& processedDir, const std::u16string& imagePath,
                                      int colorCode, PageFiling* list) {
  if (!Exists(imagePath)) return false;
  std::string thumbnail, format;
  const bool known = ThumbnailTarget(processedDir, imagePath, &thumbnail, &format);
  // An empty name means there is no folder. A missing writer format is tested later, since the
  // plain copy for code 2 needs none.
  if (thumbnail.empty()) return false;
  // The list hears only of thumbnails really written, and a null list is allowed.
  auto written = [&thumbnail, list](bool ok) {
    if (ok && list) list->PostThumbnailWritten(win::Utf8ToUtf16(thumbnail));
    return ok;
  };
  // Code 2 copies the half whole, at its full size, instead of scaling it.
  if (colorCode == 2) return written(pagefiles::CopyFileOver(U8(imagePath), thumbnail));
  if (!known) return false;
  QImageReader reader(QString::fromStdString(U8(imagePath)));
  win::AtomicFileReplacer file(thumbnail);
  // Leaving here without Commit() keeps an earlier thumbnail as it was.
  if (file.TempPath().empty() || !WriteThumbnail(reader, file.TempPath(), format)) return false;
  return written(file.Commit().ok);
}

// Uses the resolution set at the time of the call. Without a host or the file it does nothing, and
// no result is passed back.
void CDlg_ImgPreview::StampImageDpi(const std::u16string& path) {
  PreviewHost* main = m_host;
  if (!main || !Exists(path)) return;
  const AppSettings& s = main->Settings();
  pagefiles::StampResolution(U8(path), s.DpiX(), s.DpiY());
}
