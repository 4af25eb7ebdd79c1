// ocrcore's exports: start-up refusals and limits, the setters' clamps and
// refusals, and the recognition calls' codes for what they cannot read or
// write.
#include <gtest/gtest.h>

#include <QImage>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "testsupport/TempDir.h"
#include "TextPages.h"
#include "engine/ProcessState.h"
#include "ocrcore/ocrcore.h"

namespace {

namespace fs = std::filesystem;

std::string ProgramDir() { return VELLOX_PROGRAM_DIR; }

int Init(const std::string& folder, unsigned out = 0, int rec = 0, unsigned text = 0) {
  std::string f = folder;
  return TQOCRInit70(f.data(), out, rec, text);
}

std::string Slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class Exports : public testing::Test {
 protected:
  void TearDown() override {
    TQOCRTerm70();
    TQOCRSetCallBack70(nullptr, nullptr);
    TQOCRSetImageColorInvert70(0);
  }
  // A small rendered page saved as `name` in the temporary folder.
  std::string Page(const std::string& name, const char* format) {
    const auto page = textpages::HorizontalPage(textpages::Script::Simplified, 700, 400, 1, 2);
    const std::string path = dir / name;
    EXPECT_TRUE(page.image.save(QString::fromStdString(path), format));
    return path;
  }
  int Recognize(const std::string& image, const std::string& output) {
    std::string i = image, o = output;
    return TQOCRRecognizeFile70(i.data(), o.data(), 0, 1);
  }
  testsupport::TempDir dir;
};

TEST_F(Exports, InitRefusesIndexesOutOfRange) {
  struct Case {
    unsigned out;
    int rec;
    unsigned text;
  };
  for (const Case c : {Case{6, 0, 0}, Case{0, 5, 0}, Case{0, 0, 4}, Case{0, -1, 0}}) {
    EXPECT_EQ(Init(ProgramDir(), c.out, c.rec, c.text), kOcrBadArgument);
    EXPECT_EQ(ocr::State().engine, nullptr);
  }
  EXPECT_EQ(TQOCRInit70(nullptr, 0, 0, 0), kOcrBadArgument);
}

TEST_F(Exports, DataFolderMustBeShorterThan255Characters) {
  // A folder path of exactly 254 characters holding blockcut.
  std::string folder = dir.path() + "/";
  folder += std::string(254 - folder.size(), 'd');
  ASSERT_EQ(folder.size(), 254u);
  fs::create_directory(folder);
  fs::create_symlink(ProgramDir() + "/libblockcut.so", folder + "/libblockcut.so");
  EXPECT_EQ(Init(folder + "x"), kOcrNotReady);
  EXPECT_EQ(ocr::State().engine, nullptr);
  EXPECT_EQ(Init(folder), kOcrOk);
  ASSERT_NE(ocr::State().engine, nullptr);
  EXPECT_EQ(ocr::State().cardModelFolder, folder + "/");
}

TEST_F(Exports, InitWithoutBlockcutFails) {
  // blockcut stays loaded once a start found it; CTest runs each test alone.
  if (ocr::State().blockcut.Loaded()) GTEST_SKIP() << "blockcut already loaded in this process";
  EXPECT_EQ(Init(dir.path()), kOcrNotReady);
  EXPECT_EQ(ocr::State().engine, nullptr);
}

TEST_F(Exports, SecondInitReplacesTheEngineWithTheNewLetters) {
  ASSERT_EQ(Init(ProgramDir(), 0, 0, 0), kOcrOk);
  ASSERT_EQ(TQOCRSetPdfPressRatio70(50), kOcrOk);
  ASSERT_EQ(Init(ProgramDir(), 2, 3, 2), kOcrOk);
  const ocr::COCREngine& e = *ocr::State().engine;
  EXPECT_EQ(e.outputLetter, 'B');
  EXPECT_EQ(e.recognitionLetter, 'J');
  EXPECT_EQ(e.textCode, 'T');
  EXPECT_EQ(e.pdfPressRatio, 80);
  EXPECT_EQ(e.dataFolder, ProgramDir());
}

TEST_F(Exports, SettersClampAndRefuse) {
  // Without an engine.
  EXPECT_EQ(TQOCRSetPdfPressRatio70(50), kOcrNotReady);
  EXPECT_EQ(TQOCRSetPdfImageType70(1), kOcrNotReady);
  EXPECT_EQ(TQOCRSetAttr70(0, 0, 0), kOcrNotReady);
  EXPECT_EQ(TQOCRSetImageColorInvert70(-1), kOcrOk);
  EXPECT_EQ(ocr::State().colorInvert, -1);
  EXPECT_EQ(TQOCRSetImageColorInvert70(2), kOcrCancelled);
  EXPECT_EQ(TQOCRSetImageColorInvert70(-2), kOcrCancelled);
  EXPECT_EQ(ocr::State().colorInvert, -1);

  ASSERT_EQ(Init(ProgramDir(), 0, 0, 1), kOcrOk);
  const ocr::COCREngine& e = *ocr::State().engine;
  EXPECT_EQ(TQOCRSetPdfPressRatio70(0), kOcrOk);
  EXPECT_EQ(e.pdfPressRatio, 1);
  EXPECT_EQ(TQOCRSetPdfPressRatio70(250), kOcrOk);
  EXPECT_EQ(e.pdfPressRatio, 100);
  EXPECT_EQ(TQOCRSetPdfImageType70(2), kOcrOk);
  EXPECT_EQ(TQOCRSetPdfImageType70(3), kOcrNotReady);
  EXPECT_EQ(e.pdfImageType, 2);
  EXPECT_EQ(TQOCRSetAttr70(0, 0, 7), kOcrBadArgument);
  EXPECT_EQ(e.outputLetter, 'K');
  EXPECT_EQ(TQOCRSetAttr70(5, 4, 3), kOcrOk);
  EXPECT_EQ(e.outputLetter, 'H');
  EXPECT_EQ(e.recognitionLetter, 'K');
  EXPECT_EQ(e.textCode, 'D');  // the text code stays
}

TEST_F(Exports, RecognitionNeedsAnEngine) {
  std::string page = Page("page.png", "PNG");
  EXPECT_EQ(Recognize(page, dir / "out.txt"), kOcrNotReady);
  ASSERT_EQ(Init(ProgramDir()), kOcrOk);
  ASSERT_EQ(TQOCRTerm70(), kOcrOk);
  EXPECT_EQ(Recognize(page, dir / "out.txt"), kOcrNotReady);
  std::vector<char*> files{page.data()};
  std::string out = dir / "out.txt";
  EXPECT_EQ(TQOCRRecognizeMultiFile70(1, files.data(), out.data(), 0, 1), kOcrNotReady);
  EXPECT_FALSE(fs::exists(out));
}

TEST_F(Exports, InputTypeByExtension) {
  ASSERT_EQ(Init(ProgramDir(), 0, 0, 3), kOcrOk);
  const std::string jpeg = Page("page.jpeg", "JPG");
  EXPECT_EQ(Recognize(jpeg, dir / "a.txt"), kOcrBadInputType);
  EXPECT_FALSE(fs::exists(dir / "a.txt"));
  fs::copy_file(jpeg, dir / "page.pcx");
  EXPECT_EQ(Recognize(dir / "page.pcx", dir / "b.txt"), kOcrBadInputType);
  EXPECT_EQ(Recognize(dir / "noextension", dir / "b.txt"), kOcrBadInputType);
  EXPECT_FALSE(fs::exists(dir / "b.txt"));
  // Upper-case JPG is a JPEG page: it is read and a text file is written
  // (UTF-8: its mark first).
  const std::string jpg = Page("page.JPG", "JPG");
  const int code = Recognize(jpg, dir / "c.txt");
  EXPECT_TRUE(code == kOcrOk || code == kOcrNothingRecognised) << code;
  EXPECT_EQ(Slurp(dir / "c.txt").substr(0, 3), "\xEF\xBB\xBF");
}

TEST_F(Exports, UnreadableInputGivesThreeAndNoOutput) {
  ASSERT_EQ(Init(ProgramDir()), kOcrOk);
  std::ofstream(dir / "corrupt.png") << "not a png at all";
  std::ofstream(dir / "empty.tif");
  // A 1-bit page 32768 pixels wide: more than the records' 16-bit fields.
  QImage wide(32768, 8, QImage::Format_Mono);
  wide.fill(1);
  ASSERT_TRUE(wide.save(QString::fromStdString(dir / "wide.png"), "PNG"));
  for (const char* name : {"missing.png", "corrupt.png", "empty.tif", "wide.png"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(Recognize(dir / name, dir / "out.txt"), kOcrInputUnreadable);
    EXPECT_FALSE(fs::exists(dir / "out.txt"));
  }
  EXPECT_EQ(ocr::State().engine->page, nullptr);
}

TEST_F(Exports, OutputThatCannotBeWritten) {
  ASSERT_EQ(Init(ProgramDir()), kOcrOk);
  const std::string page = Page("page.png", "PNG");
  EXPECT_EQ(Recognize(page, dir / "missing-folder/out.txt"), kOcrOutputNotWritten);
  EXPECT_EQ(Recognize(page, dir / "out.doc"), kOcrUnknownOutput);
  EXPECT_FALSE(fs::exists(dir / "out.doc"));

  std::vector<char*> files{const_cast<char*>(page.c_str())};
  std::string txt = dir / "missing-folder/out.txt";
  EXPECT_EQ(TQOCRRecognizeMultiFile70(1, files.data(), txt.data(), 0, 1), kOcrOutputNotWritten);
  std::string doc = dir / "out.doc";
  EXPECT_EQ(TQOCRRecognizeMultiFile70(1, files.data(), doc.data(), 0, 1), kOcrUnknownOutput);
  EXPECT_FALSE(fs::exists(doc));
  EXPECT_EQ(TQOCRRecognizeMultiFile70(-1, files.data(), doc.data(), 0, 1), kOcrBadArgument);
}

std::vector<int> g_progress;

TEST_F(Exports, MultiFileCallSkipsWhatItCannotRead) {
  ASSERT_EQ(Init(ProgramDir(), 0, 0, 2), kOcrOk);
  TQOCRSetCallBack70(nullptr, [](int p) { g_progress.push_back(p); });
  const std::string page = Page("page.png", "PNG");
  std::ofstream(dir / "corrupt.tif") << "II*\0garbage";
  std::string missing = dir / "missing.png", corrupt = dir / "corrupt.tif", jpeg = dir / "x.jpeg";
  std::vector<char*> files{const_cast<char*>(page.c_str()), missing.data(), corrupt.data(),
                           jpeg.data(), nullptr};
  std::string out = dir / "out.txt";
  g_progress.clear();
  EXPECT_EQ(TQOCRRecognizeMultiFile70(static_cast<int>(files.size()), files.data(), out.data(), 0, 1),
            kOcrOk);
  EXPECT_EQ(Slurp(out).substr(0, 2), "\xFF\xFE");
  ASSERT_FALSE(g_progress.empty());
  EXPECT_EQ(g_progress.back(), 100);
  // No layout files are left behind.
  EXPECT_FALSE(fs::exists(dir / "page.PST"));
}

}  // namespace
