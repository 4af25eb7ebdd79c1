// The OCR jobs with the real ocrcore on rendered pages: the page job into
// TXT and into a PDF with a text layer, the card options into workbooks,
// four halves into one document, and a start that ocrcore refuses.
#include <gtest/gtest.h>

#include <QString>
#include <cstdio>
#include <filesystem>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include "RecordingHost.h"
#include "TextPages.h"
#include "ocr/OcrJobs.h"
#include "testsupport/CardRenderer.h"
#include "testsupport/Shell.h"
#include "testsupport/TempDir.h"
#include "win/paths.h"
#include "win/strings.h"

namespace {

using textpages::Script;
using Events = std::vector<std::string>;

using testsupport::Shell;

QString Want(const textpages::TextPage& page) {
  QString all;
  for (const auto& b : page.blocks)
    for (const QString& l : b.lines) all += l;
  return all;
}

class JobsOnOcrcore : public testing::Test {
 protected:
  void SetUp() override { win::OverrideProgramFolder(VELLOX_PROGRAM_DIR); }
  void TearDown() override { win::OverrideProgramFolder(""); }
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
    settings.outputFormat = OcrFormatFromExtension(win::Utf8ToUtf16(extension));
    settings.language = u"ChinesePRC";
    {
      LocalOcrWorker worker;
      ASSERT_EQ(RunPageOcr(worker, host, settings, source, win::Utf8ToUtf16(output)), OcrRunOutcome::kSucceeded);
    }
    EXPECT_EQ(host.events, (Events{"InitEngine", "Ocr", "open?", "Success", "ExitEngine"}));
    const std::string text = extension == std::string("txt") ? testsupport::ReadFile(output)
                                                             : Shell("pdftotext -q '" + output + "' -");
    if (extension == std::string("pdf")) {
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
    EXPECT_LT(cer, 0.2);
  }
}

// The rows of a workbook through LibreOffice's CSV export: cells split at
// commas, quoted cells kept whole.
std::vector<std::vector<std::string>> WorkbookRows(const std::string& xls, const std::string& folder) {
  Shell("soffice --headless --norestore -env:UserInstallation=file://" + folder +
        "/profile --convert-to 'csv:Text - txt - csv (StarCalc):44,34,76' --outdir '" + folder + "' '" + xls +
        "' >/dev/null 2>&1");
  const std::string csv = testsupport::ReadFile(folder + "/card.csv");
  std::vector<std::vector<std::string>> rows(1);
  std::string cell;
  bool quoted = false;
  for (char c : csv) {
    if (c == '"') {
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
  cv::cvtColor(cardtest::RenderCard(cardtest::CardScene{}), colour, cv::COLOR_GRAY2BGR);
  ASSERT_TRUE(cv::imwrite(card, colour));
  struct Case {
    int option;
    size_t rows, columns;
  } cases[] = {{2, 2, 17}, {3, 1, 8}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.option);
    const std::string folder = dir / ("option" + std::to_string(c.option));
    const std::string output = folder + "/card.xls";
    std::filesystem::create_directories(folder);
    RecordingHost host;
    OcrRunSettings settings;
    settings.outputFormat = OcrFormatFromExtension(u"xls");
    settings.language = OcrExportLanguage(c.option, u"");
    settings.ocrOption = c.option;
    {
      LocalOcrWorker worker;
      ASSERT_EQ(RunPageOcr(worker, host, settings, win::Utf8ToUtf16(card), win::Utf8ToUtf16(output)),
                OcrRunOutcome::kSucceeded);
    }
    EXPECT_EQ(host.events, (Events{"InitEngine", "Ocr", "open?", "Success", "ExitEngine"}));
    const auto rows = WorkbookRows(output, folder);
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

TEST_F(JobsOnOcrcore, FourHalvesIntoOneDocument) {
  OcrExportRequest r;
  r.ocrSaveType = 3;  // pdf
  r.exporOcrLanguage = u"chineseprc";
  r.exportDirectory = win::Utf8ToUtf16(dir.path());
  for (int i = 0; i < 2; ++i) {
    const auto left = textpages::HorizontalPage(Script::Simplified, 900, 500, 1, 2, false, 40 + i);
    const auto right = textpages::HorizontalPage(Script::Simplified, 900, 500, 1, 2, false, 44 + i);
    r.pages.push_back({true, 0, Save(left, std::to_string(i) + "_left.png"), Save(right, std::to_string(i) + "_right.png")});
  }
  RecordingHost host;
  int queued = 0;
  {
    LocalOcrWorker worker;
    ASSERT_EQ(RunExportOcr(worker, host, r, &queued), OcrRunOutcome::kSucceeded);
  }
  EXPECT_EQ(queued, 4);
  ASSERT_EQ(host.offered.size(), 1u);
  const std::string pdf = win::Utf16ToUtf8(host.offered[0]);
  EXPECT_NE(Shell("qpdf --show-npages '" + pdf + "'"), "");
  EXPECT_EQ(std::stoi(Shell("qpdf --show-npages '" + pdf + "'")), 4);
}

TEST_F(JobsOnOcrcore, FailedStartShowsFail) {
  // ocrcore refuses a data folder of 255 characters or more.
  win::OverrideProgramFolder(dir.path() + "/" + std::string(300, 'd'));
  RecordingHost host;
  {
    LocalOcrWorker worker;
    EXPECT_EQ(RunPageOcr(worker, host, {}, u"/in/a.png", win::Utf8ToUtf16(dir / "a.pdf")), OcrRunOutcome::kFailed);
  }
  EXPECT_EQ(host.events, (Events{"InitEngine", "Fail", "init failed 1"}));
}

}  // namespace
