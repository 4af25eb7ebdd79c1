#include "Training.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <opencv2/core.hpp>
#include <random>
#include <set>
#include <sstream>
#include <tuple>
#include <atomic>
#include <cstdlib>
#include <thread>
#include <opencv2/imgproc.hpp>

#include "testsupport/render/FontFaces.h"

#include "latin/CellResults.h"
#include "latin/Classifier.h"
#include "latin/GlyphFeatures.h"
#include "win/strings.h"

namespace {

bool InkAt(const BitGlyph& g, int x, int y) {
  return (g.bits[static_cast<size_t>(y * g.stride + x / 8)] & (0x80 >> (x % 8))) != 0;
}
void SetInk(BitGlyph& g, int x, int y, bool on) {
  uint8_t& b = g.bits[static_cast<size_t>(y * g.stride + x / 8)];
  const auto m = static_cast<uint8_t>(0x80 >> (x % 8));
  b = on ? static_cast<uint8_t>(b | m) : static_cast<uint8_t>(b & ~m);
}
BitGlyph Blank(int w, int h) {
  BitGlyph g;
  g.width = w;
  g.height = h;
  g.stride = (w + 7) / 8;
  g.bits.assign(static_cast<size_t>(g.stride * h), 0);
  return g;
}
void InkColumns(const BitGlyph& g, int* first, int* last) {
  *first = g.width;
  *last = -1;
  for (int x = 0; x < g.width; ++x)
    for (int y = 0; y < g.height; ++y)
      if (InkAt(g, x, y)) {
        *first = std::min(*first, x);
        *last = std::max(*last, x);
        break;
      }
}

// b drawn right of a, bottoms aligned, its first ink column on a's last.
BitGlyph Touching(const BitGlyph& a, const BitGlyph& b) {
  int a0, a1, b0, b1;
  InkColumns(a, &a0, &a1);
  InkColumns(b, &b0, &b1);
  const int shift = a1 - b0;
  const int w = std::max(a.width, shift + b.width), h = std::max(a.height, b.height);
  BitGlyph out = Blank(w, h);
  for (int y = 0; y < a.height; ++y)
    for (int x = 0; x < a.width; ++x)
      if (InkAt(a, x, y)) SetInk(out, x, y + h - a.height, true);
  for (int y = 0; y < b.height; ++y)
    for (int x = 0; x < b.width; ++x)
      if (InkAt(b, x, y) && x + shift >= 0) SetInk(out, x + shift, y + h - b.height, true);
  return out;
}

// Flips a few pixels along the ink's edges.
void Degrade(BitGlyph& g, std::mt19937& rng) {
  std::bernoulli_distribution flip(0.04);
  const BitGlyph before = g;
  for (int y = 1; y + 1 < g.height; ++y)
    for (int x = 1; x + 1 < g.width; ++x) {
      const bool v = InkAt(before, x, y);
      const bool edge = InkAt(before, x - 1, y) != v || InkAt(before, x + 1, y) != v ||
                        InkAt(before, x, y - 1) != v || InkAt(before, x, y + 1) != v;
      if (edge && flip(rng)) SetInk(g, x, y, !v);
    }
}

void RawFeatures(LatinSample& s, uint8_t* raw) {
  std::vector<uint8_t> bits = s.bits;
  std::memset(raw, 0, kLatinRawFeatures);
  Latin_TrimEdgeColumns(bits.data(), s.width, s.height);
  LatinFeatureGrids grids{};
  Latin_NormaliseGlyph(grids, bits.data(), s.width, s.height, &s.inkHeight, &s.inkWidth);
  Latin_DensityFeatures(grids, raw);
  Latin_DirectionFeatures(grids, raw + 64);
}

LatinVector Features(const LatinSample& s, int* inkW, int* inkH) {
  std::vector<uint8_t> bits = s.bits;
  LatinVector f;
  LatinFeatureGrids grids{};
  Latin_GlyphFeatures(grids, bits.data(), s.width, s.height, f.data(), inkW, inkH);
  return f;
}

// Code point of a Windows-1252 letter above 0x7F.
char32_t Cp1252(uint8_t c) {
  switch (c) {
    case 0x8A: return 0x160;
    case 0x8C: return 0x152;
    case 0x8E: return 0x17D;
    case 0x9A: return 0x161;
    case 0x9C: return 0x153;
    case 0x9E: return 0x17E;
    case 0x9F: return 0x178;
    default: return c;
  }
}
int ToCp1252(char32_t u) {
  if (u >= 0xC0 && u <= 0xFF && u != 0xD7 && u != 0xF7) return static_cast<int>(u);
  for (int c : {0x8A, 0x8C, 0x8E, 0x9A, 0x9C, 0x9E, 0x9F})
    if (Cp1252(static_cast<uint8_t>(c)) == u) return c;
  return -1;
}
int OtherCase(int c) {
  switch (c) {
    case 0x8A: return 0x9A;
    case 0x9A: return 0x8A;
    case 0x8C: return 0x9C;
    case 0x9C: return 0x8C;
    case 0x8E: return 0x9E;
    case 0x9E: return 0x8E;
    case 0x9F: return 0xFF;
    case 0xFF: return 0x9F;
    case 0xDF: return -1;  // sharp s has no capital here
    default: return c >= 0xE0 ? c - 32 : c + 32;
  }
}

// UTF-8, or ISO-8859-1 for a list that is not well-formed UTF-8 throughout
// (some Debian lists). A malformed sequence in a line read as UTF-8 (none
// where the whole list passed the check) is left out.
std::vector<char32_t> DecodeLine(const std::string& s, bool utf8) {
  std::vector<char32_t> out;
  if (!utf8) {
    for (char c : s) out.push_back(static_cast<uint8_t>(c));
    return out;
  }
  for (size_t i = 0; i < s.size();)
    if (const auto c = win::DecodeUtf8Strict(s, i)) out.push_back(*c);
  return out;
}

}  // namespace

std::vector<LatinClass> EnglishClasses() {
  std::vector<LatinClass> classes;
  for (int c = 0x21; c <= 0x7E; ++c) classes.push_back({static_cast<uint8_t>(c), static_cast<char32_t>(c), {}, {}, {}});
  // Single-storey 'a' and 'g' (the geometric and italic forms) from faces
  // that draw the two letters one way only, and the hookless 't' of the
  // geometric faces as the dagger draws it (a stem crossed under its top).
  classes['a' - 0x21].alternates = U"\u0251";
  classes['g' - 0x21].alternates = U"\u0261";
  classes['t' - 0x21].alternates = U"\u2020";
  // Old-style figures, which faces draw under these names (the tabular ones
  // when a face has no other): the held-out old-style faces' default digits.
  // Not the zero, an 'o' in those faces: merged pairs of figures ("11" of a
  // slab face) came nearest it and stayed uncut.
  static const char* const kDigitNames[10] = {"zero", "one", "two",   "three", "four",
                                              "five", "six", "seven", "eight", "nine"};
  for (int d = 1; d < 10; ++d)
    for (const char* suffix : {".oldstyle", ".osf", ".onum", ".os", ".taboldstyle", ".tosf"})
      classes[static_cast<size_t>('0' + d - 0x21)].alternateNames.push_back(std::string(kDigitNames[d]) + suffix);
  classes.push_back({20, 0xFB00, U"ff", {}, {}});
  classes.push_back({21, 0xFB02, U"fl", {}, {}});
  classes.push_back({22, 0xFB01, U"fi", {}, {}});
  classes.push_back({23, 0xFB04, U"ffl", {}, {}});
  classes.push_back({24, 0xFB03, U"ffi", {}, {}});
  classes.push_back({25, 0, U"rn", {}, {}});
  return classes;
}

std::vector<LatinClass> PackClasses(const std::vector<uint8_t>& letters) {
  std::vector<LatinClass> classes;
  for (uint8_t c : letters) classes.push_back({c, Cp1252(c), {}, {}, {}});
  return classes;
}

std::vector<uint8_t> PackLetters(const std::string& text) {
  std::map<int, size_t> wordsWith;
  size_t words = 0;
  const bool utf8 = win::IsValidUtf8(text);
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    if (line.empty()) continue;
    ++words;
    std::set<int> seen;
    for (char32_t u : DecodeLine(line, utf8))
      if (int c = ToCp1252(u); c >= 0) seen.insert(c);
    for (int c : seen) ++wordsWith[c];
  }
  std::set<int> letters;
  for (const auto& [c, n] : wordsWith)
    if (words > 0 && n * 1000 >= words) {
      letters.insert(c);
      if (int o = OtherCase(c); o > 0) letters.insert(o);
    }
  return {letters.begin(), letters.end()};
}

namespace {

int ThreadCount() {
  if (const char* asked = std::getenv("VELLOX_MODEL_THREADS"); asked != nullptr && std::atoi(asked) > 0)
    return std::atoi(asked);
  return std::max(1, static_cast<int>(std::thread::hardware_concurrency()));
}

// Runs work(i) for i in [0, n) on the threads.
template <class Work>
void Parallel(int n, Work work) {
  std::atomic<int> next{0};
  std::vector<std::thread> threads;
  const int count = std::min(ThreadCount(), std::max(n, 1));
  for (int t = 0; t < count; ++t)
    threads.emplace_back([&] {
      for (int i; (i = next.fetch_add(1)) < n;) work(i);
    });
  for (std::thread& t : threads) t.join();
}

// A glyph's 8-bit coverage at a size; false when the face refuses or draws
// nothing.
struct Coverage {
  int width = 0, height = 0;
  std::vector<uint8_t> a;
};
bool RenderCoverage(FT_Face face, FT_UInt index, int size, Coverage* out) {
  if (index == 0 || FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(size)) != 0) return false;
  if (FT_Load_Glyph(face, index, FT_LOAD_RENDER) != 0) return false;
  const FT_Bitmap& b = face->glyph->bitmap;
  if (b.width == 0 || b.rows == 0 || b.pixel_mode != FT_PIXEL_MODE_GRAY) return false;
  out->width = static_cast<int>(b.width);
  out->height = static_cast<int>(b.rows);
  out->a.resize(static_cast<size_t>(out->width) * static_cast<size_t>(out->height));
  for (int y = 0; y < out->height; ++y)
    std::memcpy(out->a.data() + static_cast<size_t>(y) * out->width, b.buffer + static_cast<ptrdiff_t>(y) * b.pitch,
                static_cast<size_t>(out->width));
  return true;
}

// The ink of a coverage image (ink where on(x, y)) inside its ink box with
// two empty pixels around; false when there is none.
template <class On>
bool CutGlyph(int w, int h, On on, BitGlyph* out) {
  int x0 = w, x1 = -1, y0 = h, y1 = -1;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      if (on(x, y)) {
        x0 = std::min(x0, x);
        x1 = std::max(x1, x);
        y0 = std::min(y0, y);
        y1 = std::max(y1, y);
      }
  if (x1 < 0) return false;
  *out = Blank(x1 - x0 + 5, y1 - y0 + 5);
  for (int y = y0; y <= y1; ++y)
    for (int x = x0; x <= x1; ++x)
      if (on(x, y)) SetInk(*out, x - x0 + 2, y - y0 + 2, true);
  return true;
}

// The box of the pixels where on(x, y); false when there are none.
template <class On>
bool InkBox(int w, int h, On on, int* bw, int* bh) {
  int x0 = w, x1 = -1, y0 = h, y1 = -1;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      if (on(x, y)) {
        x0 = std::min(x0, x);
        x1 = std::max(x1, x);
        y0 = std::min(y0, y);
        y1 = std::max(y1, y);
      }
  *bw = x1 - x0 + 1;
  *bh = y1 - y0 + 1;
  return x1 >= 0;
}

// The glyph cut at threshold. With keepExtent, refused when the cut leaves
// less than two thirds of the width or height that a dark cut (a quarter
// inked) spans: hairlines lost at a small size (an italic 'v' left as one
// stroke), whose prototypes drew bars and merged letters to odd classes.
bool CutCrisp(const Coverage& c, int threshold, bool keepExtent, BitGlyph* out) {
  auto at = [&](int x, int y) { return c.a[static_cast<size_t>(y * c.width + x)]; };
  int fw = 0, fh = 0, cw = 0, ch = 0;
  if (!InkBox(c.width, c.height, [&](int x, int y) { return at(x, y) >= 64; }, &fw, &fh) ||
      !InkBox(c.width, c.height, [&](int x, int y) { return at(x, y) >= threshold; }, &cw, &ch))
    return false;
  if (keepExtent && (3 * cw < 2 * fw || 3 * ch < 2 * fh)) return false;
  return CutGlyph(c.width, c.height, [&](int x, int y) { return at(x, y) >= threshold; }, out);
}

bool CutBlurred(const Coverage& c, const BlurCut& b, std::mt19937& rng, BitGlyph* out) {
  const int m = static_cast<int>(std::ceil(3 * b.sigma)) + 2;
  cv::Mat f = cv::Mat::zeros(c.height + 2 * m, c.width + 2 * m, CV_32F);
  for (int y = 0; y < c.height; ++y)
    for (int x = 0; x < c.width; ++x) f.at<float>(y + m, x + m) = c.a[static_cast<size_t>(y * c.width + x)];
  cv::GaussianBlur(f, f, cv::Size(0, 0), b.sigma);
  if (b.noise > 0) {
    std::normal_distribution<float> noise(0.0f, static_cast<float>(b.noise));
    for (int y = 0; y < f.rows; ++y)
      for (int x = 0; x < f.cols; ++x) f.at<float>(y, x) += noise(rng);
  }
  return CutGlyph(f.cols, f.rows, [&](int x, int y) { return f.at<float>(y, x) >= b.threshold; }, out);
}

// The glyphs a face draws a class's forms with: form 0 its character or the
// touching fallback, then each alternate it has.
std::vector<std::vector<FT_UInt>> FormsOf(FT_Face face, const LatinClass& c) {
  std::vector<std::vector<FT_UInt>> forms;
  if (FT_UInt g = c.single != 0 ? FT_Get_Char_Index(face, c.single) : 0; g != 0) {
    forms.push_back({g});
  } else if (!c.fallback.empty()) {
    std::vector<FT_UInt> run;
    for (char32_t ch : c.fallback) run.push_back(FT_Get_Char_Index(face, ch));
    forms.push_back(run);
  } else {
    forms.push_back({});
  }
  for (char32_t alt : c.alternates) forms.push_back({FT_Get_Char_Index(face, alt)});
  if (!c.alternateNames.empty()) {
    FT_UInt named = 0;
    if (FT_HAS_GLYPH_NAMES(face))
      for (const std::string& name : c.alternateNames)
        if ((named = FT_Get_Name_Index(face, name.c_str())) != 0) break;
    forms.push_back({named});
  }
  return forms;
}

std::vector<LatinSample> RenderFace(const LatinFace& f, int faceIndex, const std::vector<LatinClass>& classes,
                                    const RenderPlan& plan) {
  std::vector<LatinSample> out;
  glyphrender::FontFaces open;
  FT_Face face = open.Face(f.path);
  if (face == nullptr) return out;
  std::mt19937 rng(plan.seed + 7919u * static_cast<unsigned>(faceIndex));
  std::bernoulli_distribution degrade(0.5);
  auto add = [&](BitGlyph& g, size_t k, int form, int size, bool blurred) {
    if (!blurred && plan.degrade && degrade(rng)) Degrade(g, rng);
    LatinSample s;
    s.cls = static_cast<int>(k);
    s.italic = f.italic;
    s.width = g.width;
    s.height = g.height;
    s.bits = std::move(g.bits);
    s.form = form;
    s.face = faceIndex;
    s.size = size;
    s.blurred = blurred;
    out.push_back(std::move(s));
  };
  // A form's glyph at a size through cut (a run of glyphs drawn touching).
  auto render = [&](const std::vector<FT_UInt>& run, int size, auto cut, BitGlyph* g) {
    if (run.empty()) return false;
    for (size_t i = 0; i < run.size(); ++i) {
      Coverage c;
      BitGlyph next;
      if (!RenderCoverage(face, run[i], size, &c) || !cut(c, &next)) return false;
      *g = i == 0 ? std::move(next) : Touching(*g, next);
    }
    return true;
  };
  for (size_t k = 0; k < classes.size(); ++k) {
    const auto forms = FormsOf(face, classes[k]);
    for (int size : plan.sizes)
      for (size_t form = 0; form < forms.size(); ++form) {
        BitGlyph g;
        for (int threshold : plan.thresholds)
          if (render(
                  forms[form], size,
                  [&](const Coverage& c, BitGlyph* o) { return CutCrisp(c, threshold, plan.dropBrokenCuts, o); }, &g))
            add(g, k, static_cast<int>(form), size, false);
        if (size > plan.blurSizeLimit) continue;
        for (const BlurCut& b : plan.blurs)
          if (render(forms[form], size, [&](const Coverage& c, BitGlyph* o) { return CutBlurred(c, b, rng, o); }, &g))
            add(g, k, static_cast<int>(form), size, true);
      }
  }
  return out;
}

}  // namespace

RenderPlan TrainingPlan() {
  // No camera blurs: measured on the held-out lines (photos included), the
  // blurred renderings bring letters that touch in a photo near single
  // letters ("al" read 'd'), and lines read worse.
  RenderPlan plan;
  plan.dropBrokenCuts = true;
  return plan;
}

bool RenderSamples(const std::vector<LatinFace>& faces, const std::vector<LatinClass>& classes,
                   const RenderPlan& plan, std::vector<LatinSample>* out, std::string& error) {
  std::vector<std::vector<LatinSample>> perFace(faces.size());
  Parallel(static_cast<int>(faces.size()),
           [&](int i) { perFace[static_cast<size_t>(i)] = RenderFace(faces[static_cast<size_t>(i)], i, classes, plan); });
  bool any = false;
  for (auto& v : perFace) {
    any = any || !v.empty();
    for (LatinSample& s : v) out->push_back(std::move(s));
  }
  if (!any) {
    error = "no face could be opened";
    return false;
  }
  return true;
}

std::string FitProjection(const std::vector<LatinSample>& input, int classCount, std::string& report) {
  std::vector<LatinSample> samples = input;
  const int n = static_cast<int>(samples.size()), d = kLatinRawFeatures;
  cv::Mat X(n, d, CV_64F);
  Parallel(n, [&](int i) {
    uint8_t raw[kLatinRawFeatures];
    RawFeatures(samples[static_cast<size_t>(i)], raw);
    for (int t = 0; t < d; ++t) X.at<double>(i, t) = raw[t];
  });
  cv::Mat mean;
  cv::reduce(X, mean, 0, cv::REDUCE_AVG);
  std::vector<cv::Mat> classMean(static_cast<size_t>(classCount));
  std::vector<int> classN(static_cast<size_t>(classCount), 0);
  for (auto& m : classMean) m = cv::Mat::zeros(1, d, CV_64F);
  for (int i = 0; i < n; ++i) {
    const auto c = static_cast<size_t>(samples[static_cast<size_t>(i)].cls);
    classMean[c] += X.row(i);
    ++classN[c];
  }
  for (size_t c = 0; c < classMean.size(); ++c)
    if (classN[c] > 0) classMean[c] /= classN[c];
  cv::Mat Sw, Sb = cv::Mat::zeros(d, d, CV_64F);
  {
    cv::Mat R(n, d, CV_64F);
    for (int i = 0; i < n; ++i) R.row(i) = X.row(i) - classMean[static_cast<size_t>(samples[static_cast<size_t>(i)].cls)];
    cv::mulTransposed(R, Sw, true);
  }
  Sw /= n;
  for (size_t c = 0; c < classMean.size(); ++c)
    if (classN[c] > 0) {
      const cv::Mat r = classMean[c] - mean;
      Sb += r.t() * r;
    }
  Sb /= classCount;

  const double avg = cv::trace(Sw)[0] / d;
  std::ostringstream rep;
  for (double eps : {0.02, 0.05, 0.1, 0.2, 0.5, 1.0, 2.0, 5.0}) {
    cv::Mat vals, vecs;
    cv::eigen(Sw + cv::Mat::eye(d, d, CV_64F) * (eps * avg), vals, vecs);
    cv::Mat W(d, d, CV_64F);
    for (int k = 0; k < d; ++k) W.row(k) = vecs.row(k) / std::sqrt(vals.at<double>(k));
    cv::Mat bVals, bVecs;
    cv::eigen(W * Sb * W.t(), bVals, bVecs);
    cv::Mat P = bVecs.rowRange(0, kLatinFeatures) * W;  // 64 x 260
    // No offset term: the projection of the mean is taken out of every row.
    const cv::Mat mu = mean.t();
    const double mu2 = mu.dot(mu);
    P = P - (P * mu) * mu.t() / mu2;
    // Scale: the distance the classifier reports (the squared distance / 4)
    // of the median sample to its class mean near 56, so that a sound reading
    // lies below the recogniser's limits of 60 to 100 and a wrong one above.
    std::vector<double> dist;
    const cv::Mat Y = X * P.t();
    std::vector<cv::Mat> ym(classMean.size());
    for (size_t c = 0; c < ym.size(); ++c) ym[c] = classMean[c] * P.t();
    for (int i = 0; i < n; i += 3) {
      const cv::Mat r = Y.row(i) - ym[static_cast<size_t>(samples[static_cast<size_t>(i)].cls)];
      dist.push_back(r.dot(r));
    }
    std::nth_element(dist.begin(), dist.begin() + static_cast<long>(dist.size() / 2), dist.end());
    const double scale = std::sqrt(4 * 56.0 / dist[dist.size() / 2]);
    double peak = 0;
    cv::minMaxIdx(cv::abs(P * scale), nullptr, &peak);
    double spread = 0;
    cv::minMaxIdx(cv::abs(Y * scale), nullptr, &spread);
    rep << "eps " << eps << ": scale " << scale << ", largest weight " << peak * 131072 << ", largest value "
        << spread << "\n";
    if (peak * 131072 > 32767) continue;
    std::ostringstream out;
    for (int i = 0; i < kLatinFeatures; ++i) {
      out << "{";
      for (int t = 0; t < d; ++t) {
        out << static_cast<int>(std::lround(P.at<double>(i, t) * scale * 131072));
        if (t + 1 < d) out << ",";
      }
      out << "},\n";
    }
    report = rep.str();
    return out.str();
  }
  report = rep.str();
  return {};
}

// Lloyd's k-means of 64-byte points from k-means++ seeds, the attempt of
// least spread kept: labels and centres. Its own generator and sums in one
// order make the same model build after build (OpenCV's k-means gave a
// prototype or two otherwise from run to run).
struct KMeansResult {
  std::vector<int> labels;
  std::vector<std::array<double, 64>> centres;
};
KMeansResult KMeans(const std::vector<const uint8_t*>& points, int k, unsigned seed, int iterations, int attempts) {
  const int n = static_cast<int>(points.size());
  k = std::clamp(k, 1, std::max(n, 1));
  auto distance = [](const uint8_t* p, const std::array<double, 64>& c) {
    double d = 0;
    for (int t = 0; t < 64; ++t) d += (p[t] - c[static_cast<size_t>(t)]) * (p[t] - c[static_cast<size_t>(t)]);
    return d;
  };
  std::mt19937 rng(seed);
  KMeansResult best;
  double bestSpread = -1;
  for (int attempt = 0; attempt < attempts; ++attempt) {
    std::vector<std::array<double, 64>> centres;
    auto centreOf = [&](int i) {
      std::array<double, 64> c{};
      for (int t = 0; t < 64; ++t) c[static_cast<size_t>(t)] = points[static_cast<size_t>(i)][t];
      return c;
    };
    centres.push_back(centreOf(std::uniform_int_distribution<int>(0, n - 1)(rng)));
    std::vector<double> nearest(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) nearest[static_cast<size_t>(i)] = distance(points[static_cast<size_t>(i)], centres[0]);
    while (static_cast<int>(centres.size()) < k) {
      double total = 0;
      for (double d : nearest) total += d;
      int pick = 0;
      if (total > 0) {
        double r = std::uniform_real_distribution<double>(0, total)(rng);
        for (pick = 0; pick < n - 1 && (r -= nearest[static_cast<size_t>(pick)]) > 0; ++pick) {
        }
      } else {
        pick = std::uniform_int_distribution<int>(0, n - 1)(rng);
      }
      centres.push_back(centreOf(pick));
      for (int i = 0; i < n; ++i)
        nearest[static_cast<size_t>(i)] =
            std::min(nearest[static_cast<size_t>(i)], distance(points[static_cast<size_t>(i)], centres.back()));
    }
    std::vector<int> labels(static_cast<size_t>(n), 0);
    double spread = 0;
    for (int it = 0; it < iterations; ++it) {
      spread = 0;
      for (int i = 0; i < n; ++i) {
        double d = distance(points[static_cast<size_t>(i)], centres[0]);
        int label = 0;
        for (int j = 1; j < k; ++j)
          if (const double e = distance(points[static_cast<size_t>(i)], centres[static_cast<size_t>(j)]); e < d) {
            d = e;
            label = j;
          }
        labels[static_cast<size_t>(i)] = label;
        spread += d;
      }
      std::vector<std::array<double, 64>> sums(static_cast<size_t>(k), std::array<double, 64>{});
      std::vector<int> counts(static_cast<size_t>(k), 0);
      for (int i = 0; i < n; ++i) {
        const auto j = static_cast<size_t>(labels[static_cast<size_t>(i)]);
        ++counts[j];
        for (int t = 0; t < 64; ++t) sums[j][static_cast<size_t>(t)] += points[static_cast<size_t>(i)][t];
      }
      double shift = 0;
      for (size_t j = 0; j < sums.size(); ++j) {
        if (counts[j] == 0) continue;  // an empty cluster keeps its centre
        double moved = 0;
        for (size_t t = 0; t < 64; ++t) {
          const double c = sums[j][t] / counts[j];
          moved += (c - centres[j][t]) * (c - centres[j][t]);
          centres[j][t] = c;
        }
        shift = std::max(shift, moved);
      }
      if (shift < 0.01) break;
    }
    if (bestSpread < 0 || spread < bestSpread) {
      bestSpread = spread;
      best.labels = std::move(labels);
      best.centres = std::move(centres);
    }
  }
  return best;
}

// Prototypes of a class's own drawing and of each other form (k-means
// centres, one per 24 samples at most), and prototypes a cluster holds.
constexpr int kMainPrototypes = 6;
constexpr int kFormPrototypes = 6;
constexpr int kClusterMembers = 10;
constexpr int kMaxClusters = 64;

LatinModelData BuildModel(const std::string& name, const std::vector<LatinClass>& classes,
                          const std::vector<LatinSample>& samples, int shortlistRoom) {
  struct Proto {
    LatinVector v;
    uint8_t code;
    bool italic;
    int tallNarrow;  // members with ink height over four widths
    int members;
  };
  std::vector<Proto> protos;
  // Each form of a class apart: a face's rarer drawing (single-storey 'a',
  // old-style figures) keeps prototypes of its own. So do a class's tall
  // narrow renderings, which make the shortlist that a tall narrow glyph is
  // weighed against alone (Adventor's plain-stem '1' met no '1' there).
  std::map<std::tuple<int, bool, int, bool>, std::vector<size_t>> groups;
  std::vector<LatinVector> feats(samples.size());
  std::vector<char> tall(samples.size());
  Parallel(static_cast<int>(samples.size()), [&](int i) {
    int w = 0, h = 0;
    feats[static_cast<size_t>(i)] = Features(samples[static_cast<size_t>(i)], &w, &h);
    tall[static_cast<size_t>(i)] = h > 4 * w;
  });
  for (size_t i = 0; i < samples.size(); ++i) {
    // No '|' prototype: the letter classes give '|' no zone, family or mark,
    // so a bar read as '|' would pass every rule that weighs 'l', 'I' and '1'.
    // Its samples stay in the projection's fit.
    if (classes[static_cast<size_t>(samples[i].cls)].code == '|') continue;
    groups[{samples[i].cls, samples[i].italic, samples[i].form, tall[i] != 0}].push_back(i);
  }
  // Each group's k-means apart (in parallel, each from its own seed).
  std::vector<std::pair<std::tuple<int, bool, int, bool>, const std::vector<size_t>*>> keyed;
  for (const auto& [key, members] : groups) keyed.push_back({key, &members});
  std::vector<std::vector<Proto>> found(keyed.size());
  Parallel(static_cast<int>(keyed.size()), [&](int g) {
    const auto& [key, list] = keyed[static_cast<size_t>(g)];
    const std::vector<size_t>& members = *list;
    const int n = static_cast<int>(members.size());
    const int k = std::clamp(n / 24, 1, std::get<2>(key) == 0 ? kMainPrototypes : kFormPrototypes);
    std::vector<const uint8_t*> points;
    for (size_t i : members) points.push_back(feats[i].data());
    const KMeansResult r = KMeans(points, k, 11u + 7919u * static_cast<unsigned>(g), 30, 3);
    for (size_t j = 0; j < r.centres.size(); ++j) {
      Proto p{};
      for (size_t t = 0; t < 64; ++t)
        p.v[t] = static_cast<uint8_t>(std::clamp(std::lround(r.centres[j][t]), 0L, 255L));
      p.code = classes[static_cast<size_t>(std::get<0>(key))].code;
      p.italic = std::get<1>(key);
      for (int i = 0; i < n; ++i)
        if (r.labels[static_cast<size_t>(i)] == static_cast<int>(j)) {
          ++p.members;
          p.tallNarrow += tall[members[static_cast<size_t>(i)]] ? 1 : 0;
        }
      if (p.members > 0) found[static_cast<size_t>(g)].push_back(p);
    }
  });
  for (const auto& f : found) protos.insert(protos.end(), f.begin(), f.end());

  // Prototypes grouped by cluster.
  const int total = static_cast<int>(protos.size());
  const int clusters = std::clamp(total / kClusterMembers, 1, kMaxClusters);
  std::vector<const uint8_t*> points;
  for (const Proto& p : protos) points.push_back(p.v.data());
  const KMeansResult grouped = KMeans(points, clusters, 13u, 50, 3);
  const std::vector<int>& labels = grouped.labels;
  LatinModelData m;
  m.name = name;
  std::vector<std::pair<int, int>> tallRank;  // (-share, index)
  for (int c = 0; c < clusters; ++c) {
    int members = 0;
    for (int i = 0; i < total; ++i) {
      if (labels[static_cast<size_t>(i)] != c) continue;
      const Proto& p = protos[static_cast<size_t>(i)];
      m.prototypes.push_back(p.v);
      m.codes.push_back(p.code);
      m.info.push_back({0, 0, static_cast<uint8_t>(p.italic ? 1 : 0), 0});
      if (4 * p.tallNarrow >= p.members)
        tallRank.push_back({-100 * p.tallNarrow / p.members, static_cast<int>(m.prototypes.size()) - 1});
      ++members;
    }
    if (members == 0) continue;
    LatinVector v;
    for (size_t t = 0; t < 64; ++t)
      v[t] = static_cast<uint8_t>(std::clamp(std::lround(grouped.centres[static_cast<size_t>(c)][t]), 0L, 255L));
    m.centres.push_back(v);
    m.clusterEnds.push_back(static_cast<int32_t>(m.prototypes.size()));
  }
  std::sort(tallRank.begin(), tallRank.end());
  for (size_t i = 0; i < tallRank.size() && static_cast<int>(i) < shortlistRoom; ++i)
    m.shortlist.push_back(static_cast<uint16_t>(tallRank[i].second));
  std::sort(m.shortlist.begin(), m.shortlist.end());
  return m;
}
