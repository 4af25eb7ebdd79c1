// Card preprocessing per stage on a rendered 4000 x 3000 card (straight and
// at 2 degrees), beside the OpenCV operation that does the same job.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <opencv2/imgproc.hpp>

#include "card/CardRegion.h"
#include "card/EdgeMap.h"
#include "card/ReduceImage.h"
#include "card/Skew.h"
#include "pipeline/Preprocess.h"
#include "pipeline/Stages.h"
#include "testsupport/CardRenderer.h"

namespace {

const cv::Mat& Card(int skewIndex) {
  static cv::Mat cards[2];
  cv::Mat& c = cards[skewIndex];
  if (c.empty()) {
    cardtest::CardScene scene;
    scene.imageWidth = 4000;
    scene.imageHeight = 3000;
    scene.skewDegrees = skewIndex == 0 ? 0.0 : 2.0;
    c = cardtest::RenderCard(scene);
  }
  return c;
}

// Arguments: 0 straight, 1 at 2 degrees.
void Skewed(benchmark::internal::Benchmark* b) { b->Arg(0)->Arg(1); }

struct Working {
  uint8_t* grey = nullptr;
  int16_t w = 0, h = 0;
  uint8_t* edges = nullptr;
  explicit Working(const cv::Mat& card) {
    Layout_ReduceImage(card.data, card.cols, card.rows, &grey, &w, &h);
    Card_EdgeMap(grey, w, h, {0, 0, static_cast<int16_t>(w - 1), static_cast<int16_t>(h - 1)}, &edges);
  }
  ~Working() {
    std::free(grey);
    std::free(edges);
  }
};

void BM_PrepareCard(benchmark::State& state) {
  const cv::Mat& card = Card(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    LineImage* lines = nullptr;
    uint16_t count = 0, w = 0, h = 0;
    int32_t angle = 0;
    float scale = 0;
    CardBox box{};
    const int32_t rc = Card_PrepareCard(card.data, static_cast<int16_t>(card.cols),
                                        static_cast<int16_t>(card.rows), &lines, &count, &angle, &w,
                                        &h, &scale, &box);
    benchmark::DoNotOptimize(rc);
    Card_FreeLineImages(&lines, count);
  }
}
BENCHMARK(BM_PrepareCard)->Apply(Skewed)->Unit(benchmark::kMillisecond);

void BM_ReduceImage(benchmark::State& state) {
  const cv::Mat& card = Card(0);
  for (auto _ : state) {
    uint8_t* out = nullptr;
    int16_t w = 0, h = 0;
    Layout_ReduceImage(card.data, card.cols, card.rows, &out, &w, &h);
    std::free(out);
  }
}
BENCHMARK(BM_ReduceImage)->Unit(benchmark::kMillisecond);

void BM_OpenCvResizeArea(benchmark::State& state) {
  const cv::Mat& card = Card(0);
  cv::Mat out;
  for (auto _ : state) cv::resize(card, out, cv::Size(400, 300), 0, 0, cv::INTER_AREA);
}
BENCHMARK(BM_OpenCvResizeArea)->Unit(benchmark::kMillisecond);

void BM_EdgeMap(benchmark::State& state) {
  Working work(Card(static_cast<int>(state.range(0))));
  for (auto _ : state) {
    uint8_t* map = nullptr;
    Card_EdgeMap(work.grey, work.w, work.h,
                 {0, 0, static_cast<int16_t>(work.w - 1), static_cast<int16_t>(work.h - 1)}, &map);
    std::free(map);
  }
}
BENCHMARK(BM_EdgeMap)->Apply(Skewed)->Unit(benchmark::kMicrosecond);

void BM_OpenCvCanny(benchmark::State& state) {
  Working work(Card(static_cast<int>(state.range(0))));
  const cv::Mat grey(work.h, work.w, CV_8UC1, work.grey);
  cv::Mat edges;
  for (auto _ : state) cv::Canny(grey, edges, 60, 180);
}
BENCHMARK(BM_OpenCvCanny)->Apply(Skewed)->Unit(benchmark::kMicrosecond);

void BM_BordersRulesSkew(benchmark::State& state) {
  Working work(Card(static_cast<int>(state.range(0))));
  const size_t bytes = static_cast<size_t>(BilevelStride(work.w)) * work.h;
  std::vector<uint8_t> map(bytes);
  for (auto _ : state) {
    std::copy(work.edges, work.edges + bytes, map.begin());
    CardBox box{};
    int16_t flag = 1;
    Card_FindCardBorders(map.data(), work.w, work.h, &box, &flag);
    Card_RemoveRules(map.data(), work.w, work.h, box);
    int16_t hint = 0;
    Card_TextDirectionHint(map.data(), work.w, work.h, box, &hint);
    int index = 20;
    if (flag != 0) Card_EstimateSkew(map.data(), work.w, work.h, box, hint, &index);
    benchmark::DoNotOptimize(index);
  }
}
BENCHMARK(BM_BordersRulesSkew)->Apply(Skewed)->Unit(benchmark::kMicrosecond);

// Binarisation of the card box at the recognition scale (1825 x 1369).
void BM_BinariseBlocks(benchmark::State& state) {
  const int skew = static_cast<int>(state.range(0));
  const cv::Mat& card = Card(skew);
  const int index = skew == 0 ? 20 : 28;
  const float r = 0.4564f;
  const int W = 4000, H = 3000;
  for (auto _ : state) {
    LayoutRegion* block = Layout_NewRegion();
    block->SetBox({400, 300, 3600, 2700});
    uint8_t* rec = nullptr;
    Card_BinariseBlocks(static_cast<int>(W * r), static_cast<int>(H * r), block, 1, index, card.data,
                        card.cols, card.rows, r, &rec);
    std::free(rec);
    Layout_FreeRegionList(&block);
  }
}
BENCHMARK(BM_BinariseBlocks)->Apply(Skewed)->Unit(benchmark::kMillisecond);

void BM_OpenCvResizeAndAdaptiveThreshold(benchmark::State& state) {
  const cv::Mat& card = Card(static_cast<int>(state.range(0)));
  cv::Mat small, bits;
  for (auto _ : state) {
    cv::resize(card(cv::Rect(400, 300, 3200, 2400)), small, cv::Size(1460, 1095), 0, 0, cv::INTER_LINEAR);
    cv::adaptiveThreshold(small, bits, 255, cv::ADAPTIVE_THRESH_MEAN_C, cv::THRESH_BINARY_INV, 31, 15);
  }
}
BENCHMARK(BM_OpenCvResizeAndAdaptiveThreshold)->Apply(Skewed)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
