// idscanx-model-validate: reads ID-card lines and single glyphs rendered in
// the given faces with the model of a folder, and prints character accuracy
// and the most frequent confusions. Meant for a model trained without those
// faces (a validation split of the training faces), so that training
// choices are made without looking at the held-out faces.
//   idscanx-model-validate <model folder/> <font>...
// (IDSCANX_VALIDATE_LINES=1 also prints each line read wrong;
// IDSCANX_VALIDATE_SLANT=<shift per unit of height> leans every line to the
// right, as an oblique face would draw it; IDSCANX_VALIDATE_WIDTH=<scale>
// narrows it first, as a condensed face would.)
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "class_codes.h"
#include "field_line_reader.h"
#include "field_line_renderer.h"
#include "heldout_eval.h"
#include "idscanx/idscanx.h"
#include "win/strings.h"

using namespace idscanx;

namespace {

// Name, authority and address lines as cards print them.
const std::vector<std::u32string>& Lines() {
  static const std::vector<std::u32string> lines = {
      U"刘德华", U"陈晓明", U"赵丽颖", U"孙志强", U"周杰", U"吴海燕", U"郑国栋", U"黄小红",
      U"杭州市公安局西湖分局", U"成都市公安局武侯分局", U"南京市公安局鼓楼分局", U"武汉市公安局洪山分局",
      U"浙江省杭州市西湖区文三路", U"四川省成都市武侯区人民南路", U"江苏省南京市鼓楼区中山北路",
      U"湖北省武汉市洪山区珞喻路", U"河南省郑州市金水区花园路", U"福建省厦门市思明区湖滨南路",
      U"文三路138号6幢1单元502室", U"人民南路四段27号", U"中山北路200号院8栋", U"珞喻路1037号",
      U"花园路56号3单元1102室", U"湖滨南路90号楼7层", U"幸福小区西区15号", U"建设村四组47号"};
  return lines;
}

// The line scaled to `scale` of its width (nearest column).
fixture::FieldImage Narrowed(const fixture::FieldImage& in, double scale) {
  if (scale <= 0 || scale == 1) return in;
  fixture::FieldImage out;
  out.width = std::max(1, int(in.width * scale + 0.5));
  out.height = in.height;
  const int inStride = (in.width + 7) / 8, outStride = (out.width + 7) / 8;
  out.bits.assign(size_t(outStride) * size_t(out.height), 0);
  for (int y = 0; y < in.height; ++y)
    for (int x = 0; x < out.width; ++x) {
      const int sx = std::min(in.width - 1, int((x + 0.5) / scale));
      if (in.bits[size_t(y * inStride + (sx >> 3))] & (0x80 >> (sx & 7)))
        out.bits[size_t(y * outStride + (x >> 3))] |= uint8_t(0x80 >> (x & 7));
    }
  return out;
}

// The line sheared right by `slant` columns per row above its bottom.
fixture::FieldImage Slanted(const fixture::FieldImage& in, double slant) {
  if (slant <= 0) return in;
  const int extra = int(slant * in.height + 0.5);
  fixture::FieldImage out;
  out.width = in.width + extra;
  out.height = in.height;
  const int inStride = (in.width + 7) / 8, outStride = (out.width + 7) / 8;
  out.bits.assign(size_t(outStride) * size_t(out.height), 0);
  for (int y = 0; y < in.height; ++y) {
    const int shift = int(slant * (in.height - 1 - y) + 0.5);
    const uint8_t* src = in.bits.data() + size_t(y) * size_t(inStride);
    uint8_t* dst = out.bits.data() + size_t(y) * size_t(outStride);
    for (int x = 0; x < in.width; ++x)
      if (src[x >> 3] & (0x80 >> (x & 7))) dst[(x + shift) >> 3] |= uint8_t(0x80 >> ((x + shift) & 7));
  }
  return out;
}

struct Tally {
  int chars = 0, errors = 0, digits = 0, digitErrors = 0;
  std::map<std::pair<char16_t, char16_t>, int> confusions;  // (wanted, read); 0 = none
};

bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

// Aligns the reading to the text (edit distance) and counts what differs.
void Compare(const std::u16string& want, const std::u16string& got, Tally& t) {
  const size_t n = want.size(), m = got.size();
  std::vector<std::vector<int>> d(n + 1, std::vector<int>(m + 1));
  for (size_t i = 0; i <= n; ++i) d[i][0] = int(i);
  for (size_t j = 0; j <= m; ++j) d[0][j] = int(j);
  for (size_t i = 1; i <= n; ++i)
    for (size_t j = 1; j <= m; ++j)
      d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + (want[i - 1] == got[j - 1] ? 0 : 1)});
  t.chars += int(n);
  t.errors += d[n][m];
  for (char16_t c : want) t.digits += IsDigit(c);
  size_t i = n, j = m;
  while (i > 0 || j > 0) {
    if (i > 0 && j > 0 && d[i][j] == d[i - 1][j - 1] + (want[i - 1] == got[j - 1] ? 0 : 1)) {
      if (want[i - 1] != got[j - 1]) {
        ++t.confusions[{want[i - 1], got[j - 1]}];
        t.digitErrors += IsDigit(want[i - 1]);
      }
      --i, --j;
    } else if (i > 0 && d[i][j] == d[i - 1][j] + 1) {
      ++t.confusions[{want[i - 1], 0}];
      t.digitErrors += IsDigit(want[i - 1]);
      --i;
    } else {
      ++t.confusions[{0, got[j - 1]}];
      --j;
    }
  }
}

std::string Utf8(char16_t c) { return c == 0 ? std::string("-") : win::Utf32ToUtf8(std::u32string(1, c)); }

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: idscanx-model-validate <model folder/> <font>...\n");
    return 2;
  }
  if (TQOCR_IdScanXInit(argv[1]) != 0) {
    std::fprintf(stderr, "cannot load the model of %s\n", argv[1]);
    return 1;
  }
  // IDSCANX_VALIDATE_LINES=1: every line read wrong, beside its text.
  const bool verbose = std::getenv("IDSCANX_VALIDATE_LINES") != nullptr;
  const char* slantEnv = std::getenv("IDSCANX_VALIDATE_SLANT");
  const double slant = slantEnv != nullptr ? std::atof(slantEnv) : 0.0;
  const char* widthEnv = std::getenv("IDSCANX_VALIDATE_WIDTH");
  const double width = widthEnv != nullptr ? std::atof(widthEnv) : 1.0;
  std::vector<int> hanzi;
  for (int c = 0; c < 6763; c += 7) hanzi.push_back(c);
  Tally all;
  for (int f = 2; f < argc; ++f) {
    const std::string face = argv[f];
    const model::Accuracy glyphs = model::EvaluateSingleBox(model::HeldOutGlyphs(hanzi, {face}));
    for (const bool photo : {false, true}) {
      Tally t;
      uint32_t seed = 3;
      for (const int size : {48, 64})
        for (const std::u32string& line : Lines()) {
          const fixture::FieldImage img =
              Slanted(Narrowed(fixture::RenderFieldText(line, {face, size, photo ? 1 : 0, photo ? 40 : 0, seed++}), width),
                      slant);
          const std::u16string want(line.begin(), line.end()), got = fixture::ReadFieldText(img);
          if (verbose && want != got)
            std::printf("  %d %s: %s | %s\n", size, photo ? "photo" : "scan", win::Utf32ToUtf8(line).c_str(),
                        win::Utf32ToUtf8(std::u32string(got.begin(), got.end())).c_str());
          Compare(want, got, t);
        }
      std::printf("%-40s %-5s CER %.4f (%d of %d) digits wrong %d of %d; glyphs top-1 %.3f, median distance %d\n", face.c_str(),
                  photo ? "photo" : "scan", double(t.errors) / t.chars, t.errors, t.chars, t.digitErrors, t.digits,
                  glyphs.Top1(), glyphs.medianCorrectDistance);
      all.chars += t.chars, all.errors += t.errors, all.digits += t.digits, all.digitErrors += t.digitErrors;
      for (const auto& [pair, count] : t.confusions) all.confusions[pair] += count;
    }
  }
  std::printf("all: CER %.4f (%d of %d), digits wrong %d of %d\n", double(all.errors) / all.chars, all.errors,
              all.chars, all.digitErrors, all.digits);
  std::vector<std::pair<int, std::pair<char16_t, char16_t>>> ranked;
  for (const auto& [pair, count] : all.confusions) ranked.push_back({count, pair});
  std::stable_sort(ranked.begin(), ranked.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
  std::printf("confusions (wanted > read):");
  for (size_t k = 0; k < ranked.size() && k < 40; ++k)
    std::printf(" %s>%s %d", Utf8(ranked[k].second.first).c_str(), Utf8(ranked[k].second.second).c_str(),
                ranked[k].first);
  std::printf("\n");
  TQOCR_IdScanXExit();
  return 0;
}
