// The OCR jobs with the real ocrcore on rendered pages: the page job into
// TXT and into a PDF with a text layer, the card options into workbooks
// (cards photographed on a desk through the capture road too), four halves
// into one document, and a start that ocrcore refuses.
#include <gtest/gtest.h>

#include <QString>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <filesystem>
#include <mutex>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include "RecordingHost.h"
#include "TextPages.h"
#include "id_card_renderer.h"
#include "imaging/core/DeskewDetector.h"
#include "ocr/OcrJobs.h"
#include "testsupport/CardCaptures.h"
#include "testsupport/CardRenderer.h"
#include "testsupport/Shell.h"
#include "testsupport/TempDir.h"
#include "vx/VxTesting.h"
#include "vx/vx.h"
#include "win/paths.h"
#include "win/strings.h"

namespace {

using textpages::Script;
using Events = std::vector<std::string>;

using testsupport::Shell;

// Renders pages and cards with known text, runs them through the OCR jobs with the real engine,
// and reads the written files back to compare them with what was drawn. A recording host collects
// the progress texts and offered paths, and each worker lives in a block of its own so that it is
// gone before the results are checked. The card tests can first pass the picture through a virtual
// camera, deskewing and cutting. The checks rely on pdftotext, qpdf and soffice being available to
// the shell. The helper here joins a page's lines without separators, as the reference for the
// error rate.
QString Want(const textpages::TextPage& page) {
  QString all;
  for (const auto& b : page.blocks)
    for (const QString& l : b.lines) all += l;
  return all;
}

class JobsOnOcrcore : public testing::Test {
 protected:
  // The engine finds its data through the program folder, so it has to point at a real
  // installation before a worker starts.
  void SetUp() override { win::OverrideProgramFolder(VELLOX_PROGRAM_DIR); }
  void TearDown() override { win::OverrideProgramFolder(""); }
  // Writes the page as PNG, which loses nothing, and returns the path in the UTF-16 form the jobs
  // take.
  std::u16string Save(const textpages::TextPage& page, const std::string& name) {
    const std::string path = dir / name;
    EXPECT_TRUE(page.image.save(QString::fromStdString(path), "PNG"));
    return win::Utf8ToUtf16(path);
  }
  testsupport::TempDir dir;
};

TEST_F(JobsOnOcrcore, PageJobIntoTextAndPdf) {
  const auto page = textpages::HorizontalPage(Script::Simplified, 1400, 1100, 2, 3);
  const std::u16string source = Save(page, "page.png");
  for (const char* extension : {"txt", "pdf"}) {
    SCOPED_TRACE(extension);
    RecordingHost host;
    const std::string output = dir / (std::string("out.") + extension);
    OcrRunSettings settings;
    // The format follows the extension, as after the save dialog: "txt" gives 5 and "pdf" gives 0.
    settings.outputFormat = OcrFormatFromExtension(win::Utf8ToUtf16(extension));
    settings.language = u"ChinesePRC";
    {
      LocalOcrWorker worker;
      ASSERT_EQ(RunPageOcr(worker, host, settings, source, win::Utf8ToUtf16(output)), OcrRunOutcome::kSucceeded);
    }
    // The host is asked to open the result before the text changes to "Success", and the engine is
    // left last.
    EXPECT_EQ(host.events, (Events{"InitEngine", "Ocr", "open?", "Success", "ExitEngine"}));
    // The TXT file is read as raw bytes: a two-byte mark and then UTF-16 units, so 10 bytes hold 4
    // characters. The PDF's text arrives as UTF-8 and is normalised to NFKC, so that compatibility
    // forms of a character count as the character itself.
    const std::string text = extension == std::string("txt") ? testsupport::ReadFile(output)
                                                             : Shell("pdftotext -q '" + output + "' -");
    if (extension == std::string("pdf")) {
      // The message is searched for in both output streams, hence the redirection.
      EXPECT_NE(Shell("qpdf --check '" + output + "' 2>&1").find("No syntax or stream encoding errors"),
                std::string::npos);
    }
    // Text code 'T' (UTF-16) for TXT, the PDF's text layer through pdftotext.
    const QString got = extension == std::string("txt")
                            ? QString::fromUtf16(reinterpret_cast<const char16_t*>(text.data() + 2),
                                                 static_cast<int>(text.size() / 2 - 1))
                            : QString::fromUtf8(text.c_str()).normalized(QString::NormalizationForm_KC);
    const double cer = textpages::CharacterErrorRate(got, Want(page));
    std::printf("page job to %s: cer %.3f\n", extension, cer);
    // Recognition of a rendered page need not be perfect; an error rate below one fifth still
    // shows that the right text was read in the right order.
    EXPECT_LT(cer, 0.2);
  }
}

// The rows of a workbook through LibreOffice's CSV export: cells split at
// commas, quoted cells kept whole.
std::vector<std::vector<std::string>> WorkbookRows(const std::string& xls, const std::string& folder) {
  // The profile inside the test folder keeps this run apart from any LibreOffice already open
  // under the same user. The CSV takes the workbook's base name, so the workbook must be called
  // card.xls for the read below to find it.
  Shell("soffice --headless --norestore -env:UserInstallation=file://" + folder +
        "/profile --convert-to 'csv:Text - txt - csv (StarCalc):44,34,76' --outdir '" + folder + "' '" + xls +
        "' >/dev/null 2>&1");
  const std::string csv = testsupport::ReadFile(folder + "/card.csv");
  // Starts with one empty row, and each newline outside quotes closes a row and opens the next.
  // "a,b" and a newline thus give the row a, b and an empty one, which is removed at the end.
  std::vector<std::vector<std::string>> rows(1);
  std::string cell;
  bool quoted = false;
  for (char c : csv) {
    if (c == '"') {
      // Quotes switch the state and are not kept. Commas and newlines between them stay in the
      // cell, so a cell with several lines survives for CellLines to split.
      quoted = !quoted;
    } else if (!quoted && (c == ',' || c == '\n')) {
      rows.back().push_back(cell);
      cell.clear();
      if (c == '\n') rows.emplace_back();
    } else {
      cell += c;
    }
  }
  if (rows.back().empty()) rows.pop_back();
  return rows;
}

// Option 2 reads a colour business card into its row under the 17 labels;
// option 3 (ID cards) finds no ID card on it and writes the label row alone.
TEST_F(JobsOnOcrcore, CardOptionsIntoWorkbooks) {
  const std::string card = dir / "card.png";
  cv::Mat colour;
  // The renderer gives a grey picture; the engine is to receive three channels, as from a colour
  // scan.
  cv::cvtColor(cardtest::RenderCard(cardtest::CardScene{}), colour, cv::COLOR_GRAY2BGR);
  ASSERT_TRUE(cv::imwrite(card, colour));
  struct Case {
    int option;
    size_t rows, columns;
  } cases[] = {{2, 2, 17}, {3, 1, 8}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.option);
    // A folder for each option keeps the two workbooks, both named card.xls, and their CSV files
    // apart.
    const std::string folder = dir / ("option" + std::to_string(c.option));
    const std::string output = folder + "/card.xls";
    std::filesystem::create_directories(folder);
    RecordingHost host;
    OcrRunSettings settings;
    settings.outputFormat = OcrFormatFromExtension(u"xls");
    // The card options force Chinese, and they need it: with another language the worker ignores
    // the option and makes the plain call.
    settings.language = OcrExportLanguage(c.option, u"");
    settings.ocrOption = c.option;
    {
      LocalOcrWorker worker;
      ASSERT_EQ(RunPageOcr(worker, host, settings, win::Utf8ToUtf16(card), win::Utf8ToUtf16(output)),
                OcrRunOutcome::kSucceeded);
    }
    EXPECT_EQ(host.events, (Events{"InitEngine", "Ocr", "open?", "Success", "ExitEngine"}));
    const auto rows = WorkbookRows(output, folder);
    // The row count must hold before rows[0] and rows[1] are read.
    ASSERT_EQ(rows.size(), c.rows);
    ASSERT_GE(rows[0].size(), c.columns);
    for (size_t k = 0; k < c.columns; ++k) EXPECT_FALSE(rows[0][k].empty()) << "label " << k;
    if (c.rows == 2) {
      std::string all;
      for (const auto& cell : rows[1]) all += cell;
      EXPECT_NE(all.find("555"), std::string::npos) << all;
    }
  }
}

// A still of the virtual camera playing `photo`, as the capture road takes
// it, deskewed and cut as the page list files a capture with deskew on.
cv::Mat CapturedAndCut(const cv::Mat& photo, const std::string& folder) {
  std::filesystem::create_directories(folder + "/camera");
  // The picture has to be in the folder before the virtual camera is pointed at it.
  cv::imwrite(folder + "/camera/card.png", photo);
  vx::testing::SetVirtualCamera(folder + "/camera", 100000, 30);
  struct Arrivals {
    std::mutex m;
    std::condition_variable changed;
    // Stays -1 until a camera has arrived, which the wait and the device call below both test.
    int index = -1;
  } arrivals;
  vxInitDevs(
      [](int kind, int index, int event, void* user) {
        auto* a = static_cast<Arrivals*>(user);
        std::lock_guard lock(a->m);
        // Keeps only arrivals of the kind that vxCreateDevice opens below; other events merely
        // wake the waiter, whose condition then sends it back to waiting.
        if (kind == 1 && event == 1) a->index = index;
        a->changed.notify_all();
      },
      &arrivals);
  {
    std::unique_lock lock(arrivals.m);
    // The condition is tested first, so an arrival during vxInitDevs is not missed. After 60
    // seconds without one the index is still -1, so device and still stay 0 and the function
    // returns an empty picture.
    arrivals.changed.wait_for(lock, std::chrono::seconds(60), [&] { return arrivals.index >= 0; });
  }
  const int device = arrivals.index >= 0 ? vxCreateDevice(1, arrivals.index) : 0;
  const int still = device != 0 ? vxGetImageFromDev(device) : 0;
  const std::string frame = folder + "/frame.png";
  const bool saved = still != 0 && vxSaveImage(still, frame.c_str(), 0) == 1;
  // The still is released before its device, and both before the early return, so a failed save
  // leaves neither open.
  if (still != 0) vxReleaseImage(still);
  if (device != 0) vxReleaseDevice(device);
  // The callback was given a pointer to the local arrivals, so it is replaced by none before that
  // object goes out of scope.
  vxInitDevs(nullptr, &arrivals);
  if (!saved) return {};
  const cv::Mat src = cv::imread(frame, cv::IMREAD_COLOR);
  const scandesk::imaging::DeskewDetector detector;
  float angle = 0;
  cv::Point corners[4];
  int box[4] = {};
  // The detector returns 0 on success. The box holds left, top, right and bottom, and one without
  // width or height is refused here because it could not size the picture below.
  if (detector.auto_rotate(src, &angle, corners, box, 0) != 0 || box[2] <= box[0] || box[3] <= box[1]) return {};
  // The target is allocated at the box's size, rows first: a box of 100, 50, 900, 550 gives 500
  // rows and 800 columns.
  cv::Mat cut(box[3] - box[1], box[2] - box[0], src.type());
  if (detector.image_rotate_crop(src, cut, angle, box[0], box[1], box[2], box[3]) != 0) return {};
  return cut;
}

// The card options on one captured card: the workbook's rows.
std::vector<std::vector<std::string>> CardWorkbook(const cv::Mat& cut, int option, const std::string& folder) {
  // The folder must exist already; CapturedAndCut created it along with its camera folder. The
  // name card.xls is the one WorkbookRows depends on.
  const std::string file = folder + "/cut.jpg", output = folder + "/card.xls";
  EXPECT_TRUE(cv::imwrite(file, cut, {cv::IMWRITE_JPEG_QUALITY, 90}));
  RecordingHost host;
  OcrRunSettings settings;
  settings.outputFormat = OcrFormatFromExtension(u"xls");
  settings.language = OcrExportLanguage(option, u"");
  settings.ocrOption = option;
  {
    LocalOcrWorker worker;
    EXPECT_EQ(RunPageOcr(worker, host, settings, win::Utf8ToUtf16(file), win::Utf8ToUtf16(output)),
              OcrRunOutcome::kSucceeded);
  }
  return WorkbookRows(output, folder);
}

// A cell's lines (LibreOffice gives a cell's texts one to a line).
std::vector<std::string> CellLines(const std::vector<std::vector<std::string>>& rows, size_t column) {
  std::vector<std::string> lines;
  // Row 0 holds the labels and row 1 the card, so a workbook with labels alone, or a row too
  // short, gives no lines.
  if (rows.size() < 2 || rows[1].size() <= column) return lines;
  // The added newline lets the loop find the last line like the others. Empty lines are skipped:
  // "A", an empty line and "B" give just A and B.
  std::string cell = rows[1][column] + "\n";
  for (size_t at = 0, end; (end = cell.find('\n', at)) != std::string::npos; at = end + 1)
    if (end > at) lines.push_back(cell.substr(at, end - at));
  return lines;
}

// A bilingual business card and an ID card front photographed at 8 degrees
// on a desk, captured through the virtual camera, deskewed and cut by the
// program and read with the card options: the workbooks hold the cards'
// fields, each line in its own field (the name's Latin form with the name,
// never with the title).
TEST_F(JobsOnOcrcore, CardsPhotographedOnADeskIntoWorkbooks) {
  cardtest::CardScene scene;
  scene.imageWidth = 1600;
  scene.imageHeight = 1200;
  scene.cardWidth = 1100;
  scene.cardHeight = 660;
  scene.skewDegrees = 8;
  scene.desk = 60;
  scene.blurSigma = 0.6;
  scene.noiseSigma = 3;
  scene.latinFont = cardtest::HeldOutLatinFaces()[2];
  scene.chineseFont = cardtest::HeldOutChineseFaces()[1];
  const std::vector<std::pair<std::string, int>> lines = {
      {"王建国", 64}, {"Wang Jianguo", 30}, {"销售经理", 34}, {"Sales Manager", 28},
      {"沈阳华城机械有限公司", 36}, {"电话 024-2325 6789", 30}, {"手机 139 0400 1234", 30}};
  // The field of each line above, in the same order and with the workbook's column numbers: name
  // 0, title 1, company 4, telephone 8, mobile 11.
  const int types[] = {0, 0, 1, 1, 4, 8, 11};
  int y = 110;
  for (size_t i = 0; i < lines.size(); ++i) {
    scene.items.push_back({lines[i].first, types[i], 90, y, cardtest::Align::Left, lines[i].second});
    // Each line starts 28 pixels below the one before, counted from its size: 110, then 110 + 64 +
    // 28 = 202, then 202 + 30 + 28 = 260.
    y += lines[i].second + 28;
  }
  const cardtest::RenderedCard card = cardtest::RenderCardWithTruth(scene);
  cv::Mat photo;
  cv::cvtColor(card.image, photo, cv::COLOR_GRAY2BGR);
  const cv::Mat cut = CapturedAndCut(photo, dir / "business");
  ASSERT_FALSE(cut.empty());
  const auto rows = CardWorkbook(cut, 2, dir / "business");
  ASSERT_EQ(rows.size(), 2u);
  const std::vector<std::string> names = CellLines(rows, 0), titles = CellLines(rows, 1);
  EXPECT_EQ(names, (std::vector<std::string>{"王建国", "Wang Jianguo"}));
  EXPECT_EQ(titles, (std::vector<std::string>{"销售经理", "Sales Manager"}));
  EXPECT_EQ(CellLines(rows, 4), (std::vector<std::string>{"沈阳华城机械有限公司"}));
  // Compares the numbers without labels, hyphens and spaces, so 024-2325 6789 is checked as
  // 02423256789 however it was spaced.
  const auto digits = [](const std::string& s) {
    std::string d;
    for (char c : s)
      if (c >= '0' && c <= '9') d += c;
    return d;
  };
  EXPECT_EQ(digits(rows[1][8]), "02423256789");
  EXPECT_EQ(digits(rows[1][11]), "13904001234");

  const idcardtest::IdCardScene id = idcardtest::IdSetScene(3, false, idcardtest::IdCardScene::Capture::Photo, 8);
  const cv::Mat idCut = CapturedAndCut(idcardtest::RenderIdCard(id), dir / "id");
  ASSERT_FALSE(idCut.empty());
  const auto idRows = CardWorkbook(idCut, 3, dir / "id");
  ASSERT_EQ(idRows.size(), 2u);
  // Column 5 is read below, so at least six cells are needed.
  ASSERT_GE(idRows[1].size(), 6u);
  const idcardtest::IdPerson& p = id.person;
  EXPECT_EQ(idRows[1][1], p.sex);
  // The workbook holds the birth date as one cell, joined with hyphens from the three parts
  // printed on the card.
  EXPECT_EQ(idRows[1][3], p.birthYear + "-" + p.birthMonth + "-" + p.birthDay);
  EXPECT_EQ(idRows[1][5], p.number);
}

TEST_F(JobsOnOcrcore, FourHalvesIntoOneDocument) {
  OcrExportRequest r;
  r.ocrSaveType = 3;  // pdf
  r.exporOcrLanguage = u"chineseprc";
  r.exportDirectory = win::Utf8ToUtf16(dir.path());
  for (int i = 0; i < 2; ++i) {
    const auto left = textpages::HorizontalPage(Script::Simplified, 900, 500, 1, 2, false, 40 + i);
    const auto right = textpages::HorizontalPage(Script::Simplified, 900, 500, 1, 2, false, 44 + i);
    // Both pages are checked and have ItemType 0, which option 0 accepts. The files must exist,
    // since missing halves are skipped without an error.
    r.pages.push_back({true, 0, Save(left, std::to_string(i) + "_left.png"), Save(right, std::to_string(i) + "_right.png")});
  }
  RecordingHost host;
  int queued = 0;
  {
    LocalOcrWorker worker;
    ASSERT_EQ(RunExportOcr(worker, host, r, &queued), OcrRunOutcome::kSucceeded);
  }
  // Two pages with two halves each are four queued files.
  EXPECT_EQ(queued, 4);
  ASSERT_EQ(host.offered.size(), 1u);
  // The name is generated from the time, so the path is taken from what the host was offered.
  const std::string pdf = win::Utf16ToUtf8(host.offered[0]);
  // An empty answer is reported here first; std::stoi below would throw on it.
  EXPECT_NE(Shell("qpdf --show-npages '" + pdf + "'"), "");
  EXPECT_EQ(std::stoi(Shell("qpdf --show-npages '" + pdf + "'")), 4);
}

TEST_F(JobsOnOcrcore, FailedStartShowsFail) {
  // ocrcore refuses a data folder of 255 characters or more.
  win::OverrideProgramFolder(dir.path() + "/" + std::string(300, 'd'));
  RecordingHost host;
  {
    LocalOcrWorker worker;
    // The source does not exist, which makes no difference because the job ends at the failed
    // start.
    EXPECT_EQ(RunPageOcr(worker, host, {}, u"/in/a.png", win::Utf8ToUtf16(dir / "a.pdf")), OcrRunOutcome::kFailed);
  }
  // The code 1 is ocrcore's own. Neither "Ocr" nor "ExitEngine" appears, since the engine never
  // ran.
  EXPECT_EQ(host.events, (Events{"InitEngine", "Fail", "init failed 1"}));
}

}  // namespace
