// PdfMaker writing 20 recognised A4 pages at 300 dpi held in memory (16
// bilevel page images as G4, 4 colour page images as JPEG, each with a text
// layer of 40 lines), beside img2pdf embedding the same 20 page images
// already encoded (G4 TIFF and JPEG files, no re-encode). Both report the
// output size. Then the four colour page images as JPEG picture files,
// through PdfMaker (each checked by a decode) and img2pdf.
#include <benchmark/benchmark.h>
#include <sys/stat.h>
#include <tiffio.h>

#include <cstdlib>
#include <random>
#include <string>

#include "engines/imgconv/imgconv.h"
#include "pdfmaker.h"
#include "pdfmaker/tests/DocPageFixture.h"
#include "testsupport/TempDir.h"
#include "win/dynlib.h"
#include "win/globalmem.h"
#include "win/messagebox.h"

namespace {

// A4 at 300 dpi is 2480 x 3508 pixels. With kColourEvery at 5, pages 4, 9, 14 and 19 are the
// colour ones.
constexpr int kWidth = 2480, kHeight = 3508, kPages = 20, kColourEvery = 5;

// Text-like ink: 40 lines of glyphs drawn as strokes (an outline, a bar and
// a stem each, widths varying), with word gaps.
std::string BilevelPage(unsigned seed) {
  // A fixed seed per page makes the same ink on every run, so times and output sizes can be
  // compared between runs.
  std::mt19937 rng(seed);
  const size_t stride = (kWidth + 7) / 8;
  std::string rows(stride * kHeight, '\0');
  // Tops run from 250 to 3175, and each line is 45 rows high, so the last ends at row 3220, inside
  // the page.
  for (int line = 0; line < 40; ++line) {
    const int top = 250 + line * 75;
    for (int x = 250; x < kWidth - 250;) {
      // A glyph advances 30 to 49 pixels, of which 6 are the gap to the next. The last one can
      // start at 2229 and reach at most 2272, so writes stay within the row of 2480.
      const int glyph = 30 + static_cast<int>(rng() % 20);
      const int w = glyph - 6, stroke = 3 + static_cast<int>(rng() % 3);
      const int bar = top + 10 + static_cast<int>(rng() % 25), stem = x + static_cast<int>(rng() % w);
      for (int y = top; y < top + 45; ++y)
        for (int gx = x; gx < x + w; ++gx) {
          const bool ink = y < top + stroke || y >= top + 45 - stroke || gx < x + stroke ||
                           gx >= x + w - stroke || (y >= bar && y < bar + stroke) ||
                           (gx >= stem && gx < stem + stroke);
          // The leftmost pixel is the highest bit: gx = 10 sets 0x20 in byte 1. A set bit is ink,
          // which matches the photometric tag in WriteG4.
          if (ink) rows[y * stride + gx / 8] |= static_cast<char>(0x80 >> (gx % 8));
        }
      // About one glyph in seven is followed by a 40 pixel word gap.
      x += glyph + ((rng() % 7) == 0 ? 40 : 0);
    }
  }
  return rows;
}

std::string ColourDib(unsigned seed) {
  std::mt19937 rng(seed);
  // DIB rows are padded to a multiple of 4 bytes; at this width 7440 already is one. With 24 bits
  // there is no palette, so the pixels start right after the header.
  const size_t stride = (static_cast<size_t>(kWidth) * 3 + 3) / 4 * 4;
  std::string dib(sizeof(BITMAPINFOHEADER) + stride * kHeight, '\0');
  BITMAPINFOHEADER h{};
  h.biSize = sizeof h;
  h.biWidth = kWidth;
  // A positive height means bottom-up rows, so y = 0 below is the bottom row of the picture.
  h.biHeight = kHeight;
  h.biPlanes = 1;
  h.biBitCount = 24;
  h.biSizeImage = static_cast<DWORD>(stride * kHeight);
  std::memcpy(dib.data(), &h, sizeof h);
  for (int y = 0; y < kHeight; ++y) {
    char* row = dib.data() + sizeof h + y * stride;
    for (int x = 0; x < kWidth; ++x) {
      // Bands of 75 rows alternate between ink and plain paper, and inside an ink band 40 of every
      // 120 columns stay blank. At x = 50, y = 10 the ink is 120, so blue lies between 110 and
      // 117. The largest value, 247, still fits a byte.
      const int ink = ((y / 75) % 2 == 0 && (x / 40) % 3 != 0) ? 120 : 0;
      row[3 * x] = static_cast<char>(230 - ink + (rng() & 7));
      row[3 * x + 1] = static_cast<char>(235 - ink + (rng() & 7));
      row[3 * x + 2] = static_cast<char>(240 - ink + (rng() & 7));
    }
  }
  return dib;
}

bool WriteG4(const std::string& path, const std::string& rows) {
  TIFF* t = TIFFOpen(path.c_str(), "w");
  if (t == nullptr) return false;
  TIFFSetField(t, TIFFTAG_IMAGEWIDTH, kWidth);
  TIFFSetField(t, TIFFTAG_IMAGELENGTH, kHeight);
  TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, 1);
  TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, 1);
  // Zero bits are white, as BilevelPage leaves the paper.
  TIFFSetField(t, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISWHITE);
  TIFFSetField(t, TIFFTAG_COMPRESSION, COMPRESSION_CCITTFAX4);
  // The whole page becomes a single strip, hence one G4 stream per image.
  TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, kHeight);
  TIFFSetField(t, TIFFTAG_XRESOLUTION, 300.0f);
  TIFFSetField(t, TIFFTAG_YRESOLUTION, 300.0f);
  TIFFSetField(t, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
  const size_t stride = (kWidth + 7) / 8;
  std::string row(stride, '\0');
  for (int y = 0; y < kHeight; ++y) {
    // TIFFWriteScanline takes a writable buffer, so each row goes through a copy and the caller's
    // page stays untouched.
    std::memcpy(row.data(), rows.data() + y * stride, stride);
    TIFFWriteScanline(t, row.data(), static_cast<uint32_t>(y), 0);
  }
  TIFFClose(t);
  return true;
}

// Builds the same pages twice: as raw pixels in doc for PdfMaker and as encoded files for img2pdf.
// The strings in keep own the pixels. When the vector grows, strings this long hand over their
// heap buffer, so pointers already given to doc remain valid.
struct Corpus {
  testsupport::TempDir dir;
  fixture::DocBuilder doc;
  std::vector<std::string> images;  // the same pictures, encoded, for img2pdf
  std::vector<std::string> keep;

  Corpus() {
    // Answers every message box with OK, so that an unattended run does not wait for a click.
    win::SetMessageBoxHook([](HWND, const std::u16string&, const std::u16string&, UINT) {
      return IDOK;
    });
    win::Library imgconv(win::LoadLibraryFromFolder(VELLOX_PROGRAM_DIR, "imgconv"));
    auto toJpeg = imgconv.Symbol<HDIB2JpgProc>("HDIB2Jpg");
    std::vector<std::string> lines;
    for (int i = 0; i < 40; ++i) lines.push_back("扫描仪识别的文字第" + std::to_string(i) + "行内容测试ABC");
    for (int p = 0; p < kPages; ++p) {
      DocPage* page = doc.AddPage(kWidth, kHeight, 300);
      doc.AddText(page, 250, 250, kWidth - 500, 3000, lines, 'G', 50, {}, 21, 75);
      const std::string name = dir / ("page" + std::to_string(p));
      if (p % kColourEvery == kColourEvery - 1) {
        keep.push_back(ColourDib(static_cast<unsigned>(p)));
        doc.AddImage(page, 0, 0, kWidth, kHeight, kDocImageColourBackground, keep.back().data());
        win::GlobalHandle h(GlobalAlloc(GHND, keep.back().size()));
        // The lock guard is a temporary and ends with this statement, so it is gone before toJpeg
        // receives the handle.
        std::memcpy(win::GlobalLockGuard(h.get()).get(), keep.back().data(), keep.back().size());
        toJpeg(0, h.get(), (name + ".jpg").c_str());
        images.push_back(name + ".jpg");
      } else {
        keep.push_back(BilevelPage(static_cast<unsigned>(p)));
        doc.AddImage(page, 0, 0, kWidth, kHeight, kDocImageBilevelBackground, keep.back().data());
        WriteG4(name + ".tif", keep.back());
        images.push_back(name + ".tif");
      }
    }
    doc.First();
  }
};

// Built on first use. The benchmarks reach it before their timed loops, so drawing and encoding
// the pages are not measured.
Corpus& TheCorpus() {
  static Corpus c;
  return c;
}

// A missing file gives -1, which would then show up as the bytes counter.
long FileSize(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 ? static_cast<long>(st.st_size) : -1;
}

void BM_PdfMaker(benchmark::State& state) {
  Corpus& c = TheCorpus();
  const std::string out = c.dir / "pdfmaker.pdf";
  for (auto _ : state) {
    // Every iteration writes to the same path, so the size reported afterwards is that of the last
    // run.
    if (PdfMaker(c.doc.First(), out.c_str(), 'G') != 1) state.SkipWithError("PdfMaker failed");
  }
  state.counters["bytes"] = static_cast<double>(FileSize(out));
}

void BM_Img2pdf(benchmark::State& state) {
  Corpus& c = TheCorpus();
  const std::string out = c.dir / "img2pdf.pdf";
  // The command is put together once, outside the timing, with the images in page order. The
  // quotes keep a path with spaces in one argument.
  std::string cmd = "img2pdf -o '" + out + "'";
  for (const auto& i : c.images) cmd += " '" + i + "'";
  for (auto _ : state) {
    // The time includes starting a shell and the img2pdf process, not just the embedding.
    if (std::system(cmd.c_str()) != 0) state.SkipWithError("img2pdf failed");
  }
  state.counters["bytes"] = static_cast<double>(FileSize(out));
}

// The four colour page images as picture files (source 1): each JPEG is
// decoded once, to check that a reader can show it, and goes in as it is.
struct JpegFiles {
  fixture::DocBuilder doc;
  std::vector<std::string> files;
  JpegFiles() {
    for (const std::string& i : TheCorpus().images) {
      // The length test comes first because size() - 4 would wrap around for a shorter name. Only
      // the four colour pages pass.
      if (i.size() < 4 || i.compare(i.size() - 4, 4, ".jpg") != 0) continue;
      files.push_back(i);
      // For these pictures the data pointer is the file's path, not pixels; source = 1 below marks
      // that.
      DocImage* picture = doc.AddImage(doc.AddPage(kWidth, kHeight, 300), 0, 0, kWidth, kHeight,
                                       kDocImageColour, files.back().data());
      picture->source = 1;
      picture->bitsPerPixel = 24;
    }
    doc.First();
  }
};

void BM_PdfMakerJpegFiles(benchmark::State& state) {
  // Constructed before the loop. Its constructor calls TheCorpus(), so the corpus is complete
  // first and is destroyed later, and the JPEG files exist as long as this list does.
  static JpegFiles j;
  const std::string out = TheCorpus().dir / "pdfmaker-jpeg.pdf";
  for (auto _ : state) {
    if (PdfMaker(j.doc.First(), out.c_str(), 'G') != 1) state.SkipWithError("PdfMaker failed");
  }
  state.counters["bytes"] = static_cast<double>(FileSize(out));
}

void BM_Img2pdfJpegFiles(benchmark::State& state) {
  static JpegFiles j;
  const std::string out = TheCorpus().dir / "img2pdf-jpeg.pdf";
  std::string cmd = "img2pdf -o '" + out + "'";
  for (const auto& f : j.files) cmd += " '" + f + "'";
  for (auto _ : state) {
    if (std::system(cmd.c_str()) != 0) state.SkipWithError("img2pdf failed");
  }
  state.counters["bytes"] = static_cast<double>(FileSize(out));
}

BENCHMARK(BM_PdfMaker)->Unit(benchmark::kMillisecond)->UseRealTime();
// Real time is needed here because img2pdf works in a child process, whose CPU time does not count
// towards this one. The PdfMaker runs use it too, so that both sides are measured alike.
BENCHMARK(BM_Img2pdf)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PdfMakerJpegFiles)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Img2pdfJpegFiles)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
