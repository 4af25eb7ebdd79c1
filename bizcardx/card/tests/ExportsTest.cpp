// The seven exports: initialisation and its refusals, languages, the card
// and block pipelines with scripted stages, output image release.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <cstdio>
#include <string>
#include <vector>

#include "EngineFixture.h"
#include "card/FieldModel.h"
#include "card/ImageConvert.h"
#include "card/ReleaseMarker.h"
#include "seam/EngineState.h"
#include "seam/ModelFile.h"
#include "testsupport/CardRenderer.h"
#include "win/codepage.h"

namespace cardtest {
namespace {

// Scripted stages see and do what the test sets here.
LatinLangDesc g_request{};
int g_loaderResult = 0;
int g_classifyCalls = 0;
std::vector<std::pair<int, std::string>> g_records;  // type, GBK text
uint8_t g_orientation = 255;
std::vector<ScriptedLine> g_chars;
std::vector<int> g_progress;
// Number of progress reports after which cancelling begins; a negative value never cancels.
int g_cancelAfter = -1;
int32_t g_classifyResult = 0;

// Keeps the request for the test to inspect and returns the scripted code in place of loading
// anything.
int32_t CapturingLoader(const char*, LatinLangDesc request) {
  g_request = request;
  return g_loaderResult;
}

// Writes one record per entry of g_records, setting only type and text. Text goes in as GBK and
// the export hands it back as UTF-16. The field is cleared first, so text shorter than the field
// ends in a zero.
int32_t ScriptedClassifier(CharBuffer* result, CardField* fields, uint16_t* count, const CardBox*,
                           int16_t, int16_t, int32_t) {
  ++g_classifyCalls;
  *count = 0;
  for (const auto& [type, text] : g_records) {
    CardField& f = fields[(*count)++];
    f.type = type;
    std::memset(f.text, 0, sizeof f.text);
    std::memcpy(f.text, text.data(), text.size());
  }
  return g_classifyResult;
}

int32_t ScriptedRecogniser(CardRun& run, CharBuffer* result, uint8_t* orientation, int, int, LineImage*,
                           int count) {
  *orientation = g_orientation;
  // The block and card exports must pass at least one line image, even though the script ignores
  // its pixels.
  if (count < 1) return kCardBadArgument;
  // Same end points as the real stage's 60 to 90 range, without the steps between.
  run.Progress(60);
  run.Progress(90);
  // With no scripted characters the stage reports that nothing was read and leaves the result
  // unfilled.
  if (g_chars.empty()) return kCardNoCharacter;
  FillCharBuffer(result, g_chars);
  return 0;
}

void RecordProgress(int32_t p) { g_progress.push_back(p); }
// Counts the reports in g_progress, so it works only when RecordProgress is installed too. With
// g_cancelAfter at 0 it cancels at the first query; with 3 it cancels once three reports are in.
int32_t CancelAfter() { return g_cancelAfter >= 0 && static_cast<int>(g_progress.size()) >= g_cancelAfter; }

// Reads up to the first zero code unit, so it suits only records whose text has been converted to
// UTF-16.
std::u16string Text16(const CardField& f) { return reinterpret_cast<const char16_t*>(f.text); }

class ExportsTest : public EngineTest {
 protected:
  // The scripted values are globals and outlive a test, so each test starts by resetting them.
  void SetUp() override {
    EngineTest::SetUp();
    g_request = {};
    g_loaderResult = 0;
    g_classifyCalls = 0;
    g_records.clear();
    g_orientation = 255;
    g_chars.clear();
    g_progress.clear();
    g_cancelAfter = -1;
    g_classifyResult = 0;
  }
  // Installs the cancel and progress callbacks together, since the cancel decision depends on the
  // recorded reports.
  void Ready() {
    ASSERT_EQ(Card50_Initialize(ModelFolder().c_str(), CancelAfter, RecordProgress, nullptr, nullptr), 0);
  }
  // Runs the card export with local outputs and copies out those the caller asked for. A caller
  // that passes out takes over the image and must release it when it differs from the input
  // pixels; otherwise it is released here.
  int32_t RunCard(cv::Mat& grey, std::vector<CardField>& fields, uint16_t* count,
                  uint8_t** out = nullptr, uint16_t* ow = nullptr, uint16_t* oh = nullptr,
                  int32_t* angle = nullptr, float* scale = nullptr) {
    uint8_t* o = nullptr;
    uint16_t w = 0, h = 0;
    int32_t a = 0;
    float s = 0;
    const int32_t rc = Card50_RecogniseSingleCardN(fields.data(), count, &o, &w, &h, &a, &s,
                                                   grey.data, grey.cols, grey.rows, 1);
    // A card that needs no turning comes back as the input buffer, which belongs to the cv::Mat
    // and must not go to Card50_FreeImage.
    if (out) *out = o; else if (o != grey.data) Card50_FreeImage(o);
    if (ow) *ow = w;
    if (oh) *oh = h;
    if (angle) *angle = a;
    if (scale) *scale = s;
    return rc;
  }
};

TEST_F(ExportsTest, InitialisationRefusesBadFoldersAndFiles) {
  const std::string good = ModelFolder();
  EXPECT_EQ(Card50_Initialize(nullptr, nullptr, nullptr, nullptr, nullptr), kCardBadArgument);
  // 256 characters are refused as an argument. The next folder, 254 letters and a slash, makes
  // 255: it passes the length check and fails only because no model is found there.
  EXPECT_EQ(Card50_Initialize(std::string(256, 'a').c_str(), nullptr, nullptr, nullptr, nullptr),
            kCardBadArgument);
  EXPECT_EQ(Card50_Initialize((std::string(254, 'a') + "/").c_str(), nullptr, nullptr, nullptr, nullptr),
            kCardModelMissing);
  // No separator is added: the folder's last component joins the file name.
  const std::string bare = dir_.path();
  EXPECT_EQ(Card50_Initialize(bare.c_str(), nullptr, nullptr, nullptr, nullptr), kCardModelMissing);
  // The prefix "sub" is glued to every file name, giving subTQCardreader.db and its Latin
  // companions, and the same prefix is then passed as the folder.
  WriteFile(dir_ / "subTQCardreader.db", ModelFileWith(StarterFieldModel()));
  WriteLatinFiles(dir_ / "sub");
  EXPECT_EQ(Card50_Initialize((dir_ / "sub").c_str(), nullptr, nullptr, nullptr, nullptr), 0);
  Card50_UnInitialize();

  // Shorter than the sections and the field model's header.
  std::vector<uint8_t> shortFile(kFieldModelOffset + kFieldModelHeaderBytes - 1, 0);
  WriteFile(dir_ / kCardModelFileName, shortFile);
  // good names the same directory, so this call reads the shortened file just written over the
  // starter model.
  EXPECT_EQ(Card50_Initialize(good.c_str(), nullptr, nullptr, nullptr, nullptr), kCardBadArgument);
  EXPECT_EQ(ModelBlock, nullptr);
}

// Each case damages one word of a valid section. Initialisation must fail with the memory code and
// leave the block, the field model and the section table null, so nothing points into a released
// block.
TEST_F(ExportsTest, FieldModelLeavingTheFileFailsAndKeepsNothing) {
  const std::vector<uint8_t> section = StarterFieldModel();
  struct Case {
    const char* what;
    // Index of a 32-bit word in the section; PutWord gets it times 4.
    size_t word;
    uint32_t value;
  };
  const Case cases[] = {
      {"list offset past the end", 4 + 2 * 25, static_cast<uint32_t>(section.size())},
      {"list count past the end", 4 + 2 * 25 + 1, 1000},
      {"table total past the end", 1, 1000},
      {"table 3 count past the end", 209, 50},
  };
  for (const Case& c : cases) {
    // A fresh copy per case keeps one damaged word from hiding the next.
    std::vector<uint8_t> bad = section;
    PutWord(bad, 4 * c.word, c.value);
    WriteFile(dir_ / kCardModelFileName, ModelFileWith(bad));
    EXPECT_EQ(Card50_Initialize((dir_.path() + "/").c_str(), nullptr, nullptr, nullptr, nullptr),
              kCardNoMemory)
        << c.what;
    EXPECT_EQ(ModelBlock, nullptr) << c.what;
    EXPECT_EQ(Card_FieldModel, nullptr) << c.what;
    EXPECT_EQ(Card_ModelSections[0], nullptr) << c.what;
  }
  // An entry whose size byte cannot hold its codes.
  std::vector<uint8_t> bad = section;
  bad[kFieldModelHeaderBytes + 4] = 7;
  WriteFile(dir_ / kCardModelFileName, ModelFileWith(bad));
  EXPECT_EQ(Card50_Initialize((dir_.path() + "/").c_str(), nullptr, nullptr, nullptr, nullptr),
            kCardNoMemory);

  // Recognition after a failed initialisation is refused.
  std::vector<CardField> fields(kCardMaxFields);
  // A non-zero start shows that the refused call clears the count.
  uint16_t count = 7;
  cv::Mat card = RenderCard({});
  EXPECT_EQ(RunCard(card, fields, &count), kCardBadArgument);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(Card50_RecogniseBlockN(fields.data(), &count, card.data, card.cols, card.rows, 1,
                                   CardBlockRectOf(0, 0, 10, 10)),
            kCardBadArgument);
}

TEST_F(ExportsTest, InitialisationBindsSectionsAndUninitialisationClears) {
  Ready();
  ASSERT_NE(ModelBlock, nullptr);
  EXPECT_EQ(Card_ModelSections[0], ModelBlock);
  EXPECT_EQ(Card_ModelSections[5], ModelBlock + 0x15C81C);
  EXPECT_EQ(Card_ModelSections[7], ModelBlock + 0x17C01C);
  // The binder returns the offset just past the bound sections, where the field model begins; the
  // check on sectionBase below uses the same offset.
  EXPECT_EQ(Card_BindModelSections(), 0x17E72C);
  ASSERT_NE(Card_FieldModel, nullptr);
  EXPECT_EQ(Card_FieldModel->tables[0].sectionBase, ModelBlock + 0x17E72C);
  EXPECT_EQ(Card50_UnInitialize(), 0);
  // A second call finds nothing left to release and still succeeds.
  EXPECT_EQ(Card50_UnInitialize(), 0);
  EXPECT_EQ(ModelBlock, nullptr);
  EXPECT_EQ(Card_FieldModel, nullptr);
  EXPECT_EQ(Card_ModelSections[7], nullptr);
  EXPECT_EQ(Card_ProgressProc, nullptr);
  EXPECT_EQ(Card_CancelProc, nullptr);
}

// Initialisation reads the language in force at that moment, so it is set first. Language 19 asks
// for one dictionary, code 104, while 16 asks for none.
TEST_F(ExportsTest, LatinLanguageAsksForItsDictionary) {
  Card_Stages().loadLatinDictionaries = CapturingLoader;
  const std::string folder = ModelFolder();
  Card50_SetLang(19);
  ASSERT_EQ(Card50_Initialize(folder.c_str(), nullptr, nullptr, nullptr, nullptr), 0);
  EXPECT_EQ(g_request.count, 1);
  EXPECT_EQ(g_request.codes[0], 104);
  EXPECT_STREQ(g_request.folders[0], folder.c_str());
  EXPECT_STREQ(Card_DictionaryName(104), "tqgrn20.db");
  Card50_SetLang(16);
  // Initialising again without uninitialising in between is allowed.
  ASSERT_EQ(Card50_Initialize(folder.c_str(), nullptr, nullptr, nullptr, nullptr), 0);
  EXPECT_EQ(g_request.count, 0);
  // A failing loader turns into the memory code, and the model block already loaded is given up
  // with it.
  g_loaderResult = 1;
  EXPECT_EQ(Card50_Initialize(folder.c_str(), nullptr, nullptr, nullptr, nullptr), kCardNoMemory);
  EXPECT_EQ(ModelBlock, nullptr);
}

TEST_F(ExportsTest, SetLangWords) {
  EXPECT_EQ(Card50_SetLang(16), 0);
  // 255 is accepted and stored as it is, with the script mode at 16.
  EXPECT_EQ(Card50_SetLang(255), 0);
  EXPECT_EQ(Card_LanguageCode, 255);
  EXPECT_EQ(Card_ScriptMode, 16);
  EXPECT_EQ(Card50_SetLang(2), kCardBadLanguage);
  EXPECT_EQ(Card50_SetLang(27), kCardBadLanguage);
  // The refused 2 and 27 leave the earlier language in place.
  EXPECT_EQ(Card_LanguageCode, 255);
  EXPECT_EQ(Card50_SetLang(1), 0);
  EXPECT_EQ(Card_LanguageCode, 1);
  EXPECT_EQ(Card_ScriptMode, 0);
  EXPECT_EQ(Card50_SetLang(26), 0);
  EXPECT_EQ(Card_ScriptMode, 16);
}

// The text ends in a compile date and time, so the test checks its shape and ranges rather than
// exact values.
TEST_F(ExportsTest, VersionTextAndOrdinals) {
  const std::string v = Card50_GetVersion();
  const size_t at = v.find(" R1361 compiled: ");
  ASSERT_NE(at, std::string::npos) << v;
  EXPECT_GT(at, 0u);
  char month[4] = {};
  int day = 0, year = 0, hh = 0, mm = 0, ss = 0;
  // The marker " R1361 compiled: " is 17 characters long, so parsing starts right at the month.
  EXPECT_EQ(std::sscanf(v.c_str() + at + 17, "%3s %d %d %d:%d:%d", month, &day, &year, &hh, &mm, &ss), 6)
      << v;
  EXPECT_TRUE(day >= 1 && day <= 31 && year > 2000 && hh < 24 && mm < 60 && ss < 61) << v;
  EXPECT_STREQ(kCard50Ordinals[3].name, "Card50_RecogniseSingleCardN");
  // The array counts from 0 and the ordinals from 1, so entry 5 has ordinal 6.
  EXPECT_EQ(kCard50Ordinals[5].ordinal, 6);
}

TEST_F(ExportsTest, CardRunsClassificationWhenNothingWasReadAndReportsProgress) {
  Ready();
  Card_Stages().classifyFields = ScriptedClassifier;
  cv::Mat card = RenderCard({});
  std::vector<CardField> fields(kCardMaxFields);
  uint16_t count = 9;
  uint8_t* out = nullptr;
  uint16_t ow = 0, oh = 0;
  int32_t angle = 1;
  float scale = 0;
  EXPECT_EQ(RunCard(card, fields, &count, &out, &ow, &oh, &angle, &scale), 0);
  // Classification runs once even with no text to sort, and its empty result is a success with
  // count 0.
  EXPECT_EQ(g_classifyCalls, 1);
  EXPECT_EQ(count, 0);
  // A straight grey card comes back as the caller's own image.
  EXPECT_EQ(out, card.data);
  EXPECT_EQ(angle, 0);
  EXPECT_FLOAT_EQ(scale, 1.0f);
  // Line recognition reports 60 to 90 as it passes the thirds of its lines.
  EXPECT_THAT(g_progress,
              ::testing::ElementsAre(0, 10, 20, 30, 35, 45, 50, 60, 70, 80, 90, 100));
  // The classification's own code is what the card returns.
  g_classifyResult = kCardUnsupported;
  EXPECT_EQ(RunCard(card, fields, &count), kCardUnsupported);
  EXPECT_EQ(g_classifyCalls, 2);
}

TEST_F(ExportsTest, CancelStopsBothExportsWithNoRecords) {
  Ready();
  cv::Mat card = RenderCard({});
  std::vector<CardField> fields(kCardMaxFields);
  uint16_t count = 5;
  // Zero reports are enough, so the run is cancelled at its first query; the count of 5 must come
  // back as 0.
  g_cancelAfter = 0;
  EXPECT_EQ(RunCard(card, fields, &count), kCardCancelled);
  EXPECT_EQ(count, 0);
  count = 5;
  EXPECT_EQ(Card50_RecogniseBlockN(fields.data(), &count, card.data, card.cols, card.rows, 1,
                                   CardBlockRectOf(100, 100, 400, 200)),
            kCardCancelled);
  EXPECT_EQ(count, 0);
  // A cancel half-way through preprocessing.
  g_progress.clear();
  // In a full run the third report is 20, so the cancel takes hold after recognition work has
  // begun but well before any line is read.
  g_cancelAfter = 3;
  EXPECT_EQ(RunCard(card, fields, &count), kCardCancelled);
}

TEST_F(ExportsTest, SmallImagesAndOneLineCards) {
  Ready();
  std::vector<CardField> fields(kCardMaxFields);
  uint16_t count = 0;
  // cv::Mat takes rows first, so this image is 50 wide and 200 high.
  cv::Mat tiny(200, 50, CV_8UC1, cv::Scalar(200));
  EXPECT_EQ(RunCard(tiny, fields, &count), kCardBadArgument);
  // A side past 16 bits would wrap to a small one: refused.
  uint8_t* out = nullptr;
  uint16_t ow = 0, oh = 0;
  int32_t angle = 0;
  float scale = 0;
  cv::Mat square(200, 200, CV_8UC1, cv::Scalar(200));
  // 65736 cut to 16 bits is 200, the true width of the buffer, so a wrapped value would look like
  // a valid image.
  EXPECT_EQ(Card50_RecogniseSingleCardN(fields.data(), &count, &out, &ow, &oh, &angle, &scale,
                                        square.data, 65536 + 200, 200, 1),
            kCardBadArgument);
  CardScene scene;
  scene.lines = {"Example Trading Ltd"};
  cv::Mat oneLine = RenderCard(scene);
  // The card export refuses a card with a single line, while the block export below accepts one
  // line.
  EXPECT_EQ(RunCard(oneLine, fields, &count), kCardUnsupported);
  Card_Stages().recogniseLines = ScriptedRecogniser;
  g_chars = {{"Example Trading Co", 20, 30, 10, 16}};
  EXPECT_EQ(Card50_RecogniseBlockN(fields.data(), &count, oneLine.data, oneLine.cols, oneLine.rows,
                                   1, CardBlockRectOf(200, 250, 1100, 450)),
            0);
}

// The banner replaces record 0 only when the last record is the test number and the list is short:
// three records qualify, four do not.
TEST_F(ExportsTest, ReleaseMarkerReplacesRecordZeroOnlyForTheTestNumber) {
  Ready();
  Card_Stages().classifyFields = ScriptedClassifier;
  cv::Mat card = RenderCard({});
  std::vector<CardField> fields(kCardMaxFields);
  uint16_t count = 0;
  g_records = {{4, "Example Ltd"}, {11, "13900000000"}, {11, kReleaseTestNumber}};
  ASSERT_EQ(RunCard(card, fields, &count), 0);
  ASSERT_EQ(count, 3);
  EXPECT_EQ(fields[0].type, 0);
  // The banner is converted from code page 936 like other record text, and each of its 28
  // characters gets class 'A'.
  EXPECT_EQ(Text16(fields[0]), win::ToUtf16(Card_ReleaseBanner(), 936));
  EXPECT_EQ(std::strlen(Card_ReleaseBanner()), 28u);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(fields[0].classes)), std::string(28, 'A'));
  // A real mobile number (and the test number not last) leaves the records.
  g_records = {{4, "Example Ltd"}, {11, kReleaseTestNumber}, {11, "139000000001"}};
  ASSERT_EQ(RunCard(card, fields, &count), 0);
  EXPECT_EQ(fields[0].type, 4);
  EXPECT_EQ(Text16(fields[0]), u"Example Ltd");
  // The last record matches here, yet with four records the first one keeps its type 11.
  g_records.assign(4, {11, kReleaseTestNumber});
  ASSERT_EQ(RunCard(card, fields, &count), 0);
  EXPECT_EQ(fields[0].type, 11);
}

TEST_F(ExportsTest, OrientationTurnsTheOutputImageAndTheFrame) {
  Ready();
  Card_Stages().recogniseLines = ScriptedRecogniser;
  // The scripted recogniser reports the card as lying on its side, which is what makes the export
  // turn the output.
  g_orientation = 1;
  g_chars = {{"Example Trading Co", 20, 30, 10, 16}};
  cv::Mat card = RenderCard({});
  std::vector<CardField> fields(kCardMaxFields);
  uint16_t count = 0;
  uint8_t* out = nullptr;
  uint16_t ow = 0, oh = 0;
  int32_t angle = 0;
  float scale = 0;
  ASSERT_EQ(RunCard(card, fields, &count, &out, &ow, &oh, &angle, &scale), 0);
  EXPECT_EQ(angle, -102943);
  // A quarter turn swaps the sides, so width and height come back as 1200 and 1600.
  EXPECT_EQ(ow, 1200);
  EXPECT_EQ(oh, 1600);
  EXPECT_NE(out, card.data);
  // The recognition frame turned upright is 1200 x 1600 too.
  EXPECT_FLOAT_EQ(scale, 1.0f);
  // The turned image is a separate buffer, and RunCard handed it over because out was passed.
  Card50_FreeImage(out);
}

TEST_F(ExportsTest, FreeImageReleasesOnlyEngineImages) {
  uint8_t own[16] = {};
  Card50_FreeImage(nullptr);
  // A stack buffer and an image already released must both be ignored; the test passes by getting
  // through these calls.
  Card50_FreeImage(own);  // not the engine's: left alone
  uint8_t* out = nullptr;
  uint16_t w = 0, h = 0;
  std::vector<uint8_t> grey(40 * 30, 100);
  ASSERT_EQ(Card_MakeOutputImage(grey.data(), 40, 30, 1, 10000, &out, &w, &h), 0);
  // The image has to be the engine's own allocation, or the two releases below would prove
  // nothing.
  ASSERT_NE(out, grey.data());
  Card50_FreeImage(out);
  Card50_FreeImage(out);  // a second release finds nothing
}

TEST_F(ExportsTest, BlockRectangleMustLieInsideTheImage) {
  Ready();
  cv::Mat img(300, 400, CV_8UC1, cv::Scalar(220));
  std::vector<CardField> fields(kCardMaxFields);
  uint16_t count = 0;
  // Edges are left, top, right, bottom and inclusive. In a 400 x 300 image the last valid right is
  // 399 and the last bottom 299, so 400 and 300 each fail by one; the first two have crossed
  // edges.
  const CardBlockRect bad[] = {CardBlockRectOf(50, 10, 40, 100), CardBlockRectOf(10, 100, 40, 90),
                               CardBlockRectOf(-1, 0, 40, 90), CardBlockRectOf(10, 10, 400, 90),
                               CardBlockRectOf(10, 10, 100, 300)};
  for (const CardBlockRect& r : bad)
    EXPECT_EQ(Card50_RecogniseBlockN(fields.data(), &count, img.data, 400, 300, 1, r), kCardBadArgument);
  // The rectangle lies inside this image, so the refusal comes from the width of 2049 itself.
  cv::Mat wide(100, 2049, CV_8UC1, cv::Scalar(220));
  EXPECT_EQ(Card50_RecogniseBlockN(fields.data(), &count, wide.data, 2049, 100, 1,
                                   CardBlockRectOf(0, 0, 2048, 99)),
            kCardBadArgument);
}

TEST_F(ExportsTest, BlockFallbackRecordAndUntouchedSlots) {
  Ready();
  Card_Stages().recogniseLines = ScriptedRecogniser;
  cv::Mat img(300, 400, CV_8UC1, cv::Scalar(220));
  std::vector<CardField> fields(kCardMaxFields);
  // A marker in the first slot past the two expected records; it must survive both runs.
  fields[2].type = 77;
  uint16_t count = 0;
  // A Latin line and 中文号码 on two lines (no label: a fax label alone
  // would be stripped and leave no record).
  g_chars = {{"Example Trading Co", 20, 30, 10, 16}, {"\xD6\xD0\xCE\xC4\xBA\xC5\xC2\xEB", 50, 30, 16, 16}};
  const CardBlockRect rect = CardBlockRectOf(10, 10, 200, 100);
  ASSERT_EQ(Card50_RecogniseBlockN(fields.data(), &count, img.data, 400, 300, 1, rect), 0);
  EXPECT_EQ(count, 2);
  EXPECT_EQ(Text16(fields[0]), u"Example Trading Co");
  EXPECT_EQ(Text16(fields[1]), u"\u4E2D\u6587\u53F7\u7801");
  EXPECT_EQ(fields[2].type, 77);
  // No field found: the whole text becomes record 0 ("Tel" and 传 = B4 AB).
  g_chars = {{"Tel", 20, 30, 10, 16}, {"\xB4\xAB", 50, 30, 16, 16}};
  // g_records is empty, so classification succeeds with no record and the fallback takes over.
  Card_Stages().classifyFields = ScriptedClassifier;
  ASSERT_EQ(Card50_RecogniseBlockN(fields.data(), &count, img.data, 400, 300, 1,
                                   CardBlockRectOf(10, 10, 200, 100)),
            0);
  ASSERT_EQ(count, 1);
  EXPECT_EQ(fields[0].type, 16);
  // The lines are joined with nothing between them.
  EXPECT_EQ(Text16(fields[0]), u"Tel\u4F20");
  EXPECT_EQ(fields[0].left, 30);
  EXPECT_EQ(fields[0].top, 20);
  // The box covers both lines with inclusive edges. The third letter of "Tel" starts at 50 and is
  // 10 wide, so right is 59; the second line starts at 50 and is 16 high, so bottom is 65. The
  // block's own corner (10, 10) is not added.
  EXPECT_EQ(fields[0].right, 30 + 2 * 10 + 9);
  EXPECT_EQ(fields[0].bottom, 50 + 15);
  EXPECT_EQ(fields[2].type, 77);
}

}  // namespace
}  // namespace cardtest
