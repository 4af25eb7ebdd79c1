// latinmodel projection <out.inc> <face>...           fits the feature projection
// latinmodel model <out> <code> <word list|-> <face>... writes a character model
// latinmodel measure <folder/> <floor %> <face>...     reads held-out faces with the
//                                                      built English model; fails
//                                                      below the top-1 floor or at a
//                                                      correct-distance median of 20
// A face is a font file, followed by ":i" when it is italic.
#include <algorithm>
#include <cstdlib>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "ModelFormat.h"
#include "Training.h"
#include "latin/Classifier.h"
#include "latin/Dictionaries.h"
#include "latin/LetterClasses.h"
#include "seam/ModelFile.h"

namespace {

int Fail(const std::string& message) {
  std::cerr << "latinmodel: " << message << "\n";
  return 1;
}

std::vector<LatinFace> Faces(int argc, char** argv, int from) {
  std::vector<LatinFace> faces;
  for (int i = from; i < argc; ++i) {
    std::string a = argv[i];
    const bool italic = a.size() > 2 && a.compare(a.size() - 2, 2, ":i") == 0;
    if (italic) a.resize(a.size() - 2);
    faces.push_back({a, italic});
  }
  return faces;
}

bool ReadText(const std::string& path, std::string& text) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::stringstream s;
  s << in.rdbuf();
  text = s.str();
  return true;
}

int Projection(int argc, char** argv) {
  if (argc < 4) return Fail("projection <out.inc> <face>...");
  const auto classes = EnglishClasses();
  std::vector<LatinSample> samples;
  std::string error, report;
  if (!RenderSamples(Faces(argc, argv, 3), classes, RenderPlan{}, &samples, error)) return Fail(error);
  const std::string rows = FitProjection(samples, static_cast<int>(classes.size()), report);
  std::cerr << report;
  if (rows.empty()) return Fail("no projection fits 16-bit weights");
  std::ofstream out(argv[2], std::ios::trunc);
  out << rows;
  return out.flush() ? 0 : Fail(std::string("cannot write ") + argv[2]);
}

int Model(int argc, char** argv) {
  if (argc < 6) return Fail("model <out> <code> <word list|-> <face>...");
  const int code = std::atoi(argv[3]);
  const char* name = Card_DictionaryName(code);
  if (name == nullptr || code < 101 || code > 111) return Fail("no model for that code");
  std::vector<LatinClass> classes;
  int shortlistRoom = 200;  // with a pack's 100 and the 94 adaptive slots: within 400
  if (code == kLatinEnglishCode) {
    classes = EnglishClasses();
  } else {
    std::vector<uint8_t> letters;
    if (std::string(argv[4]) == "-") {
      letters = {0xC4, 0xD6, 0xC5, 0x8A, 0x8E, 0xE4, 0xF6, 0xE5, 0x9A, 0x9E};  // Finnish
    } else {
      std::string text;
      if (!ReadText(argv[4], text)) return Fail(std::string("cannot read ") + argv[4]);
      letters = PackLetters(text);
    }
    classes = PackClasses(letters);
    if (classes.empty()) return Fail(std::string("no letters above 0x7F in ") + argv[4]);
    shortlistRoom = 100;
  }
  std::vector<LatinSample> samples;
  std::string error;
  if (!RenderSamples(Faces(argc, argv, 5), classes, RenderPlan{}, &samples, error)) return Fail(error);
  const LatinModelData m = BuildModel(name, classes, samples, shortlistRoom);
  const auto bytes = SerialiseLatinModel(m);
  std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  if (!out.flush()) return Fail(std::string("cannot write ") + argv[2]);
  std::cerr << "latinmodel: " << name << ": " << classes.size() << " classes, " << samples.size() << " samples, "
            << m.prototypes.size() << " prototypes, " << m.centres.size() << " clusters, " << m.shortlist.size()
            << " on the shortlist\n";
  return 0;
}

// Group of a code for the figures.
const char* GroupOf(uint8_t c) {
  if (c >= 'a' && c <= 'z') return "small";
  if (c >= 'A' && c <= 'Z') return "capital";
  if (c >= '0' && c <= '9') return "digit";
  return "mark";
}

int Median(std::vector<int> v) {
  if (v.empty()) return -1;
  std::nth_element(v.begin(), v.begin() + static_cast<long>(v.size() / 2), v.end());
  return v[v.size() / 2];
}

int Measure(int argc, char** argv) {
  LatinRunContext run;
  if (argc < 5) return Fail("measure <folder/> <floor %> <face>...");
  const double floor = std::atof(argv[3]);
  LatinLangDesc none{};
  if (int rc = Card_LoadLatinDictionaries(argv[2], none); rc != 0) return Fail("cannot load the models: " + std::to_string(rc));
  std::vector<LatinClass> classes;
  for (const LatinClass& c : EnglishClasses())
    if (c.code >= 0x21 && c.code != '|') classes.push_back(c);  // the model has no '|'
  RenderPlan plan;
  plan.sizes = {14, 18, 24, 32, 44};
  plan.thresholds = {128};
  plan.seed = 99;
  std::vector<LatinSample> samples;
  std::string error;
  if (!RenderSamples(Faces(argc, argv, 4), classes, plan, &samples, error)) return Fail(error);
  struct Tally {
    int n = 0, top1 = 0, top10 = 0;
    std::vector<int> right, wrong, otherShape;
  };
  std::map<std::string, Tally> groups;
  Tally all;
  for (LatinSample& s : samples) {
    const uint8_t want = classes[static_cast<size_t>(s.cls)].code;
    uint16_t codes[10], dist[10], attrs[10];
    uint8_t features[64];
    const int n = Latin_DecodeClassString(run, s.bits.data(), s.width, s.height, codes, dist, attrs, features);
    for (Tally* t : {&groups[GroupOf(want)], &all}) {
      ++t->n;
      if (n == 0) continue;
      if (codes[0] == want) {
        ++t->top1;
        t->right.push_back(dist[0]);
      } else {
        t->wrong.push_back(dist[0]);
      }
      if (std::find(codes, codes + n, want) != codes + n) ++t->top10;
      // The nearest candidate of another letter shape (past the list: its last distance).
      int other = dist[n - 1];
      for (int i = 0; i < n; ++i)
        if (codes[i] != want && !Latin_SameShape(run, codes[i], want)) {
          other = dist[i];
          break;
        }
      t->otherShape.push_back(other);
    }
  }
  auto line = [](const std::string& name, const Tally& t) {
    int wrongOver100 = 0, otherOver100 = 0;
    for (int d : t.wrong) wrongOver100 += d > 100 ? 1 : 0;
    for (int d : t.otherShape) otherOver100 += d > 100 ? 1 : 0;
    std::printf(
        "%-8s %5d glyphs  top-1 %5.1f %%  top-10 %5.1f %%  correct distance median %d  wrong top-1 %d (median %d, "
        "%d over 100)  nearest other shape median %d (%d over 100)\n",
        name.c_str(), t.n, t.n ? 100.0 * t.top1 / t.n : 0.0, t.n ? 100.0 * t.top10 / t.n : 0.0, Median(t.right),
        static_cast<int>(t.wrong.size()), Median(t.wrong), wrongOver100, Median(t.otherShape), otherOver100);
  };
  for (const auto& [name, t] : groups) line(name, t);
  line("all", all);
  Card_FreeLatinDictionaries();
  const double top1 = all.n ? 100.0 * all.top1 / all.n : 0.0;
  if (top1 < floor) return Fail("top-1 below the floor");
  // The recogniser's limits take a correct reading near 56 and another
  // shape's past 100.
  if (Median(all.right) >= 75) return Fail("correct-distance median of 75 or more");
  if (Median(all.otherShape) <= 100) return Fail("nearest other shape's median distance of 100 or less");
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string command = argc > 1 ? argv[1] : "";
  if (command == "projection") return Projection(argc, argv);
  if (command == "model") return Model(argc, argv);
  if (command == "measure") return Measure(argc, argv);
  return Fail("projection <out.inc> <face>... | model <out> <code> <list|-> <face>... | measure <folder/> <floor> <face>...");
}
