// Rendered business cards through the card call with the linked engine and
// its trained model: the text table and the workbook hold the label row and
// one row per card, each cell the texts the card engine gives for the same
// image; a letter-spaced Chinese card's row holds its fields in their
// columns.
#include <gtest/gtest.h>

#include <cctype>
#include <map>
#include <opencv2/imgcodecs.hpp>
#include <string>
#include <vector>

#include "CardGridText.h"
#include "bizcardx/Card50.h"
#include "engine/CardTable.h"
#include "engine/ProcessState.h"
#include "ocrcore/ocrcore.h"
#include "pdfmaker/tests/ReaderTools.h"
#include "testsupport/CardRenderer.h"
#include "testsupport/TempDir.h"
#include "win/codepage.h"

namespace {

const std::string kModelFolder = std::string(VELLOX_PROGRAM_DIR) + "/";

// The cells the card engine's records make for one image: type -> texts.
std::map<int, std::string> ExpectedCells(const cv::Mat& image) {
  std::vector<CardField> fields(kCardMaxFields);
  uint16_t count = kCardMaxFields;
  cv::Mat copy = image.clone();
  uint8_t* out = nullptr;
  uint16_t outWidth = 0, outHeight = 0;
  int32_t angle = 0;
  float scale = 0;
  Card50_RecogniseSingleCardN(fields.data(), &count, &out, &outWidth, &outHeight, &angle, &scale,
                              copy.data, copy.cols, copy.rows, 1);
  if (out != nullptr && out != copy.data) Card50_FreeImage(out);
  std::map<int, std::string> cells;
  for (uint16_t k = 0; k < count; ++k) {
    std::u16string text;
    for (size_t i = 0; i + 1 < sizeof fields[k].text; i += 2) {
      const auto unit = static_cast<char16_t>(fields[k].text[i] | fields[k].text[i + 1] << 8);
      if (unit == 0) break;
      text.push_back(unit);
    }
    // Through the table's code page, as the call writes it.
    cells[fields[k].type] += win::FromUtf16(win::ToUtf16(ocr::CardText(text), 936), CP_UTF8) + "\r\n";
  }
  return cells;
}

// Two rendered cards, their files, and the cells the card engine gives for
// each image on its own.
class CardRoad : public testing::Test {
 protected:
  void SetUp() override {
    cardtest::CardScene english;
    cardtest::CardScene numbers;
    numbers.lines = {"Tel 555 0100 2200", "Fax 555 0199 3300", "Example Trading Ltd"};
    std::vector<cv::Mat> images;
    for (const auto* scene : {&english, &numbers}) {
      images.push_back(cardtest::RenderCard(*scene));
      files_.push_back(dir_.path() + "/card" + std::to_string(files_.size()) + ".png");
      ASSERT_TRUE(cv::imwrite(files_.back(), images.back()));
    }
    ASSERT_EQ(Card50_Initialize(kModelFolder.c_str(), nullptr, nullptr, nullptr, nullptr), 0);
    for (const cv::Mat& image : images)
      if (auto cells = ExpectedCells(image); !cells.empty()) expected_.push_back(std::move(cells));
    Card50_UnInitialize();
    ASSERT_FALSE(expected_.empty()) << "the engine read nothing on the rendered cards";
  }

  int RunCall(const std::string& output) {
    ocr::State().cardModelFolder = kModelFolder;
    std::vector<char*> list;
    for (auto& f : files_) list.push_back(f.data());
    std::string out = output;
    const int result = TQOCRMultiNameCard70(static_cast<int>(list.size()), list.data(), out.data());
    ocr::State().cardModelFolder.clear();
    return result;
  }

  // Row 0 the labels, then one row a card; `cellText` maps an expected cell
  // (texts each CR LF ended) to the form the file keeps.
  void ExpectTable(const std::vector<std::vector<std::string>>& grid,
                   std::string (*cellText)(const std::string&)) {
    ASSERT_EQ(grid.size(), expected_.size() + 1);
    const auto labels = ocr::NameCardColumns();
    for (size_t r = 0; r < grid.size(); ++r) {
      ASSERT_GE(grid[r].size(), 17u) << "row " << r;
      for (int c = 0; c < 17; ++c) {
        std::string want = std::string(labels[c].label) + "\r\n";
        if (r > 0) {
          const auto it = expected_[r - 1].find(c);
          want = it == expected_[r - 1].end() ? "" : it->second;
        }
        EXPECT_EQ(grid[r][c], cellText(want)) << "row " << r << " column " << c;
      }
    }
  }

  testsupport::TempDir dir_;
  std::vector<std::string> files_;
  std::vector<std::map<int, std::string>> expected_;
};

TEST_F(CardRoad, RenderedCardsIntoTheTextTable) {
  const std::string output = dir_.path() + "/cards.txt";
  ASSERT_EQ(RunCall(output), kOcrOk);
  ExpectTable(cardgrid::ReadGrid(cardgrid::Slurp(output), 17), [](const std::string& s) { return s; });
}

// The workbook read back through LibreOffice: each cell's texts one to a
// line.
TEST_F(CardRoad, RenderedCardsIntoTheWorkbook) {
  const std::string output = dir_.path() + "/cards.xls";
  ASSERT_EQ(RunCall(output), kOcrOk);
  const auto run = readers::RunCommand(
      "soffice --headless --norestore -env:UserInstallation=file://" + dir_.path() +
      "/profile --convert-to 'csv:Text - txt - csv (StarCalc):44,34,76' --outdir " +
      readers::Quote(dir_.path() + "/csv") + " " + readers::Quote(output));
  ASSERT_EQ(run.status, 0) << run.output;
  ExpectTable(cardgrid::ReadCsv(cardgrid::Slurp(dir_.path() + "/csv/cards.csv")), [](const std::string& s) {
    std::string lines;
    for (char c : s)
      if (c != '\r') lines += c;
    if (!lines.empty() && lines.back() == '\n') lines.pop_back();
    return lines;
  });
}

// The cell's texts without their CR LF ends.
std::string CellText(const std::string& cell) {
  std::string text;
  for (char c : cell)
    if (c != '\r' && c != '\n') text += c;
  return text;
}

std::string DigitsOf(const std::string& s) {
  std::string d;
  for (char c : s)
    if (std::isdigit(static_cast<unsigned char>(c))) d += c;
  return d;
}

TEST(CardRoadRow, SpacedChineseCardHoldsItsFieldsInTheirColumns) {
  testsupport::TempDir dir;
  const cardtest::RenderedCard card = cardtest::SpacedChineseCard();
  std::string file = dir.path() + "/spaced.png";
  ASSERT_TRUE(cv::imwrite(file, card.image));
  const std::string output = dir.path() + "/cards.txt";
  ocr::State().cardModelFolder = kModelFolder;
  char* list[] = {file.data()};
  std::string out = output;
  const int result = TQOCRMultiNameCard70(1, list, out.data());
  ocr::State().cardModelFolder.clear();
  ASSERT_EQ(result, kOcrOk);
  const auto grid = cardgrid::ReadGrid(cardgrid::Slurp(output), 17);
  ASSERT_EQ(grid.size(), 2u);
  ASSERT_GE(grid[1].size(), 17u);
  std::map<int, std::string> truth;
  for (const cardtest::TruthLine& t : card.lines) truth[t.fieldType] = t.text;
  EXPECT_EQ(CellText(grid[1][0]), truth[0]);  // name
  EXPECT_EQ(CellText(grid[1][5]), truth[5]);  // address
  EXPECT_EQ(DigitsOf(grid[1][8]), DigitsOf(truth[8]));  // phone
  EXPECT_EQ(DigitsOf(grid[1][11]), DigitsOf(truth[11]));  // mobile
}

}  // namespace
