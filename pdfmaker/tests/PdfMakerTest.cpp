// PdfMaker end to end: recognised pages checked with qpdf, pdfimages and
// pdftotext; the layout read back from the content streams; bad input and
// failed pictures.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <regex>

#include "DocPageFixture.h"
#include "PdfDocument.h"
#include "ReaderTools.h"
#include "testsupport/TempDir.h"
#include "pdfmaker.h"
#include "engines/imgconv/imgconv.h"
#include "win/dynlib.h"
#include "win/globalmem.h"
#include "win/messagebox.h"
#include "win/strings.h"

namespace pdfmaker {
namespace {

using readers::Quote;
using readers::RunCommand;

class PdfMakerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::create_directories(work_);
    win::SetMessageBoxHook([this](HWND, const std::u16string& text, const std::u16string&, UINT) {
      messages_.push_back(win::Utf16ToUtf8(text));
      return IDOK;
    });
  }
  void TearDown() override { win::SetMessageBoxHook({}); }

  // Names in the private temporary folder: none may outlive a call.
  std::vector<std::string> WorkFiles() const {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::recursive_directory_iterator(work_))
      names.push_back(e.path().string());
    return names;
  }
  std::vector<int> TextYs(const std::string& pdf) const {
    std::vector<int> ys;
    const std::regex tm("1 0 0 1 (-?\\d+) (-?\\d+) Tm");
    for (const std::string& s : readers::FlateStreams(pdf))
      for (auto it = std::sregex_iterator(s.begin(), s.end(), tm); it != std::sregex_iterator();
           ++it) {
        const int y = std::stoi((*it)[2]);
        if (ys.empty() || ys.back() != y) ys.push_back(y);
      }
    return ys;
  }

  testsupport::TempDir dir_;
  std::string work_ = dir_ / "tmp";
  testsupport::ScopedEnv tmpdir_{"TMPDIR", work_};
  std::vector<std::string> messages_;
};

struct Language {
  int letter;
  int fontCode;
  std::vector<std::string> lines;
};

TEST_F(PdfMakerTest, RecognisedPageReadsBackInEveryLanguage) {
  const Language cases[] = {
      {'G', 21, {"扫描仪识别文字", "第二行ABC"}},
      {'B', 21, {"繁體中文測試", "第二行ABC"}},
      {'J', 21, {"日本語のテキスト", "二行目ABC"}},
      {'K', 21, {"한국어 텍스트", "둘째 줄ABC"}},
      {'G', 51, {"Scanned page text", "Second line 123"}},
  };
  for (const Language& c : cases) {
    SCOPED_TRACE(std::string(1, static_cast<char>(c.letter)) + " " + c.lines[0]);
    fixture::DocBuilder b;
    DocPage* page = b.AddPage(2480, 3508);
    b.AddBilevel(page, 300, 1500, 600, 400);
    b.AddText(page, 300, 300, 1800, 300, c.lines, c.letter, 60, {}, c.fontCode);
    const std::string out = dir_ / "page.pdf";
    ASSERT_EQ(PdfMaker(b.First(), out.c_str(), c.letter), 1);
    EXPECT_TRUE(messages_.empty());
    EXPECT_TRUE(WorkFiles().empty());

    const auto check = RunCommand("qpdf --check " + Quote(out));
    EXPECT_EQ(check.status, 0) << check.output;
    const auto images = RunCommand("pdfimages -list " + Quote(out));
    EXPECT_NE(images.output.find("ccitt"), std::string::npos) << images.output;
    EXPECT_NE(images.output.find("600   400"), std::string::npos) << images.output;

    ASSERT_EQ(RunCommand("pdftotext -enc UTF-8 " + Quote(out) + " " + Quote(dir_ / "page.txt"))
                  .status,
              0);
    testsupport::WriteFile(dir_ / "expected.txt", c.lines[0] + "\n" + c.lines[1] + "\n");
    EXPECT_EQ(readers::Normalised(dir_ / "page.txt"), readers::Normalised(dir_ / "expected.txt"));
  }
}

// The text layer as a reader's search sees it, without normalising: each
// character its own code point (ASCII letters as ASCII), each word whole,
// the lines in order, and no spaces inside a run of CJK characters.
TEST_F(PdfMakerTest, SearchableTextGivesTheWordsAndLinesAsPrinted) {
  const Language cases[] = {
      {'G', 51, {"Additional Text for the search box", "Second line, with 2024 words."}},
      {'G', 21, {"扫描仪识别文字的结果", "第二行中文内容测试"}},
      {'G', 21, {"中文和English混排", "简体中文 第二行"}},
      {'B', 21, {"繁體中文測試頁面", "Word 繁體"}},
  };
  for (const Language& c : cases) {
    SCOPED_TRACE(c.lines[0]);
    fixture::DocBuilder b;
    DocPage* page = b.AddPage(2480, 3508);
    b.AddText(page, 300, 300, 1800, 300, c.lines, c.letter, 60, {}, c.fontCode);
    const std::string out = dir_ / "search.pdf";
    ASSERT_EQ(PdfMaker(b.First(), out.c_str(), c.letter), 1);
    EXPECT_EQ(RunCommand("qpdf --check " + Quote(out)).status, 0);
    const auto text = RunCommand("pdftotext -enc UTF-8 " + Quote(out) + " -");
    ASSERT_EQ(text.status, 0);
    std::vector<std::string> lines;
    std::string line;
    for (char ch : text.output + "\n") {
      if (ch != '\n' && ch != '\f') {
        line += ch;
      } else if (!line.empty()) {
        lines.push_back(line);
        line.clear();
      }
    }
    EXPECT_EQ(lines, c.lines) << text.output;
  }
}

TEST_F(PdfMakerTest, ImageOnlyPagesAreValid) {
  fixture::DocBuilder b;
  b.AddBilevel(b.AddPage(2480, 3508, 0), 0, 0, 2480, 3508, kDocImageBilevelBackground);
  DocPage* colour = b.AddPage(1200, 900, 150);
  DocImage* picture = b.AddColour(colour, 0, 0, 1200, 900, kDocImageColourBackground);
  const std::string out = dir_ / "images.pdf";
  ASSERT_EQ(PdfMaker(b.First(), out.c_str(), 'G'), 1);
  EXPECT_EQ(picture->kind, kDocImageColourBackground);  // restored after drawing
  EXPECT_EQ(RunCommand("qpdf --check " + Quote(out)).status, 0);
  const auto images = RunCommand("pdfimages -list " + Quote(out)).output;
  EXPECT_NE(images.find("ccitt"), std::string::npos) << images;
  EXPECT_NE(images.find("jpeg"), std::string::npos) << images;
  const std::string pdf = testsupport::ReadFile(out);
  // dpi 0 is laid out at 300 dpi: A4 in points.
  EXPECT_NE(pdf.find("/MediaBox [0 0 595 841]"), std::string::npos);
  EXPECT_NE(pdf.find("/MediaBox [0 0 576 432]"), std::string::npos);
  EXPECT_NE(pdf.find("[/PDF /Text /ImageB /ImageC ]"), std::string::npos);
  EXPECT_TRUE(WorkFiles().empty());
}

TEST_F(PdfMakerTest, BadInputLeavesTheOldFile) {
  const std::string out = dir_ / "old.pdf";
  testsupport::WriteFile(out, "old");
  fixture::DocBuilder good;
  good.AddText(good.AddPage(1000, 1000), 10, 10, 500, 100, {"ab"}, 'G');
  fixture::DocBuilder odd;
  DocPage* p = odd.AddPage(1000, 1000);
  odd.AddBilevel(p, 0, 0, 100, 100);
  odd.AddItem(p, 7, p);  // not an item type

  struct Case {
    const char* name;
    DocPage* pages;
    std::string file;
    std::string message;
  } cases[] = {
      {"null list", nullptr, out, "Page is empty."},
      {"item type", odd.First(), out, "无法标识类型!"},
      {"unwritable", good.First(), dir_ / "missing/x.pdf",
       "创建文件 " + (dir_ / "missing/x.pdf") + " 失败, 检查是否已关闭同名文件!"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    messages_.clear();
    EXPECT_EQ(PdfMaker(c.pages, c.file.c_str(), 'G'), 0);
    ASSERT_EQ(messages_.size(), 1u);
    EXPECT_EQ(messages_[0], c.message);
    EXPECT_EQ(testsupport::ReadFile(out), "old");
    EXPECT_TRUE(WorkFiles().empty());
    size_t files = 0;
    for (const auto& e : std::filesystem::directory_iterator(dir_.path()))
      files += e.is_regular_file() ? 1 : 0;
    EXPECT_EQ(files, 1u);  // no temporary output left beside it
  }
}

TEST_F(PdfMakerTest, FailedPicturesAreSkipped) {
  fixture::DocBuilder b;
  DocPage* page = b.AddPage(2000, 2000);
  b.AddImage(page, 0, 0, 100, 100, kDocImageBilevel, nullptr);     // no data
  b.AddBilevel(page, 0, 0, 0, 100);                                 // no size
  b.AddColour(page, 0, 0, 64, 64, kDocImageColour, BI_RLE8);        // refused by the converter
  b.AddBilevel(page, 100, 200, 300, 200);                           // the one picture
  b.AddText(page, 100, 1000, 1000, 100, {"ok"}, 'G', 40);
  const std::string out = dir_ / "skip.pdf";
  ASSERT_EQ(PdfMaker(b.First(), out.c_str(), 'G'), 1);
  const auto images = RunCommand("pdfimages -list " + Quote(out)).output;
  EXPECT_EQ(readers::Count(images, "ccitt"), 1) << images;
  EXPECT_EQ(readers::Count(images, "jpeg"), 0) << images;
  EXPECT_EQ(testsupport::ReadFile(out).find("/Length 0\n"), std::string::npos);
  EXPECT_TRUE(WorkFiles().empty());
}

// Picture files (colour, source 1): a JPEG that decodes cleanly goes in as
// it is, another readable picture is re-encoded, anything else is left out
// with the missing-picture message and a result of 0. Every PDF stays
// valid.
TEST_F(PdfMakerTest, PictureFilesGoInWholeOrAreLeftOut) {
  fixture::DocBuilder pictures;
  DocImage* bands = pictures.AddColour(pictures.AddPage(640, 480), 0, 0, 640, 480);
  const auto* header = static_cast<const BITMAPINFOHEADER*>(bands->data);
  const size_t dibSize = sizeof(BITMAPINFOHEADER) + header->biSizeImage;
  // A JPEG of the bands through imgconv, and the same bands as a BMP file.
  win::Library imgconv(LoadLibraryA("imgconv"));
  ASSERT_TRUE(imgconv);
  auto toJpeg = imgconv.Symbol<HDIB2JpgProc>("HDIB2Jpg");
  ASSERT_NE(toJpeg, nullptr);
  win::GlobalHandle dib(GlobalAlloc(GHND, dibSize));
  {
    win::GlobalLockGuard lock(dib.get());
    std::memcpy(lock.get(), bands->data, dibSize);
  }
  const std::string whole = dir_ / "whole.jpg";
  ASSERT_EQ(toJpeg(0, dib.get(), whole.c_str()), 1);
  const std::string jpeg = testsupport::ReadFile(whole);
  ASSERT_GT(jpeg.size(), 1000u);
  std::string bmp = "BM";
  for (uint32_t v : {static_cast<uint32_t>(14 + dibSize), 0u, 14u + 40u})
    for (int i = 0; i < 4; ++i) bmp += static_cast<char>(v >> (8 * i));
  bmp.append(static_cast<const char*>(bands->data), dibSize);
  testsupport::WriteFile(dir_ / "bands.bmp", bmp);
  testsupport::WriteFile(dir_ / "text.jpg", "not a picture at all");
  testsupport::WriteFile(dir_ / "cut.jpg", jpeg.substr(0, jpeg.size() / 2));
  testsupport::WriteFile(dir_ / "no-eoi.jpg", jpeg.substr(0, jpeg.size() - 2));
  testsupport::WriteFile(dir_ / "no-frame.jpg", jpeg.substr(0, 2) + jpeg.substr(jpeg.size() - 2));
  // Markers whole, data that does not decode: the first Huffman table's
  // class and index byte broken, and the half file with its end marker.
  std::string badTable = jpeg;
  const size_t dht = badTable.find("\xFF\xC4");
  ASSERT_NE(dht, std::string::npos);
  badTable[dht + 4] = '\xFF';
  testsupport::WriteFile(dir_ / "bad-table.jpg", badTable);
  testsupport::WriteFile(dir_ / "cut-eoi.jpg", jpeg.substr(0, jpeg.size() / 2) + "\xFF\xD9");
  std::filesystem::create_directory(dir_ / "folder.jpg");

  struct Case {
    const char* file;
    int result;
    int jpegs;
  } cases[] = {
      {"whole.jpg", 1, 1},   {"bands.bmp", 1, 1},    {"text.jpg", 0, 0},
      {"cut.jpg", 0, 0},     {"no-eoi.jpg", 0, 0},   {"no-frame.jpg", 0, 0},
      {"folder.jpg", 0, 0},  {"missing.jpg", 0, 0},  {"bad-table.jpg", 0, 0},
      {"cut-eoi.jpg", 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    messages_.clear();
    fixture::DocBuilder b;
    DocPage* page = b.AddPage(640, 480, 150);
    const std::string file = dir_ / c.file;
    DocImage* picture = b.AddImage(page, 0, 0, 640, 480, kDocImageColour, const_cast<char*>(file.c_str()));
    picture->source = 1;
    picture->bitsPerPixel = 24;
    b.AddText(page, 10, 10, 300, 40, {"ok"}, 'G', 30);
    const std::string out = dir_ / "picture.pdf";
    EXPECT_EQ(PdfMaker(b.First(), out.c_str(), 'G'), c.result);
    const auto check = RunCommand("qpdf --check " + Quote(out));
    EXPECT_EQ(check.status, 0) << check.output;
    EXPECT_EQ(readers::Count(RunCommand("pdfimages -list " + Quote(out)).output, "jpeg"), c.jpegs);
    if (c.result == 0) {
      ASSERT_EQ(messages_.size(), 1u);
      EXPECT_EQ(messages_[0], "打开临时文件失败");
    } else {
      EXPECT_TRUE(messages_.empty());
    }
    if (std::string(c.file) == "whole.jpg") {  // embedded byte for byte
      EXPECT_NE(testsupport::ReadFile(out).find(jpeg), std::string::npos);
    }
    EXPECT_TRUE(WorkFiles().empty());
  }
}

TEST_F(PdfMakerTest, LinePitchesFromBoxes) {
  struct Case {
    const char* name;
    std::vector<int> unboxed;
    int rowStep;
    std::vector<int> ys;  // baselines in points
  } cases[] = {
      // An unboxed line between boxed ones gets an equal share of the gap.
      {"shared gap", {1}, 75, {204, 186, 168}},
      // Overlapping lines: the block height is spread evenly (109, 108, 108).
      {"overlap", {}, 30, {195, 169, 144}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fixture::DocBuilder b;
    b.AddText(b.AddPage(1000, 1000), 100, 100, 600, 300, {"ab", "cd", "ef"}, 'G', 50, c.unboxed,
              21, c.rowStep);
    const std::string out = dir_ / "lines.pdf";
    ASSERT_EQ(PdfMaker(b.First(), out.c_str(), 'G'), 1);
    EXPECT_EQ(TextYs(testsupport::ReadFile(out)), c.ys);
  }
}

TEST_F(PdfMakerTest, VerticalColumnsRunRightToLeft) {
  fixture::DocBuilder b;
  DocTextBlock* t = b.AddText(b.AddPage(1000, 1000), 100, 100, 300, 600, {"ab", "cd", "ef"}, 'G');
  t->flags = kDocTextVertical;
  const std::string out = dir_ / "vertical.pdf";
  ASSERT_EQ(PdfMaker(b.First(), out.c_str(), 'G'), 1);
  EXPECT_EQ(t->width, 325);  // grown by a quarter column
  EXPECT_EQ(t->fontSize, 108);
  // Columns of 109, 108 and 108 pixels from the right edge; characters
  // downwards from the top.
  std::vector<std::pair<int, int>> at;
  const std::regex tm("1 0 0 1 (-?\\d+) (-?\\d+) Tm");
  const std::string s = readers::FlateStreams(testsupport::ReadFile(out)).at(0);
  for (auto it = std::sregex_iterator(s.begin(), s.end(), tm); it != std::sregex_iterator(); ++it)
    at.emplace_back(std::stoi((*it)[1]), std::stoi((*it)[2]));
  const std::vector<std::pair<int, int>> expected = {{75, 190}, {75, 164}, {49, 190},
                                                     {49, 164}, {24, 190}, {24, 164}};
  EXPECT_EQ(at, expected);
}

TEST_F(PdfMakerTest, FontSelectionAndEmptyBlocks) {
  struct Case {
    int letter;
    int selections;
  } cases[] = {{'G', 2}, {'J', 2}};  // per line, or per run of one font
  for (const Case& c : cases) {
    fixture::DocBuilder b;
    DocPage* page = b.AddPage(2480, 3508);
    b.AddText(page, 100, 100, 1000, 200, {"abc", "def"}, c.letter, 50);
    DocTextBlock* empty = b.AddText(page, 100, 800, 1000, 200, {}, c.letter);
    const std::string out = dir_ / "fonts.pdf";
    ASSERT_EQ(PdfMaker(b.First(), out.c_str(), c.letter), 1);
    const auto streams = readers::FlateStreams(testsupport::ReadFile(out));
    ASSERT_EQ(streams.size(), 1u);
    EXPECT_EQ(readers::Count(streams[0], " Tf\n"), c.selections);
    EXPECT_EQ(readers::Count(streams[0], " Tj\n"), 2);  // a word per line
    // The block without a line end writes only its opening and colour.
    EXPECT_NE(streams[0].find("\nBT\n0.000 0.000 0.000 rg\nET\n"), std::string::npos);
    EXPECT_EQ(empty->top, 800);
  }
}

TEST_F(PdfMakerTest, TableCellsAlignAndBorrowEmptyCellsBelow) {
  fixture::DocBuilder b;
  DocPage* page = b.AddPage(2480, 3508);
  DocTable* t = b.AddTable(page, 200, 400, 2, 2, 500, 100, {"甲", "乙", "", ""}, 'G', true);
  // The first cell has no bottom border and the empty cell below no top one.
  t->cells[0].bottomBorder = 0;
  t->cells[2].topBorder = 0;
  DocTable* plain = b.AddTable(page, 200, 1400, 1, 2, 500, 100, {"丙", "丁"}, 'G', false);
  const std::string out = dir_ / "table.pdf";
  ASSERT_EQ(PdfMaker(b.First(), out.c_str(), 'G'), 1);

  EXPECT_EQ(t->cells[1].x, 500);  // the left edge now
  EXPECT_EQ(t->cells[0].columnSpan, 1);
  EXPECT_EQ(t->cells[1].columnSpan, 1);
  EXPECT_EQ(t->cells[0].text->height, 200);  // its own and the empty cell's
  EXPECT_EQ(t->cells[1].text->height, 100);
  EXPECT_EQ(t->cells[1].text->left, 200 + 500 + 2);
  EXPECT_EQ(plain->cells[0].text->fontCode, 21);

  const auto streams = readers::FlateStreams(testsupport::ReadFile(out));
  ASSERT_EQ(streams.size(), 1u);
  // 8 cells' borders of the first table less the two left out; none of the second.
  EXPECT_EQ(readers::Count(streams[0], " l\n"), 14);
  RunCommand("pdftotext -enc UTF-8 " + Quote(out) + " " + Quote(dir_ / "t.txt"));
  // The taller cell's one line sits at the foot of its area, below its
  // neighbour's.
  EXPECT_EQ(readers::Normalised(dir_ / "t.txt"), "乙甲丙丁");
}

}  // namespace
}  // namespace pdfmaker
