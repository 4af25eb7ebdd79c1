// Cell recognition: LatinCell_Recognise per cell (classify-cache miss and
// hit), and top-1 before and after the cell rules on characters set on a
// line in trained and held-out faces, beside Tesseract's single-character
// mode (eng) on the same cells.
#include <benchmark/benchmark.h>
#include <tesseract/baseapi.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "LatinModels.h"
#include "latin/CellRecognition.h"
#include "latin/Classifier.h"
#include "latin/ClassifyCache.h"
#include "latin/Dictionaries.h"
#include "latin/PieceReader.h"
#include "seam/ModelFile.h"
#include "testsupport/render/FontFaces.h"
#include "testsupport/render/Glyphs.h"
#include "win/strings.h"

namespace {

// Draws single characters on a line of their own and reads them with the cell recogniser and with
// Tesseract. RenderOnLine makes a packed bitmap and a grey copy from the same pixels, Read turns
// the bitmap into a code before and after the cell rules, and Report counts the hits by character
// group and font set. Recognise times one prepared cell with the classify cache emptied or left
// filled. All readings use the run context from BenchRun(), so LoadModels must have succeeded for
// the language first. main prints the report before the timings and frees the dictionaries last.
const std::string kDj = "/usr/share/fonts/truetype/dejavu/", kLb = "/usr/share/fonts/truetype/liberation2/",
                  kFree = "/usr/share/fonts/truetype/freefont/";
// Built from the folder strings above, which are initialised first because they are defined
// earlier in the same file.
const std::vector<std::string> kTrained = {kDj + "DejaVuSans.ttf", kDj + "DejaVuSerif.ttf",
                                           kLb + "LiberationSans-Regular.ttf", kLb + "LiberationSerif-Regular.ttf"};
const std::vector<std::string> kHeldOut = {kFree + "FreeSans.ttf", kFree + "FreeSerif.ttf", kFree + "FreeSansBold.ttf",
                                           kFree + "FreeMono.ttf"};

// One character set on a line: packed bits, the line's rows (cap height to
// descender) and a grey copy for Tesseract.
struct LineGlyph {
  int width = 0, height = 0;
  std::vector<uint8_t> bits, grey;
  int top = 0, bottom = 0;
};

// The character at px set on a line of its own.
bool RenderOnLine(FT_Face f, char32_t ch, int px, LineGlyph* out) {
  if (!glyphrender::HasGlyph(f, ch)) return false;
  glyphrender::SetPixelSize(f, px);
  glyphrender::Glyph g;
  if (!glyphrender::RenderGlyph(f, ch, g) || g.width == 0 || g.rows == 0) return false;
  // At 24 px the margin is 12 and the baseline 36, so the image is 48 rows high and the line runs
  // from row 18 (36 - 18) to row 40 (36 + 4).
  const int margin = px / 2, baseline = px + margin;
  out->width = g.width + 2 * margin;
  out->height = baseline + px / 2;
  out->top = baseline - px * 3 / 4;
  out->bottom = baseline + px / 5;
  // Rows are padded to whole bytes: a width of 20 takes 3.
  const int stride = (out->width + 7) / 8;
  out->bits.assign(static_cast<size_t>(stride) * out->height, 0);
  out->grey.assign(static_cast<size_t>(out->width) * out->height, 255);
  glyphrender::ForEachCovered(g, margin, baseline - g.top, out->width, out->height, [&](int gx, int gy, int a) {
    // Half coverage or more is ink. The grey copy gets the same decision as pure black on white,
    // so neither reader sees smoother edges than the other.
    if (a < 128) return;
    // The leftmost pixel is the highest bit: column 10 sets 0x20 in the row's second byte.
    out->bits[static_cast<size_t>(gy * stride + gx / 8)] |= static_cast<uint8_t>(0x80 >> (gx % 8));
    out->grey[static_cast<size_t>(gy * out->width + gx)] = 0;
  });
  return true;
}

// The glyph read as one cell (its largest component with the marks over
// it); the first code before and after the rules.
struct Reading {
  // '~' stands for no reading. It is in none of the groups, so a failed reading counts as an
  // error.
  uint16_t before = '~', after = '~';
};

// Gets the two codes by separate routes: after is the first candidate of the cell as ReadComponent
// leaves it, before comes from classifying the cell's packed image directly. With no main
// component both stay '~'.
Reading Read(const LineGlyph& g) {
  LatinRunContext& run = latinbench::BenchRun();
  Reading r;
  LatinPieceReader reader(run, g.bits.data(), g.width, g.height, g.top, g.bottom);
  const int main = reader.MainComponent();
  if (main < 0) return r;
  LatinCell cell;
  reader.ReadComponent(main, true, &cell);
  if (cell.candidateCount > 0) r.after = cell.codes[0];
  int inkHeight = 0;
  std::vector<uint8_t> packed = LatinPieceReader::Packed(&cell, &inkHeight);
  uint16_t codes[10], distances[10], attributes[10];
  uint8_t features[64];
  // The box includes its right column, so the width needs the + 1: columns 12 to 20 make 9.
  if (!packed.empty() && Latin_DecodeClassString(run, packed.data(), cell.box.right - cell.box.left + 1, inkHeight,
                                                 codes, distances, attributes, features) > 0)
    r.before = codes[0];
  // Comes last, since the packed image and the box are read from the cell above.
  LatinCell_Release(&cell);
  return r;
}

struct Group {
  const char* name;
  std::u32string chars;
  int language;  // 16 English alone
};

void Report() {
  const std::vector<Group> groups = {
      {"small", U"abcdefghijklmnopqrstuvwxyz", 16},
      {"capital", U"ABCDEFGHIJKLMNOPQRSTUVWXYZ", 16},
      {"digit", U"0123456789", 16},
      {"I/l/1", U"Il1", 16},
      {"punct", U".,'-:;!?\"()/&", 16},
      {"French", U"\u00E0\u00E2\u00E7\u00E8\u00E9\u00EA\u00EB\u00EE\u00EF\u00F4\u00F9\u00FB\u00FC", 18},
      {"German", U"\u00E4\u00F6\u00FC\u00DF\u00C4\u00D6\u00DC", 19},
  };
  tesseract::TessBaseAPI tess;
  const bool haveTess = tess.Init(nullptr, "eng") == 0;
  if (haveTess) tess.SetPageSegMode(tesseract::PSM_SINGLE_CHAR);
  std::printf("cells of one character on a line, 16, 24 and 32 px; top-1 %% before / after the cell rules\n");
  std::printf("%-8s %-9s %6s %8s %8s %10s %11s\n", "group", "faces", "cells", "before", "after", "tesseract",
              "time ratio");
  for (const Group& group : groups) {
    // Models are loaded by group because the language changes (16, 18, 19); a failed load ends the
    // report.
    if (!latinbench::LoadModels(group.language)) return;
    for (int heldOut = 0; heldOut < 2; ++heldOut) {
      glyphrender::FontFaces fonts;
      std::vector<FT_Face> faces;
      for (const std::string& path : heldOut != 0 ? kHeldOut : kTrained)
        if (FT_Face f = fonts.Face(path)) faces.push_back(f);
      // n counts only the glyphs that could be drawn. A character a face lacks lowers no score.
      int n = 0, before = 0, after = 0, tessRight = 0;
      double ours = 0, theirs = 0;
      for (FT_Face face : faces)
        for (int px : {16, 24, 32})
          for (char32_t ch : group.chars) {
            LineGlyph g;
            if (!RenderOnLine(face, ch, px, &g)) continue;
            const auto t0 = std::chrono::steady_clock::now();
            const Reading r = Read(g);
            ours += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
            ++n;
            before += r.before == ch;
            after += r.after == ch;
            if (!haveTess) continue;
            const auto t1 = std::chrono::steady_clock::now();
            tess.SetImage(g.grey.data(), g.width, g.height, 1, g.width);
            std::unique_ptr<char[]> text(tess.GetUTF8Text());
            theirs += std::chrono::duration<double>(std::chrono::steady_clock::now() - t1).count();
            std::string s = text ? text.get() : "";
            // Tesseract ends its text with line breaks, which would spoil the comparison. What
            // remains must be exactly the one character, so "ll" for "l" is wrong.
            s.erase(std::remove_if(s.begin(), s.end(), [](char c) { return c == ' ' || c == '\n'; }), s.end());
            tessRight += s == win::Utf32ToUtf8(std::u32string(1, ch));
          }
      // No face opened or no glyph drawn: the row is left out, which also avoids dividing by zero.
      if (n == 0) continue;
      // The last column is Tesseract's time over that of Read: 0.5 s against 0.01 s prints 50x.
      // Without Tesseract its score shows as -1.0.
      std::printf("%-8s %-9s %6d %7.1f%% %7.1f%% %9.1f%% %10.0fx\n", group.name, heldOut ? "held-out" : "trained", n,
                  100.0 * before / n, 100.0 * after / n, haveTess ? 100.0 * tessRight / n : -1.0,
                  ours > 0 ? theirs / ours : 0.0);
    }
  }
}

// Both benchmarks read the same cell again and again, so the cache is the only difference between
// them. Rendering and cutting out the cell happen before the loop.
void Recognise(benchmark::State& state, bool hit) {
  if (!latinbench::LoadModels(16)) return state.SkipWithError("no model");
  LatinRunContext& run = latinbench::BenchRun();
  glyphrender::FontFaces fonts;
  FT_Face face = fonts.Face(kHeldOut[0]);
  LineGlyph g;
  if (face == nullptr || !RenderOnLine(face, U'e', 30, &g)) return state.SkipWithError("no glyph");
  LatinPieceReader reader(run, g.bits.data(), g.width, g.height, g.top, g.bottom);
  LatinCell cell;
  reader.ReadComponent(reader.MainComponent(), true, &cell);
  for (auto _ : state) {
    // Clearing lies inside the timed loop, so the miss figure includes it. In the hit case only
    // the first round can find the cache without this cell.
    if (!hit) Latin_ClassifyCacheClear(run);
    benchmark::DoNotOptimize(LatinCell_Recognise(run, &cell, 0, 1));
  }
  LatinCell_Release(&cell);
}
void BM_RecogniseCacheMiss(benchmark::State& state) { Recognise(state, false); }
BENCHMARK(BM_RecogniseCacheMiss);
void BM_RecogniseCacheHit(benchmark::State& state) { Recognise(state, true); }
BENCHMARK(BM_RecogniseCacheHit);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  Report();
  benchmark::RunSpecifiedBenchmarks();
  // Waits until the benchmarks are done, as they still recognise with the loaded models.
  Card_FreeLatinDictionaries();
  return 0;
}
