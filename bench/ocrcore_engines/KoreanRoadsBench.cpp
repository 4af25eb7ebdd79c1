// Korean A4 pages at 300 dpi read by two roads on the blocks segPath finds:
// SYLLA32 (lines by Tesseract's layout analysis, boxes by rowsplitk_seg,
// TQ_SYLLA32_RecogIdx) and Tesseract's own reading (kor and kor_vert,
// rowsplitk's road), beside the tesseract command line on the same bilevel
// page.
// Pages: the rendered sample page, and prose lines in NanumBarunGothic,
// Baekmuk Batang and UnDotum at 32 and 44 pixels with light noise, one of
// them with touching syllables. Each prints its CER and ms per page.
#include <benchmark/benchmark.h>

#include <QImage>
#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "FontLine.h"
#include "LineLists.h"
#include "Sylla32Road.h"
#include "TesseractCommand.h"
#include "TestPages.h"
#include "TextPages.h"
#include "bench/BenchFolder.h"
#include "engines/blockcut/blockcut.h"
#include "win/codepage.h"

namespace {

constexpr int kWidth = 2480, kHeight = 3508, kMargin = 200;

struct PageCase {
  const char* name;
  const char* font;  // null: the rendered sample page
  int size;
  int letterSpacing;
};

// The registered benchmarks keep pointers to these entries, so the table must outlive the run.
// Negative spacing in the last entry pulls the syllables together until they touch.
const PageCase kPages[] = {
    {"sample", nullptr, 44, 0},
    {"nanumbarungothic32", "/usr/share/fonts/truetype/nanum/NanumBarunGothic.ttf", 32, 0},
    {"nanumbarungothic44", "/usr/share/fonts/truetype/nanum/NanumBarunGothic.ttf", 44, 0},
    {"baekmukbatang32", "/usr/share/fonts/truetype/baekmuk/batang.ttf", 32, 0},
    {"baekmukbatang44", "/usr/share/fonts/truetype/baekmuk/batang.ttf", 44, 0},
    {"undotum32", "/usr/share/fonts/truetype/unfonts-core/UnDotum.ttf", 32, 0},
    {"undotum44", "/usr/share/fonts/truetype/unfonts-core/UnDotum.ttf", 44, 0},
    {"undotum32touching", "/usr/share/fonts/truetype/unfonts-core/UnDotum.ttf", 32, -2},
};

// The blocks are chained by pointers into their own vector, so a copy would still point into the
// original and a growing vector would break the chain. A page that could not be composed, or on
// which no text block was found, keeps ok false and its benchmarks are skipped.
struct KoreanPage {
  testpages::PackedPage packed;
  QString text;
  std::string png;
  std::vector<_recblock> blocks;
  bool ok = false;
};

// A prose file that cannot be opened gives no lines, which ComposePage reports as failure.
std::vector<std::u32string> ProseLines() {
  std::vector<std::u32string> lines;
  std::ifstream in(KOREAN_PROSE);
  std::string s;
  while (std::getline(in, s))
    if (!s.empty()) lines.push_back(glyph_fonts::FromUtf8(s));
  return lines;
}

// Prose lines one under the other from the top margin down, two sizes apart,
// the prose repeated until the page is full.
bool ComposePage(const PageCase& c, testpages::PackedPage* page, QString* text) {
  if (!std::filesystem::exists(c.font)) return false;
  auto font = glyph_fonts::LineFont::Open(c.font, "");
  const auto prose = ProseLines();
  if (!font || prose.empty()) return false;
  page->width = kWidth;
  page->height = kHeight;
  // All bits start at 0, paper; the copy below only ever sets bits, for ink.
  page->bits.assign(static_cast<size_t>(page->Stride()) * kHeight, 0);
  glyph_fonts::LineOptions o;
  o.pixelSize = c.size;
  o.letterSpacing = c.letterSpacing;
  int y = kMargin;
  for (size_t i = 0;; ++i) {
    // Seeds run 7000, 7001 and so on, so a page comes out the same on every run while a repeated
    // prose line gets a new seed.
    o.seed = static_cast<uint32_t>(7000 + i);
    glyph_fonts::RenderedLine line;
    const std::u32string& t = prose[i % prose.size()];
    if (!font->Render(t, o, &line)) return false;
    // The only way out on success: y grows by twice the font size per line, until a line would
    // reach below 3508 - 200 = 3308.
    if (y + line.height > kHeight - kMargin) break;
    const int w = std::min(line.width, kWidth - 2 * kMargin);
    const size_t stride = (static_cast<size_t>(line.width) + 7) / 8;
    for (int ly = 0; ly < line.height; ++ly)
      for (int lx = 0; lx < w; ++lx)
        if ((line.bits[ly * stride + lx / 8] >> (7 - lx % 8)) & 1) {
          const int x = kMargin + lx, py = y + ly;
          // The leftmost pixel is the highest bit. For x = 203 the byte is 203 / 8 = 25 and the
          // mask 0x80 >> 3 = 0x10.
          page->bits[static_cast<size_t>(py) * page->Stride() + x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
        }
    // The reference text is taken from what the renderer reports as inked, not from the prose line
    // it was given.
    for (char32_t ch : line.inked) *text += QString::fromUcs4(&ch, 1);
    y += 2 * c.size;
  }
  return !text->isEmpty();
}

// Composes a page on first use and keeps it for the later benchmarks of the same name. Map
// references stay valid as more pages are added, so callers may hold them. A failed page is kept
// too, and is not tried again.
const KoreanPage& PageOf(const PageCase& c) {
  static std::map<std::string, KoreanPage> pages;
  auto it = pages.find(c.name);
  if (it != pages.end()) return it->second;
  KoreanPage& p = pages[c.name];
  if (c.font == nullptr) {
    const textpages::TextPage page = textpages::HorizontalPage(textpages::Script::Korean, kWidth, kHeight, 4, 7);
    p.packed = testpages::Pack(page.image);
    for (const auto& b : page.blocks)
      for (const auto& l : b.lines) p.text += l;
  } else if (!ComposePage(c, &p.packed, &p.text)) {
    return p;
  }
  p.png = bench::Folder() / (std::string("kor_") + c.name + ".png");
  testpages::Unpack(p.packed).convertToFormat(QImage::Format_Mono).save(QString::fromStdString(p.png), "PNG");
  char folder[] = "";
  BlockLink* list = segPath(p.packed.bits.data(), p.packed.width, p.packed.height, 300, 1, folder);
  for (BlockLink* b = list; b != nullptr; b = b->next)
    if (b->type == kBlockText || b->type == kBlockHeading || b->type == kBlockVerticalText)
      p.blocks.push_back({b->type == kBlockVerticalText ? 1 : 0, b->left, b->top, b->right, b->bottom, nullptr});
  // The text blocks were copied by value above, so the list can go.
  DelLink(list);
  // Linked only once the vector has stopped growing, since push_back may move the elements and
  // leave earlier links dangling.
  for (size_t i = 0; i + 1 < p.blocks.size(); ++i) p.blocks[i].next = &p.blocks[i + 1];
  p.ok = !p.blocks.empty();
  return p;
}

// Joins the characters of all regions in list order. A code holds its first byte in the low half:
// 0xA1B0 becomes the bytes B0 A1, which code page 949 reads as U+AC00. Codes below 0x80 are one
// byte. A null list gives an empty string.
QString ResultText(const _regioninfo* r) {
  QString got;
  for (; r != nullptr; r = r->next)
    for (const ResultLine* l = r->first; l != nullptr; l = l->next)
      for (const ResultChar* c = l->first; c != nullptr; c = c->next) {
        std::string bytes(1, static_cast<char>(c->codes[0] & 0xFF));
        if (c->codes[0] >= 0x80) bytes.push_back(static_cast<char>(c->codes[0] >> 8));
        const std::u16string w = win::ToUtf16(bytes, 949);
        got += QString::fromUtf16(w.data(), static_cast<int>(w.size()));
      }
  return got;
}

// The page bits copied into a global-memory block, the form both roads take. It is unlocked after
// the copy because the readers lock it themselves, and it is released with the struct.
struct Handle {
  explicit Handle(const testpages::PackedPage& p) : h(GlobalAlloc(GHND, p.bits.size())) {
    std::memcpy(GlobalLock(h.get()), p.bits.data(), p.bits.size());
    GlobalUnlock(h.get());
  }
  win::GlobalHandle h;
};

enum class Road { Sylla32, Tesseract };

// Reads one page by the chosen road and returns its text. The readers are static, so what they
// load in one call serves the later ones. The text is copied out before the lists are freed, and
// each road frees its lists with its own functions. On the SYLLA32 road a failed segmentation
// passes through Recognize as null and ends as an empty text, which shows up in the error rate.
QString ReadPage(Road road, const KoreanPage& page, HGLOBAL image) {
  static sylla32_road::Sylla32Road sylla32;
  static tesslines::ReaderSet readers;
  static const tesslines::CjkModels models{"kor", "kor_vert", true};
  const int w = page.packed.width, h = page.packed.height;
  QString got;
  if (road == Road::Sylla32) {
    _seg_regioninfo* seg = sylla32.Segment(image, w, h, page.blocks.data());
    _regioninfo* r = sylla32.Recognize(seg, image, w, h, VELLOX_PROGRAM_DIR, nullptr, nullptr);
    got = ResultText(r);
    sylla32_road::FreeResult(r);
    sylla32_road::FreeSegmentation(seg);
  } else {
    _seg_regioninfo* seg = tesslines::SegmentCjk(readers, models, image, w, h, page.blocks.data());
    _regioninfo* r = tesslines::RecognizeCjk(readers, models, seg, image, w, h, 949);
    got = ResultText(r);
    tesslines::FreeRegions(r);
    tesslines::FreeSegRegions(seg);
  }
  return got;
}

void BM_KoreanRoad(benchmark::State& state, const PageCase* c, Road road) {
  const KoreanPage& page = PageOf(*c);
  if (!page.ok) {
    state.SkipWithError("page not composed (font missing or no blocks)");
    return;
  }
  Handle image(page.packed);
  ReadPage(road, page, image.h.get());  // models loaded before timing
  QString got;
  for (auto _ : state) got = ReadPage(road, page, image.h.get());
  state.counters["blocks"] = static_cast<double>(page.blocks.size());
  // Scores the text of the last timed reading; the warm-up reading is overwritten.
  state.counters["cer"] = textpages::CharacterErrorRate(got, page.text);
}

// The page file is written by PageOf before the timed loop, so the time covers starting the
// command, its model loading and the reading. There is no warm-up, as nothing carries over between
// processes. If the command cannot be run, the output is empty and is scored as such.
void BM_KoreanCommand(benchmark::State& state, const PageCase* c) {
  const KoreanPage& page = PageOf(*c);
  if (!page.ok) {
    state.SkipWithError("page not composed (font missing or no blocks)");
    return;
  }
  QByteArray out;
  for (auto _ : state) out = bench::RunTesseractCommand(page.png, "kor");
  state.counters["cer"] = textpages::CharacterErrorRate(QString::fromUtf8(out), page.text);
}

// Registers three benchmarks per page while statics are initialised, before main runs, with names
// such as korean_page/undotum32/sylla32. The loop variable is a reference, so &c points into
// kPages and not at a local that would be gone when the benchmark runs. One timed iteration each.
const bool kRegistered = [] {
  for (const PageCase& c : kPages) {
    const std::string name = std::string("korean_page/") + c.name;
    benchmark::RegisterBenchmark((name + "/sylla32").c_str(), BM_KoreanRoad, &c, Road::Sylla32)
        ->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
    benchmark::RegisterBenchmark((name + "/tesseract").c_str(), BM_KoreanRoad, &c, Road::Tesseract)
        ->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
    benchmark::RegisterBenchmark((name + "/command_line").c_str(), BM_KoreanCommand, &c)
        ->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
  }
  return true;
}();

}  // namespace
