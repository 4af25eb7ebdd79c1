// A page cropped in the view and saved as the program saves edits, then
// exported to PDF: the PDF page has the page's physical size.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImageWriter>
#include <QMouseEvent>
#include <QWidget>
#include <cstdio>
#include <memory>
#include <opencv2/imgproc.hpp>
#include <regex>

#include "jobs/WaittingCore.h"
#include "pageview/passes/ImageFile.h"
#include "pageview/view/PageView.h"
#include "tests/FakeJobHost.h"
#include "testsupport/Shell.h"
#include "ui/message.h"

namespace {

// Stands in for the window that owns the view. It answers each message that reaches its WindowProc
// with 0.
class ViewParent : public QWidget, public ui::MessageTarget {
 public:
  ViewParent() : ui::MessageTarget(this) {
    // The same 400 x 300 is passed to PageView_Init, so the view fills its parent and the drag
    // points lie inside it.
    resize(400, 300);
    show();
  }

 protected:
  LRESULT WindowProc(UINT, WPARAM, LPARAM) override { return 0; }
};

// Handling one event may post others, so several short rounds are run.
void Pump() {
  for (int i = 0; i < 5; ++i) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

// sendEvent delivers at once, so the events can live on the stack. The release reports no button
// held, since the left one is already up by then.
void Drag(QWidget* w, QPoint from, QPoint to) {
  QMouseEvent press(QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton, {});
  QMouseEvent move(QEvent::MouseMove, to, Qt::LeftButton, Qt::LeftButton, {});
  QMouseEvent release(QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton, {});
  for (QMouseEvent* e : {&press, &move, &release}) QCoreApplication::sendEvent(w, e);
  Pump();
}

using testsupport::Shell;

}  // namespace

TEST(CroppedPagePdf, ThePdfPageHasTheCroppedPagesPhysicalSize) {
  FakeJobHost host;
  WaittingCore core;
  core.SetHost(&host);
  AppSettings& s = host.app.Settings();
  s.ImageNamePrefix = u"Image";
  s.ImageType_SourceCheck = u"1";
  s.SplitCheck = u"0";
  s.PDFQuality = u"6";
  const std::string out = host.dir / "out";
  std::filesystem::create_directories(out);
  host.folder = U(out);

  // A 300 dpi page, 8 x 6 inches.
  const PageRecord* page = host.AddPage(100, false);
  // The page's file is replaced by the large sheet below, while its record in the book stays. The
  // matrix takes rows first: 1800 high and 2400 wide, which at 300 dpi is 6 by 8 inches.
  const std::string file = U8(page->filePath);
  cv::Mat paper(1800, 2400, CV_8UC3, cv::Scalar(235, 235, 235));
  cv::rectangle(paper, {300, 300, 1800, 1200}, cv::Scalar(40, 40, 40), 8);
  ASSERT_TRUE(pageview::SaveImageFile(file, paper, {300, 300}));

  ViewParent parent;
  const int view = PageView_Init(parent.GetSafeHwnd(), 0, 0, 400, 300, 7);
  ASSERT_NE(view, 0);
  // The parent has no children of its own, so the first one found belongs to the view.
  QWidget* widget = parent.findChild<QWidget*>();
  ASSERT_NE(widget, nullptr);
  Pump();
  ASSERT_EQ(PageView_SetImage(view, U(file).c_str()), 0);
  Pump();
  // Crop mode has to be on before the drag, as the drag marks the area that DoCrop then cuts out.
  // The bitmap is fetched before PageView_Exit ends the view.
  PageView_EntryCropMode(view);
  Drag(widget, {100, 80}, {300, 200});
  PageView_DoCrop(view);
  PageView_ExitOperatorMode(view);
  const QImage cropped = PageView_GetCurBitmap(view);
  PageView_Exit(view);
  Pump();
  ASSERT_FALSE(cropped.isNull());
  // Proves that the drag really cropped. With the whole page still there, the size check at the
  // end could pass without testing a crop.
  ASSERT_LT(cropped.width(), paper.cols);
  // Saved over the page as an edit save writes it.
  ASSERT_TRUE(QImageWriter(QString::fromStdString(file), "jpeg").write(cropped));

  host.app.Settings().ExportType = u"1";
  host.app.Settings().Image = u"0";
  core.jobCode = 6;
  core.ProcessWaittingModeJob();
  std::string pdf;
  for (const auto& e : std::filesystem::directory_iterator(out))
    if (e.path().filename().string().rfind("Source_", 0) == 0) pdf = e.path().string();
  ASSERT_FALSE(pdf.empty());
  const std::string info = Shell("pdfinfo '" + pdf + "'");
  std::smatch m;
  ASSERT_TRUE(std::regex_search(info, m, std::regex(R"(Page size:\s+([0-9.]+) x ([0-9.]+) pts)"))) << info;
  // Pixels at 300 dpi become points by 72 / 300, so a 1200 pixel wide crop has to give 288 points.
  // The expected size thus rests on the resolution outlasting the crop and the save. The tolerance
  // of 0.5 points is about two pixels.
  EXPECT_NEAR(std::stod(m[1]), cropped.width() * 72.0 / 300, 0.5) << info;
  EXPECT_NEAR(std::stod(m[2]), cropped.height() * 72.0 / 300, 0.5) << info;
}
