// Run: build/bench/pageview/pageview_bench
#include <benchmark/benchmark.h>
#include <jpeglib.h>

#include <cstdio>
#include <opencv2/imgproc.hpp>
#include <string>
#include <vector>

#include "imaging/core/ColorModeFilter.h"
#include "imaging/core/RotateFlip.h"
#include "pageview/passes/ImageFile.h"
#include "pageview/passes/PageViewPasses.h"
#include "testsupport/TempDir.h"

namespace {

// RenderPage fills exactly this frame, so one uncompressed colour page is 4608 * 3456 * 3 =
// 47,775,744 bytes.
constexpr int kWidth = 4608, kHeight = 3456;  // 16 MP

// A camera page: shaded paper, lines of text, a little noise.
cv::Mat RenderPage(int textTop = 300) {
  // The paper brightens from left to right: v is 180 at x = 0, 210 at x = 2304 and 239 at the last
  // column. Blue stays 15 lower, which gives a warm tint.
  cv::Mat page(kHeight, kWidth, CV_8UC3);
  for (int x = 0; x < kWidth; ++x) {
    const int v = 180 + 60 * x / kWidth;
    page.col(x).setTo(cv::Scalar(v - 15, v, v));
  }
  // Lines sit 110 pixels apart, and textTop moves the whole block. From 300 the last baseline is
  // 3160, the 27th line.
  for (int y = textTop; y < kHeight - 200; y += 110)
    cv::putText(page, "The quick brown fox jumps over the lazy dog 0123456789", {250, y}, cv::FONT_HERSHEY_SIMPLEX, 2.4,
                cv::Scalar(50, 50, 50), 5);
  // The upper bound of randu is exclusive, so the noise adds 0 to 7 and the brightest paper
  // reaches 246, short of clipping. Each call draws on from OpenCV's generator, so two rendered
  // pages differ in noise even with the same textTop.
  cv::Mat noise(page.size(), CV_8UC3);
  cv::randu(noise, 0, 8);
  page += noise;
  return page;
}

// Holds the page both on disk and as the bytes read back after saving, so the file can be put back
// without encoding again. The initialiser of path uses dir, so dir must stay declared first.
struct PageFile {
  testsupport::TempDir dir;
  std::string path = dir / "page.jpg";
  std::string bytes;
  PageFile() {
    pageview::SaveImageFile(path, RenderPage(), {300, 300});
    bytes = pageview::ReadFileBytes(path);
  }
  // Opening with "wb" truncates the file, so nothing of a longer result remains behind the
  // original bytes.
  void Restore() const {
    FILE* f = std::fopen(path.c_str(), "wb");
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
  }
};

// Rendered and saved on the first call only. Callers fetch it before their timed loop, which keeps
// that cost out of the results.
const PageFile& File() {
  static PageFile file;
  return file;
}

// A pass is given only the path, so what it writes there would be the input of the next iteration.
// The file is therefore restored each time, with the clock stopped.
template <typename Pass>
void RunFilePass(benchmark::State& state, Pass pass) {
  const PageFile& f = File();
  for (auto _ : state) {
    state.PauseTiming();
    f.Restore();
    state.ResumeTiming();
    pass(f.path);
  }
}

void BM_RotateImageFile90(benchmark::State& s) { RunFilePass(s, imaging::RotateImageFile90); }
void BM_RotateImageFile180(benchmark::State& s) { RunFilePass(s, imaging::RotateImageFile180); }
void BM_FlipImageFileHorizontal(benchmark::State& s) { RunFilePass(s, imaging::FlipImageFileHorizontal); }
void BM_ApplyColorModeToFile_Grey(benchmark::State& s) {
  RunFilePass(s, [](const std::string& p) { imaging::ColorModeFilter().ApplyColorModeToFile(p, 2); });
}

// The peer: one libjpeg-turbo decode of the file and one encode of the
// pixels at the same quality, in memory.
void BM_LibjpegDecodeEncode(benchmark::State& state) {
  const std::string& bytes = File().bytes;
  // Kept outside the loop so that its memory is reused from the second iteration on.
  std::vector<unsigned char> pixels;
  for (auto _ : state) {
    jpeg_decompress_struct d{};
    jpeg_error_mgr err{};
    // The standard handler ends the process on a fatal error, so the calls below need no checks of
    // their own.
    d.err = jpeg_std_error(&err);
    jpeg_create_decompress(&d);
    jpeg_mem_src(&d, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
    jpeg_read_header(&d, TRUE);
    jpeg_start_decompress(&d);
    // The output size is valid only after jpeg_start_decompress. Rows are packed without padding:
    // 4608 * 3 = 13824 bytes.
    const size_t stride = static_cast<size_t>(d.output_width) * d.output_components;
    pixels.resize(stride * d.output_height);
    while (d.output_scanline < d.output_height) {
      JSAMPROW row = pixels.data() + stride * d.output_scanline;
      jpeg_read_scanlines(&d, &row, 1);
    }
    jpeg_finish_decompress(&d);

    jpeg_compress_struct c{};
    c.err = jpeg_std_error(&err);
    jpeg_create_compress(&c);
    unsigned char* out = nullptr;
    unsigned long outSize = 0;
    // Starting from a null buffer makes the library allocate and grow the output itself. It then
    // belongs to the caller, hence the free at the end of the iteration.
    jpeg_mem_dest(&c, &out, &outSize);
    c.image_width = d.output_width;
    c.image_height = d.output_height;
    c.input_components = 3;
    c.in_color_space = JCS_RGB;
    // The defaults depend on in_color_space, so that is set first. They also install a quality of
    // their own, so jpeg_set_quality has to follow.
    jpeg_set_defaults(&c);
    jpeg_set_quality(&c, 95, TRUE);
    jpeg_start_compress(&c, TRUE);
    while (c.next_scanline < c.image_height) {
      JSAMPROW row = pixels.data() + stride * c.next_scanline;
      jpeg_write_scanlines(&c, &row, 1);
    }
    jpeg_finish_compress(&c);
    benchmark::DoNotOptimize(outSize);
    jpeg_destroy_compress(&c);
    jpeg_destroy_decompress(&d);
    std::free(out);
  }
}

// One shared page gives both threshold benchmarks the same pixels, noise included.
const cv::Mat& GreyPage() {
  static cv::Mat grey = [] {
    cv::Mat g;
    cv::cvtColor(RenderPage(), g, cv::COLOR_BGR2GRAY);
    return g;
  }();
  return grey;
}

void BM_PageView_bw(benchmark::State& state) {
  cv::Mat out;
  for (auto _ : state) PageView_bw(GreyPage(), out, static_cast<int>(state.range(0)));
}

// A pixel turns white when it is brighter than its neighbourhood mean less 12: with a mean of 200,
// from 189 up. OpenCV accepts only odd block sizes above 1, which new Arg values must respect.
void BM_OpenCvAdaptiveThreshold(benchmark::State& state) {
  cv::Mat out;
  for (auto _ : state)
    cv::adaptiveThreshold(GreyPage(), out, 255, cv::ADAPTIVE_THRESH_MEAN_C, cv::THRESH_BINARY,
                          static_cast<int>(state.range(0)), 12);
}

void BM_PageView_AutoPage(benchmark::State& state) {
  const cv::Mat a = RenderPage(300), b = RenderPage(355);
  BYTE turning = 0;
  float value = 0;
  PageView_AutoPage(nullptr, &turning, &value, 1);
  size_t i = 0;
  // Each page is shown for eight calls before the other takes over: calls 0 to 7 pass b, 8 to 15
  // pass a. The text of the two lies 55 pixels apart, half a line pitch.
  for (auto _ : state) benchmark::DoNotOptimize(PageView_AutoPage((i++ / 8) % 2 ? &a : &b, &turning, &value, 0));
}

}  // namespace

BENCHMARK(BM_LibjpegDecodeEncode)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RotateImageFile90)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RotateImageFile180)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FlipImageFileHorizontal)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ApplyColorModeToFile_Grey)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PageView_bw)->Arg(35)->Arg(51)->Arg(101)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenCvAdaptiveThreshold)->Arg(35)->Arg(51)->Arg(101)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PageView_AutoPage)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
