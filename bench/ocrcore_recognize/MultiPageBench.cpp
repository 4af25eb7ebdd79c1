// Many pages through the scanner program's local OCR worker beside the
// `tesseract` command on the same A4 pages (300 dpi, simplified Chinese,
// four blocks of seven lines): 1, 4 and 16 pages into one TXT. The worker
// runs as an export job runs it (start, which loads the engines, the pages
// queued, one pass, stop); the command reads each page in a run of its own,
// loading its model every time, and, for scale, all pages in one run over a
// list of them. Each row runs five times; the summary at the end prints the
// medians, the ratios and the character error rate of each against the
// text the pages were set from. Both read single-threaded inside one page
// (OMP_THREAD_LIMIT=1 for the command); the worker's ocrcore reads the pages
// after the first on up to eight threads, where the machine has the cores.
#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "TextPages.h"
#include "bench/BenchFolder.h"
#include "ocr/LocalOcrWorker.h"
#include "testsupport/Shell.h"
#include "win/paths.h"
#include "win/strings.h"

namespace {

using textpages::Script;

constexpr int kMostPages = 16;

struct Pages {
  std::vector<std::string> files;
  std::vector<QString> texts;
};

const Pages& RenderedPages() {
  static const Pages pages = [] {
    Pages p;
    for (int i = 0; i < kMostPages; ++i) {
      const auto page = textpages::HorizontalPage(Script::Simplified, 2480, 3508, 4, 7, false, 44 + 2 * (i % 4), i);
      QString text;
      for (const auto& b : page.blocks)
        for (const QString& l : b.lines) text += l;
      p.files.push_back(bench::Folder() / ("multi_" + std::to_string(i) + ".png"));
      p.texts.push_back(text);
      page.image.save(QString::fromStdString(p.files.back()), "PNG");
    }
    return p;
  }();
  return pages;
}

QString ExpectedText(int pages) {
  QString all;
  for (int i = 0; i < pages; ++i) all += RenderedPages().texts[static_cast<size_t>(i)];
  return all;
}

// A text file's text: UTF-16LE after its mark (the worker's TXT), else UTF-8.
QString TextFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  if (bytes.rfind("\xFF\xFE", 0) == 0)
    return QString::fromUtf16(reinterpret_cast<const char16_t*>(bytes.data() + 2), static_cast<int>(bytes.size() - 2) / 2);
  if (bytes.rfind("\xEF\xBB\xBF", 0) == 0) bytes.erase(0, 3);
  return QString::fromUtf8(bytes.data(), static_cast<int>(bytes.size()));
}

// Times and error rates of each row, by row and page count.
struct Row {
  std::vector<double> seconds;
  double cer = 0;
};
std::map<std::string, std::map<int, Row>>& Rows() {
  static std::map<std::string, std::map<int, Row>> rows;
  return rows;
}

template <class F>
void Timed(benchmark::State& state, const char* row, F run) {
  const int pages = static_cast<int>(state.range(0));
  RenderedPages();
  for (auto _ : state) {
    const auto t0 = std::chrono::steady_clock::now();
    const QString text = run(pages);
    const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    Row& r = Rows()[row][pages];
    r.seconds.push_back(s);
    r.cer = textpages::CharacterErrorRate(text, ExpectedText(pages));
    state.SetIterationTime(s);
    state.counters["cer"] = r.cer;
  }
  state.counters["ppm"] = benchmark::Counter(pages * 60.0, benchmark::Counter::kIsIterationInvariantRate);
}

// The export job's use of the worker, to a TXT file.
QString Worker(int pages) {
  LocalOcrWorker worker;
  worker.SetOutputFormat(kOcrFormatTxt);
  worker.SetLanguage(u"chineseprc");
  worker.Start();
  worker.SetOutputDir(win::Utf8ToUtf16(bench::Folder().path() + "/"));
  for (int i = 0; i < pages; ++i) worker.AddJob(win::Utf8ToUtf16(RenderedPages().files[static_cast<size_t>(i)]), u"");
  worker.Wake();
  worker.WaitDone();
  const std::string out = win::Utf16ToUtf8(worker.OutputPath());
  const bool ok = worker.LastResult() == kOcrOk;
  worker.Stop();
  worker.WaitDone();
  const QString text = ok ? TextFile(out) : QString();
  std::filesystem::remove(out);
  return text;
}

QString CommandPerPage(int pages) {
  QString text;
  const std::string base = bench::Folder() / "tesseract_page";
  for (int i = 0; i < pages; ++i) {
    testsupport::Shell("OMP_THREAD_LIMIT=1 tesseract " + RenderedPages().files[static_cast<size_t>(i)] + " " + base +
                       " -l chi_sim txt 2>/dev/null");
    text += TextFile(base + ".txt");
  }
  return text;
}

QString CommandOverList(int pages) {
  const std::string list = bench::Folder() / "tesseract_list.txt", base = bench::Folder() / "tesseract_all";
  {
    std::ofstream out(list);
    for (int i = 0; i < pages; ++i) out << RenderedPages().files[static_cast<size_t>(i)] << "\n";
  }
  testsupport::Shell("OMP_THREAD_LIMIT=1 tesseract " + list + " " + base + " -l chi_sim txt 2>/dev/null");
  return TextFile(base + ".txt");
}

void BM_Worker(benchmark::State& state) { Timed(state, "worker", Worker); }
void BM_TesseractPerPage(benchmark::State& state) { Timed(state, "per page", CommandPerPage); }
void BM_TesseractOverList(benchmark::State& state) { Timed(state, "list", CommandOverList); }

void PageCounts(benchmark::internal::Benchmark* b) {
  for (int pages : {1, 4, kMostPages}) b->Arg(pages);
  b->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1)->Repetitions(5)->ReportAggregatesOnly(true);
}

BENCHMARK(BM_Worker)->Apply(PageCounts);
BENCHMARK(BM_TesseractPerPage)->Apply(PageCounts);
BENCHMARK(BM_TesseractOverList)->Apply(PageCounts);

double Median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

void PrintSummary() {
  auto& rows = Rows();
  std::printf("\nPages through the OCR worker beside the tesseract command, medians (s); %u hardware threads:\n",
              std::thread::hardware_concurrency());
  std::printf("%-6s %9s %6s  %12s %6s %6s  %12s %6s %6s\n", "pages", "worker", "cer", "per page", "cer", "ratio",
              "one run", "cer", "ratio");
  for (int pages : {1, 4, kMostPages}) {
    const Row& w = rows["worker"][pages];
    const Row& p = rows["per page"][pages];
    const Row& l = rows["list"][pages];
    if (w.seconds.empty() || p.seconds.empty()) continue;
    const double mw = Median(w.seconds), mp = Median(p.seconds), ml = Median(l.seconds);
    std::printf("%-6d %9.2f %6.3f  %12.2f %6.3f %6.2f  %12.2f %6.3f %6.2f\n", pages, mw, w.cer, mp, p.cer, mw / mp,
                ml, l.cer, ml > 0 ? mw / ml : 0.0);
  }
  std::printf(
      "What differs: the worker starts ocrcore (loading the line engine) once per run and segments each page\n"
      "with blockcut; its ocrcore reads the pages after the first on several threads. 'per page' is one tesseract\n"
      "run per page (page segmentation mode 3, the model loaded each time); 'one run' reads the list of pages in\n"
      "one tesseract run. Ratios are the worker's time over the command's.\n");
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  win::OverrideProgramFolder(VELLOX_PROGRAM_DIR);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  PrintSummary();
  benchmark::Shutdown();
  return 0;
}
