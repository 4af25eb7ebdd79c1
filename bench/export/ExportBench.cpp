// PDF of 50 camera pages (16 MP JPEG) through the export job beside img2pdf
// on the same files, and a multi-page TIFF of 200 halves through the export
// job beside tiffcp -c lzw on the halves as single TIFFs. Reports the file
// sizes and the peak resident memory growth of the job.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <QImage>
#include <QPainter>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <random>

#include "config/AppSettings.h"
#include "jobs/ExportFiles.h"
#include "jobs/WaittingCore.h"
#include "tests/FakeJobHost.h"

namespace fs = std::filesystem;

namespace {

// Runs the export job and a command-line peer over the same generated pictures, once for PDF and
// once for multi-page TIFF. Each benchmark builds its own Fixture, which fills a fake host's book
// with page records and writes their picture files; the job reads its work from that host and its
// settings, the peer from the list of paths. Building the fixture stays outside the timing, and
// the size reported is that of the last round's output.
constexpr int kPdfPages = 50;
constexpr int kHalves = 200;

// On Linux ru_maxrss is in kilobytes and is a high-water mark that never falls. A difference of
// two readings therefore shows only growth beyond the highest peak the process had already
// reached.
long PeakRssKb() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return u.ru_maxrss;
}

// A page-like picture: paper, text-like strokes and noise, so JPEG sizes
// are those of real pages.
QImage PagePicture(int w, int h, unsigned seed) {
  QImage image(w, h, QImage::Format_RGB32);
  image.fill(QColor(236, 232, 220));
  QPainter p(&image);
  // A fixed seed makes the picture the same on every run, so file sizes can be compared between
  // runs.
  std::mt19937 rng(seed);
  std::uniform_int_distribution<int> grey(20, 90);
  // The steps are h / 60 and w / 90, so a picture under 60 high or 90 wide would give a step of 0
  // and an endless loop. At 4608 x 3456 the rows are 57 apart and 31 high, and the strokes start
  // 51 apart and are 38 to 61 wide, so some run together like letters in a word.
  for (int y = h / 20; y < h - h / 20; y += h / 60)
    for (int x = w / 20; x < w - w / 20; x += w / 90) {
      const int g = grey(rng);
      p.fillRect(x, y, w / 120 + static_cast<int>(rng() % (w / 200 + 1)), h / 110, QColor(g, g, g));
    }
  return image;
}

// The constructor first adds all page records to the book, then writes the files they refer to.
// With halves set, each page yields two files, pushed in reading order, so pages holds twice count
// entries.
struct Fixture {
  FakeJobHost host;
  std::string out;
  std::vector<std::string> pages;
  Fixture(int count, int w, int h, bool halves) {
    out = host.dir / "out";
    fs::create_directories(out);
    host.folder = U(out);
    AppSettings& s = host.app.Settings();
    s.ImageNamePrefix = u"Image";
    s.PDFQuality = u"6";
    for (int i = 0; i < count; ++i) {
      auto* page = new PageRecord;
      page->id = i + 1;
      char name[32];
      std::snprintf(name, sizeof name, "Page%04d", i + 1);
      page->baseName = U(name);
      page->filePath = host.BookFolder() + page->baseName + u".jpg";
      page->isChecked = true;
      host.book->pages.Add(page);
    }
    // Five distinct pictures, copied: making 16 MP JPEGs is slow.
    std::vector<std::string> made;
    for (int i = 0; i < count; ++i) {
      PageRecord* page = host.book->pages[i];
      const std::string target = halves ? U8(host.Half(page, true)) : U8(page->filePath);
      fs::create_directories(fs::path(target).parent_path());
      // The first five targets are rendered and remembered; later ones copy them in turn, so i = 5
      // copies the first and i = 7 the third.
      if (made.size() < 5) {
        PagePicture(w, h, static_cast<unsigned>(i)).save(QString::fromStdString(target), "JPEG", 85);
        made.push_back(target);
      } else {
        fs::copy_file(made[static_cast<size_t>(i) % 5], target, fs::copy_options::overwrite_existing);
      }
      pages.push_back(target);
      if (halves) {
        const std::string right = U8(host.Half(page, false));
        // The modulus is the current length of made, which is still growing for the first pages:
        // at i = 0 both halves are the same picture, while at i = 5 the left is the first and the
        // right the second.
        fs::copy_file(made[static_cast<size_t>(i + 1) % made.size()], right, fs::copy_options::overwrite_existing);
        pages.push_back(right);
      }
    }
  }
  // Compares no times: it returns the first entry in directory order whose name starts with
  // prefix, so it relies on Clear having removed earlier results. sub is appended as plain text
  // and needs its own leading slash. No match gives an empty string.
  std::string Newest(const std::string& prefix, const std::string& sub = {}) const {
    for (auto& e : fs::directory_iterator(out + sub))
      if (e.path().filename().string().rfind(prefix, 0) == 0) return e.path().string();
    return {};
  }
  void Clear() const {
    for (auto& e : fs::directory_iterator(out)) fs::remove_all(e.path());
  }
};

// Shields spaces and other special characters from the shell, provided that the path itself holds
// no single quote.
std::string Quote(const std::string& s) { return "'" + s + "'"; }

void BM_PdfExportJob(benchmark::State& state) {
  Fixture f(kPdfPages, 4608, 3456, false);
  f.host.app.Settings().ImageType_SourceCheck = u"1";
  f.host.app.Settings().SplitCheck = u"0";
  f.host.app.Settings().ExportType = u"1";
  // Read after the fixture is built, so the memory used to draw the pages belongs to the baseline.
  const long rss = PeakRssKb();
  double size = 0;
  for (auto _ : state) {
    f.Clear();
    WaittingCore core;
    core.SetHost(&f.host);
    core.jobCode = 10;
    core.ProcessWaittingModeJob();
    size = static_cast<double>(fs::file_size(f.Newest("Source_")));
  }
  state.counters["pdf_bytes"] = size;
  state.counters["peak_rss_growth_kb"] = static_cast<double>(PeakRssKb() - rss);
}

void BM_PdfImg2pdf(benchmark::State& state) {
  Fixture f(kPdfPages, 4608, 3456, false);
  std::string command = "img2pdf --output " + Quote(f.out + "/peer.pdf");
  for (const std::string& p : f.pages) command += " " + Quote(p);
  double size = 0;
  for (auto _ : state) {
    if (std::system(command.c_str()) != 0) state.SkipWithError("img2pdf failed");
    size = static_cast<double>(fs::file_size(f.out + "/peer.pdf"));
  }
  state.counters["pdf_bytes"] = size;
}

void BM_MultiTiffExportJob(benchmark::State& state) {
  // 100 pages with two halves each make the 200 images.
  Fixture f(kHalves / 2, 1200, 1600, true);
  AppSettings& s = f.host.app.Settings();
  s.ImageType_SourceCheck = u"0";
  s.SplitCheck = u"1";
  s.ExportType = u"0";
  s.Image = u"4";
  const long rss = PeakRssKb();
  double size = 0;
  for (auto _ : state) {
    f.Clear();
    WaittingCore core;
    core.SetHost(&f.host);
    // Set anew each round, so every run of the job starts with exactly one prepared answer.
    f.host.answers = {IDOK};
    core.jobCode = 10;
    core.ProcessWaittingModeJob();
    size = static_cast<double>(fs::file_size(f.Newest("ExportMultiTiff-", "/ProcessedSplit")));
  }
  state.counters["tiff_bytes"] = size;
  state.counters["peak_rss_growth_kb"] = static_cast<double>(PeakRssKb() - rss);
}

void BM_MultiTiffTiffcp(benchmark::State& state) {
  Fixture f(kHalves / 2, 1200, 1600, true);
  // The peer starts from the halves as single TIFFs.
  std::string command = "tiffcp -c lzw";
  for (size_t i = 0; i < f.pages.size(); ++i) {
    const std::string tif = f.out + "/half" + std::to_string(i) + ".tif";
    std::u16string error;
    // Conversion happens before the loop, so decoding the JPEG halves is not part of the peer's
    // time.
    exportfiles::ExportImage(U(f.pages[i]), U(tif), "tiff", &error);
    command += " " + Quote(tif);
  }
  command += " " + Quote(f.out + "/peer.tiff");
  double size = 0;
  for (auto _ : state) {
    // Removing the last result makes sure the size read below comes from this round.
    fs::remove(f.out + "/peer.tiff");
    if (std::system(command.c_str()) != 0) state.SkipWithError("tiffcp failed");
    size = static_cast<double>(fs::file_size(f.out + "/peer.tiff"));
  }
  state.counters["tiff_bytes"] = size;
}

}  // namespace

// Benchmarks run in this order within one process, so the TIFF job's memory growth counts only
// what exceeds the PDF job's peak. Select it alone with a filter to see its own.
BENCHMARK(BM_PdfExportJob)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_PdfImg2pdf)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_MultiTiffExportJob)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_MultiTiffTiffcp)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK_MAIN();
