#include "Training.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <opencv2/core.hpp>
#include <random>
#include <set>
#include <sstream>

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
  for (int c = 0x21; c <= 0x7E; ++c) classes.push_back({static_cast<uint8_t>(c), static_cast<char32_t>(c), {}, {}});
  // Single-storey 'a' and 'g' (the geometric and italic forms) from faces
  // that draw the two letters one way only, and the hookless 't' of the
  // geometric faces as the dagger draws it (a stem crossed under its top).
  classes['a' - 0x21].alternates = U"\u0251";
  classes['g' - 0x21].alternates = U"\u0261";
  classes['t' - 0x21].alternates = U"\u2020";
  classes.push_back({20, 0xFB00, U"ff", {}});
  classes.push_back({21, 0xFB02, U"fl", {}});
  classes.push_back({22, 0xFB01, U"fi", {}});
  classes.push_back({23, 0xFB04, U"ffl", {}});
  classes.push_back({24, 0xFB03, U"ffi", {}});
  classes.push_back({25, 0, U"rn", {}});
  return classes;
}

std::vector<LatinClass> PackClasses(const std::vector<uint8_t>& letters) {
  std::vector<LatinClass> classes;
  for (uint8_t c : letters) classes.push_back({c, Cp1252(c), {}, {}});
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

bool RenderSamples(const std::vector<LatinFace>& faces, const std::vector<LatinClass>& classes,
                   const RenderPlan& plan, std::vector<LatinSample>* out, std::string& error) {
  GlyphRenderer r;
  std::vector<bool> italic;
  for (const LatinFace& f : faces)
    if (r.AddFont({f.path, ""})) italic.push_back(f.italic);
  if (r.FontCount() == 0) {
    error = "no face could be opened";
    return false;
  }
  std::mt19937 rng(plan.seed);
  std::bernoulli_distribution degrade(0.5);
  auto add = [&](BitGlyph& g, size_t k, int font) {
    if (plan.degrade && degrade(rng)) Degrade(g, rng);
    LatinSample s;
    s.cls = static_cast<int>(k);
    s.italic = italic[static_cast<size_t>(font)];
    s.width = g.width;
    s.height = g.height;
    s.bits = std::move(g.bits);
    out->push_back(std::move(s));
  };
  for (int font = 0; font < r.FontCount(); ++font)
    for (size_t k = 0; k < classes.size(); ++k)
      for (int size : plan.sizes)
        for (int threshold : plan.thresholds) {
          const LatinClass& c = classes[k];
          BitGlyph g;
          bool ok = c.single != 0 && r.HasChar(font, c.single) && r.Render(font, c.single, size, threshold, &g);
          if (!ok && !c.fallback.empty()) {
            ok = r.Render(font, c.fallback[0], size, threshold, &g);
            for (size_t i = 1; ok && i < c.fallback.size(); ++i) {
              BitGlyph next;
              ok = r.Render(font, c.fallback[i], size, threshold, &next);
              if (ok) g = Touching(g, next);
            }
          }
          if (ok) add(g, k, font);
          for (char32_t alt : c.alternates)
            if (r.HasChar(font, alt) && r.Render(font, alt, size, threshold, &g)) add(g, k, font);
        }
  return true;
}

std::string FitProjection(const std::vector<LatinSample>& input, int classCount, std::string& report) {
  std::vector<LatinSample> samples = input;
  const int n = static_cast<int>(samples.size()), d = kLatinRawFeatures;
  cv::Mat X(n, d, CV_64F);
  for (int i = 0; i < n; ++i) {
    uint8_t raw[kLatinRawFeatures];
    RawFeatures(samples[static_cast<size_t>(i)], raw);
    for (int t = 0; t < d; ++t) X.at<double>(i, t) = raw[t];
  }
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
  cv::Mat Sw = cv::Mat::zeros(d, d, CV_64F), Sb = cv::Mat::zeros(d, d, CV_64F);
  for (int i = 0; i < n; ++i) {
    const cv::Mat r = X.row(i) - classMean[static_cast<size_t>(samples[static_cast<size_t>(i)].cls)];
    Sw += r.t() * r;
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
  std::map<std::pair<int, bool>, std::vector<size_t>> groups;
  std::vector<LatinVector> feats(samples.size());
  std::vector<bool> tall(samples.size());
  for (size_t i = 0; i < samples.size(); ++i) {
    int w = 0, h = 0;
    feats[i] = Features(samples[i], &w, &h);
    tall[i] = h > 4 * w;
    // No '|' prototype: the letter classes give '|' no zone, family or mark,
    // so a bar read as '|' would pass every rule that weighs 'l', 'I' and '1'.
    // Its samples stay in the projection's fit.
    if (classes[static_cast<size_t>(samples[i].cls)].code == '|') continue;
    groups[{samples[i].cls, samples[i].italic}].push_back(i);
  }
  for (const auto& [key, members] : groups) {
    const int n = static_cast<int>(members.size());
    const int k = std::clamp(n / 24, 1, 6);
    cv::Mat data(n, 64, CV_32F);
    for (int i = 0; i < n; ++i)
      for (int t = 0; t < 64; ++t) data.at<float>(i, t) = feats[members[static_cast<size_t>(i)]][t];
    cv::Mat labels, centres;
    cv::setRNGSeed(11);
    cv::kmeans(data, k, labels, cv::TermCriteria(cv::TermCriteria::COUNT + cv::TermCriteria::EPS, 30, 0.1), 3,
               cv::KMEANS_PP_CENTERS, centres);
    for (int j = 0; j < k; ++j) {
      Proto p{};
      for (int t = 0; t < 64; ++t)
        p.v[t] = static_cast<uint8_t>(std::clamp(std::lround(centres.at<float>(j, t)), 0L, 255L));
      p.code = classes[static_cast<size_t>(key.first)].code;
      p.italic = key.second;
      for (int i = 0; i < n; ++i)
        if (labels.at<int>(i) == j) {
          ++p.members;
          p.tallNarrow += tall[members[static_cast<size_t>(i)]] ? 1 : 0;
        }
      if (p.members > 0) protos.push_back(p);
    }
  }

  // Prototypes grouped by cluster.
  const int total = static_cast<int>(protos.size());
  const int clusters = std::clamp(total / 10, 1, 64);
  cv::Mat data(total, 64, CV_32F);
  for (int i = 0; i < total; ++i)
    for (int t = 0; t < 64; ++t) data.at<float>(i, t) = protos[static_cast<size_t>(i)].v[t];
  cv::Mat labels, centres;
  cv::setRNGSeed(13);
  cv::kmeans(data, clusters, labels, cv::TermCriteria(cv::TermCriteria::COUNT + cv::TermCriteria::EPS, 50, 0.1),
             3, cv::KMEANS_PP_CENTERS, centres);
  LatinModelData m;
  m.name = name;
  std::vector<std::pair<int, int>> tallRank;  // (-share, index)
  for (int c = 0; c < clusters; ++c) {
    int members = 0;
    for (int i = 0; i < total; ++i) {
      if (labels.at<int>(i) != c) continue;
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
    for (int t = 0; t < 64; ++t) v[t] = static_cast<uint8_t>(std::clamp(std::lround(centres.at<float>(c, t)), 0L, 255L));
    m.centres.push_back(v);
    m.clusterEnds.push_back(static_cast<int32_t>(m.prototypes.size()));
  }
  std::sort(tallRank.begin(), tallRank.end());
  for (size_t i = 0; i < tallRank.size() && static_cast<int>(i) < shortlistRoom; ++i)
    m.shortlist.push_back(static_cast<uint16_t>(tallRank[i].second));
  std::sort(m.shortlist.begin(), m.shortlist.end());
  return m;
}
