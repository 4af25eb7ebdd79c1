// The line engines on an A4 page at 300 dpi per language: segmentation and
// recognition of the blocks blockcut's segPath finds (RowSplit, rowsplitj,
// rowsplitk; Westrec for English), beside the tesseract command line on the
// same bilevel page with the same data. Both run single-threaded (the
// command line with OMP_THREAD_LIMIT=1; it loads its model for every page,
// the engines once per process), and both print their character error rate
// against the rendered text.
#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QImage>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>

#include "bench/BenchFolder.h"
#include "RowSplit.h"
#include "TesseractCommand.h"
#include "TestPages.h"
#include "TextPages.h"
#include "Westrec.h"
#include "engines/blockcut/blockcut.h"
#include "rowsplitj.h"
#include "rowsplitk.h"
#include "win/codepage.h"

namespace {

using textpages::Script;

struct BenchPage {
  testpages::PackedPage packed;
  QString text;       // every rendered line
  std::string png;    // the page as a file for the command line
  std::vector<BlockLink> blocks;  // what segPath found, text blocks only
};

const char* LanguageOf(Script s) {
  switch (s) {
    case Script::Simplified: return "chi_sim";
    case Script::Traditional: return "chi_tra";
    case Script::English: return "eng";
    case Script::Japanese: return "jpn";
    case Script::Korean: return "kor";
  }
  return "eng";
}

const BenchPage& PageOf(Script script) {
  static std::map<Script, BenchPage> pages;
  auto it = pages.find(script);
  if (it != pages.end()) return it->second;
  BenchPage& p = pages[script];
  const textpages::TextPage page = textpages::HorizontalPage(script, 2480, 3508, 4, 7, false, 44);
  p.packed = testpages::Pack(page.image);
  for (const auto& b : page.blocks)
    for (const auto& l : b.lines) p.text += l;
  p.png = bench::Folder() / (std::string(LanguageOf(script)) + ".png");
  // The command line reads the same bilevel page the engines get.
  testpages::Unpack(p.packed).convertToFormat(QImage::Format_Mono).save(QString::fromStdString(p.png), "PNG");
  char folder[260] = "";
  BlockLink* list = segPath(p.packed.bits.data(), p.packed.width, p.packed.height, 300, 1, folder);
  for (BlockLink* b = list; b != nullptr; b = b->next)
    if (b->type == kBlockText || b->type == kBlockHeading || b->type == kBlockVerticalText)
      p.blocks.push_back(*b);
  DelLink(list);
  return p;
}

QString Decode(uint16_t code, unsigned codePage) {
  std::string bytes;
  bytes.push_back(static_cast<char>(code & 0xFF));
  if (code >= 0x80) bytes.push_back(static_cast<char>(code >> 8));
  const std::u16string w = win::ToUtf16(bytes, codePage);
  return QString::fromUtf16(w.data(), static_cast<int>(w.size()));
}

// The blocks in the two list forms, and the page in a global-memory handle.
struct EngineInput {
  std::vector<_recblock> blocks;
  std::vector<_recblockeng> english;
  HGLOBAL image = nullptr;
  short width = 0, height = 0;
};

EngineInput InputOf(const BenchPage& page) {
  EngineInput in;
  for (const BlockLink& b : page.blocks) {
    in.blocks.push_back({b.type == kBlockVerticalText ? 1 : 0, b.left, b.top, b.right, b.bottom, nullptr});
    in.english.push_back({static_cast<int16_t>(b.top), static_cast<int16_t>(b.bottom),
                          static_cast<int16_t>(b.left), static_cast<int16_t>(b.right), nullptr});
  }
  for (size_t i = 0; i + 1 < in.blocks.size(); ++i) {
    in.blocks[i].next = &in.blocks[i + 1];
    in.english[i].next = &in.english[i + 1];
  }
  in.image = GlobalAlloc(GHND, page.packed.bits.size());
  std::memcpy(GlobalLock(in.image), page.packed.bits.data(), page.packed.bits.size());
  GlobalUnlock(in.image);
  in.width = static_cast<short>(page.packed.width);
  in.height = static_cast<short>(page.packed.height);
  return in;
}

// One page through the engine of `script`: segmentation, recognition, the
// text of the result, the lists freed.
QString ReadPage(Script script, const BenchPage& page, EngineInput& in) {
  char folder[] = "/";
  QString got;
  const short w = in.width, h = in.height;
  if (script == Script::English) {
    std::vector<uint8_t> bits = page.packed.bits;
    _regioninfoeng* r = TQ_WESTREC_RECOGIMG_ENGSTR(bits.data(), w, h, in.english.data(), nullptr, nullptr);
    for (auto* g = r; g; g = g->next)
      for (auto* l = g->first; l; l = l->next)
        for (auto* wd = l->first; wd; wd = wd->next)
          for (auto* c = wd->first; c; c = c->next) got += QChar(c->codes[0]);
    TQ_WESTREC_FREERGNINFO_ENGSTR(r);
    return got;
  }
  _seg_regioninfo* seg = nullptr;
  _regioninfo* r = nullptr;
  unsigned cp = 936;
  if (script == Script::Japanese) {
    seg = TQ_JPN40_SegImg(in.image, w, h, in.blocks.data(), folder);
    r = TQ_JPN40_Recog(seg, in.image, w, h, folder, 0, 0, 0, nullptr, nullptr);
    cp = 932;
  } else if (script == Script::Korean) {
    seg = TQ_KR40_SegImg(in.image, w, h, in.blocks.data(), folder);
    r = TQ_KR40_Recog(seg, in.image, w, h, folder, 0, 0, 0, nullptr, nullptr);
    cp = 949;
  } else {
    const bool traditional = script == Script::Traditional;
    cp = traditional ? 950 : 936;
    seg = TQ_CHN40_SegImg(in.image, w, h, in.blocks.data(), folder);
    r = TQ_CHN40_Recog(seg, in.image, w, h, folder, traditional ? 'B' : 'G', traditional, 0, nullptr, nullptr);
  }
  for (auto* g = r; g; g = g->next)
    for (auto* l = g->first; l; l = l->next)
      for (auto* c = l->first; c; c = c->next) got += Decode(c->codes[0], cp);
  if (script == Script::Japanese) {
    TQ_JPN40_FREERGNINFO(r);
    TQ_JPN40_FreeSegInfo(seg);
  } else if (script == Script::Korean) {
    TQ_KR40_FREERGNINFO(r);
    TQ_KR40_FreeSegInfo(seg);
  } else {
    TQ_CHN40_FreeRgnInfo(r);
    TQ_CHN40_FreeSegInfo(seg);
  }
  return got;
}

void BM_StandIn(benchmark::State& state, Script script) {
  const BenchPage& page = PageOf(script);
  EngineInput in = InputOf(page);
  char folder[] = "/";
  if (script == Script::Simplified || script == Script::Traditional) TQ_CHN40_Init(folder);
  // One page before timing: the engines keep their models from page to
  // page, and the first traditional page after a simplified one is read
  // twice (once per model).
  const auto start = std::chrono::steady_clock::now();
  ReadPage(script, page, in);
  state.counters["first_page_ms"] =
      std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  QString got;
  for (auto _ : state) got = ReadPage(script, page, in);
  GlobalFree(in.image);
  state.counters["blocks"] = static_cast<double>(page.blocks.size());
  state.counters["cer"] = textpages::CharacterErrorRate(got, page.text);
}

void BM_TesseractCommand(benchmark::State& state, Script script) {
  const BenchPage& page = PageOf(script);
  QByteArray out;
  for (auto _ : state) out = bench::RunTesseractCommand(page.png, LanguageOf(script));
  state.counters["cer"] = textpages::CharacterErrorRate(QString::fromUtf8(out), page.text);
}

#define ENGINE_BENCH(name, script)                                                              \
  BENCHMARK_CAPTURE(BM_StandIn, name, script)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2); \
  BENCHMARK_CAPTURE(BM_TesseractCommand, name, script)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2)

ENGINE_BENCH(simplified, Script::Simplified);
ENGINE_BENCH(traditional, Script::Traditional);
ENGINE_BENCH(english, Script::English);
ENGINE_BENCH(japanese, Script::Japanese);
ENGINE_BENCH(korean, Script::Korean);

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
