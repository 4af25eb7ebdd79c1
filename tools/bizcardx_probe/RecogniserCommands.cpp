// bizcardx-probe glyph <font> <char>             the normalised 64 x 64 glyph
// bizcardx-probe classify <data folder> <font> <text> [pixel size]
// bizcardx-probe model <data folder>             section summary of the model
// bizcardx-probe lines <data folder> <image>     recognised rows as UTF-8, each
//                                                line's Latin spans and the readings weighed
// bizcardx-probe region <data folder> <image> [H|V]  bands, runs, records, scores, marks
#include "RecogniserCommands.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>
#include <string>
#include <vector>

#include "GlyphRender.h"
#include "bizcardx/Card50.h"
#include "linerec/LatinWords.h"
#include "linerec/chinese/ClassTables.h"
#include "linerec/chinese/Classifier.h"
#include "linerec/chinese/GlyphFeature.h"
#include "linerec/chinese/ModelSections.h"
#include "linerec/chinese/RegionRecognition.h"
#include "pipeline/Stages.h"
#include "seam/EngineState.h"
#include "seam/ModelFile.h"
#include "win/codepage.h"
#include "win/strings.h"

namespace {

// File names are appended straight to the folder, so "data" becomes "data/". An empty name stays
// empty and does not turn into the root folder.
std::string Folder(std::string dir) {
  if (!dir.empty() && dir.back() != '/') dir += '/';
  return dir;
}

// Turns a class number into UTF-8. Classes outside the table, such as an unused candidate slot
// holding 0xFFFF, give "?".
std::string ClassText(int cls) {
  if (cls < 0 || cls >= kClassCount) return "?";
  const uint16_t v = GlyphCodeTable[cls];
  // The low byte comes first in the text. Equal bytes below 0x80 stand for one ASCII character, so
  // 0x4141 is "A"; other values are a GBK pair, so 0xA1B0 gives the bytes B0 A1, which is 啊.
  const char lo = static_cast<char>(v & 0xFF), hi = static_cast<char>(v >> 8);
  if (lo == hi && static_cast<unsigned char>(lo) < 0x80) return std::string(1, lo);
  const char b[2] = {lo, hi};
  return win::FromUtf16(win::ToUtf16(std::string_view(b, 2), 936), CP_UTF8);
}

// The face is chosen by a part of the path, so a collection under another file name gets an empty
// face name.
FontSpec FontOf(const std::string& path) {
  // Collections hold several faces: take the simplified Chinese one.
  if (path.find("NotoSansCJK") != std::string::npos || path.find("NotoSerifCJK") != std::string::npos)
    return {path, "CJK SC"};
  if (path.find("uming") != std::string::npos) return {path, "UMing CN"};
  return {path, ""};
}

int Glyph(int argc, char** argv) {
  if (argc < 4) return 2;
  GlyphRenderer r;
  if (!r.AddFont(FontOf(argv[2]))) {
    std::fprintf(stderr, "cannot open %s\n", argv[2]);
    return 1;
  }
  // Only the first UTF-16 unit is drawn; further characters in the argument are ignored.
  const std::u16string u = win::Utf8ToUtf16(argv[3]);
  BitGlyph g;
  uint8_t glyph[64 * 64];
  // The empty test has to come first, as u[0] is read right after it. The last step brings the
  // rendered bitmap to the 64 x 64 form.
  if (u.empty() || !r.Render(0, u[0], 40, 128, &g) || !GlyphOf(g, glyph)) {
    std::fprintf(stderr, "no glyph\n");
    return 1;
  }
  // The size before normalising; the picture below is always 64 x 64.
  std::printf("rendered %d x %d\n", g.width, g.height);
  for (int y = 0; y < 64; ++y) {
    for (int x = 0; x < 64; ++x) std::putchar(glyph[y * 64 + x] ? '#' : '.');
    std::putchar('\n');
  }
  return 0;
}

int Classify(int argc, char** argv) {
  if (argc < 5) return 2;
  const int size = argc > 5 ? std::atoi(argv[5]) : 32;
  // The classifier works on the engine's model, so the engine starts first. Every return after
  // this succeeds has to call Card50_UnInitialize.
  if (Card50_Initialize(Folder(argv[2]).c_str(), nullptr, nullptr, nullptr, nullptr) != 0) {
    std::fprintf(stderr, "cannot initialise from %s\n", argv[2]);
    return 1;
  }
  GlyphRenderer r;
  if (!r.AddFont(FontOf(argv[3]))) {
    std::fprintf(stderr, "cannot open %s\n", argv[3]);
    Card50_UnInitialize();
    return 1;
  }
  // Each UTF-16 unit is a test of its own: one the font cannot draw is reported and the loop goes
  // on.
  for (char16_t ch : win::Utf8ToUtf16(argv[4])) {
    BitGlyph g;
    uint8_t glyph[64 * 64];
    const std::string shown = win::FromUtf16(std::u16string(1, ch), CP_UTF8);
    if (!r.Render(0, ch, size, 128, &g) || !GlyphOf(g, glyph)) {
      std::printf("%s: no glyph\n", shown.c_str());
      continue;
    }
    // The same two steps for each glyph: the bitmap becomes a feature, and both classifiers below
    // work from that one feature.
    GlyphFeature f{};
    Card_GlyphFeature(glyph, &f);
    CandidateSet cs{};
    Card_ClassifyGlyph(f, &cs);
    std::printf("%s:", shown.c_str());
    // The five leading candidates, each with its text, its class number, its raw code and its
    // distance.
    for (int k = 0; k < 5; ++k)
      std::printf(" %s(%u raw %u) %u", ClassText(cs.codes[k]).c_str(), cs.codes[k], cs.rawCodes[k],
                  cs.distances[k]);
    // The symbol classifier gets room for ten candidates, of which the first two are shown.
    uint16_t sc[10], sd[10];
    Card_ClassifySymbol(f, sc, sd);
    std::printf(" | symbol %s %u, %s %u\n", ClassText(sc[0]).c_str(), sd[0], ClassText(sc[1]).c_str(),
                sd[1]);
  }
  Card50_UnInitialize();
  return 0;
}

// Reads the model file directly, without starting the engine. It needs no argument check of its
// own, as main has already asked for argv[2].
int Model(int argc, char** argv) {
  const std::string folder = Folder(argv[2]);
  std::ifstream in(folder + kCardModelFileName, std::ios::binary);
  // A file that cannot be opened leaves the vector empty, so it is reported as 0 bytes and ends at
  // the size test.
  std::vector<uint8_t> file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::printf("%s: %zu bytes\n", kCardModelFileName, file.size());
  // Everything below reads at offsets in the file, and the last line subtracts this offset from an
  // unsigned size, which would wrap for a shorter file.
  if (file.size() < kFieldModelOffset) return 1;
  // The tables below are read only after the sections have passed this check.
  const int32_t rc = Card_CheckRecogniserSections(file.data(), file.size(), folder);
  std::printf("recogniser sections: %s\n", rc == 0 ? "sound" : "refused");
  if (rc != 0) return 1;
  // ClusterEnds holds running totals, so a cluster's size is its end less the end before it. Ends
  // 5, 12 and 14 mean sizes 5, 7 and 2: smallest 2, largest 7.
  int smallest = 1 << 30, largest = 0, prev = 0;
  for (int c = 0; c < kClusterCount; ++c) {
    smallest = std::min(smallest, ClusterEnds[c] - prev);
    largest = std::max(largest, ClusterEnds[c] - prev);
    prev = ClusterEnds[c];
  }
  std::printf("clusters: %d, %d..%d prototypes, first ends %u %u %u\n", kClusterCount, smallest,
              largest, ClusterEnds[0], ClusterEnds[1], ClusterEnds[2]);
  // The first section begins with one 16-bit class number per prototype. Counting them per class
  // shows how many classes have a prototype at all.
  std::vector<int> perClass(kClassCount, 0);
  for (int p = 0; p < kPrototypeCount; ++p)
    ++perClass[Card_ReadU16(file.data() + kCardSectionOffsets[0], p)];
  std::printf("classes with prototypes: %ld\n",
              std::count_if(perClass.begin(), perClass.end(), [](int n) { return n > 0; }));
  const uint8_t* index = file.data() + kCardSectionOffsets[kSectionWordIndex];
  const uint8_t* partners = file.data() + kCardSectionOffsets[kSectionWordPartners];
  int firsts = 0, words = 0;
  // kNoWord marks an empty entry in both tables, so the counts cover used entries and not table
  // room.
  for (int i = 0; i < kWordIndexEntries; ++i) {
    if (Card_ReadU16(index, i) != kNoWord) ++firsts;
    if (Card_ReadU16(partners, i) != kNoWord) ++words;
  }
  std::printf("word index: %d first characters, %d words\n", firsts, words);
  std::printf("field model: %zu bytes at %zu\n", file.size() - kFieldModelOffset, kFieldModelOffset);
  return 0;
}

// The stage table as it was before Lines changed it; KeepRows also needs it to reach the real
// classifyFields.
CardStageTable g_saved;
std::vector<std::string> g_rows;

// Stands in for the classifyFields stage: it stores the rows as text and then hands the same
// arguments to the saved stage, whose result it returns.
int32_t KeepRows(CharBuffer* result, CardField* fields, uint16_t* count, const CardBox* rect,
                 int16_t width, int16_t height, int32_t language) {
  // If the stage runs more than once, the rows of the last run are the ones kept.
  g_rows.clear();
  for (int i = 0; result->chars != nullptr && i < result->count; ++i) {
    const CharRecord& c = result->chars[i];
    // Index 0 opens a new row. The second test opens one as well when the first record has another
    // index, since back() needs a row to exist.
    if (c.indexInRow == 0 || g_rows.empty()) g_rows.emplace_back();
    // Every character takes two bytes in codes; a zero second byte means a single-byte character
    // and is left out of the conversion.
    const char b[2] = {static_cast<char>(result->codes[2 * i]), static_cast<char>(result->codes[2 * i + 1])};
    const std::string_view bytes(b, b[1] == 0 ? 1 : 2);
    g_rows.back() += win::FromUtf16(win::ToUtf16(bytes, 936), CP_UTF8);
  }
  return g_saved.classifyFields(result, fields, count, rect, width, height, language);
}

// Joins up to n characters from first on and converts them in one go. It stops at the end of the
// buffer, so a range that is too long is cut short.
std::string BufferText(const CharBuffer* b, int first, int n) {
  std::string gbk;
  for (int i = first; i < first + n && i < b->count; ++i) {
    gbk += static_cast<char>(b->codes[2 * i]);
    if (b->codes[2 * i + 1] != 0) gbk += static_cast<char>(b->codes[2 * i + 1]);
  }
  return win::FromUtf16(win::ToUtf16(gbk, 936), CP_UTF8);
}

// The buffers of the line being shown, not owned here. ShowDecision is given indices only, so
// ShowSpans must have run for the line before it.
const CharBuffer* g_work = nullptr;
const CharBuffer* g_latin = nullptr;

// The first record of row number row in a line's work buffer.
int RowStart(const CharBuffer* b, int row) {
  // Jumps from one row's first record to the next: rows of 5 and 3 characters are visited at 0 and
  // 5, and 8 ends the loop. The minimum step of 1 keeps a row length of 0 from looping forever.
  for (int k = 0; k < b->count; k += std::max<int>(b->chars[k].rowLength, 1))
    if (b->chars[k].row == row) return k;
  return -1;
}

void ShowSpans(const CharBuffer* work, const CharBuffer* latin, const LatinWordSpan* spans, int count) {
  g_work = work;
  g_latin = latin;
  std::printf("line: %d characters, %d spans\n", work->count, count);
  for (int s = 0; s < count; ++s) {
    const LatinWordSpan& sp = spans[s];
    const int start = RowStart(work, sp.row);
    // Span indices count from the start of their row and include the last one. With a row starting
    // at 5 and a span of 2 to 4, three characters are taken from 7 on. A row that is not found
    // gives empty text.
    const std::string chinese = start < 0 ? "" : BufferText(work, start + sp.firstIndex, sp.lastIndex - sp.firstIndex + 1);
    // A negative latinFirst means the span has no Latin reading. Otherwise it counts from the
    // start of the Latin buffer, not from a row.
    const std::string read = sp.latinFirst < 0 ? "(unread)" : BufferText(latin, sp.latinFirst, sp.latinCount);
    std::printf("  span row %u chars %u..%u box %d,%d..%d,%d pitch %d height %d: Chinese \"%s\" Latin \"%s\"\n",
                sp.row, sp.firstIndex, sp.lastIndex, sp.left, sp.top, sp.right, sp.bottom, sp.pitch, sp.hanziHeight,
                chinese.c_str(), read.c_str());
  }
}

// The Chinese side is one character, counted from its row's start; the Latin side is a range
// counted from the start of its buffer.
void ShowDecision(int row, int chineseIndex, int latinIndex, int latinCount, int chinese) {
  const int start = RowStart(g_work, row);
  std::printf("    row %d: \"%s\" against \"%s\": %s\n", row,
              start < 0 ? "" : BufferText(g_work, start + chineseIndex, 1).c_str(),
              BufferText(g_latin, latinIndex, latinCount).c_str(), chinese != 0 ? "Chinese" : "Latin");
}

int Lines(int argc, char** argv) {
  if (argc < 4) return 2;
  if (Card50_Initialize(Folder(argv[2]).c_str(), nullptr, nullptr, nullptr, nullptr) != 0) {
    std::fprintf(stderr, "cannot initialise from %s\n", argv[2]);
    return 1;
  }
  cv::Mat img = cv::imread(argv[3], cv::IMREAD_GRAYSCALE);
  if (img.empty()) {
    std::fprintf(stderr, "cannot read %s\n", argv[3]);
    Card50_UnInitialize();
    return 1;
  }
  // The table is copied before the entry is replaced; the other way round, KeepRows would end up
  // calling itself.
  g_saved = Card_Stages();
  Card_Stages().classifyFields = KeepRows;
  Card_LatinWordObserver() = {&ShowSpans, &ShowDecision};
  std::vector<CardField> fields(kCardMaxFields);
  uint16_t count = 0;
  uint8_t* out = nullptr;
  uint16_t ow = 0, oh = 0;
  int32_t angle = 0;
  float scale = 1;
  // The whole card recognition runs, as the rows and spans are only seen from inside it through
  // the two hooks. The last argument, 1, goes with the grey image read above.
  const int32_t rc = Card50_RecogniseSingleCardN(fields.data(), &count, &out, &ow, &oh, &angle,
                                                 &scale, img.data, img.cols, img.rows, 1);
  // The output can be the input image itself, whose pixels belong to img, so only a different
  // buffer is released.
  if (out != img.data) Card50_FreeImage(out);
  // Both hooks come out before the engine is shut down, so nothing later in the process calls
  // them.
  Card_LatinWordObserver() = {};
  Card_Stages() = g_saved;
  std::printf("Card50_RecogniseSingleCardN: 0x%08X\n", static_cast<unsigned>(rc));
  for (size_t i = 0; i < g_rows.size(); ++i) std::printf("row %zu: %s\n", i, g_rows[i].c_str());
  Card50_UnInitialize();
  return rc == 0 ? 0 : 1;
}


// One image read as one text region of the Chinese recogniser.
int Region(int argc, char** argv) {
  if (argc < 4) return 2;
  // Horizontal unless the argument begins with a capital V.
  const char direction = argc > 4 && argv[4][0] == 'V' ? 'V' : 'H';
  if (Card50_Initialize(Folder(argv[2]).c_str(), nullptr, nullptr, nullptr, nullptr) != 0) {
    std::fprintf(stderr, "cannot initialise from %s\n", argv[2]);
    return 1;
  }
  cv::Mat img = cv::imread(argv[3], cv::IMREAD_GRAYSCALE);
  const std::unique_ptr<ChineseBandState> band = Card_MakeBand();
  if (img.empty() || img.rows > 499 || img.cols > 8000 || !band) {
    std::fprintf(stderr, "cannot read %s as a region (at most 499 rows, 8000 columns)\n", argv[3]);
    Card50_UnInitialize();
    return 1;
  }
  // Eight pixels to a byte, rounded up: a width of 10 needs (10 + 7) / 8 = 2 bytes a row.
  const int w = img.cols, h = img.rows, stride = (w + 7) / 8;
  std::vector<uint8_t> bits(static_cast<size_t>(stride) * h, 0);
  // Pixels darker than 128 become set bits, the leftmost pixel in the highest bit. Column 9 lands
  // in byte 1 of its row with the mask 0x80 >> 1 = 0x40.
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      if (img.at<uint8_t>(y, x) < 128) bits[y * stride + x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
  BandRecord bands[kBandRoom];
  const int n = Card_SplitRegionIntoBands(bits.data(), w, h, bands);
  std::printf("region %d x %d, %c: %d bands\n", w, h, direction, n);
  ChineseBandState& b = *band;
  // Shared by the single bands and the whole region. "D" marks a first score of 85 or more: 84
  // goes without, 85 gets it. The candidate list ends at the first 0xFFFF or after five.
  auto printRecords = [&](const SegCharResult* r, int count) {
    for (int k = 0; k < count; ++k) {
      std::printf("  record %d: box (%d, %d) %d x %d, runs %u, turned %d, score %d%s:", k, r[k].left,
                  r[k].top, r[k].width, r[k].height, r[k].runCount, r[k].turnedFlag,
                  static_cast<int16_t>(r[k].distances[0]), r[k].distances[0] >= 85 ? " D" : "");
      for (int c = 0; c < 5 && r[k].codes[c] != 0xFFFF; ++c)
        std::printf(" %s/%d", ClassText(r[k].codes[c]).c_str(), static_cast<int16_t>(r[k].distances[c]));
      std::printf("\n");
    }
  };
  // The same band state serves every band, so its values have to be printed before the next call.
  for (int k = 0; k < n; ++k) {
    const int count = Card_RecogniseBand(b, w, bits.data(), direction, bands[k].top, bands[k].bottom);
    std::printf("band %d: rows %d..%d, text rows %d, pitch %d, pitch2 %d, last pitch %d, gap %d%s, "
                "typical height %d\n",
                k, bands[k].top, bands[k].bottom, b.textHeight, b.pitch, b.pitch2, b.lastPitch,
                b.gapEstimate, b.gapsUnreliable ? " (unreliable)" : "", b.typicalHeight);
    // A run mark above 1 is itself a character and is printed as such; 1 shows as "split" and
    // anything else as "-".
    for (int r = 0; r < b.runCount; ++r)
      std::printf("  run %d: columns %d..%d, gap %d, rows %d..%d, mark %s\n", r, b.RunStart[r],
                  b.RunEnd[r], b.RunGap[r], b.RunTop[r], b.RunBottom[r],
                  b.RunMark[r] > 1 ? std::string(1, static_cast<char>(b.RunMark[r])).c_str()
                                   : b.RunMark[r] == 1 ? "split" : "-");
    printRecords(b.records.get(), count);
  }
  std::vector<SegCharResult> out(kRegionResultRoom);
  // Reads the region again in a single call, for comparison with the bands above. It is given the
  // same band state, so this must come after the band output.
  const int total = Card_RecogniseChineseRegion(band.get(), h, bits.data(), w, out.data(), direction);
  std::printf("region: %d records\n", total);
  printRecords(out.data(), total);
  Card50_UnInitialize();
  return 0;
}

}  // namespace

// Reads argv[1] unchecked, so the caller has to make sure it is there. A 2 from a command asks the
// caller for the usage text.
int RunRecogniserCommand(int argc, char** argv) {
  const std::string cmd = argv[1];
  if (cmd == "glyph") return Glyph(argc, argv);
  if (cmd == "classify") return Classify(argc, argv);
  if (cmd == "model") return Model(argc, argv);
  if (cmd == "lines") return Lines(argc, argv);
  if (cmd == "region") return Region(argc, argv);
  return -1;
}
