// Config.xml of 500, 5,000 and 50,000 pages: XmlDocument beside pugixml on
// the same text, for the parse of a text in memory, the load from a file
// and the save to a file. Before the Google Benchmark rows it prints, for
// every size, the medians of five runs of each pair taken in turn, their
// ratio, the load time per megabyte (linear when it stays level) and what
// the two do differently (--rows_only leaves it out).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <functional>
#include <map>
#include <pugixml.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "bench/BenchFolder.h"
#include "ConfigText.h"
#include "config/xml/XmlDocument.h"
#include "win/atomicfile.h"
#include "win/strings.h"

namespace {

constexpr int kSizes[] = {500, 5000, 50000};

struct Sample {
  std::u16string text;  // as XmlDocument holds it
  std::string utf8;     // the file's bytes
  std::string path;     // the file
  std::string out;      // where saves go
};

const Sample& SampleOf(int pages) {
  static std::map<int, Sample> samples;
  auto it = samples.find(pages);
  if (it != samples.end()) return it->second;
  Sample& s = samples[pages];
  s.text = ConfigTextWithPages(pages);
  s.utf8 = win::Utf16ToUtf8(s.text);
  s.path = bench::Folder() / ("config" + std::to_string(pages) + ".xml");
  s.out = s.path + ".out";
  std::ofstream(s.path, std::ios::binary) << s.utf8;
  return s;
}

void ParseOurs(const Sample& s) {
  XmlDocument doc;
  benchmark::DoNotOptimize(doc.SetDocumentText(s.text));
}
void ParsePugi(const Sample& s) {
  pugi::xml_document doc;
  benchmark::DoNotOptimize(doc.load_buffer(s.utf8.data(), s.utf8.size()));
}
void LoadOurs(const Sample& s) {
  XmlDocument doc;
  benchmark::DoNotOptimize(doc.LoadFile(s.path));
}
void LoadPugi(const Sample& s) {
  pugi::xml_document doc;
  benchmark::DoNotOptimize(doc.load_file(s.path.c_str()));
}

// Saves of one loaded document each.
struct Savers {
  XmlDocument ours;
  pugi::xml_document pugi;
  explicit Savers(const Sample& s) {
    ours.SetDocumentText(s.text);
    pugi.load_buffer(s.utf8.data(), s.utf8.size());
  }
};

Savers& SaversOf(const Sample& s) {
  static std::map<const Sample*, std::unique_ptr<Savers>> savers;
  auto& p = savers[&s];
  if (!p) p = std::make_unique<Savers>(s);
  return *p;
}

void SaveOurs(const Sample& s) { benchmark::DoNotOptimize(SaversOf(s).ours.SaveFile(s.out)); }
void SavePugi(const Sample& s) {
  benchmark::DoNotOptimize(SaversOf(s).pugi.save_file(s.out.c_str(), "", pugi::format_raw));
}
// pugixml's text written the way SaveFile writes: through a temporary file
// flushed to disk and renamed over the old one.
void SavePugiReplacing(const Sample& s) {
  struct Writer : pugi::xml_writer {
    std::string bytes;
    void write(const void* data, size_t size) override { bytes.append(static_cast<const char*>(data), size); }
  } writer;
  SaversOf(s).pugi.save(writer, "", pugi::format_raw);
  benchmark::DoNotOptimize(win::WriteFileAtomically(s.out, writer.bytes).ok);
}

using Run = void (*)(const Sample&);

double Millis(Run run, const Sample& s) {
  const auto t0 = std::chrono::steady_clock::now();
  run(s);
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

// Medians of five runs of each, taken in turn after one untimed run.
std::pair<double, double> Pair(Run ours, Run peer, const Sample& s) {
  ours(s);
  peer(s);
  std::vector<double> a, b;
  for (int i = 0; i < 5; ++i) {
    a.push_back(Millis(ours, s));
    b.push_back(Millis(peer, s));
  }
  return {Median(a), Median(b)};
}

void PrintSummary() {
  std::printf("Config.xml, medians of 5 (ms), XmlDocument beside pugixml:\n");
  std::printf("%-6s %9s %8s  %9s %9s %6s  %9s %9s %6s  %9s %9s %6s %9s %6s\n", "pages", "bytes", "load/MB",
              "load", "pugixml", "ratio", "parse", "pugixml", "ratio", "save", "pugixml", "ratio", "+replace",
              "ratio");
  for (int pages : kSizes) {
    const Sample& s = SampleOf(pages);
    const auto [load, loadPugi] = Pair(LoadOurs, LoadPugi, s);
    const auto [parse, parsePugi] = Pair(ParseOurs, ParsePugi, s);
    const auto [save, savePugi] = Pair(SaveOurs, SavePugi, s);
    const auto [saveAgain, savePugiReplacing] = Pair(SaveOurs, SavePugiReplacing, s);
    std::printf("%-6d %9zu %8.2f  %9.3f %9.3f %6.2f  %9.3f %9.3f %6.2f  %9.3f %9.3f %6.2f %9.3f %6.2f\n", pages,
                s.utf8.size(), load / (s.utf8.size() / 1e6), load, loadPugi, load / loadPugi, parse, parsePugi,
                parse / parsePugi, save, savePugi, save / savePugi, savePugiReplacing, saveAgain / savePugiReplacing);
  }
  // The load across sizes around 9 MB, where it once jumped: it stays
  // level per megabyte when it is linear.
  std::printf("Load per MB (ms), medians of 5:");
  for (int pages : {20000, 30000, 40000, 45000, 60000}) {
    const Sample& s = SampleOf(pages);
    const auto [load, loadPugi] = Pair(LoadOurs, LoadPugi, s);
    std::printf("  %.1f MB %.2f (pugixml %.2f)", s.utf8.size() / 1e6, load / (s.utf8.size() / 1e6),
                loadPugi / (s.utf8.size() / 1e6));
  }
  std::printf("\n");
  std::printf(
      "What differs: load - both read the whole file; XmlDocument reads the declared encoding and converts\n"
      "  UTF-8 to its UTF-16 text, then indexes the elements; pugixml parses the UTF-8 bytes in place into\n"
      "  element and attribute nodes. Parse - XmlDocument copies a UTF-16 text (twice the bytes) and indexes\n"
      "  its elements; pugixml copies the UTF-8 bytes and builds nodes. Save - XmlDocument converts its text to\n"
      "  UTF-8 and replaces the file through a temporary file flushed to disk; pugixml save_file writes through\n"
      "  stdio without flushing to disk; '+replace' is pugixml's text written the way XmlDocument writes (its\n"
      "  ratio is a second pair of runs).\n\n");
}

void BM_Parse_XmlDocument(benchmark::State& state) {
  const Sample& s = SampleOf(static_cast<int>(state.range(0)));
  for (auto _ : state) ParseOurs(s);
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(s.utf8.size()));
}
void BM_Parse_pugixml(benchmark::State& state) {
  const Sample& s = SampleOf(static_cast<int>(state.range(0)));
  for (auto _ : state) ParsePugi(s);
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(s.utf8.size()));
}
void BM_LoadFile_XmlDocument(benchmark::State& state) {
  const Sample& s = SampleOf(static_cast<int>(state.range(0)));
  for (auto _ : state) LoadOurs(s);
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(s.utf8.size()));
}
void BM_LoadFile_pugixml(benchmark::State& state) {
  const Sample& s = SampleOf(static_cast<int>(state.range(0)));
  for (auto _ : state) LoadPugi(s);
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(s.utf8.size()));
}
void BM_SaveFile_XmlDocument(benchmark::State& state) {
  const Sample& s = SampleOf(static_cast<int>(state.range(0)));
  for (auto _ : state) SaveOurs(s);
}
void BM_SaveFile_pugixml(benchmark::State& state) {
  const Sample& s = SampleOf(static_cast<int>(state.range(0)));
  for (auto _ : state) SavePugi(s);
}
void BM_SaveFile_pugixml_replacing(benchmark::State& state) {
  const Sample& s = SampleOf(static_cast<int>(state.range(0)));
  for (auto _ : state) SavePugiReplacing(s);
}

void Sizes(benchmark::internal::Benchmark* b) {
  for (int pages : kSizes) b->Arg(pages);
  b->Unit(benchmark::kMillisecond);
}

BENCHMARK(BM_LoadFile_XmlDocument)->Apply(Sizes);
BENCHMARK(BM_LoadFile_pugixml)->Apply(Sizes);
BENCHMARK(BM_Parse_XmlDocument)->Apply(Sizes);
BENCHMARK(BM_Parse_pugixml)->Apply(Sizes);
BENCHMARK(BM_SaveFile_XmlDocument)->Apply(Sizes)->UseRealTime();
BENCHMARK(BM_SaveFile_pugixml)->Apply(Sizes)->UseRealTime();
BENCHMARK(BM_SaveFile_pugixml_replacing)->Apply(Sizes)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  // --rows_only: the Google Benchmark rows without the summary (as for a
  // count of instructions under callgrind).
  const auto rowsOnly = std::find_if(argv + 1, argv + argc, [](const char* a) { return std::string_view(a) == "--rows_only"; });
  const bool summary = rowsOnly == argv + argc;
  if (!summary) {
    std::copy(rowsOnly + 1, argv + argc, rowsOnly);
    --argc;
  }
  benchmark::Initialize(&argc, argv);
  if (summary) PrintSummary();
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
