// Job 21's work on 20 pages with a 16 MP (4608 x 3456) processed image each
// (read, saturation/contrast/sharpen pass, write, thumbnail) beside an
// OpenCV read, filter, write loop; and the merge of two 16 MP captures
// (join on a white canvas, JPEG page file) beside cv::hconcat and
// cv::imwrite.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <filesystem>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include "bench/BenchFolder.h"
#include "book/CDlg_ImgPreview.h"
#include "imaging/CDlg_ImageMerge.h"
#include "pageview/passes/ImageFile.h"
#include "pageview/passes/PageViewPasses.h"
#include "win/strings.h"

namespace {

// Times the batch pass and the capture merge, each followed by an OpenCV counterpart, on files
// that a single static Files object writes once. The page benchmarks read and rewrite the same 20
// JPEGs in place, so the one that runs later starts from pages the earlier one has already encoded
// again. The two merge benchmarks only read their captures and overwrite one shared output file.
// main builds the files before the library starts, which keeps their cost out of the timings, and
// removes the folder at the end.
constexpr int kPages = 20;
const cv::Size kFrame(4608, 3456);

// The seed fixes the picture, so each run encodes the same content. The bars stay inside the
// frame: x is at most 4307 and 4307 + 280 = 4587 < 4608; y is at most 3415 and 3415 + 24 = 3439 <
// 3456.
cv::Mat Picture(int seed) {
  cv::Mat m(kFrame, CV_8UC3, cv::Scalar(230, 228, 225));
  cv::RNG rng(seed);
  for (int i = 0; i < 400; ++i)
    cv::rectangle(m, cv::Rect(rng.uniform(0, kFrame.width - 300), rng.uniform(0, kFrame.height - 40), 280, 24),
                  cv::Scalar(rng.uniform(0, 90), rng.uniform(0, 90), rng.uniform(0, 90)), cv::FILLED);
  return m;
}

struct Files {
  std::string dir;
  std::vector<std::string> pages;
  std::string first, second, merged;
  Files() {
    dir = bench::Folder() / "batch_merge";
    std::filesystem::create_directories(dir + "/Processed/KelvoThumbnail");
    const cv::Mat page = Picture(1);
    for (int i = 0; i < kPages; ++i) {
      pages.push_back(dir + "/Processed/p" + std::to_string(i) + "_left.jpg");
      pageview::SaveImageFile(pages.back(), page, {300, 300});
    }
    first = dir + "/first.jpg";
    second = dir + "/second.jpg";
    merged = dir + "/merged.jpg";
    cv::imwrite(first, Picture(2));
    cv::imwrite(second, Picture(3));
  }
};

const Files& TheFiles() {
  static const Files f;
  return f;
}

// One iteration covers all 20 pages, so the reported time is for the batch; divide by kPages for a
// page. A second iteration would start from the output of the first.
void BM_Job21Pass(benchmark::State& state) {
  const Files& f = TheFiles();
  const std::u16string processed = win::Utf8ToUtf16(f.dir + "/Processed/");
  for (auto _ : state) {
    for (const std::string& page : f.pages) {
      pageview::LoadedImage image = pageview::LoadImageFile(page);
      PageView_SaturaionContrastSharpen2(image.image, 1, 1, 1);
      pageview::SaveImageFile(page, image.image, image.resolution);
      CDlg_ImgPreview::SaveThumbnailIn(processed, win::Utf8ToUtf16(page), 1);
    }
  }
}
BENCHMARK(BM_Job21Pass)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_OpenCvReadFilterWrite(benchmark::State& state) {
  const Files& f = TheFiles();
  // The weights sum to 2 - 4 x 0.25 = 1, so flat areas keep their level and only edges change.
  const cv::Mat sharpen = (cv::Mat_<float>(3, 3) << 0, -0.25f, 0, -0.25f, 2.f, -0.25f, 0, -0.25f, 0);
  for (auto _ : state) {
    for (const std::string& page : f.pages) {
      cv::Mat image = cv::imread(page);
      // Contrast about level 100, which maps to itself: 230 becomes 243, 50 becomes 45, and
      // results past 255 clip.
      image.convertTo(image, -1, 1.1, -10);
      cv::filter2D(image, image, -1, sharpen);
      cv::imwrite(page, image);
    }
  }
}
BENCHMARK(BM_OpenCvReadFilterWrite)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_MergeJoinAndSave(benchmark::State& state) {
  const Files& f = TheFiles();
  CDlg_ImageMerge dialog(nullptr);
  dialog.m_strFirstImage = win::Utf8ToUtf16(f.first);
  dialog.m_strSecondImage = win::Utf8ToUtf16(f.second);
  dialog.GapSlider().setValue(10);
  for (auto _ : state) {
    const QImage joined = dialog.JoinImages();
    joined.save(QString::fromStdString(f.merged), "JPG", 90);
  }
}
BENCHMARK(BM_MergeJoinAndSave)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_OpenCvHconcatAndWrite(benchmark::State& state) {
  const Files& f = TheFiles();
  for (auto _ : state) {
    // Both reads belong to the timed work. hconcat needs equal heights and types, which holds
    // because both captures come from Picture; the result is 9216 x 3456.
    const cv::Mat a = cv::imread(f.first), b = cv::imread(f.second);
    cv::Mat joined;
    cv::hconcat(a, b, joined);
    cv::imwrite(f.merged, joined, {cv::IMWRITE_JPEG_QUALITY, 90});
  }
}
BENCHMARK(BM_OpenCvHconcatAndWrite)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
  // Qt needs the application object before any widget, so it comes ahead of the merge dialog.
  QApplication app(argc, argv);
  TheFiles();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::filesystem::remove_all(TheFiles().dir);
  return 0;
}
