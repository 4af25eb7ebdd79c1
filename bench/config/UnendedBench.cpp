// Loading a damaged Config.xml of 200,000 unended start tags (the salvage
// path at start-up): XmlDocument beside pugixml on the same bytes. Prints
// the load times first.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <pugixml.hpp>

#include "bench/BenchFolder.h"
#include "BestOf.h"
#include "config/xml/XmlDocument.h"

namespace {

// Builds the damaged text once in memory, writes it to one file and has both parsers load that
// file. main first prints the best of ten loads for each and then runs the benchmark rows. All of
// them share the file, so it is removed only at the very end.
constexpr int kTags = 200000;

// A declaration, the root and kTags "<a>" never closed.
const std::string& Bytes() {
  static const std::string bytes = [] {
    std::string b = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<Config>";
    // Each "<a>" takes 3 bytes, so 600,000 more are reserved and the appends need no reallocation.
    b.reserve(b.size() + 3 * kTags);
    for (int i = 0; i < kTags; ++i) b += "<a>";
    return b;
  }();
  return bytes;
}
const std::string& FilePath() {
  static const std::string path = [] {
    const std::string p = bench::Folder() / "unended.xml";
    // The temporary stream is closed at the end of this statement, so the file is complete before
    // its path is handed out.
    std::ofstream(p, std::ios::binary) << Bytes();
    return p;
  }();
  return path;
}

void BM_LoadUnended_XmlDocument(benchmark::State& state) {
  for (auto _ : state) {
    XmlDocument doc;
    benchmark::DoNotOptimize(doc.LoadFile(FilePath()));
    // A fast load counts only if nothing was dropped: any record count other than 200,002 marks
    // the row as failed.
    if (doc.ElementRecordCount() != kTags + 2) state.SkipWithError("records lost");
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(Bytes().size()));
}
BENCHMARK(BM_LoadUnended_XmlDocument)->Unit(benchmark::kMillisecond);

void BM_LoadUnended_pugixml(benchmark::State& state) {
  for (auto _ : state) {
    pugi::xml_document doc;
    benchmark::DoNotOptimize(doc.load_file(FilePath().c_str()));
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(Bytes().size()));
}
BENCHMARK(BM_LoadUnended_pugixml)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  // The first of the ten runs also creates the file through FilePath(). Taking the minimum keeps
  // that cost out of the result.
  const double ours = BestOf(10, [] {
    XmlDocument doc;
    doc.LoadFile(FilePath());
  });
  const double pugi = BestOf(10, [] {
    pugi::xml_document doc;
    doc.load_file(FilePath().c_str());
  });
  std::printf("%d unended start tags: %zu bytes. Load: XmlDocument %.3f ms, pugixml %.3f ms, "
              "ratio %.2f\n",
              kTags, Bytes().size(), ours, pugi, ours / pugi);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::remove(FilePath().c_str());
  return 0;
}
