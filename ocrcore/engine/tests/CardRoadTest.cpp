// Rendered business cards through the card call with the linked engine and
// its trained model: the text table holds the label row and one row per
// card, each cell the texts the card engine gives for the same image.
#include <gtest/gtest.h>

#include <map>
#include <opencv2/imgcodecs.hpp>
#include <string>
#include <vector>

#include "CardGridText.h"
#include "card/Card50.h"
#include "engine/CardTable.h"
#include "engine/ProcessState.h"
#include "ocrcore/ocrcore.h"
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

TEST(CardRoad, RenderedCardsIntoTheTextTable) {
  testsupport::TempDir dir;
  cardtest::CardScene english;
  cardtest::CardScene numbers;
  numbers.lines = {"Tel 555 0100 2200", "Fax 555 0199 3300", "Example Trading Ltd"};
  std::vector<cv::Mat> images;
  std::vector<std::string> files;
  for (const auto* scene : {&english, &numbers}) {
    images.push_back(cardtest::RenderCard(*scene));
    files.push_back(dir.path() + "/card" + std::to_string(files.size()) + ".png");
    ASSERT_TRUE(cv::imwrite(files.back(), images.back()));
  }

  ocr::State().cardModelFolder = kModelFolder;
  std::vector<char*> list;
  for (auto& f : files) list.push_back(f.data());
  std::string output = dir.path() + "/cards.txt";
  ASSERT_EQ(TQOCRMultiNameCard70(static_cast<int>(list.size()), list.data(), output.data()), kOcrOk);
  ocr::State().cardModelFolder.clear();
  const auto grid = cardgrid::ReadGrid(cardgrid::Slurp(output), 17);

  ASSERT_EQ(Card50_Initialize(kModelFolder.c_str(), nullptr, nullptr, nullptr, nullptr), 0);
  std::vector<std::map<int, std::string>> expected;
  for (const cv::Mat& image : images)
    if (auto cells = ExpectedCells(image); !cells.empty()) expected.push_back(std::move(cells));
  Card50_UnInitialize();
  ASSERT_FALSE(expected.empty()) << "the engine read nothing on the rendered cards";

  ASSERT_EQ(grid.size(), expected.size() + 1);
  const auto labels = ocr::NameCardColumns();
  for (int c = 0; c < 17; ++c) EXPECT_EQ(grid[0][c], std::string(labels[c].label) + "\r\n");
  for (size_t r = 0; r < expected.size(); ++r)
    for (int c = 0; c < 17; ++c) {
      const auto it = expected[r].find(c);
      EXPECT_EQ(grid[r + 1][c], it == expected[r].end() ? "" : it->second) << "row " << r + 1 << " column " << c;
    }
}

}  // namespace
