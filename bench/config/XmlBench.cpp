// Parse and full save of a Config.xml with 5,000 page elements: XmlDocument
// beside pugixml on the same text. Prints the parse-time ratio first.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <pugixml.hpp>

#include "bench/BenchFolder.h"
#include "ConfigText.h"
#include "BestOf.h"
#include "config/xml/XmlDocument.h"
#include "win/strings.h"

namespace {

constexpr int kPages = 5000;

const std::u16string& Text() {
  static const std::u16string text = ConfigTextWithPages(kPages);
  return text;
}
const std::string& Utf8Text() {
  static const std::string text = win::Utf16ToUtf8(Text());
  return text;
}
const std::string& FilePath() {
  static const std::string path = [] {
    const std::string p = bench::Folder() / "config.xml";
    std::ofstream(p, std::ios::binary) << Utf8Text();
    return p;
  }();
  return path;
}

void BM_Parse_XmlDocument(benchmark::State& state) {
  for (auto _ : state) {
    XmlDocument doc;
    benchmark::DoNotOptimize(doc.SetDocumentText(Text()));
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(Utf8Text().size()));
}
BENCHMARK(BM_Parse_XmlDocument)->Unit(benchmark::kMillisecond);

void BM_Parse_pugixml(benchmark::State& state) {
  for (auto _ : state) {
    pugi::xml_document doc;
    benchmark::DoNotOptimize(doc.load_buffer(Utf8Text().data(), Utf8Text().size()));
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(Utf8Text().size()));
}
BENCHMARK(BM_Parse_pugixml)->Unit(benchmark::kMillisecond);

void BM_LoadFile_XmlDocument(benchmark::State& state) {
  for (auto _ : state) {
    XmlDocument doc;
    benchmark::DoNotOptimize(doc.LoadFile(FilePath()));
  }
}
BENCHMARK(BM_LoadFile_XmlDocument)->Unit(benchmark::kMillisecond);

void BM_LoadFile_pugixml(benchmark::State& state) {
  for (auto _ : state) {
    pugi::xml_document doc;
    benchmark::DoNotOptimize(doc.load_file(FilePath().c_str()));
  }
}
BENCHMARK(BM_LoadFile_pugixml)->Unit(benchmark::kMillisecond);

void BM_SaveFile_XmlDocument(benchmark::State& state) {
  XmlDocument doc;
  doc.SetDocumentText(Text());
  const std::string out = FilePath() + ".out";
  for (auto _ : state) benchmark::DoNotOptimize(doc.SaveFile(out));
  std::remove(out.c_str());
}
BENCHMARK(BM_SaveFile_XmlDocument)->Unit(benchmark::kMillisecond);

void BM_SaveFile_pugixml(benchmark::State& state) {
  pugi::xml_document doc;
  doc.load_buffer(Utf8Text().data(), Utf8Text().size());
  const std::string out = FilePath() + ".out";
  for (auto _ : state) benchmark::DoNotOptimize(doc.save_file(out.c_str(), "", pugi::format_raw));
  std::remove(out.c_str());
}
BENCHMARK(BM_SaveFile_pugixml)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  const double ours = BestOf(30, [] {
    XmlDocument doc;
    doc.SetDocumentText(Text());
  });
  const double pugi = BestOf(30, [] {
    pugi::xml_document doc;
    doc.load_buffer(Utf8Text().data(), Utf8Text().size());
  });
  std::printf("Config.xml with %d pages: %zu bytes. Parse: XmlDocument %.3f ms, pugixml %.3f ms, "
              "ratio %.2f\n",
              kPages, Utf8Text().size(), ours, pugi, ours / pugi);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::remove(FilePath().c_str());
  return 0;
}
