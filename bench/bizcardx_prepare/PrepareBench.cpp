// Card preprocessing per stage on a rendered 4000 x 3000 card (straight and
// at 2 degrees), beside the OpenCV operation that does the same job; each
// pair prints its ratio and what differs between the two.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <opencv2/imgproc.hpp>
#include <vector>

#include "bench/PeerTable.h"
#include "card/CardRegion.h"
#include "card/EdgeMap.h"
#include "card/ReduceImage.h"
#include "card/Skew.h"
#include "pipeline/Preprocess.h"
#include "pipeline/Stages.h"
#include "testsupport/CardRenderer.h"

namespace {

// 0 straight, 1 at 2 degrees.
const cv::Mat& Card(int skew) {
  // Each card is rendered once, on first request, and its reference stays valid for the whole run.
  // The argument indexes this array, so 0 and 1 are its only valid values. The benchmarks fetch
  // their card before the timed loop, which keeps rendering out of the figures.
  static cv::Mat cards[2];
  cv::Mat& c = cards[skew];
  if (c.empty()) {
    cardtest::CardScene scene;
    scene.imageWidth = 4000;
    scene.imageHeight = 3000;
    scene.skewDegrees = skew == 0 ? 0.0 : 2.0;
    c = cardtest::RenderCard(scene);
  }
  return c;
}

// Inputs shared by the edge, border and line benchmarks, made once before timing: the reduced grey
// image and its 1-bit edge map. The reduction has to come first, as it sets w and h, which give
// the edge map its extent.
struct Working {
  uint8_t* grey = nullptr;
  int16_t w = 0, h = 0;
  uint8_t* edges = nullptr;
  CardScratch scratch;
  explicit Working(const cv::Mat& card) {
    Layout_ReduceImage(card.data, card.cols, card.rows, &grey, &w, &h);
    Card_EdgeMap(scratch, grey, w, h, {0, 0, static_cast<int16_t>(w - 1), static_cast<int16_t>(h - 1)}, &edges);
  }
  ~Working() {
    std::free(grey);
    std::free(edges);
  }
  // A copy would hold the same two pointers and both destructors would free them, so copying is
  // ruled out.
  Working(const Working&) = delete;
  Working& operator=(const Working&) = delete;
};

// The recognition scale of the card box (3201 x 2401 to 1460 x 1095) and its
// OpenCV counterpart's sizes.
constexpr float kScale = 0.4564f;
// Covers columns 400 to 3599 and rows 300 to 2699, one less each way than the 3201 x 2401 box,
// which counts its right and bottom edges. At kScale that box gives 3201 x 0.4564 = 1460.9 and
// 2401 x 0.4564 = 1095.8, cut to the 1460 x 1095 below.
const cv::Rect kCardBox(400, 300, 3200, 2400);
const cv::Size kRecognitionSize(1460, 1095);

// Times the whole Card_PrepareCard call together with the release of its line images, which each
// pass creates anew. The run scope is opened once and serves all passes, so its set-up is not
// timed.
void PrepareCard(benchmark::State& state, int skew) {
  const cv::Mat& card = Card(skew);
  CardRunScope run;
  for (auto _ : state) {
    LineImage* lines = nullptr;
    uint16_t count = 0, w = 0, h = 0;
    int32_t angle = 0;
    float scale = 0;
    CardBox box{};
    const int32_t rc = Card_PrepareCard(run, card.data, static_cast<int16_t>(card.cols),
                                        static_cast<int16_t>(card.rows), &lines, &count, &angle, &w,
                                        &h, &scale, &box);
    benchmark::DoNotOptimize(rc);
    Card_FreeLineImages(&lines, count);
  }
}

// The pixel stages alone, as OpenCV does them: working-scale reduction,
// Canny, recognition-scale resize and adaptive threshold.
void PreparePeer(benchmark::State& state, int skew) {
  const cv::Mat& card = Card(skew);
  cv::Mat small, edges, scaled, bits;
  for (auto _ : state) {
    cv::resize(card, small, cv::Size(400, 300), 0, 0, cv::INTER_AREA);
    // A gradient above 180 starts an edge; one between 60 and 180 is kept only where it connects
    // to such an edge.
    cv::Canny(small, edges, 60, 180);
    cv::resize(card(kCardBox), scaled, kRecognitionSize, 0, 0, cv::INTER_LINEAR);
    // The threshold is the mean of the 31 x 31 neighbourhood less 15, and the inverted mode marks
    // what is not above it. With a local mean of 200 the limit is 185: a pixel of 180 becomes 255,
    // one of 190 becomes 0.
    cv::adaptiveThreshold(scaled, bits, 255, cv::ADAPTIVE_THRESH_MEAN_C, cv::THRESH_BINARY_INV, 31, 15);
  }
}

void BM_PrepareCard_Straight(benchmark::State& state) { PrepareCard(state, 0); }
void BM_PrepareCard_Turned(benchmark::State& state) { PrepareCard(state, 1); }
void BM_PreparePeer_Straight(benchmark::State& state) { PreparePeer(state, 0); }
void BM_PreparePeer_Turned(benchmark::State& state) { PreparePeer(state, 1); }
// Benchmarks run in the order they are registered, so each one is followed directly by its peer on
// the same card.
BENCHMARK(BM_PrepareCard_Straight)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PreparePeer_Straight)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PrepareCard_Turned)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PreparePeer_Turned)->Unit(benchmark::kMillisecond);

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

// Times Card_EdgeMap alone. Working reduces the image beforehand, and every pass fills and frees a
// map of its own while reusing the scratch memory that Working's constructor has already used
// once.
void EdgeMap(benchmark::State& state, int skew) {
  Working work(Card(skew));
  for (auto _ : state) {
    uint8_t* map = nullptr;
    Card_EdgeMap(work.scratch, work.grey, work.w, work.h,
                 {0, 0, static_cast<int16_t>(work.w - 1), static_cast<int16_t>(work.h - 1)}, &map);
    std::free(map);
  }
}

void Canny(benchmark::State& state, int skew) {
  Working work(Card(skew));
  // Wraps the grey pixels without copying them. No row step is given, so the rows must lie packed
  // at w bytes each, and work has to outlive this header, which its earlier declaration ensures.
  const cv::Mat grey(work.h, work.w, CV_8UC1, work.grey);
  cv::Mat edges;
  for (auto _ : state) cv::Canny(grey, edges, 60, 180);
}

void BM_EdgeMap_Straight(benchmark::State& state) { EdgeMap(state, 0); }
void BM_EdgeMap_Turned(benchmark::State& state) { EdgeMap(state, 1); }
void BM_OpenCvCanny_Straight(benchmark::State& state) { Canny(state, 0); }
void BM_OpenCvCanny_Turned(benchmark::State& state) { Canny(state, 1); }
BENCHMARK(BM_EdgeMap_Straight)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_OpenCvCanny_Straight)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_EdgeMap_Turned)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_OpenCvCanny_Turned)->Unit(benchmark::kMicrosecond);

// Runs the steps in a fixed order because each feeds the next: the borders give the box, the box
// limits the clearing of rules and the text direction, and the direction hint goes into the skew
// estimate.
void BordersRulesSkew(benchmark::State& state, int skew) {
  Working work(Card(skew));
  const size_t bytes = static_cast<size_t>(BilevelStride(work.w)) * work.h;
  std::vector<uint8_t> map(bytes);
  for (auto _ : state) {
    // Clearing the rules changes the map, so every pass starts from a fresh copy; otherwise later
    // passes would work on a map already cleared. The copy is part of the measured time.
    std::copy(work.edges, work.edges + bytes, map.begin());
    CardBox box{};
    int16_t flag = 1;
    Card_FindCardBorders(map.data(), work.w, work.h, &box, &flag);
    Card_RemoveRules(map.data(), work.w, work.h, box);
    int16_t hint = 0;
    Card_TextDirectionHint(map.data(), work.w, work.h, box, &hint);
    int index = 20;
    // The skew is estimated only if the flag is not 0 after the border search. If it is 0, the
    // index keeps its starting value of 20, the one BinariseBlocks uses for the straight card.
    if (flag != 0) Card_EstimateSkew(map.data(), work.w, work.h, box, hint, &index);
    benchmark::DoNotOptimize(index);
  }
}

// The straight lines of the same edge map (as 8-bit), from which borders,
// rules and a skew would be read.
void HoughLines(benchmark::State& state, int skew) {
  Working work(Card(skew));
  cv::Mat edges(work.h, work.w, CV_8UC1, cv::Scalar(0));
  // The 1-bit map is spread to one byte a pixel here, before the timed loop, because HoughLinesP
  // takes 8-bit images.
  const int stride = BilevelStride(work.w);
  for (int y = 0; y < work.h; ++y)
    for (int x = 0; x < work.w; ++x)
      if (BitAt(work.edges, stride, x, y)) edges.at<uint8_t>(y, x) = 255;
  std::vector<cv::Vec4i> lines;
  for (auto _ : state) {
    // Distance steps of 1 pixel and angle steps of pi/720, that is 180/720 = 0.25 degrees. A line
    // needs more than 60 votes and a length of at least 40 pixels, and gaps of up to 3 pixels are
    // bridged.
    cv::HoughLinesP(edges, lines, 1, CV_PI / 720, 60, 40, 3);
    benchmark::DoNotOptimize(lines.data());
  }
}

void BM_BordersRulesSkew_Straight(benchmark::State& state) { BordersRulesSkew(state, 0); }
void BM_BordersRulesSkew_Turned(benchmark::State& state) { BordersRulesSkew(state, 1); }
void BM_OpenCvHoughLines_Straight(benchmark::State& state) { HoughLines(state, 0); }
void BM_OpenCvHoughLines_Turned(benchmark::State& state) { HoughLines(state, 1); }
BENCHMARK(BM_BordersRulesSkew_Straight)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_OpenCvHoughLines_Straight)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BordersRulesSkew_Turned)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_OpenCvHoughLines_Turned)->Unit(benchmark::kMicrosecond);

// Binarisation of the card box at the recognition scale (1825 x 1369 frame).
void BinariseBlocks(benchmark::State& state, int skew) {
  const cv::Mat& card = Card(skew);
  // The skew index is fixed for each card and not estimated, so this measures binarisation alone:
  // 20 for the straight card, 28 for the one at 2 degrees.
  const int index = skew == 0 ? 20 : 28;
  const int W = 4000, H = 3000;
  CardScratch scratch;
  for (auto _ : state) {
    // The region and the output bitmap are made and freed in every pass, so their allocation
    // counts towards the time; the scratch memory is kept between passes.
    LayoutRegion* block = Layout_NewRegion();
    block->SetBox({400, 300, 3600, 2700});
    uint8_t* rec = nullptr;
    Card_BinariseBlocks(scratch, static_cast<int>(W * kScale), static_cast<int>(H * kScale), block, 1, index, card.data,
                        card.cols, card.rows, kScale, &rec);
    std::free(rec);
    Layout_FreeRegionList(&block);
  }
}

// Crops the same upright rectangle from both cards. The crop is a view into the card, so no pixels
// are copied before the resize.
void ResizeAndAdaptiveThreshold(benchmark::State& state, int skew) {
  const cv::Mat& card = Card(skew);
  cv::Mat small, bits;
  for (auto _ : state) {
    cv::resize(card(kCardBox), small, kRecognitionSize, 0, 0, cv::INTER_LINEAR);
    cv::adaptiveThreshold(small, bits, 255, cv::ADAPTIVE_THRESH_MEAN_C, cv::THRESH_BINARY_INV, 31, 15);
  }
}

void BM_BinariseBlocks_Straight(benchmark::State& state) { BinariseBlocks(state, 0); }
void BM_BinariseBlocks_Turned(benchmark::State& state) { BinariseBlocks(state, 1); }
void BM_OpenCvResizeAndAdaptiveThreshold_Straight(benchmark::State& state) { ResizeAndAdaptiveThreshold(state, 0); }
void BM_OpenCvResizeAndAdaptiveThreshold_Turned(benchmark::State& state) { ResizeAndAdaptiveThreshold(state, 1); }
BENCHMARK(BM_BinariseBlocks_Straight)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenCvResizeAndAdaptiveThreshold_Straight)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BinariseBlocks_Turned)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenCvResizeAndAdaptiveThreshold_Turned)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  // The peers on one thread, as ours runs: OpenCV's pool would do part of
  // their work on threads whose CPU time the benchmark does not count.
  cv::setNumThreads(1);
  // Takes the benchmark flags it knows out of argv, so whatever the next check still finds is a
  // mistyped or foreign argument and ends the program before anything runs.
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  bench::PeerTable table;
  // The table acts as the reporter and receives the rows as they finish, so the comparisons can
  // only come after this call. They look rows up by name: renaming a benchmark function means
  // changing its string below as well.
  benchmark::RunSpecifiedBenchmarks(&table);
  using T = bench::PeerTable;
  const char* prepare =
      "ours is the whole front: working image, edge map, borders, rules, skew, blocks, binarisation, lines "
      "and line images; the peer does only its pixel stages (INTER_AREA to 400 x 300, Canny 60/180, "
      "INTER_LINEAR of the card box to 1460 x 1095, adaptive mean threshold 31 x 31) and never turns";
  table.Compare("BM_PrepareCard_Straight", "BM_PreparePeer_Straight", T::kCpuTime, prepare);
  table.Compare("BM_PrepareCard_Turned", "BM_PreparePeer_Turned", T::kCpuTime, prepare);
  table.Compare("BM_ReduceImage", "BM_OpenCvResizeArea", T::kCpuTime,
                "both give 400 x 300 from 4000 x 3000; ours takes a 3 x 3 weighted mean at every tenth pixel, "
                "INTER_AREA averages all 100 pixels of each cell");
  const char* edges =
      "the same 400 x 300 working image; ours takes Otsu high and low thresholds per window (2 x 2 windows "
      "of up to 208 x 158, each with its own Sobel pass) and writes a 1-bit map, Canny has fixed thresholds 60/180, "
      "one pass, and writes 8 bits a pixel";
  table.Compare("BM_EdgeMap_Straight", "BM_OpenCvCanny_Straight", T::kCpuTime, edges, 1.5);
  table.Compare("BM_EdgeMap_Turned", "BM_OpenCvCanny_Turned", T::kCpuTime, edges, 1.5);
  const char* lines =
      "the same edge map; ours finds the card's borders, clears rules, reads the text direction and scores "
      "21 skew angles by sheared projections; HoughLinesP (0.25 degree steps) only lists straight segments";
  table.Compare("BM_BordersRulesSkew_Straight", "BM_OpenCvHoughLines_Straight", T::kCpuTime, lines);
  table.Compare("BM_BordersRulesSkew_Turned", "BM_OpenCvHoughLines_Turned", T::kCpuTime, lines);
  table.Compare("BM_BinariseBlocks_Straight", "BM_OpenCvResizeAndAdaptiveThreshold_Straight", T::kCpuTime,
                "both give 1460 x 1095 from the 3201 x 2401 card box; ours resamples it bilinearly, masks "
                "stroke edges by Sobel and Otsu per 264-pixel window and thresholds 64-pixel cells at their "
                "edge pixels' median into 1 bit a pixel; the peer resizes and compares with a 31 x 31 box mean",
                1.5);
  table.Compare("BM_BinariseBlocks_Turned", "BM_OpenCvResizeAndAdaptiveThreshold_Turned", T::kCpuTime,
                "as straight, and ours also turns the block back by 2 degrees (a second bilinear pass, from the "
                "scaled card cached under each band of windows) before masking; the peer does not turn. Both pick "
                "their SIMD width at run time (ours SSE2 or AVX2 for its resampling and Sobel loops)",
                1.5);
  return 0;
}
