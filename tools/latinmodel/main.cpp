// latinmodel projection <out.inc> <face>...           fits the feature projection
// latinmodel model <out> <code> <word list|-> <face>... writes a character model
// latinmodel measure <folder/> <floor %> <face>...     reads held-out faces with the
//                                                      built English model (by group,
//                                                      size and face, and blurred);
//                                                      fails below the top-1 floor or
//                                                      off the distance limits
// latinmodel show <folder/> <face> <text> <size> [cut] one glyph (a touching run for
//                                                      more characters): its bits,
//                                                      normalised grid, candidates
// A face is a font file, followed by ":i" when it is italic.
#include <algorithm>
#include <cstdlib>
#include <cstdio>
#include <cstring>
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
#include "latin/GlyphFeatures.h"
#include "latin/LetterClasses.h"
#include "seam/ModelFile.h"

namespace {

// Returns 1 so that a command can end with "return Fail(...)"; main hands that value back as the
// exit status.
int Fail(const std::string& message) {
  std::cerr << "latinmodel: " << message << "\n";
  return 1;
}

// Takes the arguments from index "from" to the end as faces. A trailing ":i" is cut off and sets
// the flag, so "a.ttf:i" becomes the path "a.ttf", italic. The size test keeps a bare ":i" as a
// path instead of leaving an empty one.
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

// Binary mode keeps the bytes as they are on disk, which matters because PackLetters judges the
// encoding from them. An empty file gives true with empty text; only a failed open gives false,
// and then text is untouched.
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
  if (!RenderSamples(Faces(argc, argv, 3), classes, TrainingPlan(), &samples, error)) return Fail(error);
  const std::string rows = FitProjection(samples, static_cast<int>(classes.size()), report);
  // Printed before the check for empty rows, so the fit's report is seen even when no projection
  // results.
  std::cerr << report;
  if (rows.empty()) return Fail("no projection fits 16-bit weights");
  // Opened only once the rows exist, because truncation would otherwise destroy an earlier
  // projection when rendering or fitting fails.
  std::ofstream out(argv[2], std::ios::trunc);
  out << rows;
  // A stream that failed to open stays failed through the write and the flush, so this one test
  // covers opening, writing and a full disk.
  return out.flush() ? 0 : Fail(std::string("cannot write ") + argv[2]);
}

int Model(int argc, char** argv) {
  if (argc < 6) return Fail("model <out> <code> <word list|-> <face>...");
  // Text that is not a number gives 0, which the range test below turns away.
  const int code = std::atoi(argv[3]);
  const char* name = Card_DictionaryName(code);
  if (name == nullptr || code < 101 || code > 111) return Fail("no model for that code");
  std::vector<LatinClass> classes;
  int shortlistRoom = 200;  // with a pack's 100 and the 94 adaptive slots: within 400
  if (code == kLatinEnglishCode) {
    classes = EnglishClasses();
  } else {
    std::vector<uint8_t> letters;
    // "-" takes the place of a word list and selects ten fixed Windows-1252 letters, five capitals
    // and then their small forms in the same order. English reads no list, but the argument must
    // still be given since the faces start at index 5.
    if (std::string(argv[4]) == "-") {
      letters = {0xC4, 0xD6, 0xC5, 0x8A, 0x8E, 0xE4, 0xF6, 0xE5, 0x9A, 0x9E};  // Finnish
    } else {
      std::string text;
      if (!ReadText(argv[4], text)) return Fail(std::string("cannot read ") + argv[4]);
      letters = PackLetters(text);
    }
    classes = PackClasses(letters);
    if (classes.empty()) return Fail(std::string("no letters above 0x7F in ") + argv[4]);
    // The sum behind the limit: 200 for English, 100 for the pack and 94 adaptive slots make 394,
    // within 400. Raising either room by more than 6 breaks it.
    shortlistRoom = 100;
  }
  std::vector<LatinSample> samples;
  std::string error;
  if (!RenderSamples(Faces(argc, argv, 5), classes, TrainingPlan(), &samples, error)) return Fail(error);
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
  // Whatever is no ASCII letter or digit ends up as "mark". Measure drops codes below 0x21 first,
  // so there the group holds punctuation only.
  if (c >= 'a' && c <= 'z') return "small";
  if (c >= 'A' && c <= 'Z') return "capital";
  if (c >= '0' && c <= '9') return "digit";
  return "mark";
}

// Takes a copy because nth_element reorders it. For an even count the upper middle value is
// returned: {10, 20, 30, 40} gives 30. Distances are unsigned, so -1 can only mean that there were
// none.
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
  // Codes from 0x21 up leave out the space and classes 20..25; without '|' as well, 93 of the 101
  // classes remain.
  for (const LatinClass& c : EnglishClasses())
    if (c.code >= 0x21 && c.code != '|') classes.push_back(c);  // the model has no '|'
  // Each face's own drawing only (EB Garamond's own figures are old-style).
  for (LatinClass& c : classes) {
    c.alternates.clear();
    c.alternateNames.clear();
  }
  // Glyphs cut from clean coverage at the sizes of cards and screens; the
  // same through a camera's blur at the small sizes, on their own.
  RenderPlan plan;
  // Of these sizes only 20, 24 and 48 are also RenderPlan defaults, and the cut at 128 lies
  // between the default cuts 96 and 160, so the glyphs differ from training renderings in more
  // than the face.
  plan.sizes = {14, 18, 20, 24, 28, 32, 40, 44, 48};
  plan.thresholds = {128};
  plan.blurs = {{0.8, 8, 80}};
  plan.blurSizeLimit = 28;
  plan.seed = 99;
  const std::vector<LatinFace> faces = Faces(argc, argv, 4);
  std::vector<LatinSample> samples;
  std::string error;
  if (!RenderSamples(faces, classes, plan, &samples, error)) return Fail(error);
  // n counts every glyph, also one without candidates. right and wrong together hold one distance
  // per glyph that got a candidate, and so does otherShape.
  struct Tally {
    int n = 0, top1 = 0, top10 = 0;
    std::vector<int> right, wrong, otherShape;
  };
  std::map<std::string, Tally> groups, bySize, byFace, blurred;
  std::map<std::string, int> confusions;
  Tally all;
  for (LatinSample& s : samples) {
    // cls indexes the list given to RenderSamples, here the filtered one, so it must not be looked
    // up in EnglishClasses().
    const uint8_t want = classes[static_cast<size_t>(s.cls)].code;
    uint16_t codes[10], dist[10], attrs[10];
    uint8_t features[64];
    const int n = Latin_DecodeClassString(run, s.bits.data(), s.width, s.height, codes, dist, attrs, features);
    char sizeName[16];
    std::snprintf(sizeName, sizeof sizeName, "%d px", s.size);
    std::string faceName = faces[static_cast<size_t>(s.face)].path;
    // Without a slash find_last_of gives npos, and npos + 1 wraps to 0, which keeps the whole
    // name.
    faceName = faceName.substr(faceName.find_last_of('/') + 1);
    std::vector<Tally*> tallies;
    if (s.blurred) {
      tallies = {&blurred[GroupOf(want)], &blurred["all"]};
    } else {
      // Pointers into the maps stay valid while later lookups add entries, as std::map does not
      // move its elements. Blurred glyphs never reach "all", so the floor and the distance limits
      // rest on the unblurred ones.
      tallies = {&groups[GroupOf(want)], &all, &bySize[sizeName], &byFace[faceName]};
      if (n > 0 && codes[0] != want && !Latin_SameShape(run, codes[0], want))
        ++confusions[std::string(1, static_cast<char>(want)) + " as " +
                     (codes[0] >= 0x21 && codes[0] < 0x7F ? std::string(1, static_cast<char>(codes[0])) : "?")];
    }
    for (Tally* t : tallies) {
      ++t->n;
      // A glyph without candidates still lowers the percentages through n, but it has no distance
      // to record, and dist[n - 1] below needs at least one.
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
      // If 'O' and '0' count as one shape, the candidates O:40, 0:55, Q:120 for a wanted 'O' give
      // 120.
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
        "%-26s %5d glyphs  top-1 %5.1f %%  top-10 %5.1f %%  correct distance median %d  wrong top-1 %d (median %d, "
        "%d over 100)  nearest other shape median %d (%d over 100)\n",
        name.c_str(), t.n, t.n ? 100.0 * t.top1 / t.n : 0.0, t.n ? 100.0 * t.top10 / t.n : 0.0, Median(t.right),
        static_cast<int>(t.wrong.size()), Median(t.wrong), wrongOver100, Median(t.otherShape), otherOver100);
  };
  for (const auto& [name, t] : groups) line(name, t);
  line("all", all);
  std::printf("by size:\n");
  std::vector<std::pair<int, std::string>> sizes;
  // atoi stops at the space, so "14 px" gives 14. Sorting by that number keeps the order right
  // even if a size of one or three digits is added, where text order would not.
  for (const auto& [name, t] : bySize) sizes.push_back({std::atoi(name.c_str()), name});
  std::sort(sizes.begin(), sizes.end());
  for (const auto& [px, name] : sizes) line(name, bySize[name]);
  std::printf("by face:\n");
  for (const auto& [name, t] : byFace) line(name, t);
  // Sigma and cut are written out in the text, so a change to plan.blurs must be made here too.
  std::printf("blurred (sigma 0.8, cut at 80), up to %d px:\n", plan.blurSizeLimit);
  for (const auto& [name, t] : blurred) line(name, t);
  std::vector<std::pair<int, std::string>> worst;
  // Negated counts make the ascending sort put the most frequent confusion first, with ties in
  // text order; the print below negates them back.
  for (const auto& [what, count] : confusions) worst.push_back({-count, what});
  std::sort(worst.begin(), worst.end());
  std::printf("read as another shape, most often:");
  for (size_t i = 0; i < worst.size() && i < 24; ++i) std::printf(" %s %d,", worst[i].second.c_str(), -worst[i].first);
  std::printf("\n");
  // Freed ahead of the limit checks, so the failing returns below release the models too. The
  // figures are already printed by then and can explain a failure.
  Card_FreeLatinDictionaries();
  const double top1 = all.n ? 100.0 * all.top1 / all.n : 0.0;
  if (top1 < floor) return Fail("top-1 below the floor");
  // The recogniser's limits take a correct reading near 56 and another
  // shape's past 100.
  if (Median(all.right) >= 75) return Fail("correct-distance median of 75 or more");
  // Median's -1 for an empty list also fails here, so a run in which no glyph got a candidate
  // cannot pass, even with a floor of 0.
  if (Median(all.otherShape) <= 100) return Fail("nearest other shape's median distance of 100 or less");
  return 0;
}


// One glyph of a face through the built models (a diagnostic): its bits, the
// normalised grid (every other row) and the ten candidates.
int Show(int argc, char** argv) {
  LatinRunContext run;
  if (argc < 6) return Fail("show <folder/> <face> <text> <size> [cut]");
  LatinLangDesc none{};
  if (int rc = Card_LoadLatinDictionaries(argv[2], none); rc != 0) return Fail("cannot load the models");
  const auto first = static_cast<uint8_t>(argv[4][0]);
  LatinClass c{first, first, {}, {}, {}};
  if (std::strlen(argv[4]) > 1) {  // drawn touching
    c.single = 0;
    // Each byte becomes one character, so a letter of two UTF-8 bytes is drawn as two. The step
    // through uint8_t stops sign extension where char is signed: 0xE9 would otherwise become
    // 0xFFFFFFE9.
    for (const char* p = argv[4]; *p != 0; ++p) c.fallback += static_cast<char32_t>(static_cast<uint8_t>(*p));
  }
  RenderPlan plan;
  plan.sizes = {std::atoi(argv[5])};
  plan.thresholds = {argc > 6 ? std::atoi(argv[6]) : 128};
  plan.degrade = false;
  std::vector<LatinSample> samples;
  std::string error;
  if (!RenderSamples({{argv[3], false}}, {c}, plan, &samples, error)) return Fail(error);
  // The test for a set cell is passed in because the two pictures are stored differently: the
  // glyph as packed bits, the normalised grid as one byte per cell.
  auto dots = [](const uint8_t* cells, int w, int h, int step, auto on) {
    for (int y = 0; y < h; y += step) {
      for (int x = 0; x < w; ++x) std::putchar(on(cells, x, y) ? '#' : '.');
      std::putchar('\n');
    }
  };
  for (LatinSample& s : samples) {
    LatinFeatureGrids grids{};
    std::vector<uint8_t> bits = s.bits;
    int iw = 0, ih = 0;
    // The ink size comes back height first, the reverse of the width and height passed in.
    Latin_NormaliseGlyph(grids, bits.data(), s.width, s.height, &ih, &iw);
    std::printf("glyph %d x %d, ink %d x %d\n", s.width, s.height, iw, ih);
    // Rows are padded to whole bytes with the leftmost pixel in the high bit. At width 13 a row
    // takes 2 bytes, and x = 10 is bit 0x20 of the second.
    const int stride = (s.width + 7) / 8;
    dots(s.bits.data(), s.width, s.height, 1,
         [stride](const uint8_t* b, int x, int y) { return (b[y * stride + x / 8] & (0x80 >> (x % 8))) != 0; });
    dots(grids.norm, kLatinGrid, kLatinGrid, 2, [](const uint8_t* g, int x, int y) { return g[y * kLatinGrid + x] != 0; });
    uint16_t codes[10], dist[10], attrs[10];
    uint8_t features[64];
    // Copied afresh so that decoding starts from the rendered bits, whatever normalising did to
    // its buffer.
    bits = s.bits;
    const int n = Latin_DecodeClassString(run, bits.data(), s.width, s.height, codes, dist, attrs, features);
    for (int i = 0; i < n; ++i) std::printf(" %c:%d", codes[i] >= 0x21 && codes[i] < 0x7F ? codes[i] : '?', dist[i]);
    std::printf("\n");
  }
  Card_FreeLatinDictionaries();
  return 0;
}



}  // namespace

// Commands get the whole argument vector, so their own arguments start at argv[2] and their argc
// checks count the program and command names. A missing or unknown command prints the usage and
// exits with 1.
int main(int argc, char** argv) {
  const std::string command = argc > 1 ? argv[1] : "";
  if (command == "projection") return Projection(argc, argv);
  if (command == "model") return Model(argc, argv);
  if (command == "measure") return Measure(argc, argv);
  if (command == "show") return Show(argc, argv);
  return Fail(
      "projection <out.inc> <face>... | model <out> <code> <list|-> <face>... | measure <folder/> <floor> <face>... | "
      "show <folder/> <face> <text> <size> [cut]");
}
