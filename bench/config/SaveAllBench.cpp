// CAppData::SaveAll (run after every capture) against the number of pages
// in the book tree; it should grow linearly.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>

#include "bench/BenchFolder.h"
#include "config/CAppData.h"
#include "win/paths.h"
#include "win/strings.h"

namespace {

// Builds a book tree of the requested size in a folder of its own, then times only the SaveAll
// calls on it. The inner block ends the life of app before the folder is removed. The page count
// goes to the benchmark library, which fits the times of all sizes to a straight line.
void BM_SaveAll(benchmark::State& state) {
  const int pages = static_cast<int>(state.range(0));
  const std::string folder = bench::Folder() / ("saveall" + std::to_string(pages));
  std::filesystem::create_directories(folder);
  {
    CAppData app;
    app.Open(folder + "/Config.xml");
    app.Settings().OutputDir = win::Utf8ToUtf16(folder + "/books");
    BookNode* root = app.CreateNode(u"Books", kBookNodeRoot, nullptr, u"t");
    BookNode* book = nullptr;
    for (int p = 0; p < pages; ++p) {
      // Every hundredth page opens a new category with one book: 625 pages make seven of each, the
      // last book holding 25 pages.
      if (p % 100 == 0) {
        BookNode* cat = app.CreateNode(u"C" + win::Utf8ToUtf16(std::to_string(p)), kBookNodeCategory, root, u"t");
        book = app.CreateNode(u"B", kBookNodeBook, cat, u"t");
      }
      app.AppendPageRecord(win::Utf8ToUtf16(folder + "/books/Books/C/B/Source/2024_" + std::to_string(p) + ".jpg"),
                           book, u"B", true, false, false, 0, 1, 0);
    }
    for (auto _ : state) benchmark::DoNotOptimize(app.SaveAll());
    app.SetNoSave(true);
  }
  std::filesystem::remove_all(folder);
  state.SetComplexityN(pages);
}
BENCHMARK(BM_SaveAll)->RangeMultiplier(2)->Range(625, 10000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);

}  // namespace

BENCHMARK_MAIN();
