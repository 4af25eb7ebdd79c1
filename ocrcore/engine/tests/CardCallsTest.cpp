// The card calls on scripted engines: the grid they fill, row by row, the
// progress they report, cancel and failure codes, and the table page and
// text file written from the grid.
#include <gtest/gtest.h>

#include <QImage>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "CardGridText.h"
#include "docpage/DocPageBuild.h"
#include "engine/CardEngines.h"
#include "engine/CardTable.h"
#include "engine/ProcessState.h"
#include "ocrcore/ocrcore.h"
#include "testsupport/PictureBombs.h"
#include "testsupport/TempDir.h"

namespace {

// One field a scripted business card returns. `type` is the grid column the text should land in, 0
// to 16 for the 17 columns; the tests also use values outside that range to see them dropped.
struct Field {
  int type;
  std::u16string text;
};

// What the scripted engines answer, call by call, and what they saw.
struct Script {
  // A call past the end of this list answers with a card that has no fields.
  std::vector<std::vector<Field>> cards;  // one per recognise call
  std::vector<int> sides;                 // one per ID call
  IdCardResult idResult{};
  int initResult = 0;
  bool throwOnRecognise = false;
  int inits = 0, releases = 0, calls = 0, freedImages = 0;
  std::vector<uint16_t> countsGiven;
  std::vector<uint8_t> lastImage;
  std::vector<int> progress;
  // `polls` counts from 0, so -1 matches no poll and the run is not cancelled.
  int cancelAt = -1;  // the poll that answers 1
  int polls = 0;
};
// The engine calls are plain functions that ignore their context pointers, so they reach the
// running test's script through this global. SetUp points it at the fixture's `run`; assigning a
// new Script to `run` keeps the pointer valid.
Script* script = nullptr;
// Stands for the image the engine hands out with each card. Only its address matters: FreeImage
// counts a release when it gets this pointer back.
uint8_t engineImage[4];

int32_t Initialize(const char*, OcrCancelProc, OcrProgressProc, void*, void*) {
  ++script->inits;
  return script->initResult;
}
int32_t Recognise(CardField* fields, uint16_t* count, uint8_t** outImage, uint16_t*, uint16_t*,
                  int32_t*, float*, uint8_t* image, int32_t width, int32_t height, int32_t) {
  // Thrown before anything is recorded, so a throwing call leaves `calls` and `lastImage` as they
  // were.
  if (script->throwOnRecognise) throw std::runtime_error("engine");
  script->countsGiven.push_back(*count);
  // One grey byte per pixel, with no padding between rows.
  script->lastImage.assign(image, image + width * height);
  const size_t call = static_cast<size_t>(script->calls++);
  // The conditional yields a temporary copy in both cases; binding it to a const reference keeps
  // it alive to the end of the function.
  const auto& card = call < script->cards.size() ? script->cards[call] : std::vector<Field>{};
  // `count` comes in as the room in `fields`, so no more records than that are written. On return
  // it holds the scripted size, which may be larger: with room for 36 and 40 scripted fields it
  // says 40, and the caller has to limit its own reading.
  for (size_t k = 0; k < card.size() && k < *count; ++k) {
    std::memset(&fields[k], 0, sizeof(CardField));
    fields[k].type = card[k].type;
    // Copies two bytes per UTF-16 unit and no terminator; the zeroed record supplies it. The
    // length is not checked, so scripted text has to fit the record's field.
    std::memcpy(fields[k].text, card[k].text.data(), card[k].text.size() * 2);
  }
  *count = static_cast<uint16_t>(card.size());
  *outImage = engineImage;
  return 0;
}
void FreeImage(uint8_t* image) {
  if (image == engineImage) ++script->freedImages;
}
int32_t UnInitialize() {
  ++script->releases;
  return 0;
}
int IdInit(const char*) {
  ++script->inits;
  return script->initResult;
}
// Checks that the caller passes the whole image as an inclusive rectangle, so an 8 by 6 image has
// right 7 and bottom 5. The same `idResult` is returned for both sides; only `side` tells the
// caller which fields to use.
int IdBoth(const unsigned char* bgr, int width, int height, int type, int, int, int right,
           int bottom, int* side, IdCardResult* result) {
  EXPECT_EQ(type, 2);
  EXPECT_EQ(right, width - 1);
  EXPECT_EQ(bottom, height - 1);
  script->lastImage.assign(bgr, bgr + width * height * 3);
  const size_t call = static_cast<size_t>(script->calls++);
  *side = call < script->sides.size() ? script->sides[call] : 0;
  *result = script->idResult;
  return 0;
}
void IdExit() { ++script->releases; }

void Progress(int percent) { script->progress.push_back(percent); }
// Answers 1 on exactly one poll, the one whose zero-based number equals `cancelAt`.
int Cancel() { return script->polls++ == script->cancelAt ? 1 : 0; }

using cardgrid::ReadGrid;
using cardgrid::Slurp;

// Swaps the process-wide engine table, model folder and callbacks for scripted ones before each
// test and puts them back or clears them afterwards, so that tests do not affect one another.
class CardCalls : public testing::Test {
 protected:
  void SetUp() override {
    script = &run;
    ocr::CardEngines() = {Initialize, Recognise, FreeImage, UnInitialize, IdInit, IdBoth, IdExit};
    // The calls refuse to run while this folder is empty. The scripted engines ignore the path, so
    // any non-empty one will do.
    ocr::State().cardModelFolder = dir.path() + "/";
    TQOCRSetCallBack70(Cancel, Progress);
  }
  void TearDown() override {
    ocr::CardEngines() = ocr::LinkedCardEngines();
    ocr::State().cardModelFolder.clear();
    TQOCRSetCallBack70(nullptr, nullptr);
    script = nullptr;
  }
  // A 24-bit (or 8-bit grey) card image file.
  std::string Image(const std::string& name, bool grey = false) {
    QImage image(8, 6, grey ? QImage::Format_Grayscale8 : QImage::Format_RGB888);
    // Red 30, green 60 and blue 90 differ, so a test can tell the channel order from the bytes.
    // Their mean is 60.
    image.fill(QColor(30, 60, 90));
    const std::string path = dir.path() + "/" + name;
    EXPECT_TRUE(image.save(QString::fromStdString(path), "PNG"));
    return path;
  }
  // Takes the names by value because the export wants writable `char*`; the copies outlive the
  // call that uses their pointers.
  int NameCards(std::vector<std::string> files, const std::string& output) {
    std::vector<char*> list;
    for (auto& f : files) list.push_back(f.data());
    std::string out = output;
    return TQOCRMultiNameCard70(static_cast<int>(list.size()), list.data(), out.data());
  }
  int IdCards(std::vector<std::string> files, const std::string& output) {
    std::vector<char*> list;
    for (auto& f : files) list.push_back(f.data());
    std::string out = output;
    return TQOCRMultiIDCard70(static_cast<int>(list.size()), list.data(), out.data());
  }
  std::string Out(const std::string& name) { return dir.path() + "/" + name; }
  Script run;
  testsupport::TempDir dir;
};

TEST_F(CardCalls, BusinessCardsFillOneRowEachIntoTheTextTable) {
  // The two type 8 fields are apart on purpose: they must join in one cell, in the engine's order,
  // each ended by a line break.
  run.cards = {{{8, u"010-1234"}, {0, u"张三"}, {8, u"010-5678"}}, {{0, u"Jane"}, {16, u"x\u20ACy"}}};
  const std::string a = Image("a.png"), b = Image("b.png");
  ASSERT_EQ(NameCards({a, b}, Out("cards.txt")), kOcrOk);
  // Row 0 holds the column titles, so card n stands in row n.
  const auto grid = ReadGrid(Slurp(Out("cards.txt")), 17);
  ASSERT_EQ(grid.size(), 3u);
  EXPECT_EQ(grid[0][0], "姓名\r\n");
  EXPECT_EQ(grid[0][16], "其它\r\n");
  EXPECT_EQ(grid[1][8], "010-1234\r\n010-5678\r\n");
  EXPECT_EQ(grid[1][0], "张三\r\n");
  EXPECT_EQ(grid[2][0], "Jane\r\n");
  EXPECT_EQ(grid[2][16], "x?y\r\n");  // what code page 936 lacks is substituted
  // The first call wrote 3 into the count, yet the second is given 36 again: the room has to be
  // reset before each card.
  EXPECT_EQ(run.countsGiven, (std::vector<uint16_t>{36, 36}));
  EXPECT_EQ(run.freedImages, 2);
  // The engine is started and released once for the whole batch, not per card.
  EXPECT_EQ(run.inits, 1);
  EXPECT_EQ(run.releases, 1);
  // After file i of n the progress is i * 95 / n, rounded down: 1 * 95 / 2 = 47, then 95. The
  // closing 100 follows the output.
  EXPECT_EQ(run.progress, (std::vector<int>{47, 95, 100}));
}

TEST_F(CardCalls, CardWithoutFieldsTakesNoRowAndReportsNothing) {
  run.cards = {{{0, u"A"}}, {}, {{0, u"C"}}};
  ASSERT_EQ(NameCards({Image("a.png"), Image("b.png"), Image("c.png")}, Out("c.txt")), kOcrOk);
  const auto grid = ReadGrid(Slurp(Out("c.txt")), 17);
  ASSERT_EQ(grid.size(), 3u);
  EXPECT_EQ(grid[2][0], "C\r\n");
  // The missing value is 2 * 95 / 3 = 63, the empty second card's. The third still reports 95,
  // because the percentage follows the file's position and not the number of rows.
  EXPECT_EQ(run.progress, (std::vector<int>{31, 95, 100}));
}

TEST_F(CardCalls, RecordsOutsideTheColumnsOrTheArrayAreLeftOut) {
  // 40 records against room for 36: the last four do not fit, and two of the others get types just
  // outside 0 to 16. That leaves 36 - 2 = 34 lines in column 15.
  std::vector<Field> many(40, Field{15, u"1"});
  many[0] = {17, u"bad type"};
  many[1] = {-1, u"bad type"};
  run.cards = {many};
  ASSERT_EQ(NameCards({Image("a.png")}, Out("c.txt")), kOcrOk);
  const auto grid = ReadGrid(Slurp(Out("c.txt")), 17);
  ASSERT_EQ(grid.size(), 2u);
  std::string ones;
  for (int i = 0; i < 34; ++i) ones += "1\r\n";
  EXPECT_EQ(grid[1][15], ones);
}

TEST_F(CardCalls, GreyImageFromEachDepth) {
  // Cards without fields still make a successful call, as their images could be read; only the
  // grey image handed to the engine matters here.
  run.cards = {{}, {}, {}};
  // Nine pixels need a second byte in each one-bit row, so a mistake in bit order or row padding
  // would show.
  QImage mono(9, 2, QImage::Format_Mono);
  mono.setColorTable({qRgb(255, 255, 255), qRgb(0, 0, 0)});
  mono.fill(0);
  mono.setPixel(0, 0, 1);
  mono.setPixel(8, 1, 1);
  const std::string bmp = dir.path() + "/m.bmp";
  ASSERT_TRUE(mono.save(QString::fromStdString(bmp), "BMP"));
  ASSERT_EQ(NameCards({bmp}, Out("c.txt")), kOcrOk);
  std::vector<uint8_t> expected(18, 255);
  // Pixel (8, 1) is at 1 * 9 + 8 = 17, the last byte: rows run top to bottom without padding,
  // although a BMP pads its rows.
  expected[0] = expected[17] = 0;
  EXPECT_EQ(run.lastImage, expected);
  ASSERT_EQ(NameCards({Image("c.png")}, Out("c.txt")), kOcrOk);
  // The grey value 60 fits the mean of 30, 60 and 90; the usual luma weights would give about 54.
  EXPECT_EQ(run.lastImage, std::vector<uint8_t>(48, 60));
  ASSERT_EQ(NameCards({Image("g.png", true)}, Out("c.txt")), kOcrOk);
  // Only the size, 8 * 6, is checked, because Qt picks the grey level when it fills the image.
  EXPECT_EQ(run.lastImage.size(), 48u);
}

TEST_F(CardCalls, IdCardSidesPairIntoRows) {
  const char16_t name[] = u"王五";
  std::memcpy(run.idResult.name, name, 4);
  run.idResult.nameLen = 2;
  // The claimed length is far beyond the field, which is filled to its end, so a read past it
  // would show as extra text in the cell.
  run.idResult.sexLen = 1000;  // clamped to the field
  for (auto& unit : run.idResult.sex) unit = u'M';
  // A negative length counts as empty: the cell stays without text and without a line break.
  run.idResult.nationLen = -5;
  run.idResult.birthYear[0] = u'Y';
  run.idResult.birthYearLen = 1;
  run.idResult.authority[0] = u'A';
  run.idResult.authorityLen = 1;
  // Side 1 opens a row and side 2 completes the row before it, so three images give two card rows
  // under the titles.
  run.sides = {1, 2, 1};
  ASSERT_EQ(IdCards({Image("f.png"), Image("b.png"), Image("f2.png")}, Out("ids.txt")), kOcrOk);
  auto grid = ReadGrid(Slurp(Out("ids.txt")), 8);
  ASSERT_EQ(grid.size(), 3u);
  EXPECT_EQ(grid[0][7], "有效期限\r\n");
  EXPECT_EQ(grid[1][0], "王五\r\n");
  EXPECT_EQ(grid[1][1], "MMMMM\r\n");
  EXPECT_EQ(grid[1][2], "");
  // The parts of the birth date are joined by dashes even when the later ones are empty.
  EXPECT_EQ(grid[1][3], "Y--\r\n");
  EXPECT_EQ(grid[1][6], "A\r\n");
  EXPECT_EQ(grid[2][0], "王五\r\n");
  // The engine returned the authority for this front too, but that field is taken from a back side
  // only.
  EXPECT_EQ(grid[2][6], "");
  EXPECT_EQ(run.progress, (std::vector<int>{31, 63, 95, 100}));
  // The colour image: blue, green, red.
  ASSERT_GE(run.lastImage.size(), 3u);
  EXPECT_EQ((std::vector<uint8_t>(run.lastImage.begin(), run.lastImage.begin() + 3)),
            (std::vector<uint8_t>{90, 60, 30}));

  run = Script{};
  run.idResult.authority[0] = u'A';
  run.idResult.authorityLen = 1;
  // A back side with no front before it opens its own row, with the front's six columns empty.
  run.sides = {2};
  // A grey image has no colour image: skipped before the engine, silently.
  ASSERT_EQ(IdCards({Image("g.png", true), Image("b.png")}, Out("ids.txt")), kOcrOk);
  grid = ReadGrid(Slurp(Out("ids.txt")), 8);
  ASSERT_EQ(grid.size(), 2u);
  for (int c = 0; c < 6; ++c) EXPECT_EQ(grid[1][c], "") << c;
  EXPECT_EQ(grid[1][6], "A\r\n");
  EXPECT_EQ(run.calls, 1);
  // The skipped grey file reports no 47; the second file of two reports 95.
  EXPECT_EQ(run.progress, (std::vector<int>{95, 100}));
}

// A picture whose header claims more pixels than any reader decodes is
// skipped like an unreadable one; the files after it are read.
TEST_F(CardCalls, PictureClaimingAGiantSizeIsSkippedAndTheBatchGoesOn) {
  QImage image(90, 54, QImage::Format_RGB888);
  image.fill(QColor(30, 60, 90));
  const std::string jpeg = Out("card.jpg");
  ASSERT_TRUE(image.save(QString::fromStdString(jpeg), "JPG"));
  const std::string bomb = Out("bomb.jpg");
  // The header now claims 600 million pixels, while the data is still that of the small picture.
  testsupport::WriteFile(bomb, testsupport::JpegClaiming(testsupport::ReadFile(jpeg), 30000, 20000));
  run.cards = {{{0, u"A"}}};
  ASSERT_EQ(NameCards({bomb, jpeg}, Out("c.txt")), kOcrOk);
  // Had the first file reached the engine, it would have used up the only scripted card and the
  // count would be 2.
  EXPECT_EQ(run.calls, 1);
  EXPECT_EQ(ReadGrid(Slurp(Out("c.txt")), 17).size(), 2u);
  run = Script{};
  run.idResult.authority[0] = u'A';
  run.idResult.authorityLen = 1;
  run.sides = {2};
  ASSERT_EQ(IdCards({bomb, jpeg}, Out("ids.txt")), kOcrOk);
  EXPECT_EQ(run.calls, 1);
  EXPECT_EQ(ReadGrid(Slurp(Out("ids.txt")), 8).size(), 2u);
}

TEST_F(CardCalls, CancelAndExceptionsReleaseTheEngineAndWriteNothing) {
  run.cards = {{{0, u"A"}}, {{0, u"B"}}};
  // The first poll cancels. One recognise call is counted, so the poll comes after a card has been
  // read and before the next one.
  run.cancelAt = 0;
  EXPECT_EQ(NameCards({Image("a.png"), Image("b.png")}, Out("c.txt")), kOcrCancelled);
  EXPECT_EQ(run.releases, 1);
  EXPECT_EQ(run.calls, 1);
  run.sides = {1};
  // Both counters restart so that the first scripted side and the first poll match again;
  // `releases` keeps adding up over the three runs.
  run.calls = run.polls = 0;
  EXPECT_EQ(IdCards({Image("a.png")}, Out("c.txt")), kOcrCancelled);
  EXPECT_EQ(run.releases, 2);
  // `polls` has already passed `cancelAt`, so the cancelled code here comes from the exception,
  // which is reported the same way.
  run.throwOnRecognise = true;
  EXPECT_EQ(NameCards({Image("a.png")}, Out("c.txt")), kOcrCancelled);
  EXPECT_EQ(run.releases, 3);
  EXPECT_FALSE(std::filesystem::exists(Out("c.txt")));
}

TEST_F(CardCalls, RefusalsComeBeforeAnyEngineCall) {
  const std::string a = Image("a.png");
  std::string out = Out("c.txt");
  EXPECT_EQ(TQOCRMultiNameCard70(-1, nullptr, out.data()), kOcrBadArgument);
  EXPECT_EQ(TQOCRMultiIDCard70(1, nullptr, out.data()), kOcrBadArgument);
  EXPECT_EQ(NameCards({a}, Out("c.doc")), kOcrUnknownOutput);
  EXPECT_EQ(IdCards({a}, Out("c")), kOcrUnknownOutput);
  ocr::State().cardModelFolder.clear();
  EXPECT_EQ(NameCards({a}, out), kOcrNotReady);
  EXPECT_EQ(IdCards({a}, out), kOcrNotReady);
  EXPECT_EQ(run.inits, 0);
  ocr::State().cardModelFolder = dir.path() + "/";
  // An engine that failed to start is not released: two starts are counted below and no release.
  run.initResult = -1002;
  EXPECT_EQ(NameCards({a}, out), kOcrNotReady);
  EXPECT_EQ(IdCards({a}, out), kOcrNotReady);
  EXPECT_EQ(run.inits, 2);
  EXPECT_EQ(run.releases, 0);
  // A batch of which no file can be read (a null name, a file that is not
  // an image, a missing one) fails as a single file does and writes
  // nothing; the engine is released.
  run.initResult = 0;
  const std::string text = dir.path() + "/notes.png", missing = dir.path() + "/missing.jpg";
  { std::ofstream(text) << "not a picture"; }
  std::vector<std::string> names{text, missing};
  // The pointers refer into `names`, which must not change while the list is in use.
  std::vector<char*> list{nullptr, names[0].data(), names[1].data()};
  EXPECT_EQ(TQOCRMultiNameCard70(3, list.data(), out.data()), kOcrInputUnreadable);
  EXPECT_EQ(TQOCRMultiIDCard70(3, list.data(), out.data()), kOcrInputUnreadable);
  EXPECT_FALSE(std::filesystem::exists(out));
  EXPECT_EQ(run.calls, 0);
  // One release for each of the two failed batches, although no card reached the engine.
  EXPECT_EQ(run.releases, 2);
  // With one readable card among them, the table holds that card.
  run.cards = {{{0, u"A"}}};
  list.push_back(const_cast<char*>(a.c_str()));
  EXPECT_EQ(TQOCRMultiNameCard70(4, list.data(), out.data()), kOcrOk);
  const auto grid = ReadGrid(Slurp(out), 17);
  ASSERT_EQ(grid.size(), 2u);
  EXPECT_EQ(grid[1][0], "A\r\n");
  // An output folder that does not exist.
  EXPECT_EQ(NameCards({a}, dir.path() + "/none/c.txt"), kOcrOutputNotWritten);
}

TEST(CardTablePage, RowsStandBelowTallerRows) {
  ocr::CardGrid grid(ocr::NameCardColumns());
  const int first = grid.AddRow(), second = grid.AddRow();
  grid.Append(first, 8, "010");
  grid.Append(first, 8, "020");
  // The literal is split because a hex escape takes in following hex digits: unsplit, "ab" would
  // become part of the second escape.
  grid.Append(second, 0, "\xD5\xC5" "ab");  // one two-byte character and two letters
  DocPage* page = ocr::BuildCardTablePage(grid);
  ASSERT_NE(page, nullptr);
  ASSERT_EQ(page->itemCount, 1);
  ASSERT_EQ(page->items[0].type, kDocItemTable);
  const auto& table = *static_cast<const DocTable*>(page->items[0].object);
  // Column widths in units of 80, plus 2 for the border: the units add up to 80, giving 6402.
  const int width = (3 + 3 + 3 + 7 + 7 + 6 + 6 + 3 + 5 + 5 + 5 + 5 + 6 + 6 + 4 + 3 + 3) * 80 + 2;
  EXPECT_EQ(table.width, width);
  // The title row, the first card's row of two lines and the second card's row of one line, at 80
  // per line.
  EXPECT_EQ(table.height, 80 + 160 + 80);
  EXPECT_EQ(page->width, width + 8);
  EXPECT_EQ(page->height, 320 + 8);
  EXPECT_EQ(page->dpi, 300);
  ASSERT_EQ(table.cellCount, 17 * 3);
  // Cells are stored row by row, so a cell is at row * 17 + column; this is row 1, column 8.
  const DocTableCell& phone = table.cells[17 + 8];
  EXPECT_EQ(phone.cellHeight, 160);
  EXPECT_EQ(phone.y, 82);
  // The sum includes the cell's own 5 units: `x` is near its right edge, at 43 * 80 - 2 = 3438.
  // The text's left edge is therefore found by going back one cell width, 3438 + 2 - 400 = 3040.
  EXPECT_EQ(phone.x, (3 + 3 + 3 + 7 + 7 + 6 + 6 + 3 + 5) * 80 - 2);
  EXPECT_EQ(phone.cellWidth, 400);
  ASSERT_EQ(phone.hasText, 1);
  EXPECT_STREQ(phone.text->text, "010\r\n020\r\n");
  EXPECT_EQ(phone.text->lineCount, 2);
  // The text box is 4 smaller than its cell in both directions.
  EXPECT_EQ(phone.text->height, 156);
  EXPECT_EQ(phone.text->width, 396);
  EXPECT_EQ(phone.text->left, phone.x + 2 - 400);
  EXPECT_EQ(phone.text->top, 84);
  const DocTableCell& empty = table.cells[17];
  EXPECT_EQ(empty.hasText, 0);
  EXPECT_EQ(empty.text, nullptr);
  // An empty cell still takes the height of the tallest cell in its row.
  EXPECT_EQ(empty.cellHeight, 160);
  const DocTableCell& name = table.cells[34];
  // The titles (80) and the taller first row (160) stand above it, plus the border of 2.
  EXPECT_EQ(name.y, 2 + 240);
  // The two-byte character counts once, then two letters and the line break's two characters: 1 +
  // 2 + 2 = 5.
  EXPECT_EQ(name.text->charCount, 5);
  EXPECT_EQ(name.text->lineCount, 1);
  EXPECT_EQ(name.text->fontCode, 21);
  ocr::DocPageFree(page);
}

}  // namespace
