// The card set as users hand it in, through the card calls with the linked
// engines and their trained models, one file a call as the scanner program
// makes them: the share of exact values of each field type on scans and on
// photos holds the level the benchmark measured beside Tesseract with
// pattern rules (bench/ocrcore_cards), photos rolled 10 degrees read within
// 5 points of those lying square, every back is read as a back, and a
// picture without a card gives no row.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <opencv2/core.hpp>
#include <opencv2/imgcodecs.hpp>
#include <string>
#include <vector>

#include "CardGridText.h"
#include "engine/ProcessState.h"
#include "id_card_renderer.h"
#include "ocrcore/ocrcore.h"
#include "testsupport/CardCaptures.h"
#include "testsupport/CardFields.h"
#include "testsupport/TempDir.h"

namespace {

using cardtest::CaptureKind;
using IdCapture = idcardtest::IdCardScene::Capture;

constexpr int kDesigns = 48;
constexpr int kPeople = 20;

class CardSet : public testing::Test {
 protected:
  void SetUp() override { ocr::State().cardModelFolder = std::string(VELLOX_PROGRAM_DIR) + "/"; }
  void TearDown() override { ocr::State().cardModelFolder.clear(); }

  // One file through a card call into a text table: its rows after the
  // labels, each cell's texts.
  std::vector<std::vector<std::vector<std::string>>> Rows(const cv::Mat& image, bool id) {
    std::string file = dir_.path() + "/card.png", output = dir_.path() + "/cards.txt";
    EXPECT_TRUE(cv::imwrite(file, image));
    char* one = file.data();
    const int code = id ? TQOCRMultiIDCard70(1, &one, output.data()) : TQOCRMultiNameCard70(1, &one, output.data());
    EXPECT_EQ(code, kOcrOk);
    const auto grid = cardgrid::ReadGrid(cardgrid::Slurp(output), id ? 8 : 17);
    std::vector<std::vector<std::vector<std::string>>> rows;
    for (size_t r = 1; r < grid.size(); ++r) {
      rows.emplace_back();
      for (const std::string& cell : grid[r]) {
        std::vector<std::string> lines;
        for (size_t at = 0; at < cell.size();) {
          const size_t end = std::min(cell.find("\r\n", at), cell.size());
          if (end > at) lines.push_back(cell.substr(at, end - at));
          at = end + 2;
        }
        rows.back().push_back(lines);
      }
    }
    return rows;
  }

  // Exact business-card fields held of those the card shows, by type.
  void CountCard(const cardtest::RenderedCard& card, std::map<int, std::pair<int, int>>& byType) {
    std::vector<cardtest::TypedRecord> records;
    for (const auto& row : Rows(card.image, false))
      for (size_t c = 0; c < row.size(); ++c)
        for (const std::string& text : row[c]) records.push_back({int(c), text});
    for (const cardtest::TruthField& f : cardtest::CardTruthFields(card)) {
      auto& [held, all] = byType[f.type];
      ++all;
      held += std::any_of(records.begin(), records.end(),
                          [&](const cardtest::TypedRecord& r) { return cardtest::RecordHolds(r, f); });
    }
  }

  // The ID table's eight columns for one card side, and their truth.
  std::vector<std::string> IdCells(const cv::Mat& image, int* rows) {
    const auto got = Rows(image, true);
    *rows = int(got.size());
    std::vector<std::string> cells(8);
    if (!got.empty())
      for (size_t c = 0; c < 8 && c < got[0].size(); ++c)
        if (!got[0][c].empty()) cells[c] = got[0][c][0];
    return cells;
  }
  static std::vector<std::string> IdTruth(const idcardtest::IdCardScene& s) {
    const idcardtest::IdPerson& p = s.person;
    if (s.back) return {"", "", "", "", "", "", p.authority, p.validity};
    return {p.name, p.sex, p.nation, p.birthYear + "-" + p.birthMonth + "-" + p.birthDay, p.address, p.number, "",
            ""};
  }

  testsupport::TempDir dir_;
};

double Percent(const std::pair<int, int>& s) { return s.second > 0 ? 100.0 * s.first / s.second : 0.0; }

// The least exact shares (percent) of a field type on scans and photos:
// Tesseract's with pattern rules on the same images where the card engine
// reads at least as many, else the engine's own measured share less two
// points (those the README lists as read poorly).
struct Floor {
  int type;
  double scans, photos;
};
const Floor kBusinessFloors[] = {
    {0, 50.0, 39.4},   // name
    {1, 62.9, 39.4},   // title
    {3, 68.2, 54.5},   // department
    {4, 76.5, 39.4},   // company
    {5, 45.8, 16.7},   // address
    {8, 90.0, 53.3},   // phone
    {10, 55.9, 32.4},  // fax
    {11, 71.6, 38.6},  // mobile
    {12, 62.5, 12.5},  // e-mail
    {13, 57.7, 28.2},  // web
};
const Floor kIdFloors[] = {
    {0, 22.5, 0.0},   // name
    {1, 35.0, 15.0},  // sex
    {2, 47.5, 15.0},  // nation
    {3, 10.0, 0.0},   // birth date
    {4, 20.0, 0.0},   // address
    {5, 87.5, 25.0},  // ID number
    {6, 30.0, 10.0},  // authority
    {7, 70.0, 30.0},  // validity
};

template <size_t N>
void ExpectFloors(const char* what, const Floor (&floors)[N], bool photos,
                  std::map<int, std::pair<int, int>>& shares) {
  for (const Floor& f : floors) {
    std::printf("%s %2d: %5.1f %% of %3d\n", what, f.type, Percent(shares[f.type]), shares[f.type].second);
    EXPECT_GE(Percent(shares[f.type]), photos ? f.photos : f.scans) << what << " " << f.type;
  }
}

class BusinessCards : public CardSet, public testing::WithParamInterface<bool> {};

// Tight and loose scans (false), or photos (true).
TEST_P(BusinessCards, ExactValuesByFieldType) {
  const bool photos = GetParam();
  std::map<int, std::pair<int, int>> shares;
  const std::vector<cardtest::CardDesign> designs = cardtest::CardDesigns(kDesigns);
  for (size_t i = 0; i < designs.size(); ++i)
    for (const CaptureKind kind : {CaptureKind::TightScan, CaptureKind::LooseScan, CaptureKind::Photo}) {
      if ((kind == CaptureKind::Photo) != photos) continue;
      cardtest::CaptureOptions o;
      o.kind = kind;
      CountCard(cardtest::CaptureCard(designs[i], int(i), o), shares);
    }
  ExpectFloors(photos ? "photos, type" : "scans, type", kBusinessFloors, photos, shares);
}
INSTANTIATE_TEST_SUITE_P(ScansAndPhotos, BusinessCards, testing::Bool());

class IdCards : public CardSet, public testing::WithParamInterface<bool> {};

// Every back fills the back's columns of a row of its own, no front's.
TEST_P(IdCards, ExactValuesByColumnAndEveryBackABack) {
  const bool photos = GetParam();
  std::map<int, std::pair<int, int>> shares;
  for (int p = 0; p < kPeople; ++p)
    for (const bool back : {false, true})
      for (const IdCapture kind : {IdCapture::TightScan, IdCapture::LooseScan, IdCapture::Photo}) {
        if ((kind == IdCapture::Photo) != photos) continue;
        const idcardtest::IdCardScene scene = idcardtest::IdSetScene(p, back, kind);
        int rows = 0;
        const std::vector<std::string> cells = IdCells(idcardtest::RenderIdCard(scene), &rows);
        const std::vector<std::string> truth = IdTruth(scene);
        if (back) {
          EXPECT_EQ(rows, 1) << "person " << p << ", capture " << int(kind);
          for (int c = 0; c < 6; ++c) EXPECT_EQ(cells[size_t(c)], "") << "person " << p << ", column " << c;
        }
        for (int c = 0; c < 8; ++c) {
          if (truth[size_t(c)].empty()) continue;
          auto& [held, all] = shares[c];
          ++all;
          held += cells[size_t(c)] == truth[size_t(c)];
        }
      }
  ExpectFloors(photos ? "photos, column" : "scans, column", kIdFloors, photos, shares);
}
INSTANTIATE_TEST_SUITE_P(ScansAndPhotos, IdCards, testing::Bool());

// The same photos lying square and rolled by 10 degrees (pitch, light,
// blur and noise as in the set): the rolled ones read within 5 points.
TEST_F(CardSet, BusinessCardPhotosRolledTenDegreesReadAsThoseLyingSquare) {
  std::pair<int, int> shares[2];
  const std::vector<cardtest::CardDesign> designs = cardtest::CardDesigns(kDesigns);
  for (int r = 0; r < 2; ++r) {
    std::map<int, std::pair<int, int>> byType;
    for (size_t i = 0; i < designs.size(); ++i) {
      cardtest::CaptureOptions o;
      o.roll = r == 0 ? 0 : 10;
      CountCard(cardtest::CaptureCard(designs[i], int(i), o), byType);
    }
    for (const auto& [type, share] : byType) shares[r].first += share.first, shares[r].second += share.second;
  }
  std::printf("business cards: %.1f %% square, %.1f %% at 10 degrees\n", Percent(shares[0]), Percent(shares[1]));
  EXPECT_GE(Percent(shares[1]), Percent(shares[0]) - 5);
}

TEST_F(CardSet, IdCardPhotosRolledTenDegreesReadAsThoseLyingSquare) {
  std::pair<int, int> shares[2];
  for (int r = 0; r < 2; ++r)
    for (int p = 0; p < kPeople; ++p)
      for (const bool back : {false, true}) {
        const idcardtest::IdCardScene scene = idcardtest::IdSetScene(p, back, IdCapture::Photo, r == 0 ? 0 : 10);
        int rows = 0;
        const std::vector<std::string> cells = IdCells(idcardtest::RenderIdCard(scene), &rows);
        const std::vector<std::string> truth = IdTruth(scene);
        for (size_t c = 0; c < 8; ++c)
          if (!truth[c].empty()) ++shares[r].second, shares[r].first += cells[c] == truth[c];
      }
  std::printf("ID cards: %.1f %% square, %.1f %% at 10 degrees\n", Percent(shares[0]), Percent(shares[1]));
  EXPECT_GE(Percent(shares[1]), Percent(shares[0]) - 5);
}

// Noise of three seeds and a blank page: no card, no row.
TEST_F(CardSet, NoCardNoRow) {
  for (const cv::Mat& picture : idcardtest::PicturesWithoutACard()) {
    int rows = -1;
    IdCells(picture, &rows);
    EXPECT_EQ(rows, 0);
  }
}

}  // namespace
