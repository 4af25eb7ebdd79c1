// ocrcore's exports on rendered A4 pages at 300 dpi beside the tesseract
// command line on the same page files and the same language data:
// - one page to TXT per language (TQOCRRecognizeFile70), with the character
//   error rate of both;
// - twenty pages into one TXT and one PDF through the scanner program's
//   local OCR worker (TQOCRRecognizeMultiFile70) beside one tesseract run
//   over the same list of pages;
// - the orientation probe on an upright and an upside-down page beside
//   `tesseract --psm 0`;
// - vertical Chinese pages (Song and Hei faces, scanned and photographed)
//   beside `tesseract --psm 5` with the vertical models, and two-page
//   spreads photographed as open books beside `tesseract --psm 3`;
// - book pages in faces no model or test has seen (cmake/HeldOutFaces.cmake
//   and two Korean faces), flat and photographed: Korean lines with Latin
//   words beside `tesseract -l kor+eng`, vertical poems under title columns
//   beside the vertical models, and a curled spread flattened as the
//   scanner program flattens it, its pages read by both.
// Everything runs single-threaded (the command line with OMP_THREAD_LIMIT=1;
// it loads its model on every run, ocrcore once per process). The counter
// "ppm" is pages per minute.
#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QImage>
#include <QTransform>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "BookPages.h"
#include "RealPages.h"
#include "SpreadImages.h"
#include "TextScores.h"
#include "bench/BenchFolder.h"
#include "TextPages.h"
#include "flatten/Flatten.h"
#include "ocr/LocalOcrWorker.h"
#include "ocrcore/ocrcore.h"
#include "testsupport/Shell.h"
#include "win/paths.h"
#include "win/strings.h"

namespace {

using textpages::Script;

// Each benchmark asks a page builder for its input; the builder draws the page, saves it as PNG in
// the bench folder and keeps the path, the expected text and the settings in a static map, so both
// sides of a pair read the same file. The ocrcore side sets the engine up through Start, or
// through the worker for the export, and then times its calls, while the command side times a
// shell line. The recognition rows score what was read against the expected text after the loop.
const std::string kFolder = bench::Folder().path();

// One language under three keys: the command's model name and ocrcore's two indexes, where the
// recognition index is one below the output index in all five cases (Korean has 5 and 4).
struct Language {
  const char* tesseract;
  unsigned outputIndex;
  int recognitionIndex;
};

Language LanguageOf(Script s) {
  switch (s) {
    case Script::Simplified: return {"chi_sim", 1, 0};
    case Script::Traditional: return {"chi_tra", 2, 1};
    case Script::English: return {"eng", 3, 2};
    case Script::Japanese: return {"jpn", 4, 3};
    case Script::Korean: return {"kor", 5, 4};
  }
  return {"eng", 3, 2};
}

// The bytes are taken as they are; a file that cannot be opened gives an empty string.
std::string Slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

using testsupport::Shell;

struct BenchPage {
  std::string png;
  QString text;
};

// An A4 page of four blocks of seven lines; `variant` changes the type size.
BenchPage PageOf(Script script, int variant = 0, int turn = 0) {
  static std::map<std::tuple<Script, int, int>, BenchPage> pages;
  const auto key = std::make_tuple(script, variant, turn);
  if (auto it = pages.find(key); it != pages.end()) return it->second;
  std::filesystem::create_directories(kFolder);
  // Only variant % 4 reaches the drawing: variants 0 to 3 set type of 44, 46, 48 and 50, and
  // variant 4 is back at 44. The twenty export pages are thus five files of each size.
  const textpages::TextPage page = textpages::HorizontalPage(script, 2480, 3508, 4, 7, false, 44 + 2 * (variant % 4));
  BenchPage& p = pages[key];
  for (const auto& b : page.blocks)
    for (const auto& l : b.lines) p.text += l;
  p.png = kFolder + "/" + LanguageOf(script).tesseract + "_" + std::to_string(variant) + "_" + std::to_string(turn) + ".png";
  page.image.transformed(QTransform().rotate(turn)).save(QString::fromStdString(p.png), "PNG");
  return p;
}

void Start(Script script, unsigned textCode) {
  static std::string folder = VELLOX_PROGRAM_DIR;
  const Language l = LanguageOf(script);
  // An earlier benchmark may have left the engine set up for another language or text code, so it
  // is ended before each init. This also runs before the very first one.
  TQOCRTerm70();
  if (TQOCRInit70(folder.data(), l.outputIndex, l.recognitionIndex, textCode) != kOcrOk)
    std::fprintf(stderr, "TQOCRInit70 failed\n");
}

QString TextOfUtf8File(const std::string& path) {
  std::string bytes = Slurp(path);
  if (bytes.rfind("\xEF\xBB\xBF", 0) == 0) bytes.erase(0, 3);
  return QString::fromUtf8(bytes.data(), static_cast<int>(bytes.size()));
}

// The counter becomes value * iterations / seconds. One page taking 2 s gives 60 / 2 = 30, and
// twenty pages taking 40 s give 1200 / 40 = 30 as well, so rows of different lengths can be
// compared.
void PagesPerMinute(benchmark::State& state, int pages) {
  state.counters["ppm"] = benchmark::Counter(pages * 60.0, benchmark::Counter::kIsIterationInvariantRate);
}

void BM_RecognizeFileToTxt(benchmark::State& state, Script script) {
  const BenchPage page = PageOf(script);
  Start(script, 3);  // UTF-8
  std::string image = page.png, out = kFolder + "/ocrcore.txt";
  // The line engine loads its model on the first page; later pages of a run
  // reuse it, so that page is not timed.
  int code = TQOCRRecognizeFile70(image.data(), out.data(), 0, 1);
  for (auto _ : state) code = TQOCRRecognizeFile70(image.data(), out.data(), 0, 1);
  if (code != kOcrOk) state.SkipWithError("TQOCRRecognizeFile70 failed");
  PagesPerMinute(state, 1);
  // Read once the timing is over; each pass writes to the same path, so this scores the last one.
  state.counters["cer"] = textpages::CharacterErrorRate(TextOfUtf8File(out), page.text);
}

void BM_TesseractToTxt(benchmark::State& state, Script script) {
  const BenchPage page = PageOf(script);
  const std::string base = kFolder + "/tesseract";
  // The assignment in front limits the threads of this one command without touching the bench
  // process. Tesseract adds .txt to the base name, hence the path read below.
  const std::string command = "OMP_THREAD_LIMIT=1 tesseract " + page.png + " " + base + " -l " +
                              LanguageOf(script).tesseract + " txt 2>/dev/null";
  for (auto _ : state) Shell(command);
  PagesPerMinute(state, 1);
  state.counters["cer"] = textpages::CharacterErrorRate(TextOfUtf8File(base + ".txt"), page.text);
}

constexpr int kExportPages = 20;

std::vector<std::string> ExportPages() {
  std::vector<std::string> files;
  for (int i = 0; i < kExportPages; ++i) files.push_back(PageOf(Script::Simplified, i).png);
  return files;
}

// The export as the scanner program runs it: the local OCR worker queues
// the pages and recognises them into one file on its own thread.
void BM_ExportTwentyPages(benchmark::State& state, int format) {
  const std::vector<std::string> files = ExportPages();
  // The worker starts the engine itself, so one left running by an earlier benchmark is ended
  // first.
  TQOCRTerm70();
  win::OverrideProgramFolder(VELLOX_PROGRAM_DIR);
  int result = 0;
  for (auto _ : state) {
    // A new worker for each pass keeps engine start and stop inside the timing, as the command's
    // model load is inside its own.
    LocalOcrWorker worker;
    worker.SetOutputFormat(format);
    worker.SetLanguage(u"chineseprc");
    if (worker.Start() != 0) state.SkipWithError("TQOCRInit70 failed");
    worker.SetOutputDir(win::Utf8ToUtf16(kFolder + "/"));
    for (const auto& f : files) worker.AddJob(win::Utf8ToUtf16(f), u"");
    worker.Wake();
    // The first wait ends when the queued pages are done, so the result is read after it. Stop and
    // the second wait then let the worker finish before the object goes out of scope.
    worker.WaitDone();
    result = worker.LastResult();
    worker.Stop();
    worker.WaitDone();
  }
  if (result != kOcrOk) state.SkipWithError("the export failed");
  PagesPerMinute(state, kExportPages);
}

void BM_TesseractTwentyPages(benchmark::State& state, const char* extension) {
  const std::vector<std::string> files = ExportPages();
  const std::string list = kFolder + "/pages.txt";
  {
    // The braces close the stream, and so flush the list, before the command opens it.
    std::ofstream out(list);
    for (const auto& f : files) out << f << "\n";
  }
  const std::string command = "OMP_THREAD_LIMIT=1 tesseract " + list + " " + kFolder +
                              "/tesseract_export -l chi_sim " + extension + " 2>/dev/null";
  for (auto _ : state) Shell(command);
  PagesPerMinute(state, kExportPages);
}

void BM_Probe(benchmark::State& state, int turn) {
  std::string image = PageOf(Script::Simplified, 0, turn).png;
  Start(Script::Simplified, 0);
  int answer = TQOCRGetImageOrientation70(image.data());
  for (auto _ : state) answer = TQOCRGetImageOrientation70(image.data());
  state.counters["answer"] = answer;
  PagesPerMinute(state, 1);
}

void BM_TesseractPsm0(benchmark::State& state, int turn) {
  const std::string image = PageOf(Script::Simplified, 0, turn).png;
  std::string out;
  // A dash as output base sends the answer to standard output, and standard error is joined to it,
  // so the search below sees both.
  for (auto _ : state) out = Shell("OMP_THREAD_LIMIT=1 tesseract " + image + " - --psm 0 2>&1");
  const size_t at = out.find("Rotate: ");
  // The text searched for is 8 characters long, so atoi starts at the number and stops at the end
  // of the line: "Rotate: 180" gives 180. A counter of -1 means that no such line came, for
  // instance because the command failed.
  state.counters["rotate"] = at == std::string::npos ? -1 : std::atoi(out.c_str() + at + 8);
  PagesPerMinute(state, 1);
}

// A page shape: its PNG, its text, the language and the tesseract command's
// model and page segmentation mode.
struct ShapePage {
  BenchPage page;
  Script script;
  const char* model;
  int psm;
};

const testpages::Photo kCamera{.margin = 120, .falloff = 0.2, .keystone = 0.02, .degrees = 0.6,
                               .jpegQuality = 75};

// The name is the whole specification and is searched for its parts: vertical_tc_hei_photo gives a
// traditional page in Noto Sans CJK TC, photographed, read by chi_tra_vert. A new name must not
// hold tc, sc, hei or photo by chance.
ShapePage ShapeOf(const std::string& name) {
  static std::map<std::string, ShapePage> shapes;
  if (auto it = shapes.find(name); it != shapes.end()) return it->second;
  std::filesystem::create_directories(kFolder);
  ShapePage& s = shapes[name];
  QImage image;
  const bool photographed = name.find("photo") != std::string::npos;
  if (name.rfind("vertical", 0) == 0) {
    const bool traditional = name.find("tc") != std::string::npos;
    const bool sans = name.find("hei") != std::string::npos;
    const std::string face = std::string(sans ? "Noto Sans CJK " : "Noto Serif CJK ") + (traditional ? "TC" : "SC");
    const testpages::TextImage page = testpages::VerticalChinesePage(traditional, face.c_str());
    image = photographed ? testpages::Photographed(page.image, kCamera) : page.image;
    s.page.text = page.text;
    s.script = traditional ? Script::Traditional : Script::Simplified;
    s.model = traditional ? "chi_tra_vert" : "chi_sim_vert";
    s.psm = 5;
  } else {
    s.script = name.find("tc") != std::string::npos   ? Script::Traditional
               : name.find("sc") != std::string::npos ? Script::Simplified
                                                      : Script::English;
    const auto left = textpages::HorizontalPage(s.script, 1400, 1900, 3, 6, false, 40);
    const auto right = textpages::HorizontalPage(s.script, 1400, 1900, 3, 6, false, 40, 5);
    for (const auto* page : {&left, &right})
      for (const auto& b : page->blocks)
        for (const auto& l : b.lines) s.page.text += l;
    image = testpages::OpenBook(left.image, right.image, kCamera);
    s.model = LanguageOf(s.script).tesseract;
    s.psm = 3;
  }
  s.page.png = kFolder + "/" + name + ".png";
  image.save(QString::fromStdString(s.page.png), "PNG");
  return s;
}

// Declared ahead of its body, which follows the book pages, because BM_ShapeToTxt calls it first.
void ShowLines(const char* name, const QString& got, const QString& want);

void BM_ShapeToTxt(benchmark::State& state, const char* name) {
  const ShapePage s = ShapeOf(name);
  Start(s.script, 3);
  std::string image = s.page.png, out = kFolder + "/ocrcore.txt";
  int code = TQOCRRecognizeFile70(image.data(), out.data(), 0, 1);
  for (auto _ : state) code = TQOCRRecognizeFile70(image.data(), out.data(), 0, 1);
  if (code != kOcrOk) state.SkipWithError("TQOCRRecognizeFile70 failed");
  PagesPerMinute(state, 1);
  state.counters["cer"] = textpages::CharacterErrorRate(TextOfUtf8File(out), s.page.text);
  ShowLines(name, TextOfUtf8File(out), s.page.text);
}

void BM_TesseractShapeToTxt(benchmark::State& state, const char* name) {
  const ShapePage s = ShapeOf(name);
  const std::string base = kFolder + "/tesseract";
  const std::string command = "OMP_THREAD_LIMIT=1 tesseract " + s.page.png + " " + base + " -l " + s.model +
                              " --psm " + std::to_string(s.psm) + " txt 2>/dev/null";
  for (auto _ : state) Shell(command);
  PagesPerMinute(state, 1);
  state.counters["cer"] = textpages::CharacterErrorRate(TextOfUtf8File(base + ".txt"), s.page.text);
}

// The bare name serves twice: as the label of the row and, through #name, as the string ShapeOf
// takes apart. Real time is needed because the CPU time of a child process is not charged to this
// one. The last line has no semicolon; the use supplies it.
#define SHAPE_BENCH(name)                                                                                      \
  BENCHMARK_CAPTURE(BM_ShapeToTxt, name, #name)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1); \
  BENCHMARK_CAPTURE(BM_TesseractShapeToTxt, name, #name)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1)

SHAPE_BENCH(vertical_sc_song);
SHAPE_BENCH(vertical_sc_hei);
SHAPE_BENCH(vertical_sc_song_photo);
SHAPE_BENCH(vertical_sc_hei_photo);
SHAPE_BENCH(vertical_tc_song);
SHAPE_BENCH(vertical_tc_hei);
SHAPE_BENCH(vertical_tc_song_photo);
SHAPE_BENCH(vertical_tc_hei_photo);
SHAPE_BENCH(spread_tc_photo);
SHAPE_BENCH(spread_sc_photo);
SHAPE_BENCH(spread_en_photo);

// A book page: its PNG files (a spread has two, its flattened pages), its
// text, the language and the tesseract command's languages and page
// segmentation mode.
struct BookShot {
  std::vector<std::string> pngs;
  QString text;
  Script script;
  const char* model;
  int psm;
  // Set for photographed Korean and poem pages; a flattened spread leaves it off.
  bool deskew;
};

const char kGulim[] = "/usr/share/fonts/truetype/baekmuk/gulim.ttf";
const char kSquareRound[] = "/usr/share/fonts/truetype/nanum/NanumSquareRoundR.ttf";

// Harder than kCamera: a turn of 3 degrees against 0.6, more keystone and falloff, and a blur on
// top.
QImage Camera(const QImage& page) {
  return textpages::Blurred(
      testpages::Photographed(page, {.margin = 140, .falloff = 0.25, .keystone = 0.03, .degrees = 3, .jpegQuality = 75}),
      1);
}

QString Lines(const textpages::TextPage& page) {
  QString all;
  for (const auto& b : page.blocks)
    for (const QString& l : b.lines) all += (all.isEmpty() ? "" : "\n") + l;
  return all;
}

BookShot BookOf(const std::string& name) {
  static std::map<std::string, BookShot> shots;
  if (auto it = shots.find(name); it != shots.end()) return it->second;
  std::filesystem::create_directories(kFolder);
  BookShot& b = shots[name];
  const bool photographed = name.find("photo") != std::string::npos;
  // Adds the path to the entry and writes the picture there, so the files of a shot stand in the
  // order they are saved: left before right for a spread.
  const auto save = [&](const QImage& image, const std::string& suffix) {
    b.pngs.push_back(kFolder + "/" + name + suffix + ".png");
    image.save(QString::fromStdString(b.pngs.back()), "PNG");
  };
  if (name.rfind("korean", 0) == 0) {
    const bool gulim = name.find("gulim") != std::string::npos;
    const textpages::TextPage page = textpages::KoreanTechPage(textpages::FaceFamily(gulim ? kGulim : kSquareRound), 1700, 2200);
    b.text = Lines(page);
    save(photographed ? Camera(page.image) : page.image, "");
    // The braces build a complete new value, with copies of pngs and text, before b is
    // overwritten, so naming b on both sides works. save must have run by then, or the file list
    // would be empty.
    b = {b.pngs, b.text, Script::Korean, "kor+eng", 3, photographed};
  } else if (name.rfind("poem", 0) == 0) {
    const bool traditional = name.find("tc") != std::string::npos;
    // kai decides first, for both scripts; otherwise the script alone picks the face. The song and
    // hei in a name are labels that nothing in this branch tests.
    const char* face = name.find("kai") != std::string::npos ? "LXGWWenKai" : traditional ? "DroidSansFallback" : "gbsn00lp";
    const textpages::VerticalTitlePage page =
        textpages::PoemPage(traditional, textpages::FaceFamily(textpages::FaceFile(VELLOX_HELD_OUT_CJK_FACES, face)));
    // Folded here because BookCer folds only the text that was read before it compares the two.
    b.text = textpages::FoldMiddleDots(page.text);
    save(photographed ? Camera(page.image) : page.image, "");
    b = {b.pngs, b.text, traditional ? Script::Traditional : Script::Simplified,
         traditional ? "chi_tra_vert" : "chi_sim_vert", 5, photographed};
  } else {
    // A curled spread whose foot bends away at the gutter, flattened.
    const QString family = textpages::FaceFamily(textpages::FaceFile(VELLOX_HELD_OUT_CJK_FACES, "DroidSansFallback"));
    const textpages::TextPage left = textpages::ProsePage(true, family, 1400, 1900, 46);
    const textpages::TextPage right =
        textpages::ProsePage(true, family, 1400, 1900, 46, static_cast<int>(left.blocks.front().lines.size()));
    pageview::flatten::FlattenOutput flat;
    // Flattening happens while the input is prepared, outside both timings; both sides then read
    // the flattened pages.
    pageview::flatten::FlattenImage(spreadfix::CurledSpread(left.image, right.image), {}, nullptr, flat);
    save(spreadfix::ImageOf(flat.first), "_left");
    save(spreadfix::ImageOf(flat.second), "_right");
    b.text = Lines(left) + "\n" + Lines(right);
    // One page a picture: tesseract reads each as one block (its page
    // layout cuts the flattened lines into pieces).
    b = {b.pngs, b.text, Script::Traditional, "chi_tra", 6, false};
  }
  return b;
}

double BookCer(const QString& got, const BookShot& b) {
  return textpages::CharacterErrorRate(textpages::FoldMiddleDots(got), b.text);
}

// With VELLOX_BENCH_SHOW_LINES set, each line read beside the stretch of the
// page's text it was aligned to by edit distance (white space left out), on
// standard error: where the errors of a row come from.
void ShowLines(const char* name, const QString& got, const QString& want) {
  if (qEnvironmentVariableIsEmpty("VELLOX_BENCH_SHOW_LINES")) return;
  // Held as UCS-4, so a character outside the basic plane counts as one step and not as two
  // surrogates.
  std::vector<uint> a;
  std::vector<int> lineOf;  // the line of got each character of a is on
  int line = 0;
  for (uint c : textpages::FoldMiddleDots(got).toUcs4()) {
    // Counted before the space test, because a line feed is white space itself and would be
    // skipped.
    if (c == '\n') ++line;
    if (QChar::isSpace(c)) continue;
    a.push_back(c);
    lineOf.push_back(line);
  }
  std::vector<uint> b;
  for (uint c : want.toUcs4())
    if (!QChar::isSpace(c)) b.push_back(c);
  const size_t n = a.size(), m = b.size();
  // Cell (i, j) holds the fewest edits between the first i characters read and the first j of the
  // page. The whole table is kept for the walk back below: 1000 characters on both sides take
  // about a million ints.
  std::vector<int> d((n + 1) * (m + 1));
  const auto at = [&](size_t i, size_t j) -> int& { return d[i * (m + 1) + j]; };
  for (size_t i = 0; i <= n; ++i) at(i, 0) = static_cast<int>(i);
  for (size_t j = 0; j <= m; ++j) at(0, j) = static_cast<int>(j);
  // A cell is the cheapest of dropping a read character, adding a page character, or pairing the
  // two, which is free when they are equal. Reading abd where the page has abcd ends at 1.
  for (size_t i = 1; i <= n; ++i)
    for (size_t j = 1; j <= m; ++j)
      at(i, j) = std::min({at(i - 1, j) + 1, at(i, j - 1) + 1, at(i - 1, j - 1) + (a[i - 1] == b[j - 1] ? 0 : 1)});
  // Per line of got: its characters and the page's, '_' where one has none.
  std::vector<std::pair<QString, QString>> rows(line + 1);
  // line counts line feeds, so there is one row more than that; text without a line feed still has
  // row 0.
  std::vector<int> errors(line + 1, 0);
  // Page characters after the last one read belong to its line; with nothing read, they all go to
  // row 0.
  int current = n ? lineOf[n - 1] : 0;
  // Walks from the last cell to the first along steps that explain each value, trying a pair
  // before a dropped character and that before a missing one. abd against abcd pairs d, finds c
  // missing, then pairs b and a, which gives ab_d beside abcd with one error on the line.
  for (size_t i = n, j = m; i > 0 || j > 0;) {
    // A missing page character counts to the line of the read character before it; once i is 0 the
    // line reached last stays.
    if (i > 0) current = lineOf[i - 1];
    auto& [g, w] = rows[current];
    if (i > 0 && j > 0 && at(i, j) == at(i - 1, j - 1) + (a[i - 1] == b[j - 1] ? 0 : 1)) {
      g.prepend(QString::fromUcs4(&a[i - 1], 1));
      w.prepend(QString::fromUcs4(&b[j - 1], 1));
      errors[current] += a[i - 1] != b[j - 1];
      --i, --j;
    } else if (i > 0 && at(i, j) == at(i - 1, j) + 1) {
      g.prepend(QString::fromUcs4(&a[i - 1], 1));
      w.prepend(QChar('_'));
      ++errors[current];
      --i;
    } else {
      // Here j is above 0: with i at 0 the loop condition says so, and with j at 0 the branch
      // before matches, as that column of the table goes up by one a step.
      g.prepend(QChar('_'));
      w.prepend(QString::fromUcs4(&b[j - 1], 1));
      ++errors[current];
      --j;
    }
  }
  std::fprintf(stderr, "== %s: %d edits\n", name, n || m ? at(n, m) : 0);
  for (size_t l = 0; l < rows.size(); ++l) {
    if (rows[l].first.isEmpty()) continue;
    std::fprintf(stderr, "%2zu %2d want %s\n         got %s\n", l, errors[l], rows[l].second.toUtf8().constData(),
                 rows[l].first.toUtf8().constData());
  }
}

void BM_BookToTxt(benchmark::State& state, const char* name) {
  const BookShot b = BookOf(name);
  Start(b.script, 3);
  QString got;
  int code = kOcrOk;
  // Unlike in BM_ShapeToTxt, no page is read beforehand, so loading the line engine falls into the
  // time of the first page.
  for (auto _ : state) {
    got.clear();
    for (const std::string& png : b.pngs) {
      std::string image = png, out = kFolder + "/ocrcore.txt";
      code = std::max(code, TQOCRRecognizeFile70(image.data(), out.data(), b.deskew ? 1 : 0, 1));
      // The pages of a shot share one output file, so the text is taken before the next page is
      // read. That read is timed on both sides of the pair.
      got += TextOfUtf8File(out);
    }
  }
  if (code != kOcrOk) state.SkipWithError("TQOCRRecognizeFile70 failed");
  PagesPerMinute(state, static_cast<int>(b.pngs.size()));
  state.counters["cer"] = BookCer(got, b);
  ShowLines(name, got, b.text);
}

void BM_TesseractBookToTxt(benchmark::State& state, const char* name) {
  const BookShot b = BookOf(name);
  const std::string base = kFolder + "/tesseract";
  QString got;
  for (auto _ : state) {
    got.clear();
    for (const std::string& png : b.pngs) {
      Shell("OMP_THREAD_LIMIT=1 tesseract " + png + " " + base + " -l " + b.model + " --psm " + std::to_string(b.psm) +
            " txt 2>/dev/null");
      got += TextOfUtf8File(base + ".txt");
    }
  }
  PagesPerMinute(state, static_cast<int>(b.pngs.size()));
  state.counters["cer"] = BookCer(got, b);
}

#define BOOK_BENCH(name)                                                                                       \
  BENCHMARK_CAPTURE(BM_BookToTxt, name, #name)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1); \
  BENCHMARK_CAPTURE(BM_TesseractBookToTxt, name, #name)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1)

BOOK_BENCH(korean_gulim);
BOOK_BENCH(korean_gulim_photo);
BOOK_BENCH(korean_round);
BOOK_BENCH(korean_round_photo);
BOOK_BENCH(poem_sc_song);
BOOK_BENCH(poem_sc_song_photo);
BOOK_BENCH(poem_sc_kai);
BOOK_BENCH(poem_sc_kai_photo);
BOOK_BENCH(poem_tc_hei);
BOOK_BENCH(poem_tc_hei_photo);
BOOK_BENCH(poem_tc_kai);
BOOK_BENCH(poem_tc_kai_photo);
// This name starts with neither korean nor poem, which is what leads BookOf to the spread branch;
// the photo in it is not acted on there.
BOOK_BENCH(curled_spread_tc_photo);

#define TXT_BENCH(name, script)                                                                          \
  BENCHMARK_CAPTURE(BM_RecognizeFileToTxt, name, script)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2); \
  BENCHMARK_CAPTURE(BM_TesseractToTxt, name, script)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2)

TXT_BENCH(simplified, Script::Simplified);
TXT_BENCH(traditional, Script::Traditional);
TXT_BENCH(english, Script::English);
TXT_BENCH(japanese, Script::Japanese);
TXT_BENCH(korean, Script::Korean);

// The format constant and the command's config word must name the same kind of output in each
// pair.
BENCHMARK_CAPTURE(BM_ExportTwentyPages, txt, kOcrFormatTxt)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK_CAPTURE(BM_TesseractTwentyPages, txt, "txt")->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK_CAPTURE(BM_ExportTwentyPages, pdf, kOcrFormatPdf)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK_CAPTURE(BM_TesseractTwentyPages, pdf, "pdf")->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

BENCHMARK_CAPTURE(BM_Probe, upright, 0)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);
BENCHMARK_CAPTURE(BM_TesseractPsm0, upright, 0)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);
BENCHMARK_CAPTURE(BM_Probe, upside_down, 180)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);
BENCHMARK_CAPTURE(BM_TesseractPsm0, upside_down, 180)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);

}  // namespace

int main(int argc, char** argv) {
  // Set before QGuiApplication, which reads it while starting, so that pages can be drawn without
  // a display; a platform already chosen in the environment stays.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  // Ends the engine that the last Start left set up.
  TQOCRTerm70();
  return 0;
}
