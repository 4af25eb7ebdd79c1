// Rendered card lines, one block each through Card50_RecogniseBlockN, in a
// trained face and in every face no model is trained on, scanned and
// photo-like, beside Tesseract's single-line mode (chi_sim and chi_sim+eng,
// PSM 7) on the same images: character accuracy per set of the rows the
// recogniser hands the field stage (labels and separators kept), time per line and
// the Latin re-reading's share of it; each face's character error rate over
// all its lines; and the scores the segmentation search judges by, for right
// readings, joined pairs and half characters. Each glyph sits on the line's
// baseline, as text is set. VELLOX_BENCH_SHOW_LINES lists every line read
// wrong beside what Tesseract read. For choosing settings on training faces
// left out of a model: VELLOX_BENCH_MODEL_DIR reads that model's program
// folder, and VELLOX_BENCH_FACES ("file|family part|file|...", "-" for a
// file's first face) takes the place of the held-out faces. VELLOX_BENCH_SEED
// (each set's first photo seed, the size when unset) and VELLOX_BENCH_PX
// (sizes, comma separated) read the same lines under other photos and sizes.
#include <tesseract/baseapi.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <opencv2/core.hpp>

#include "GlyphRender.h"
#include "RenderedLines.h"
#include "bench/AskedLines.h"
#include "bench/PhotoLike.h"
#include "bizcardx/Card50.h"
#include "linerec/LatinWords.h"
#include "linerec/chinese/ClassTables.h"
#include "linerec/chinese/Classifier.h"
#include "linerec/chinese/GlyphFeature.h"
#include "linerec/chinese/GlyphNormalise.h"
#include "testsupport/HeldOutFaces.h"
#include "win/codepage.h"

namespace {

using linerectest::Comparable;
using linerectest::EditDistance;

struct LineSet {
  const char* name;
  std::vector<std::string> lines;
};

const std::vector<LineSet>& Sets() {
  static const std::vector<LineSet> sets = {
      {"chinese",
       {"北京市海淀区中关村大街", "上海浦东新区世纪大道", "广州市天河区体育西路", "总经理办公室",
        "技术服务中心", "市场营销部经理"}},
      {"mixed",
       {"电话：010-6543 2100", "传真：021-5566 7788", "手机 139 1234 5678", "邮编 100080",
        "地址：中山路88号", "分机 8021"}},
      {"split-rich",
       {"有限公司", "深圳湾科技园", "新闻部", "服务部北区", "湖北鄂州", "限时传真"}},
      {"addresses",
       {"朝阳路10号楼2单元904号", "国贸大厦3005房", "建国路88号院", "电话：(010) 6543 2100 转 806",
        "安徽省合肥市蜀山区", "科技园南区7栋12层"}},
      {"latin",
       {"General Manager", "Sales Director", "li.ming@example.com", "www.example.com.cn",
        "Tel 010 6543 2100", "+86 21 5566 7788"}},
  };
  return sets;
}

struct Face {
  std::string name;
  FontSpec font;
};
// A trained face for reference, then the held-out ones (or the faces asked for).
std::vector<Face> Faces() {
  std::vector<Face> faces = {{"trained", {"/usr/share/fonts/truetype/wqy/wqy-zenhei.ttc", "Zen Hei"}}};
  if (const char* asked = std::getenv("VELLOX_BENCH_FACES"); asked != nullptr) {
    const std::vector<std::string> items = testsupport::FaceList(asked);
    for (size_t i = 0; i + 1 < items.size(); i += 2)
      faces.push_back({testsupport::FaceName(items[i]) + (items[i + 1] == "-" ? "" : " " + items[i + 1]),
                       {items[i], items[i + 1] == "-" ? "" : items[i + 1]}});
    return faces;
  }
  for (const std::string& f : testsupport::HeldOutCjkFaces()) faces.push_back({testsupport::FaceName(f), {f, ""}});
  return faces;
}

const char* ModelDir() {
  const char* asked = std::getenv("VELLOX_BENCH_MODEL_DIR");
  return asked != nullptr ? asked : BIZCARDX_MODEL_DIR;
}

std::vector<int> Sizes() {
  std::vector<int> sizes = bench::AskedSizes();
  if (sizes.empty()) sizes = {28, 40};
  return sizes;
}

unsigned FirstSeed(int px) { return bench::AskedSeed().value_or(static_cast<unsigned>(px)); }

// The figures of a comparable text, in order.
std::u32string Digits(const std::u32string& text) {
  std::u32string out;
  for (char32_t c : text)
    if (c >= U'0' && c <= U'9') out += c;
  return out;
}

double Ms(std::chrono::steady_clock::duration d) {
  return std::chrono::duration<double, std::milli>(d).count();
}

// The Latin recogniser timed as the re-reading calls it.
LatinReaderTable g_readers;
double g_latinMs = 0;
LatinLineResults TimedLatinRead(LatinRunContext& run, const uint8_t* image, int16_t width, int16_t height,
                                const LatinRegionNode* regions) {
  const auto t0 = std::chrono::steady_clock::now();
  LatinLineResults r = g_readers.recogniseLine(run, image, width, height, regions);
  g_latinMs += Ms(std::chrono::steady_clock::now() - t0);
  return r;
}

struct Tess {
  tesseract::TessBaseAPI api;
  bool ready = false;
  explicit Tess(const char* languages) {
    ready = api.Init(nullptr, languages) == 0;
    if (ready) api.SetPageSegMode(tesseract::PSM_SINGLE_LINE);
  }
  // Errors against want (at most its length) and the time taken; the text
  // read in *read.
  int Errors(const cv::Mat& img, const std::u32string& want, double* ms, std::string* read) {
    if (!ready) return 0;
    const auto t0 = std::chrono::steady_clock::now();
    api.SetImage(img.data, img.cols, img.rows, 1, static_cast<int>(img.step));
    std::unique_ptr<char[]> text(api.GetUTF8Text());
    *ms += Ms(std::chrono::steady_clock::now() - t0);
    *read = text ? text.get() : "";
    while (!read->empty() && (read->back() == '\n' || read->back() == ' ')) read->pop_back();
    return std::min<int>(static_cast<int>(want.size()), EditDistance(want, Comparable(*read)));
  }
};

// Score (distance / 4) of a glyph's first candidate, or of the candidate of
// cls when want is set (-1 when it is not among the ten).
int ScoreOf(const BitGlyph& g, int x0, int x1, int cls) {
  uint8_t glyph[64 * 64];
  if (Card_PrepareGlyphFromBitmap(glyph, g.bits.data(), g.stride, x0, x1, 0, g.height - 1) != 0)
    return -1;
  GlyphFeature f{};
  Card_GlyphFeature(glyph, &f);
  CandidateSet cs{};
  Card_ClassifyGlyph(f, &cs);
  if (cls < 0) return cs.distances[0] / 4;
  for (int k = 0; k < 10; ++k)
    if (ClassCodeTable[cs.codes[k]] == ClassCodeTable[cls]) return k == 0 ? cs.distances[0] / 4 : -1;
  return -1;
}

void Percentiles(const char* what, std::vector<int> v) {
  if (v.empty()) return;
  std::sort(v.begin(), v.end());
  auto at = [&](int p) { return v[v.size() * p / 100]; };
  std::printf("  %-26s n=%4zu  p10 %4d  p50 %4d  p90 %4d\n", what, v.size(), at(10), at(50), at(90));
}

// The scores the search weighs: right characters read whole, two
// neighbours read as one span, the left and right halves of a character.
void ReportScores(GlyphRenderer& r, int font, int pixels) {
  std::vector<int> right, pairs, halves;
  for (const LineSet& set : Sets())
    for (const std::string& line : set.lines) {
      const std::u32string text = linerectest::U32(line);
      for (size_t k = 0; k < text.size(); ++k) {
        const char16_t ch = static_cast<char16_t>(text[k]);
        const std::string gbk = win::FromUtf16(std::u16string(1, ch), 936);
        if (gbk.size() != 2) continue;
        BitGlyph g;
        if (!r.Render(font, text[k], pixels, 128, &g)) continue;
        int cls = -1;
        const uint16_t v = static_cast<uint8_t>(gbk[0]) | (static_cast<uint8_t>(gbk[1]) << 8);
        for (int c = 0; c < kClassCount && cls < 0; ++c)
          if (ClassCodeTable[c] == v) cls = c;
        if (const int s = ScoreOf(g, 0, g.width - 1, cls); s >= 0) right.push_back(s);
        halves.push_back(ScoreOf(g, 0, g.width / 2 - 1, -1));
        halves.push_back(ScoreOf(g, g.width / 2, g.width - 1, -1));
        if (k + 1 < text.size() && text[k + 1] != U' ') {
          cv::Mat m(pixels * 2, pixels * 3, CV_8UC1, cv::Scalar(255));
          linerectest::SetLine(m, win::FromUtf16(std::u16string{ch, static_cast<char16_t>(text[k + 1])},
                                                  CP_UTF8),
                                r, font, pixels, 2, 2);
          BitGlyph pair;
          pair.width = m.cols;
          pair.height = m.rows;
          pair.stride = (m.cols + 7) / 8;
          pair.bits.assign(static_cast<size_t>(pair.stride) * pair.height, 0);
          for (int y = 0; y < m.rows; ++y)
            for (int x = 0; x < m.cols; ++x)
              if (m.at<uint8_t>(y, x) < 128) pair.bits[y * pair.stride + x / 8] |= 0x80 >> (x % 8);
          pairs.push_back(ScoreOf(pair, 0, pair.width - 1, -1));
        }
      }
    }
  halves.erase(std::remove(halves.begin(), halves.end(), -1), halves.end());
  pairs.erase(std::remove(pairs.begin(), pairs.end(), -1), pairs.end());
  Percentiles("right character", right);
  Percentiles("joined pair", pairs);
  Percentiles("half a character", halves);
}

}  // namespace

void ReportLines() {
  if (Card50_Initialize(ModelDir(), nullptr, nullptr, nullptr, nullptr) != 0) {
    std::fprintf(stderr, "cannot initialise from %s\n", ModelDir());
    return;
  }
  Tess chi("chi_sim"), chiEng("chi_sim+eng");
  g_readers = Card_LatinReaders();
  Card_LatinReaders().recogniseLine = TimedLatinRead;
  const bool showLines = std::getenv("VELLOX_BENCH_SHOW_LINES") != nullptr;
  // Per face and input: characters, then errors of ours, chi_sim, chi_sim+eng.
  struct Tally {
    int chars = 0, ours = 0, chi = 0, chiEng = 0;
    int digits = 0, digitErrors = 0;  // figures in lines with hanzi
  };
  std::map<std::pair<std::string, bool>, Tally> byFace;
  std::vector<std::string> faceOrder;
  std::printf("card lines, one block each (Card50_RecogniseBlockN) beside tesseract PSM 7\n");
  std::printf("%-26s %-5s %4s %-11s %5s %8s %9s %9s %8s %7s %9s %8s\n", "face", "input", "px", "set", "chars",
              "acc", "chi_sim", "+eng", "ms/line", "latin", "tess ms", "speed");
  for (const Face& face : Faces()) {
    GlyphRenderer r;
    if (!r.AddFont(face.font)) continue;
    // Digits and Latin a Chinese face lacks are set in a held-out Latin face,
    // as a system sets them beside it.
    for (const std::string& latin : testsupport::HeldOutLatinFaces())
      if (testsupport::FaceName(latin).rfind("Carlito", 0) == 0) r.AddFont({latin, ""});
    faceOrder.push_back(face.name);
    std::printf("scores (distance / 4) in %s at 40 px:\n", face.name.c_str());
    ReportScores(r, 0, 40);
    for (bool photo : {false, true})
    for (int px : Sizes()) {
      for (const LineSet& set : Sets()) {
        int chars = 0, errors = 0, chiErrors = 0, chiEngErrors = 0;
        double ms = 0, chiMs = 0, chiEngMs = 0;
        g_latinMs = 0;
        for (const std::string& line : set.lines) {
          cv::Mat img(px * 3, px * static_cast<int>(linerectest::U32(line).size()) + 4 * px, CV_8UC1,
                      cv::Scalar(245));
          linerectest::SetLine(img, line, r, 0, px, 2 * px, px);
          if (photo) bench::PhotoLike(img, FirstSeed(px) + static_cast<unsigned>(chars));
          const std::u32string want = Comparable(line);
          chars += static_cast<int>(want.size());
          std::vector<CardField> fields(kCardMaxFields);
          uint16_t count = 0;
          const CardBlockRect rect{0, static_cast<uint32_t>(img.cols - 1) |
                                          (static_cast<uint32_t>(img.rows - 1) << 16)};
          linerectest::ReadRows().clear();
          linerectest::SavedStages() = Card_Stages();
          Card_Stages().classifyFields = linerectest::KeepRows;
          const auto t0 = std::chrono::steady_clock::now();
          Card50_RecogniseBlockN(fields.data(), &count, img.data, img.cols, img.rows, 1, rect);
          ms += Ms(std::chrono::steady_clock::now() - t0);
          Card_Stages() = linerectest::SavedStages();
          std::string ours;
          for (const std::string& row : linerectest::ReadRows()) ours += row;
          const int e = std::min<int>(static_cast<int>(want.size()), EditDistance(want, Comparable(ours)));
          std::string chiText, chiEngText;
          const int ce = chi.Errors(img, want, &chiMs, &chiText);
          const int cee = chiEng.Errors(img, want, &chiEngMs, &chiEngText);
          errors += e;
          chiErrors += ce;
          chiEngErrors += cee;
          Tally& t = byFace[{face.name, photo}];
          t.chars += static_cast<int>(want.size());
          t.ours += e;
          t.chi += ce;
          t.chiEng += cee;
          if (std::any_of(want.begin(), want.end(), [](char32_t c) { return c >= 0x4E00 && c <= 0x9FFF; })) {
            const std::u32string wantDigits = Digits(want);
            t.digits += static_cast<int>(wantDigits.size());
            t.digitErrors += std::min<int>(static_cast<int>(wantDigits.size()),
                                           EditDistance(wantDigits, Digits(Comparable(ours))));
          }
          if (showLines && e > 0)
            std::printf("  %s %s %d: \"%s\" read \"%s\" (chi_sim \"%s\", +eng \"%s\")\n", face.name.c_str(),
                        photo ? "photo" : "scan", px, line.c_str(), ours.c_str(), chiText.c_str(), chiEngText.c_str());
        }
        const double n = static_cast<double>(set.lines.size());
        auto acc = [&](int e, bool ready) { return ready ? 100.0 * (1.0 - static_cast<double>(e) / chars) : -1.0; };
        std::printf("%-26s %-5s %4d %-11s %5d %7.1f%% %8.1f%% %8.1f%% %8.2f %6.0f%% %9.1f %7.0fx\n",
                    face.name.c_str(), photo ? "photo" : "scan", px, set.name, chars, acc(errors, true), acc(chiErrors, chi.ready), acc(chiEngErrors, chiEng.ready),
                    ms / n, ms > 0 ? 100 * g_latinMs / ms : 0.0, chiMs / n, ms > 0 ? chiMs / ms : 0.0);
        std::fflush(stdout);
      }
    }
  }
  std::printf("character error rate of each face's lines (all sets and sizes), ours / chi_sim / chi_sim+eng,\n"
              "and ours on the figures of lines with hanzi\n");
  std::printf("%-26s %-5s %5s %8s %8s %8s %7s %8s\n", "face", "input", "chars", "ours", "chi_sim", "+eng", "digits",
              "ours");
  for (const std::string& name : faceOrder)
    for (bool photo : {false, true}) {
      const Tally& t = byFace[{name, photo}];
      auto cer = [&](int e) { return t.chars > 0 ? 100.0 * e / t.chars : 0.0; };
      std::printf("%-26s %-5s %5d %7.1f%% %7.1f%% %7.1f%% %7d %7.1f%%\n", name.c_str(), photo ? "photo" : "scan",
                  t.chars, cer(t.ours), chi.ready ? cer(t.chi) : -1.0, chiEng.ready ? cer(t.chiEng) : -1.0, t.digits,
                  t.digits > 0 ? 100.0 * t.digitErrors / t.digits : 0.0);
    }
  Card_LatinReaders() = g_readers;
  std::fflush(stdout);
}
