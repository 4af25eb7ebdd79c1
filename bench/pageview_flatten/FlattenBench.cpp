// Spreads at 4896 x 3672 and 5413 x 4052 (the capture sizes after the model
// resize): our flatten of the whole spread on one core, beside Leptonica's
// dewarpSinglePage on its left and right halves. Counters: the largest bend
// of a text line left in the result (pixels; the photo's own bend beside it).
#include "flatten/Flatten.h"

#include "SpreadFixtures.h"

#include <benchmark/benchmark.h>
#include <leptonica/allheaders.h>
#include <opencv2/core/utility.hpp>
#include <opencv2/imgproc.hpp>

#include <map>

namespace {

// Renders a spread once per width; map entries never move, so the returned reference stays valid
// when another width is added. The page scales with the width: 4896 gives k = 2 and a page of 2000
// x 2760. Any width but 4896 gets the 5413 x 4052 frame, so a new size needs its own case here.
const spreadfix::Rendered& Spread(int width) {
  static std::map<int, spreadfix::Rendered> cache;
  auto it = cache.find(width);
  if (it != cache.end()) return it->second;
  spreadfix::Spec s;
  const double k = width / 2448.0;
  s.frame = width == 4896 ? cv::Size(4896, 3672) : cv::Size(5413, 4052);
  s.page = cv::Size(int(1000 * k), int(1380 * k));
  return cache.emplace(width, spreadfix::Render(s)).first->second;
}

double PageBend(const cv::Mat& page) {
  // Inside the page's text area only.
  const cv::Rect inner(page.cols * 15 / 100, page.rows * 12 / 100, page.cols * 70 / 100, page.rows * 76 / 100);
  // For a 2000 x 2760 page the area measured starts at (300, 331) and spans 1400 x 2097, which
  // keeps page edges out of the line heights.
  return spreadfix::Bend(spreadfix::LineHeightsPerStrip(page(inner).clone(), -1, 8));
}

// Leptonica packs pixels into 32-bit words, so the byte macro is needed to get their order right
// on little-endian machines; a plain row copy would swap them. The caller destroys the result.
PIX* ToPix(const cv::Mat& grey) {
  PIX* pix = pixCreate(grey.cols, grey.rows, 8);
  for (int y = 0; y < grey.rows; ++y) {
    const uint8_t* row = grey.ptr<uint8_t>(y);
    l_uint32* line = pixGetData(pix) + y * pixGetWpl(pix);
    for (int x = 0; x < grey.cols; ++x) SET_DATA_BYTE(line, x, row[x]);
  }
  return pix;
}

// Accepts any depth by converting to 8 bits first. Only that converted image is released here; pix
// remains the caller's.
cv::Mat FromPix(PIX* pix) {
  PIX* p8 = pixConvertTo8(pix, 0);
  cv::Mat out(pixGetHeight(p8), pixGetWidth(p8), CV_8UC1);
  for (int y = 0; y < out.rows; ++y) {
    const l_uint32* line = pixGetData(p8) + y * pixGetWpl(p8);
    for (int x = 0; x < out.cols; ++x) out.at<uint8_t>(y, x) = uint8_t(GET_DATA_BYTE(line, x));
  }
  pixDestroy(&p8);
  cv::Mat bgr;
  cv::cvtColor(out, bgr, cv::COLOR_GRAY2BGR);
  return bgr;
}

void BM_Flatten(benchmark::State& state) {
  // This setting holds for the whole process, so it also stays in force for benchmarks that run
  // later.
  cv::setNumThreads(1);
  const auto& r = Spread(int(state.range(0)));
  pageview::flatten::FlattenOutput out;
  for (auto _ : state) {
    if (!pageview::flatten::FlattenImage(r.image, {}, nullptr, out)) state.SkipWithError("no book");
  }
  state.counters["bend_before"] = spreadfix::SourceBend(r.right);
  state.counters["bend_left"] = PageBend(out.first);
  state.counters["bend_right"] = PageBend(out.second);
}
BENCHMARK(BM_Flatten)->Arg(4896)->Arg(5413)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_Leptonica(benchmark::State& state) {
  const auto& r = Spread(int(state.range(0)));
  cv::Mat grey;
  cv::cvtColor(r.image, grey, cv::COLOR_BGR2GRAY);
  // The spread is cut at the rendered gutter, so each half holds one page, as dewarpSinglePage
  // expects.
  const int mid = int(r.gutterX);
  PIX* halves[2] = {ToPix(grey.colRange(0, mid).clone()), ToPix(grey.colRange(mid, grey.cols).clone())};
  cv::Mat results[2];
  for (auto _ : state) {
    for (int k = 0; k < 2; ++k) {
      PIX* out = nullptr;
      L_DEWARPA* dewa = nullptr;
      // Adaptive thresholding is on, so the global threshold of 0 plays no part. Each call
      // allocates a new image and a new dewarp structure, both released below.
      if (dewarpSinglePage(halves[k], 0, 1, 1, 0, &out, &dewa, 0) != 0 || !out) {
        state.SkipWithError("leptonica failed");
        break;
      }
      // Converting the result serves only the bend counters, so it is kept off the clock.
      state.PauseTiming();
      results[k] = FromPix(out);
      state.ResumeTiming();
      pixDestroy(&out);
      dewarpaDestroy(&dewa);
    }
  }
  for (PIX*& p : halves) pixDestroy(&p);
  state.counters["bend_before"] = spreadfix::SourceBend(r.right);
  // A half without a result stays empty and gets no counter.
  if (!results[0].empty()) state.counters["bend_left"] = PageBend(results[0]);
  if (!results[1].empty()) state.counters["bend_right"] = PageBend(results[1]);
}
BENCHMARK(BM_Leptonica)->Arg(4896)->Arg(5413)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
