// The card calls on the card set as users hand it in: business cards and ID
// cards in faces no model was trained on, each as a tight scan, a loose scan
// and a hand-held photo, through TQOCRMultiNameCard70 / TQOCRMultiIDCard70
// one file a call (as the scanner's page job makes them), beside Tesseract 5
// with pattern rules on the same images. Prints the share of exact values by
// field type for scans and photos, the photos by their roll, and the time
// of a card; then times the card calls, the field stage alone on the
// characters the engine recognised, and Tesseract. Run
// single-threaded (CARDS_BENCH_NO_REPORT=1 leaves out the printed shares;
// CARDS_BENCH_MISSES lists the business fields missed, see MissListing.h;
// CARDS_BENCH_ID_MISSES=1 prints the ID cards alone, with every wrong value
// as expected and read):
//   OMP_THREAD_LIMIT=1 build/bench/ocrcore_cards/ocrcore_cards_bench
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <opencv2/imgcodecs.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "BaselineRules.h"
#include "MissListing.h"
#include "bench/BenchFolder.h"
#include "id_card_renderer.h"
#include "ocrcore/ocrcore.h"
#include "pipeline/Stages.h"
#include "testsupport/CardCaptures.h"
#include "testsupport/CardFields.h"
#include "testsupport/CardRecords.h"

namespace {

using cardtest::CaptureKind;
using cardtest::TypedRecord;
using IdCaptureKind = idcardtest::IdCardScene::Capture;

// With three captures a design this makes 144 business images; 20 people, two sides and three
// captures make 120 ID images.
constexpr int kDesigns = 48;
constexpr int kPeople = 20;

// What the engine handed its field stage for one card.
struct Recognised {
  // Owned copies, so a card can be replayed after the engine has released its own buffers. The
  // codes take two bytes a character.
  std::vector<CharRecord> chars;
  std::vector<uint8_t> codes, classes;
  CardBox rect{};
  int16_t width = 0, height = 0;
  int32_t language = 0;
};

struct BizSample {
  cardtest::RenderedCard card;
  CaptureKind kind;
  std::string file;
};

struct IdSample {
  idcardtest::IdCardScene scene;
  std::string file;
  int person = 0;
};

// The card calls take file paths, so each image goes to disk as PNG, which is lossless: they read
// the same pixels that were rendered.
std::string SaveImage(const cv::Mat& image, const std::string& name) {
  const std::string file = bench::Folder().path() + "/" + name + ".png";
  cv::imwrite(file, image);
  return file;
}

std::vector<BizSample> BizSet(const std::vector<CaptureKind>& kinds, double roll, const char* tag) {
  std::vector<BizSample> out;
  const std::vector<cardtest::CardDesign> designs = cardtest::CardDesigns(kDesigns);
  for (size_t i = 0; i < designs.size(); ++i)
    for (const CaptureKind kind : kinds) {
      cardtest::CaptureOptions options;
      options.kind = kind;
      options.roll = roll;
      BizSample s{cardtest::CaptureCard(designs[i], int(i), options), kind, {}};
      // The running count keeps names apart within a set and the tag keeps them apart between
      // sets: "card0", "card1", then "r0-0". Two sets with one tag would overwrite each other's
      // images.
      s.file = SaveImage(s.card.image, std::string(tag) + std::to_string(out.size()));
      out.push_back(std::move(s));
    }
  return out;
}

std::vector<IdSample> IdSet(const std::vector<IdCaptureKind>& kinds, double roll, const char* tag) {
  std::vector<IdSample> out;
  for (int p = 0; p < kPeople; ++p)
    for (const bool back : {false, true})
      for (const IdCaptureKind kind : kinds) {
        // The scene is kept and the image is not, so IdReport reads the picture back from the file
        // for the baseline.
        IdSample s{idcardtest::IdSetScene(p, back, kind, roll), {}, p};
        s.file = SaveImage(idcardtest::RenderIdCard(s.scene), std::string(tag) + std::to_string(out.size()));
        out.push_back(std::move(s));
      }
  return out;
}

// Built on the first call and kept to the end of the program, so the report and the benchmarks see
// the same images, and pointers into the set stay valid.
const std::vector<BizSample>& BizCards() {
  static const std::vector<BizSample> set =
      BizSet({CaptureKind::TightScan, CaptureKind::LooseScan, CaptureKind::Photo}, -1, "card");
  return set;
}
const std::vector<IdSample>& IdCards() {
  static const std::vector<IdSample> set =
      IdSet({IdCaptureKind::TightScan, IdCaptureKind::LooseScan, IdCaptureKind::Photo}, -1, "id");
  return set;
}

// The table the card call wrote (HTML): rows of cells, each cell's lines.
using Table = std::vector<std::vector<std::vector<std::string>>>;

std::string Unescaped(std::string s) {
  // "&amp;" must come last: "&amp;lt;" stands for the text "&lt;", and replacing the ampersand
  // first would turn it into "<". Stepping past each replacement keeps it from being read again.
  static const std::pair<const char*, const char*> kEntities[] = {
      {"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&#39;", "'"}, {"&apos;", "'"}, {"&amp;", "&"}};
  for (const auto& [from, to] : kEntities)
    for (size_t p = 0; (p = s.find(from, p)) != std::string::npos; p += std::strlen(to))
      s.replace(p, std::strlen(from), to);
  return s;
}

// A file that cannot be opened gives an empty table, which the callers treat as nothing read. Only
// plain <tr> and <td> tags are matched, without attributes.
Table ReadTable(const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream buffer;
  buffer << in.rdbuf();
  const std::string html = buffer.str();
  Table table;
  for (size_t r = html.find("<tr>"); r != std::string::npos; r = html.find("<tr>", r + 4)) {
    const size_t end = html.find("</tr>", r);
    std::vector<std::vector<std::string>> row;
    // The bound at the row's end keeps the search from taking cells of the next row.
    for (size_t c = html.find("<td>", r); c != std::string::npos && c < end; c = html.find("<td>", c + 4)) {
      const size_t close = html.find("</td>", c);
      std::string cell = html.substr(c + 4, close - c - 4);
      std::vector<std::string> lines;
      // "A<br>B" gives "A" at 0 and "B" at 5. With no further <br>, br is the cell's size, so at
      // passes it and the loop ends. Empty lines are dropped.
      for (size_t at = 0; at <= cell.size();) {
        const size_t br = std::min(cell.find("<br>", at), cell.size());
        std::string line = Unescaped(cell.substr(at, br - at));
        line.erase(std::remove(line.begin(), line.end(), '\r'), line.end());
        if (!line.empty()) lines.push_back(line);
        at = br + 4;
      }
      row.push_back(lines);
    }
    table.push_back(row);
  }
  return table;
}

// Both card calls write to this one path, so each wrapper reads the table right after its own
// call.
std::string TableFile() { return bench::Folder().path() + "/cards.htm"; }

bool StartOcr() {
  // The engine is started once, at the first call, and the result is kept, a failure included;
  // later calls just return it.
  static const bool ok = [] {
    std::string folder = VELLOX_PROGRAM_DIR "/";
    return TQOCRInit70(folder.data(), 0, 0, 0) == 0;
  }();
  return ok;
}

// A failed call or a table without a second row gives no records, so every field of that card
// counts as missed rather than stopping the run.
std::vector<TypedRecord> OurCardRecords(const std::string& file) {
  std::string image = file, output = TableFile();
  char* one = image.data();
  std::vector<TypedRecord> records;
  if (TQOCRMultiNameCard70(1, &one, output.data()) != 0) return records;
  const Table t = ReadTable(output);
  if (t.size() < 2) return records;
  // Row 0 is skipped and row 1 holds the card. The column number is the field type, and a cell of
  // several lines gives one record a line.
  for (size_t c = 0; c < t[1].size(); ++c)
    for (const std::string& line : t[1][c]) records.push_back({int(c), line});
  return records;
}

std::vector<std::string> OurIdCells(const std::string& file) {
  std::string image = file, output = TableFile();
  char* one = image.data();
  // Eight cells from the start, so callers may index 0 to 7 even after a failed call or a short
  // row.
  std::vector<std::string> cells(8);
  if (TQOCRMultiIDCard70(1, &one, output.data()) != 0) return cells;
  const Table t = ReadTable(output);
  if (t.size() < 2) return cells;
  // Only a cell's first line is kept, as an ID column holds a single value.
  for (size_t c = 0; c < 8 && c < t[1].size(); ++c)
    if (!t[1][c].empty()) cells[c] = t[1][c][0];
  return cells;
}

// The ID table's truth: front columns 0 to 5, back columns 6 and 7.
std::vector<std::string> IdTruth(const idcardtest::IdCardScene& s) {
  // The columns of the other side stay empty; IdReport and RollReport skip them, so a front counts
  // six fields and a back two.
  const idcardtest::IdPerson& p = s.person;
  if (s.back) return {"", "", "", "", "", "", p.authority, p.validity};
  return {p.name, p.sex, p.nation, p.birthYear + "-" + p.birthMonth + "-" + p.birthDay, p.address, p.number, "", ""};
}

// The index is the field type number, the same numbering as in TypedRecord and the baseline's
// constants.
const char* kBizTypes[17] = {"name", "title", "degree", "department", "company", "address", "postcode",
                             "mailbox", "phone", "home phone", "fax", "mobile", "e-mail", "web", "messenger",
                             "number", "other"};
const char* kIdColumns[8] = {"name", "sex", "nation", "birth date", "address", "ID number", "authority",
                             "validity"};

// Exact values by field and group: [0] ours, [1] baseline.
struct Share {
  int fields = 0;
  int exact[2] = {0, 0};
};
using Tally = std::map<std::string, std::map<int, Share>>;  // group -> field -> share

struct Timing {
  std::vector<double> ms[2];
  void Add(int who, double v) { ms[who].push_back(v); }
  // Sorts a copy, so the stored times keep their order. For an even count it takes the upper
  // middle: 1, 2, 3, 4 gives 3. No times give 0.
  double Median(int who) const {
    std::vector<double> v = ms[who];
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
  }
};

double Ms(std::chrono::steady_clock::time_point a, std::chrono::steady_clock::time_point b) {
  return std::chrono::duration<double, std::milli>(b - a).count();
}

std::string Group(CaptureKind k) { return k == CaptureKind::Photo ? "photo" : "scan"; }
std::string Group(IdCaptureKind k) { return k == IdCaptureKind::Photo ? "photo" : "scan"; }
const char* IdCaptureName(IdCaptureKind k) {
  return k == IdCaptureKind::Photo ? "photo" : k == IdCaptureKind::TightScan ? "tight" : "loose";
}

void PrintShares(const char* title, const Tally& tally, const std::vector<std::pair<int, const char*>>& fields) {
  std::printf("\n%s\n", title);
  std::printf("  %-12s | %-24s | %-24s\n", "field", "scans: ours / baseline", "photos: ours / baseline");
  auto cell = [](const Share& s) {
    char b[40];
    // Avoids a division by zero. Otherwise 7 and 4 exact of 8 print as "87.5 % / 50.0 % (8)".
    if (s.fields == 0) std::snprintf(b, sizeof b, "-");
    else
      std::snprintf(b, sizeof b, "%5.1f %% / %5.1f %% (%d)", 100.0 * s.exact[0] / s.fields,
                    100.0 * s.exact[1] / s.fields, s.fields);
    return std::string(b);
  };
  Share total[2];
  for (const auto& [field, name] : fields) {
    const auto find = [&](const std::string& group) {
      const auto g = tally.find(group);
      if (g == tally.end()) return Share{};
      const auto f = g->second.find(field);
      return f == g->second.end() ? Share{} : f->second;
    };
    const Share scan = find("scan"), photo = find("photo");
    for (int k = 0; k < 2; ++k) {
      const Share& s = k == 0 ? scan : photo;
      // Totals add up counts, not percentages: 1 of 1 and 0 of 3 make 25 % overall, not 50 %.
      total[k].fields += s.fields;
      total[k].exact[0] += s.exact[0];
      total[k].exact[1] += s.exact[1];
    }
    std::printf("  %-12s | %-24s | %-24s\n", name, cell(scan).c_str(), cell(photo).c_str());
  }
  std::printf("  %-12s | %-24s | %-24s\n", "all fields", cell(total[0]).c_str(), cell(total[1]).c_str());
}

// The photos' rolls as the card set spreads them.
const char* RollBand(double roll) {
  // The direction of the roll does not matter, and a limit belongs to the lower band: -2.5 falls
  // in the first, 5 in the second.
  roll = std::abs(roll);
  return roll <= 2.5 ? "roll up to 2.5" : roll <= 5 ? "roll 2.5 to 5" : "roll over 5";
}

void BizReport(baseline::Reader& tess, Timing& timing) {
  Tally tally;
  std::map<std::string, Share> byCapture, byRoll;
  for (size_t card = 0; card < BizCards().size(); ++card) {
    const BizSample& s = BizCards()[card];
    std::vector<std::string> rows;
    bool rowsRead = false;
    // The image was rendered and saved before the clock starts. Our time covers the call and the
    // reading of its table, the baseline's the recognition and the rules.
    const auto t0 = std::chrono::steady_clock::now();
    const std::vector<TypedRecord> ours = OurCardRecords(s.file);
    const auto t1 = std::chrono::steady_clock::now();
    const std::vector<TypedRecord> theirs = baseline::CardRecords(tess.Lines(s.card.image));
    const auto t2 = std::chrono::steady_clock::now();
    timing.Add(0, Ms(t0, t1));
    timing.Add(1, Ms(t1, t2));
    for (const cardtest::TruthField& f : cardtest::CardTruthFields(s.card)) {
      Share& y = tally[Group(s.kind)][f.type];
      Share& c = byCapture[cardtest::CaptureName(s.kind)];
      // A throwaway share for scans, so the counting below needs no case of its own for cards that
      // have no roll band.
      Share none;
      Share& b = s.kind == CaptureKind::Photo ? byRoll[RollBand(s.card.scene.skewDegrees)] : none;
      ++y.fields, ++c.fields, ++b.fields;
      const std::vector<TypedRecord>* runs[2] = {&ours, &theirs};
      for (int e = 0; e < 2; ++e) {
        // A field counts as read when at least one record holds it, wherever that record stands in
        // the list. Extra or wrong records cost nothing here.
        const bool held = std::any_of(runs[e]->begin(), runs[e]->end(),
                                      [&](const TypedRecord& r) { return cardtest::RecordHolds(r, f); });
        y.exact[e] += held;
        c.exact[e] += held;
        b.exact[e] += held;
        if (e == 0 && !held && misses::Wanted(f.type)) {
          // The engine's rows are fetched at most once a card, and only when a wanted field was
          // missed. This happens after both times were taken, so the listing does not change them.
          if (!rowsRead) rows = misses::EngineRows(s.file), rowsRead = true;
          misses::Print(cardtest::CaptureName(s.kind), card, f, ours, rows);
        }
      }
    }
  }
  std::vector<std::pair<int, const char*>> fields;
  // Only these types get a line and enter "all fields"; a truth field of another type would still
  // count in the capture and roll lines below.
  for (int t : {0, 1, 3, 4, 5, 6, 8, 10, 11, 12, 13}) fields.emplace_back(t, kBizTypes[t]);
  char title[160];
  std::snprintf(title, sizeof title,
                "Business cards: %d designs x (tight scan, loose scan, photo), exact values by field type", kDesigns);
  PrintShares(title, tally, fields);
  // No division by zero here: an entry in these maps is made only where its field count goes up at
  // once.
  for (const auto* group : {&byCapture, &byRoll})
    for (const auto& [name, share] : *group)
      std::printf("  %-14s ours %5.1f %%, baseline %5.1f %% of %d fields\n", name.c_str(),
                  100.0 * share.exact[0] / share.fields, 100.0 * share.exact[1] / share.fields, share.fields);
}

// Setting the variable is enough; its value is not looked at.
bool ListIdMisses() { return std::getenv("CARDS_BENCH_ID_MISSES") != nullptr; }

void IdReport(baseline::Reader& tess, Timing& timing) {
  Tally tally;
  const bool list = ListIdMisses();
  if (list) std::printf("\nWrong ID values (capture, person, side, column: expected | read):\n");
  int sides[2][2] = {};  // [ours, baseline][side right, count]
  for (const IdSample& s : IdCards()) {
    const auto t0 = std::chrono::steady_clock::now();
    const std::vector<std::string> ours = OurIdCells(s.file);
    const auto t1 = std::chrono::steady_clock::now();
    const baseline::IdFields theirs = baseline::IdCardFields(tess.Lines(cv::imread(s.file, cv::IMREAD_COLOR)));
    const auto t2 = std::chrono::steady_clock::now();
    timing.Add(0, Ms(t0, t1));
    timing.Add(1, Ms(t1, t2));
    const std::vector<std::string> truth = IdTruth(s.scene);
    // The table has no column for the side, so it is taken from the cells filled: authority or
    // validity means a back.
    const bool oursAsBack = !ours[6].empty() || !ours[7].empty();
    const bool oursAny = std::any_of(ours.begin(), ours.end(), [](const std::string& c) { return !c.empty(); });
    // A card with nothing read must not pass as a front, which is why at least one filled cell is
    // required.
    sides[0][0] += oursAny && oursAsBack == s.scene.back;
    sides[1][0] += theirs.side == (s.scene.back ? 2 : 1);
    ++sides[0][1], ++sides[1][1];
    for (int c = 0; c < 8; ++c) {
      // An empty truth marks a column of the other side. A value read there is not counted against
      // the field shares, though it can make the side wrong.
      if (truth[size_t(c)].empty()) continue;
      Share& y = tally[Group(s.scene.capture)][c];
      ++y.fields;
      // Plain string equality: one wrong character, or a birth month with a leading zero where the
      // truth has none, makes the value wrong.
      y.exact[0] += ours[size_t(c)] == truth[size_t(c)];
      y.exact[1] += theirs.cells[c] == truth[size_t(c)];
      if (list && ours[size_t(c)] != truth[size_t(c)])
        std::printf("  %-6s %2d %-5s %-10s: %s | %s\n", IdCaptureName(s.scene.capture), s.person,
                    s.scene.back ? "back" : "front", kIdColumns[c], truth[size_t(c)].c_str(),
                    ours[size_t(c)].c_str());
    }
  }
  std::vector<std::pair<int, const char*>> fields;
  for (int c = 0; c < 8; ++c) fields.emplace_back(c, kIdColumns[c]);
  char title[160];
  std::snprintf(title, sizeof title,
                "ID cards: %d people x (front, back) x (tight scan, loose scan, photo), exact values by column",
                kPeople);
  PrintShares(title, tally, fields);
  std::printf("  side right: ours %d of %d cards, baseline %d of %d\n", sides[0][0], sides[0][1], sides[1][0],
              sides[1][1]);
}

// The photos alone, at 0 and at 10 degrees of roll (the rest as in the set).
void RollReport() {
  std::printf("\nPhotos at 0 and at 10 degrees of roll (ours), exact share of all fields:\n");
  // Each roll renders its own sets, 48 business photos and 80 ID photos, so the two lines differ
  // by the angle asked for while designs and people stay the same.
  for (const double roll : {0.0, 10.0}) {
    Share biz, id;
    // The tag changes with the roll, so these files replace neither each other nor those of the
    // main set.
    for (const BizSample& s : BizSet({CaptureKind::Photo}, roll, roll == 0 ? "r0-" : "r10-")) {
      const std::vector<TypedRecord> ours = OurCardRecords(s.file);
      for (const cardtest::TruthField& f : cardtest::CardTruthFields(s.card)) {
        ++biz.fields;
        biz.exact[0] += std::any_of(ours.begin(), ours.end(),
                                    [&](const TypedRecord& r) { return cardtest::RecordHolds(r, f); });
      }
    }
    for (const IdSample& s : IdSet({IdCaptureKind::Photo}, roll, roll == 0 ? "ir0-" : "ir10-")) {
      const std::vector<std::string> ours = OurIdCells(s.file), truth = IdTruth(s.scene);
      for (size_t c = 0; c < 8; ++c)
        if (!truth[c].empty()) ++id.fields, id.exact[0] += ours[c] == truth[c];
    }
    std::printf("  roll %4.1f: business cards %5.1f %% of %d, ID cards %5.1f %% of %d\n", roll,
                100.0 * biz.exact[0] / std::max(1, biz.fields), biz.fields, 100.0 * id.exact[0] / std::max(1, id.fields),
                id.fields);
  }
}

// Order matters: the engine must be running before a card call, and BizReport and IdReport must
// fill their timings before the medians are printed.
void Report() {
  if (!StartOcr()) {
    std::fprintf(stderr, "ocrcore did not start from %s\n", VELLOX_PROGRAM_DIR);
    return;
  }
  baseline::Reader tess("chi_sim+eng");
  // The run goes on without the language data; Lines then returns nothing, so the baseline finds
  // no values while our shares stay valid.
  if (!tess.Ready()) std::fprintf(stderr, "no chi_sim+eng data: the baseline reads nothing\n");
  Timing biz, id;
  // Tested first, so with both listing variables set only the ID cards are reported.
  if (ListIdMisses()) {
    IdReport(tess, id);
    std::fflush(stdout);
    return;
  }
  BizReport(tess, biz);
  // The listing of misses is about business cards alone.
  if (std::getenv("CARDS_BENCH_MISSES") != nullptr) {
    std::fflush(stdout);
    return;
  }
  IdReport(tess, id);
  RollReport();
  // The factor is the baseline's median over ours, so 3.0 x means ours takes a third of the time.
  // A median under 1 ms counts as 1 ms, which also covers a median of 0.
  std::printf("\nTime of a card (median ms): business cards ours %.0f, baseline %.0f (%.1f x); "
              "ID cards ours %.0f, baseline %.0f (%.1f x)\n\n",
              biz.Median(0), biz.Median(1), biz.Median(1) / std::max(1.0, biz.Median(0)), id.Median(0),
              id.Median(1), id.Median(1) / std::max(1.0, id.Median(0)));
  std::fflush(stdout);
}

// The card call with one file a call into a workbook, over the photos.
void BM_NameCardCall(benchmark::State& state) {
  if (!StartOcr()) return state.SkipWithError("ocrcore did not start");
  // Chosen before the timed loop; the pointers stay valid because the set is static and not
  // changed after it is built.
  std::vector<const BizSample*> photos;
  for (const BizSample& s : BizCards())
    if (s.kind == CaptureKind(state.range(0))) photos.push_back(&s);
  std::string output = bench::Folder().path() + "/cards.xls";
  size_t k = 0;
  // Goes round the chosen cards, so the time is an average over them. The path is copied each
  // round because the call takes a char* that is not const.
  for (auto _ : state) {
    std::string file = photos[k++ % photos.size()]->file;
    char* one = file.data();
    if (TQOCRMultiNameCard70(1, &one, output.data()) != 0) return state.SkipWithError("the card call failed");
  }
  state.SetLabel(cardtest::CaptureName(CaptureKind(state.range(0))));
}
BENCHMARK(BM_NameCardCall)
    ->Arg(int(CaptureKind::TightScan))
    ->Arg(int(CaptureKind::Photo))
    ->Unit(benchmark::kMillisecond);

void BM_IdCardCall(benchmark::State& state) {
  if (!StartOcr()) return state.SkipWithError("ocrcore did not start");
  // Holds both sides of each person, 40 cards for a capture kind, so fronts and backs weigh the
  // same over a full round.
  std::vector<const IdSample*> cards;
  for (const IdSample& s : IdCards())
    if (s.scene.capture == IdCaptureKind(state.range(0))) cards.push_back(&s);
  std::string output = bench::Folder().path() + "/ids.xls";
  size_t k = 0;
  for (auto _ : state) {
    std::string file = cards[k++ % cards.size()]->file;
    char* one = file.data();
    if (TQOCRMultiIDCard70(1, &one, output.data()) != 0) return state.SkipWithError("the card call failed");
  }
  state.SetLabel(state.range(0) == int(IdCaptureKind::Photo) ? "photo" : "tight scan");
}
BENCHMARK(BM_IdCardCall)
    ->Arg(int(IdCaptureKind::TightScan))
    ->Arg(int(IdCaptureKind::Photo))
    ->Unit(benchmark::kMillisecond);

// The field stage replayed on what the engine recognised: the card call is
// run once a card in the engine's static core with its field stage
// recording its input.
Recognised* g_keep = nullptr;
// The engine's own stage table, kept while the recording stage is in place: KeepFieldInput calls
// the real stage through it, and RecognisedCards puts it back.
CardStageTable g_saved;

int32_t KeepFieldInput(CharBuffer* result, CardField* fields, uint16_t* count, const CardBox* rect,
                       int16_t width, int16_t height, int32_t language) {
  // Copied before the real stage runs, so the record holds the stage's input whatever the stage
  // then does to the buffer.
  g_keep->chars.assign(result->chars, result->chars + result->count);
  g_keep->codes.assign(result->codes, result->codes + 2 * result->count);
  g_keep->classes.assign(result->classes, result->classes + result->count);
  if (rect != nullptr) g_keep->rect = *rect;
  g_keep->width = width;
  g_keep->height = height;
  g_keep->language = language;
  // Must go through g_saved: Card_Stages() holds this very function during the recording, and
  // calling that would never end.
  return g_saved.classifyFields(result, fields, count, rect, width, height, language);
}

std::vector<Recognised> RecognisedCards() {
  std::vector<Recognised> out;
  // Saved before the entry is replaced; the other way round, the saved table would hold
  // KeepFieldInput and the real stage would be lost.
  g_saved = Card_Stages();
  Card_Stages().classifyFields = KeepFieldInput;
  for (const BizSample& s : BizCards()) {
    out.emplace_back();
    // Set anew for each card, since emplace_back may move the earlier elements. A card that never
    // reaches the field stage keeps an empty record.
    g_keep = &out.back();
    cardtest::RecogniseCardRecords(s.card.image);
  }
  // Puts the real stage back before out is handed over, so nothing writes through g_keep after the
  // recording.
  Card_Stages() = g_saved;
  return out;
}

void BM_ClassifyFields(benchmark::State& state) {
  // The field stage needs the engine's field model: the engine stays
  // started while the stage is replayed.
  if (Card50_Initialize(VELLOX_PROGRAM_DIR "/", nullptr, nullptr, nullptr, nullptr) != 0)
    return state.SkipWithError("the card engine did not start");
  // Static, because the library may run this function several times to settle the iteration count;
  // the cards are recognised only on the first run, outside the timed loop.
  static const std::vector<Recognised> cards = RecognisedCards();
  size_t k = 0, records = 0;
  for (auto _ : state) {
    const Recognised& r = cards[k++ % cards.size()];
    // Each round needs a fresh buffer, as Card_FreeCharBuffer releases it at the end. The
    // allocations and copies are therefore part of the measured time.
    CharBuffer buffer{};
    buffer.count = static_cast<uint16_t>(r.chars.size());
    // At least one byte is asked for, since malloc(0) may return null.
    buffer.chars = static_cast<CharRecord*>(std::malloc(std::max<size_t>(1, r.chars.size()) * sizeof(CharRecord)));
    buffer.codes = static_cast<uint8_t*>(std::malloc(std::max<size_t>(1, r.codes.size())));
    buffer.classes = static_cast<uint8_t*>(std::malloc(std::max<size_t>(1, r.classes.size())));
    // An empty vector's data() may be null, which memcpy must not be given even for zero bytes.
    if (!r.chars.empty()) std::memcpy(buffer.chars, r.chars.data(), r.chars.size() * sizeof(CharRecord));
    if (!r.codes.empty()) std::memcpy(buffer.codes, r.codes.data(), r.codes.size());
    if (!r.classes.empty()) std::memcpy(buffer.classes, r.classes.data(), r.classes.size());
    CardField fields[kCardMaxFields]{};
    // Goes in as the room in fields and comes back as the number of records found, so it is set
    // again each round.
    uint16_t count = kCardMaxFields;
    Card_ClassifyFields(&buffer, fields, &count, &r.rect, r.width, r.height, r.language);
    records += count;
    Card_FreeCharBuffer(&buffer);
  }
  // Matches the start at the top of the function; every run of the benchmark starts and stops this
  // engine once.
  Card50_UnInitialize();
  // The mean number of records a replayed card: 900 records in 100 rounds give 9.
  state.counters["records/card"] = benchmark::Counter(static_cast<double>(records) / state.iterations());
}
BENCHMARK(BM_ClassifyFields)->Unit(benchmark::kMicrosecond);

// Tesseract reading a whole card image, as the baseline does.
void BM_TesseractCard(benchmark::State& state) {
  // Static, so the language data is loaded once and stays out of the timed loop.
  static baseline::Reader tess("chi_sim+eng");
  if (!tess.Ready()) return state.SkipWithError("no chi_sim+eng data");
  const auto& cards = BizCards();
  size_t k = 0;
  // Cycles through all three capture kinds, using the images in memory, so no file reading is
  // timed. DoNotOptimize keeps the unused result from being optimised away.
  for (auto _ : state) benchmark::DoNotOptimize(tess.Lines(cards[k++ % cards.size()].card.image));
}
BENCHMARK(BM_TesseractCard)->Unit(benchmark::kMillisecond);

}  // namespace

// The report runs before the benchmarks and leaves the card sets built for them; without it, the
// first benchmark that needs a set builds it before its timed loop. The engine is shut down last,
// as the card benchmarks share the one start made by StartOcr.
int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (std::getenv("CARDS_BENCH_NO_REPORT") == nullptr) Report();
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  TQOCRTerm70();
  return 0;
}
