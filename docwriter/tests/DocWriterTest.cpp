// The dispatcher: every type code of the table reaches its library, entry
// and letter; unsupported codes and missing libraries or entries give their
// messages and 0; no library stays loaded.
#include "DocWriter.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <climits>
#include <filesystem>

#include "pdfmaker/tests/DocPageFixture.h"
#include "pdfmaker/tests/ReaderTools.h"
#include "testsupport/SpecialFiles.h"
#include "testsupport/TempDir.h"
#include "win/messagebox.h"
#include "win/strings.h"

namespace {

// The build passes in the folder that holds the dispatcher and the format libraries.
const std::string kProgramDir = VELLOX_PROGRAM_DIR;

// Gives each test an empty temporary folder, a document of one page with two lines of text, and a
// list of the messages the dispatcher showed.
class DocWriterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The hook records the text and answers OK in place of a dialog. It captures this, so TearDown
    // has to remove it before the fixture is destroyed.
    win::SetMessageBoxHook([this](HWND, const std::u16string& text, const std::u16string&, UINT) {
      messages_.push_back(win::Utf16ToUtf8(text));
      return IDOK;
    });
    page_ = builder_.AddPage(2480, 3508);
    // The two lines matter to the RTF test, which counts one paragraph for each in the plain
    // layout and a single one in the flowing layout.
    builder_.AddText(page_, 200, 200, 2000, 200, {"第一行文字", "第二行文字"}, 'G', 60);
  }
  void TearDown() override { win::SetMessageBoxHook({}); }

  static bool Loaded(const std::string& file) {
    // RTLD_NOLOAD finds a library only if it is already in the process, but a hit still adds a
    // reference. Without the dlclose the probe itself would keep the library loaded.
    void* h = dlopen((kProgramDir + "/" + file).c_str(), RTLD_NOW | RTLD_NOLOAD);
    if (h == nullptr) return false;
    dlclose(h);
    return true;
  }
  size_t FilesInDir() const {
    size_t n = 0;
    // Folders, FIFOs and links to devices are not regular files and do not count, so tests can
    // keep those in the folder and still expect 0.
    for (const auto& e : std::filesystem::directory_iterator(dir_.path())) n += e.is_regular_file();
    return n;
  }

  testsupport::TempDir dir_;
  fixture::DocBuilder builder_;
  DocPage* page_ = nullptr;
  std::vector<std::string> messages_;
};

TEST_F(DocWriterTest, UnsupportedCodesTouchNothing) {
  // The codes lie in the gaps of the table and just past its end, with the largest 32-bit value as
  // the extreme.
  for (uint32_t code : {8u, 9u, 18u, 19u, 25u, 29u, 35u, 39u, 44u, 0xFFFFFFFFu}) {
    SCOPED_TRACE(code);
    messages_.clear();
    const std::string out = dir_ / "x.out";
    EXPECT_EQ(DocWriter(builder_.First(), out.c_str(), code), 0);
    ASSERT_EQ(messages_.size(), 1u);
    EXPECT_EQ(messages_[0], "不支持此格式的文件!");
    EXPECT_EQ(FilesInDir(), 0u);
  }
}

TEST_F(DocWriterTest, EveryCodeWritesItsFormatAndUnloads) {
  const std::string libraries[] = {"libpdfmaker.so", "libHtmlOut.so", "libRtfOut.so",
                                   "libRtfPlain.so", "libRtfFlow.so", "libRtfA4.so",
                                   "libXlsOut.so",   "libDocxOut.so", "libUomlOut.so",
                                   "libDolOut.so"};
  // A library that was loaded before the first call would make the later unload checks
  // meaningless, so the test stops here.
  for (const auto& l : libraries) ASSERT_FALSE(Loaded(l)) << l;
  // Lists every code of the dispatcher's table; a row added there needs one here to be covered.
  // The spreadsheet files start with the compound file signature D0 CF 11 E0, the DOCX ones with
  // the PK of a ZIP archive.
  struct Code {
    uint32_t code;
    const char* magic;  // the start of the file
  } codes[] = {{0, "%PDF-1.3"},   {1, "<!DOCTYPE html>"}, {2, "{\\rtf1"},   {3, "{\\rtf1"},
               {4, "<!DOCTYPE"},  {5, "\xD0\xCF\x11\xE0"}, {6, "\xD0\xCF"}, {7, "PK"},
               {10, "{\\rtf1"},   {11, "{\\rtf1"},    {12, "{\\rtf1"},    {13, "{\\rtf1"},
               {14, "{\\rtf1"},   {15, "{\\rtf1"},    {16, "%PDF"},       {17, "PK"},
               {20, "%PDF"},      {21, "<!DOCTYPE"},  {22, "{\\rtf1"},    {23, "\xD0\xCF"},
               {24, "PK"},        {30, "%PDF"},       {31, "<!DOCTYPE"},  {32, "{\\rtf1"},
               {33, "\xD0\xCF"},  {34, "PK"},         {40, "<?xml"},      {41, "<?xml"},
               {42, "<?xml"},     {43, "<?xml"}};
  for (const Code& c : codes) {
    SCOPED_TRACE(c.code);
    const std::string out = dir_ / ("out" + std::to_string(c.code));
    ASSERT_EQ(DocWriter(builder_.First(), out.c_str(), c.code), 1);
    // Searching backwards from position 0 can match only at the start, so this tests a prefix
    // without scanning the file.
    EXPECT_EQ(testsupport::ReadFile(out).rfind(c.magic, 0), 0u);
    for (const auto& l : libraries) EXPECT_FALSE(Loaded(l)) << l;
  }
  EXPECT_TRUE(messages_.empty());
}

// Every kind of writer on outputs that are no regular file: a FIFO's reader
// gets the document, a device stays a device, a folder is refused.
TEST_F(DocWriterTest, DevicesAndFifosAreWrittenInPlaceFoldersRefused) {
  // A writer that replaced its target by a new file would turn this link into a regular file; the
  // check after each write would show it.
  std::filesystem::create_symlink("/dev/null", dir_ / "null.out");
  std::vector<std::string> devices = {dir_ / "null.out"};
  // Where the device node cannot be made, the test goes on with the link alone.
  if (testsupport::MakeOwnNullDevice(dir_ / "own")) devices.push_back(dir_ / "own");
  std::filesystem::create_directory(dir_ / "folder.out");
  struct Code {
    uint32_t code;
    const char* magic;
  } codes[] = {{0, "%PDF-1.3"}, {1, "<!DOCTYPE html>"}, {2, "{\\rtf1"},
               {5, "\xD0\xCF\x11\xE0"}, {7, "PK"}, {40, "<?xml"}};
  for (const Code& c : codes) {
    SCOPED_TRACE(c.code);
    {
      // Opening a FIFO for writing normally waits for a reader, so the reader has to exist before
      // DocWriter is called.
      testsupport::FifoReader reader(dir_ / "out.fifo");
      ASSERT_TRUE(reader.Made());
      EXPECT_EQ(DocWriter(builder_.First(), (dir_ / "out.fifo").c_str(), c.code), 1);
      EXPECT_EQ(reader.Text().rfind(c.magic, 0), 0u);
      // Frees the name so that the next code can make its FIFO afresh.
      std::filesystem::remove(dir_ / "out.fifo");
    }
    for (const std::string& device : devices) {
      EXPECT_EQ(DocWriter(builder_.First(), device.c_str(), c.code), 1) << device;
      EXPECT_TRUE(testsupport::IsCharDevice(device)) << device;
    }
    messages_.clear();
    EXPECT_EQ(DocWriter(builder_.First(), (dir_ / "folder.out").c_str(), c.code), 0);
    EXPECT_FALSE(messages_.empty());
    EXPECT_TRUE(std::filesystem::is_empty(dir_ / "folder.out"));
    // Nothing may be left beside the refused folder either, such as a half-written temporary file.
    EXPECT_EQ(FilesInDir(), 0u);
  }
}

// Pages with extreme resolutions, sizes and positions through every kind of
// writer: sums and products are taken wide enough (the sanitizer build stops
// on an overflow) and a file is written.
TEST_F(DocWriterTest, ExtremeResolutionsAndBoxesAreWritten) {
  constexpr int kMin = INT_MIN, kMax = INT_MAX;
  // In the third case left + boxWidth is twice INT_MAX, and in the fifth INT_MAX - 10 + 20 passes
  // the limit by just 10; both need more than 32 bits. The last case has a negative resolution, an
  // empty page and negative sizes.
  struct Case {
    int dpi, width, height;  // the page
    int left, top;           // every item's position
    int boxWidth, boxHeight; // the text block's and the table cells' size
  } cases[] = {
      {59652324, 2480, 3508, 200, 200, 2000, 200}, {kMax, 2480, 3508, 200, 200, 2000, 200},
      {1, kMax, kMax, kMax, kMax, kMax, kMax},     {kMin, kMax, kMax, kMin, kMin, kMax, kMax},
      {300, kMax, kMax, kMax - 10, kMin + 10, 20, 20}, {-1, 0, 0, kMin, kMax, kMin, kMin},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.dpi << " " << c.width << " " << c.left << " " << c.boxWidth);
    fixture::DocBuilder b;
    DocPage* page = b.AddPage(c.width, c.height, c.dpi);
    b.AddText(page, c.left, c.top, c.boxWidth, c.boxHeight, {"第一行文字", "Line two"}, 'G');
    b.AddBilevel(page, c.left, c.top, 40, 30);
    DocTable* table = b.AddTable(page, c.left, c.top, 1, 2, 100, 50, {"甲", "乙"}, 'G');
    // The table is built with ordinary cells first; then one cell gets the extreme values across
    // and the other down, so each axis is tried by itself.
    table->cells[0].x = table->cells[0].cellWidth = c.boxWidth;
    table->cells[1].y = table->cells[1].cellHeight = c.boxHeight;
    // One code for each of nine format libraries. The checks inside are EXPECT, so one failing
    // format does not hide the others.
    for (uint32_t code : {0u, 1u, 2u, 5u, 7u, 10u, 12u, 14u, 40u}) {
      const std::string out = dir_ / ("extreme" + std::to_string(code));
      EXPECT_EQ(DocWriter(b.First(), out.c_str(), code), 1) << code;
      EXPECT_FALSE(testsupport::ReadFile(out).empty()) << code;
    }
  }
}

TEST_F(DocWriterTest, LettersAndRtfVariants) {
  // Reads the main document part out of the DOCX, which is a ZIP archive; python3 must be on the
  // path. The lambda returns a value, so it can use EXPECT but not ASSERT, which returns without
  // one.
  auto docx = [&](uint32_t code) {
    const std::string out = dir_ / ("d" + std::to_string(code) + ".docx");
    EXPECT_EQ(DocWriter(builder_.First(), out.c_str(), code), 1);
    return readers::RunCommand("python3 -c 'import zipfile,sys;sys.stdout.write(zipfile.ZipFile("
                               "sys.argv[1]).read(\"word/document.xml\").decode())' " +
                               readers::Quote(out))
        .output;
  };
  // 7 and 34 load the same library with 'G' and 'K'.
  EXPECT_NE(docx(7).find("w:eastAsia=\"zh-CN\""), std::string::npos);
  EXPECT_NE(docx(34).find("w:eastAsia=\"ko-KR\""), std::string::npos);

  // 10, 12 and 14: three libraries, one entry name, three layouts.
  auto rtf = [&](uint32_t code) {
    const std::string out = dir_ / ("r" + std::to_string(code) + ".rtf");
    EXPECT_EQ(DocWriter(builder_.First(), out.c_str(), code), 1);
    return testsupport::ReadFile(out);
  };
  const std::string plain = rtf(10), flow = rtf(12), a4 = rtf(14);
  EXPECT_EQ(plain.find("\\fs"), std::string::npos);
  // The newline in the pattern keeps \pard from being counted as a paragraph end.
  EXPECT_EQ(readers::Count(plain, "\\par\n"), 2);  // a paragraph a line
  EXPECT_EQ(readers::Count(flow, "\\par\n"), 1);   // one flowing paragraph
  EXPECT_EQ(flow.find("\\line"), std::string::npos);
  EXPECT_NE(a4.find("\\li"), std::string::npos);
  // A4 in twips, 1440 to the inch: 210 mm is 11906 and 297 mm is 16838.
  EXPECT_NE(a4.find("\\paperw11906\\paperh16838"), std::string::npos);
  // In the letter's code page: 第 is B5 DA in GBK.
  EXPECT_NE(plain.find("\\ansicpg936"), std::string::npos);
  EXPECT_NE(plain.find("\\'b5\\'da"), std::string::npos);
}

TEST_F(DocWriterTest, MissingLibraryOrEntry) {
  // A copy of the dispatcher alone in a folder: it looks only there.
  const std::string folder = dir_ / "alone";
  std::filesystem::create_directories(folder);
  std::filesystem::copy_file(kProgramDir + "/libDocWriter.so", folder + "/libDocWriter.so");
  void* h = dlopen((folder + "/libDocWriter.so").c_str(), RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(h, nullptr) << dlerror();
  // Taken from the copy's own handle, so that the calls below run the dispatcher in the lonely
  // folder and not the one in the program folder.
  auto call = reinterpret_cast<DocWriterProc>(dlsym(h, "DocWriter"));
  ASSERT_NE(call, nullptr);
  const std::string out = dir_ / "x.pdf";
  // Code 0 wants pdfmaker.dll, which the folder does not hold yet, so loading fails.
  EXPECT_EQ(call(builder_.First(), out.c_str(), 0), 0);
  // A library of that name without the entry.
  std::filesystem::copy_file(kProgramDir + "/libUomlOut.so", folder + "/libpdfmaker.so");
  // The renamed library loads, but it exports no PdfMaker; code 16 asks for the same library and
  // entry as code 0, so this time the symbol lookup fails.
  EXPECT_EQ(call(builder_.First(), out.c_str(), 16), 0);
  dlclose(h);
  // The count is asserted first because the next lines index the list; the order of the messages
  // follows the two calls.
  ASSERT_EQ(messages_.size(), 2u);
  EXPECT_EQ(messages_[0], "DocWriter.dll调用pdfmaker.dll失败！");
  EXPECT_EQ(messages_[1], "DocWriter.dll调用pdfmaker.dll时GetProcAddress失败！");
  EXPECT_FALSE(std::filesystem::exists(out));
}

}  // namespace
