// Run: build/bench/edit_tools/edit_tools_bench
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTest>
#include <QWidget>
#include <opencv2/imgproc.hpp>
#include <opencv2/photo.hpp>

#include "pageview/passes/ImageFile.h"
#include "pageview/passes/PageViewPasses.h"
#include "pageview/view/PageView.h"
#include "testsupport/TempDir.h"
#include "ui/message.h"
#include "win/strings.h"

namespace {

// Times two page edits through a real view window and sets each beside a direct image call on the
// same synthetic page: the slider filter beside PageView_SaturaionContrastSharpen2, the area fill
// beside cv::inpaint. The view benchmarks save the page to disk, load it into a window and then
// work through the id that PageView_Init returns; the other two hold the page as a cv::Mat. The
// size constants drive the rendering, the marked area and its mapping to the screen.
constexpr int kWidth = 4608, kHeight = 3456;  // 16 MP

cv::Mat RenderPage() {
  cv::Mat page(kHeight, kWidth, CV_8UC3);
  for (int x = 0; x < kWidth; ++x) {
    // Integer division takes v from 180 at the left edge to 239 at x = 4607, so the channels stay
    // within 165 to 244 and none saturates.
    const int v = 180 + 60 * x / kWidth;
    page.col(x).setTo(cv::Scalar(v - 15, v, v + 5));
  }
  for (int y = 300; y < kHeight - 200; y += 110)
    cv::putText(page, "The quick brown fox jumps over the lazy dog 0123456789", {250, y}, cv::FONT_HERSHEY_SIMPLEX, 2.4,
                cv::Scalar(50, 40, 120), 5);
  return page;
}

class Host : public QWidget, public ui::MessageTarget {
 public:
  Host() : ui::MessageTarget(this) { resize(1200, 900); }
  LRESULT WindowProc(UINT, WPARAM, LPARAM) override { return 0; }
};

// One view window showing the page, as the preview holds it.
struct ViewOnPage {
  // Members are destroyed in reverse order after the destructor body, so the view exits while its
  // host window still exists and the folder goes last.
  testsupport::TempDir dir;
  Host host;
  int view = 0;
  ViewOnPage() {
    const std::string path = dir / "page.jpg";
    pageview::SaveImageFile(path, RenderPage(), {300, 300});
    view = PageView_Init(host.GetSafeHwnd(), 0, 0, 1200, 900, 0);
    PageView_ShowWindow(view, 1);
    host.show();
    PageView_SetImage(view, win::Utf8ToUtf16(path).c_str());
    QApplication::processEvents();
  }
  ~ViewOnPage() { PageView_Exit(view); }
  QWidget* Window() { return host.findChild<QWidget*>(QStringLiteral("PageView%1").arg(view)); }
};

// The panel's render of one slider position: the view filters its page and
// repaints.
void BM_SliderMoveToRepaintedView(benchmark::State& state) {
  ViewOnPage v;
  int level = 0;
  for (auto _ : state) {
    // Cycles through -3 to 3, starting at 1, so each round asks for a level other than the one
    // before.
    level = level == 3 ? -3 : level + 1;
    PageView_SaturaionContrastSharpen(v.view, level, 2, 1);
    // repaint() paints at once, where update() would wait for the event loop, so the drawing falls
    // inside the timed round.
    v.Window()->repaint();
  }
}

void BM_OpenCvFilterPass(benchmark::State& state) {
  const cv::Mat page = RenderPage();
  int level = 0;
  for (auto _ : state) {
    level = level == 3 ? -3 : level + 1;
    // The copy lets each round start from the same unfiltered pixels; making it is part of the
    // measured time.
    cv::Mat out = page.clone();
    PageView_SaturaionContrastSharpen2(out, level, 2, 1);
    benchmark::DoNotOptimize(out.data);
  }
}

// The marked area: a tenth of the page in its middle.
cv::Rect TenthOfPage() {
  // A quarter of the width by 0.4 of the height: 1152 x 1382 pixels with the corner at (1728,
  // 1037).
  const int w = kWidth / 4, h = static_cast<int>(kHeight * 0.4);
  return {(kWidth - w) / 2, (kHeight - h) / 2, w, h};
}

void BM_IntelligentFillTenth(benchmark::State& state) {
  ViewOnPage v;
  PageView_EntryAIFillMode(v.view);
  QWidget* w = v.Window();
  // The page is fitted into the window: mark the same tenth on screen.
  const double scale = std::min(w->width() / double(kWidth), w->height() / double(kHeight));
  // Spare room is split evenly between both sides. In a 1200 x 900 window the scale is 1 / 3.84
  // and the offset 0, so the drag runs from (450, 270) to (750, 630).
  const QPointF offset((w->width() - kWidth * scale) / 2, (w->height() - kHeight * scale) / 2);
  const cv::Rect r = TenthOfPage();
  const QPoint a = (offset + QPointF(r.x, r.y) * scale).toPoint();
  const QPoint b = (offset + QPointF(r.br().x, r.br().y) * scale).toPoint();
  for (auto _ : state) {
    // Showing the source again clears the mark: mark it anew, untimed.
    state.PauseTiming();
    PageView_ShowSrcImage(v.view);
    QTest::mousePress(w, Qt::LeftButton, {}, a);
    QTest::mouseMove(w, b);
    QTest::mouseRelease(w, Qt::LeftButton, {}, b);
    state.ResumeTiming();
    if (PageView_DoAIFill(v.view) != 0) {
      state.SkipWithError("no fill");
      break;
    }
  }
}

void BM_CvInpaintTenth(benchmark::State& state) {
  const cv::Mat page = RenderPage();
  cv::Mat mask = cv::Mat::zeros(page.size(), CV_8U);
  mask(TenthOfPage()).setTo(255);
  for (auto _ : state) {
    cv::Mat out;
    cv::inpaint(page, mask, out, 5, cv::INPAINT_TELEA);
    benchmark::DoNotOptimize(out.data);
  }
}

BENCHMARK(BM_SliderMoveToRepaintedView)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenCvFilterPass)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_IntelligentFillTenth)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_CvInpaintTenth)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace

int main(int argc, char** argv) {
  // Must precede QApplication, which picks its platform plugin on construction.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
