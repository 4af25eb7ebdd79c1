// Latin_BuildComponents per rendered word block, clean and noisy, beside
// OpenCV's connectedComponentsWithStats (8-connected) on the same images;
// Latin_SegmentRegions per rendered field beside Tesseract's text-line
// layout (AnalyseLayout, page iterator at text-line level) on the same
// images, with the drawn lines each finds.
#include <benchmark/benchmark.h>
#include <tesseract/baseapi.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <opencv2/imgproc.hpp>
#include <string>
#include <vector>

#include "latin/Components.h"
#include "latin/PassState.h"
#include "latin/TextLines.h"
#include "testsupport/RenderedField.h"

namespace {

// Times the Latin component builder and line finder against OpenCV and Tesseract on the same
// rendered pictures, and counts what each finds. Make turns a rendering into a Sample with one
// picture in the form each reader takes; Words and Fields build their samples on first use and
// keep them for the whole run. Report prints counts, matched lines and mean times from
// SecondsEach, then the registered benchmarks time the same four functions again. Tess holds one
// shared engine, or null when it cannot start, so callers test it before they use TessLines.
const std::vector<int> kSizes = {24, 36, 52};

struct Sample {
  cv::Mat grey;               // what Tesseract reads
  cv::Mat ink;                // 255 ink, 0 paper: what OpenCV labels
  std::vector<uint8_t> bits;  // what the Latin code reads
  std::vector<cardtest::DrawnRows> drawn;
};

Sample Make(const cardtest::RenderedField& f, bool noisy, unsigned seed) {
  Sample s;
  // A cv::Mat copy shares its pixels, so without the clone the blur and noise would also change
  // the caller's rendering.
  s.grey = f.grey.clone();
  if (noisy) {
    // Seeding per sample gives the same noise in each run, which keeps the counts comparable
    // between runs.
    cv::theRNG().state = seed;
    cv::GaussianBlur(s.grey, s.grey, cv::Size(3, 3), 0.8);
    // Signed 16 bits hold negative noise and sums beyond a byte. The conversion back clamps them:
    // 250 + 30 ends as 255 and 10 - 30 as 0.
    cv::Mat noise(s.grey.size(), CV_16SC1);
    cv::randn(noise, 0, 30);
    cv::Mat g16;
    s.grey.convertTo(g16, CV_16SC1);
    g16 += noise;
    g16.convertTo(s.grey, CV_8UC1);
  }
  // Inverted, so that dark pixels become the labelled foreground: grey 127 is ink, 128 is paper.
  cv::threshold(s.grey, s.ink, 127, 255, cv::THRESH_BINARY_INV);
  s.bits = cardtest::PackInk(s.grey);
  s.drawn = f.drawn;
  return s;
}

const std::vector<Sample>& Words(bool noisy) {
  static std::vector<Sample> sets[2];
  std::vector<Sample>& out = sets[noisy ? 1 : 0];
  if (out.empty()) {
    // Accented letters are written as UTF-8 bytes. A hex escape runs on through any hex digit
    // after it, so a letter from a to f directly behind one needs the literal to be split; the 'r'
    // after \xA9 does not.
    const std::vector<std::string> words = {"Manager", "Trading",       "jean.dupont@example.org",
                                            "Harbour", "0113-496-0123", "G\xC3\xA9rard"};
    // Rises with each sample, so that no two noisy blocks get the same seed. Clean samples ignore
    // it.
    unsigned seed = 1;
    for (const std::string& face : cardtest::FieldFaces())
      for (int size : kSizes)
        for (const std::string& w : words) out.push_back(Make(cardtest::RenderField({w}, face, size), noisy, seed++));
  }
  return out;
}

const std::vector<Sample>& Fields() {
  static std::vector<Sample> out;
  if (out.empty()) {
    const std::vector<std::vector<std::string>> texts = {
        {"Jane Doe", "Sales Manager"},
        {"Example Trading Ltd", "12 Harbour Road, Leeds", "Tel 0113 496 0123"},
        {"\xC3\x89lo\xC3\xAFse G\xC3\xA9rard-C\xC3\xB4t\xC3\xA9", "Marketing Director"},
    };
    for (const std::string& face : cardtest::FieldFaces())
      for (int size : kSizes) {
        for (const auto& t : texts) out.push_back(Make(cardtest::RenderField(t, face, size), false, 0));
        // A fourth field for each face and size, with a rule drawn in. The rule's last value grows
        // with the type: 2, 3 and 4 for sizes 24, 36 and 52.
        out.push_back(Make(cardtest::RenderField({"Jean Dupont", "Directeur commercial"}, face, size,
                                                 {{0, 40, std::max(2, size / 12)}}),
                           false, 0));
      }
  }
  return out;
}

// Components and set-aside pieces; -1 when the build gives up.
int LatinComponents(const Sample& s) {
  static LatinRunContext run;  // made once: the timed loop builds components only
  ComponentSet set;
  Latin_InitComponentSet(&set);
  const int ok = Latin_BuildComponents(run, &set, s.bits.data(), s.ink.cols, s.ink.rows, 1, 0);
  // Counted before the set is freed, and the set is freed on failure too.
  const int n = ok ? Latin_Size(set.components) + Latin_Size(set.asides) : -1;
  Latin_FreeComponents(&set);
  return n;
}

int OpenCvComponents(const Sample& s) {
  cv::Mat labels, stats, centroids;
  // OpenCV counts the background as label 0, hence the minus one; a blank image gives 0.
  return cv::connectedComponentsWithStats(s.ink, labels, stats, centroids, 8, CV_32S) - 1;
}

std::vector<cardtest::RowSpan> LatinLines(const Sample& s) {
  // The region's limits are inclusive and 16 bits wide: an image of 60 rows and 200 columns gives
  // 0, 59, 0, 199.
  LatinRegionNode whole{0, static_cast<int16_t>(s.ink.rows - 1), 0, static_cast<int16_t>(s.ink.cols - 1), nullptr};
  LatinLineResults r = Latin_SegmentRegions(&whole, s.bits.data(), s.ink.cols, s.ink.rows);
  std::vector<cardtest::RowSpan> out;
  if (r != nullptr)
    for (const LatinWordSlot* l = r->lines.get(); l != nullptr; l = l->next.get()) out.push_back({l->top, l->bottom});
  return out;
}

tesseract::TessBaseAPI* Tess() {
  static std::unique_ptr<tesseract::TessBaseAPI> api;
  // Remembers a failed start, so that later calls return null at once instead of loading the data
  // again.
  static bool tried = false;
  if (!tried) {
    tried = true;
    auto a = std::make_unique<tesseract::TessBaseAPI>();
    if (a->Init(nullptr, "eng") == 0) {
      a->SetPageSegMode(tesseract::PSM_AUTO);
      a->SetVariable("user_defined_dpi", "300");
      api = std::move(a);
    }
  }
  return api.get();
}

std::vector<cardtest::RowSpan> TessLines(const Sample& s) {
  std::vector<cardtest::RowSpan> out;
  tesseract::TessBaseAPI* api = Tess();
  // OpenCV rows may be padded, so the step is passed as the bytes per line, not the width.
  api->SetImage(s.grey.data, s.grey.cols, s.grey.rows, 1, static_cast<int>(s.grey.step));
  std::unique_ptr<tesseract::PageIterator> it(api->AnalyseLayout());
  if (it) {
    // Includes the dots and accents above and below in each line's box; it must be set before the
    // boxes are read.
    it->SetBoundingBoxComponents(true, true);
    do {
      int l, t, r, b;
      // Tesseract's bottom edge lies one past the last row, while a RowSpan includes its last row:
      // 10 and 40 become rows 10 to 39.
      if (it->BoundingBox(tesseract::RIL_TEXTLINE, &l, &t, &r, &b)) out.push_back({t, b - 1});
    } while (it->Next(tesseract::RIL_TEXTLINE));
  }
  return out;
}

// Drawn lines matched one to one, in order, by a found line.
int Matched(const std::vector<cardtest::RowSpan>& found, const std::vector<cardtest::DrawnRows>& drawn) {
  // Walks both lists once and relies on both running from top to bottom. Found lines ending above
  // the drawn line's thick rows are skipped, and a match uses up its found line. A found line that
  // fails the test stays in place for the next drawn line: with thick tops at 10 and 50 and found
  // bottoms at 5, 30 and 70, the first is skipped and the second is tested against the first drawn
  // line.
  int n = 0;
  size_t j = 0;
  for (const cardtest::DrawnRows& d : drawn) {
    while (j < found.size() && found[j].bottom < d.thick.top) ++j;
    if (j < found.size() && cardtest::RowsMatch(found[j], d)) {
      ++n;
      ++j;
    }
  }
  return n;
}

template <typename F>
double SecondsEach(const std::vector<Sample>& set, int rounds, F f) {
  const auto t0 = std::chrono::steady_clock::now();
  for (int r = 0; r < rounds; ++r)
    for (const Sample& s : set) benchmark::DoNotOptimize(f(s));
  // The mean per sample: 20 rounds over 72 samples divide the total by 1440. The set must not be
  // empty.
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count() / (rounds * set.size());
}

void Report() {
  // Fixed text: a change to kSizes, the faces or the words in Words has to be made here as well.
  std::printf("word blocks: 4 faces x 3 sizes (24, 36, 52 px) x 6 words\n");
  std::printf("(latin n: components and set-aside pieces of the blocks it built; OpenCV on one thread)\n");
  std::printf("%-6s %6s %8s %12s %12s %10s %10s %8s\n", "set", "blocks", "failed", "latin us", "opencv us", "latin n",
              "opencv n", "ratio");
  for (bool noisy : {false, true}) {
    const auto& set = Words(noisy);
    int ours = 0, theirs = 0, failed = 0;
    for (const Sample& s : set) {
      const int n = LatinComponents(s);
      if (n < 0) {
        ++failed;
        // Skips OpenCV's count too, so that both totals cover the same blocks. The timings below
        // still run over the whole set.
        continue;
      }
      ours += n;
      theirs += OpenCvComponents(s);
    }
    const double a = SecondsEach(set, 20, LatinComponents), b = SecondsEach(set, 20, OpenCvComponents);
    std::printf("%-6s %6zu %8d %12.1f %12.1f %10d %10d %7.2fx\n", noisy ? "noisy" : "clean", set.size(), failed,
                a * 1e6, b * 1e6, ours, theirs, a / b);
  }
  const auto& fields = Fields();
  int drawn = 0, ours = 0, theirs = 0, oursFound = 0, theirsFound = 0;
  for (const Sample& s : fields) {
    drawn += static_cast<int>(s.drawn.size());
    const auto a = LatinLines(s);
    ours += Matched(a, s.drawn);
    oursFound += static_cast<int>(a.size());
    if (Tess() != nullptr) {
      const auto b = TessLines(s);
      theirs += Matched(b, s.drawn);
      theirsFound += static_cast<int>(b.size());
    }
  }
  const double a = SecondsEach(fields, 5, LatinLines);
  // One round is enough for a mean here; 0 stands for a missing engine and suppresses the ratio at
  // the end.
  const double b = Tess() != nullptr ? SecondsEach(fields, 1, TessLines) : 0;
  std::printf("fields: %zu (two lines, three lines, accented over plain, a rule under a name), %d drawn lines\n",
              fields.size(), drawn);
  std::printf("%-10s %10s %8s %8s\n", "", "ms/field", "found", "matched");
  std::printf("%-10s %10.3f %8d %8d\n", "latin", a * 1e3, oursFound, ours);
  std::printf("%-10s %10.3f %8d %8d\n", "tesseract", b * 1e3, theirsFound, theirs);
  if (b > 0) std::printf("time ratio latin / tesseract: %.3f\n", a / b);
}

void BM_LatinBuildComponents(benchmark::State& state) {
  const auto& set = Words(state.range(0) != 0);
  for (auto _ : state)
    for (const Sample& s : set) benchmark::DoNotOptimize(LatinComponents(s));
  // Each iteration covers the whole set, so the reported rate is in word blocks, not in passes
  // over the set.
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * set.size()));
}
BENCHMARK(BM_LatinBuildComponents)->Arg(0)->Arg(1);

void BM_OpenCvConnectedComponents(benchmark::State& state) {
  const auto& set = Words(state.range(0) != 0);
  for (auto _ : state)
    for (const Sample& s : set) benchmark::DoNotOptimize(OpenCvComponents(s));
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * set.size()));
}
BENCHMARK(BM_OpenCvConnectedComponents)->Arg(0)->Arg(1);

void BM_LatinSegmentRegions(benchmark::State& state) {
  const auto& set = Fields();
  for (auto _ : state)
    for (const Sample& s : set) benchmark::DoNotOptimize(LatinLines(s).size());
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * set.size()));
}
BENCHMARK(BM_LatinSegmentRegions)->Unit(benchmark::kMillisecond);

void BM_TesseractTextLines(benchmark::State& state) {
  if (Tess() == nullptr) return state.SkipWithError("no Tesseract eng data");
  const auto& set = Fields();
  for (auto _ : state)
    for (const Sample& s : set) benchmark::DoNotOptimize(TessLines(s).size());
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * set.size()));
}
BENCHMARK(BM_TesseractTextLines)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  cv::setNumThreads(1);  // the Latin code runs on one thread
  Report();
  benchmark::RunSpecifiedBenchmarks();
  // Ends the engine after the last benchmark that may use it; the static pointer itself is
  // destroyed at exit.
  if (Tess() != nullptr) Tess()->End();
  return 0;
}
