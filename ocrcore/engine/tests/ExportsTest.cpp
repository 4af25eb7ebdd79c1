// ocrcore's exports: start-up refusals and limits, the setters' clamps and
// refusals, and the recognition calls' codes for what they cannot read or
// write.
#include <gtest/gtest.h>

#include <tiffio.h>

#include <QImage>
#include <QPainter>
#include <QTransform>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "testsupport/SpecialFiles.h"
#include "testsupport/TempDir.h"
#include "TextPages.h"
#include "engine/ProcessState.h"
#include "ocrcore/ocrcore.h"

namespace {

namespace fs = std::filesystem;

// Drives the exported calls against the process-wide state and checks the return codes, the
// engine's fields and what is on disk afterwards. The fixture gives each test its own temporary
// folder and stops the engine at the end, so a test that wants a recognition to reach its input
// must call Init first. Page renders an input into that folder, Recognize passes it to the
// single-file call, and Slurp reads back whatever was written. The refusal tests also check that
// nothing was left behind: no engine, no loaded page, no output file.
std::string ProgramDir() { return VELLOX_PROGRAM_DIR; }

// `folder` is const, so the export gets a writable copy that lives until the call returns. With
// the defaults, all three indexes are 0.
int Init(const std::string& folder, unsigned out = 0, int rec = 0, unsigned text = 0) {
  std::string f = folder;
  return TQOCRInit70(f.data(), out, rec, text);
}

// Reads in binary, so byte-order marks and page bytes compare exactly. A file that cannot be
// opened gives an empty string, not an error.
std::string Slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class Exports : public testing::Test {
 protected:
  // The engine, the callback and the colour inversion belong to the process, not to the fixture.
  // They are reset here because this also runs after a failed ASSERT has left the test body early.
  void TearDown() override {
    TQOCRTerm70();
    TQOCRSetCallBack70(nullptr, nullptr);
    TQOCRSetImageColorInvert70(0);
  }
  // A small rendered page saved as `name` in the temporary folder.
  std::string Page(const std::string& name, const char* format) {
    const auto page = textpages::HorizontalPage(textpages::Script::Simplified, 700, 400, 1, 2);
    const std::string path = dir / name;
    // EXPECT, because ASSERT returns without a value and cannot be used in a function that returns
    // a string. The format is passed separately from the name, so a JPEG can be saved under any
    // extension.
    EXPECT_TRUE(page.image.save(QString::fromStdString(path), format));
    return path;
  }
  int Recognize(const std::string& image, const std::string& output) {
    // The export takes writable char pointers, hence the copies of both names.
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
  // Each case puts one index out of range and leaves the other two at 0, so a refusal can come
  // only from that index. 6, 5 and 4 are too high for output, recognition and text, and -1 is too
  // low for recognition.
  for (const Case c : {Case{6, 0, 0}, Case{0, 5, 0}, Case{0, 0, 4}, Case{0, -1, 0}}) {
    EXPECT_EQ(Init(ProgramDir(), c.out, c.rec, c.text), kOcrBadArgument);
    EXPECT_EQ(ocr::State().engine, nullptr);
  }
  EXPECT_EQ(TQOCRInit70(nullptr, 0, 0, 0), kOcrBadArgument);
}

TEST_F(Exports, DataFolderMustBeShorterThan255Characters) {
  // A folder path of exactly 254 characters holding blockcut.
  std::string folder = dir.path() + "/";
  // Pads the path to the exact length: a 20-character prefix gets 234 letters. The prefix must not
  // exceed 254 characters, or the unsigned subtraction wraps round to a huge count.
  folder += std::string(254 - folder.size(), 'd');
  ASSERT_EQ(folder.size(), 254u);
  fs::create_directory(folder);
  // A link is enough for the start to find the library in this folder, so nothing has to be
  // copied.
  fs::create_symlink(ProgramDir() + "/libblockcut.so", folder + "/libblockcut.so");
  // Tried before the good start, while no engine exists, so the null check that follows shows that
  // this call made none.
  EXPECT_EQ(Init(folder + "x"), kOcrNotReady);
  EXPECT_EQ(ocr::State().engine, nullptr);
  EXPECT_EQ(Init(folder), kOcrOk);
  ASSERT_NE(ocr::State().engine, nullptr);
  // The stored model folder gains a trailing slash, which makes it 255 characters long.
  EXPECT_EQ(ocr::State().cardModelFolder, folder + "/");
}

TEST_F(Exports, InitWithoutBlockcutFails) {
  // blockcut stays loaded once a start found it; CTest runs each test alone.
  if (ocr::State().blockcut.Loaded()) GTEST_SKIP() << "blockcut already loaded in this process";
  // The temporary folder is empty, so it has no blockcut library to offer.
  EXPECT_EQ(Init(dir.path()), kOcrNotReady);
  EXPECT_EQ(ocr::State().engine, nullptr);
}

TEST_F(Exports, SecondInitReplacesTheEngineWithTheNewLetters) {
  ASSERT_EQ(Init(ProgramDir(), 0, 0, 0), kOcrOk);
  // Moves the ratio away from 80, so that finding 80 after the second start proves the setting was
  // not carried over.
  ASSERT_EQ(TQOCRSetPdfPressRatio70(50), kOcrOk);
  ASSERT_EQ(Init(ProgramDir(), 2, 3, 2), kOcrOk);
  // Taken after the second start, so that it names the new engine and not the replaced one.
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
  // The inversion is kept in the process state, not in the engine, so this setter works before any
  // start.
  EXPECT_EQ(TQOCRSetImageColorInvert70(-1), kOcrOk);
  EXPECT_EQ(ocr::State().colorInvert, -1);
  // Values outside the range are refused, not clamped as the press ratio is, and the earlier -1
  // stays in force.
  EXPECT_EQ(TQOCRSetImageColorInvert70(2), kOcrCancelled);
  EXPECT_EQ(TQOCRSetImageColorInvert70(-2), kOcrCancelled);
  EXPECT_EQ(ocr::State().colorInvert, -1);

  ASSERT_EQ(Init(ProgramDir(), 0, 0, 1), kOcrOk);
  const ocr::COCREngine& e = *ocr::State().engine;
  // The ratio is clamped to 1 to 100 and the call still succeeds: 0 becomes 1 and 250 becomes 100.
  EXPECT_EQ(TQOCRSetPdfPressRatio70(0), kOcrOk);
  EXPECT_EQ(e.pdfPressRatio, 1);
  EXPECT_EQ(TQOCRSetPdfPressRatio70(250), kOcrOk);
  EXPECT_EQ(e.pdfPressRatio, 100);
  EXPECT_EQ(TQOCRSetPdfImageType70(2), kOcrOk);
  // An image type out of range gives the same code as a missing engine, so the code alone does not
  // tell the two apart. The accepted 2 is kept.
  EXPECT_EQ(TQOCRSetPdfImageType70(3), kOcrNotReady);
  EXPECT_EQ(e.pdfImageType, 2);
  EXPECT_EQ(TQOCRSetAttr70(0, 0, 7), kOcrBadArgument);
  EXPECT_EQ(e.outputLetter, 'K');
  // The third index is checked but not stored: 7 was refused above and 3 passes, yet textCode
  // keeps the 'D' that came from index 1 at the start.
  EXPECT_EQ(TQOCRSetAttr70(5, 4, 3), kOcrOk);
  EXPECT_EQ(e.outputLetter, 'H');
  EXPECT_EQ(e.recognitionLetter, 'K');
  EXPECT_EQ(e.textCode, 'D');  // the text code stays
}

TEST_F(Exports, RecognitionNeedsAnEngine) {
  std::string page = Page("page.png", "PNG");
  EXPECT_EQ(Recognize(page, dir / "out.txt"), kOcrNotReady);
  // Starting and stopping shows that the stop really drops the engine, which a process that never
  // had one could not show.
  ASSERT_EQ(Init(ProgramDir()), kOcrOk);
  ASSERT_EQ(TQOCRTerm70(), kOcrOk);
  EXPECT_EQ(Recognize(page, dir / "out.txt"), kOcrNotReady);
  std::vector<char*> files{page.data()};
  std::string out = dir / "out.txt";
  EXPECT_EQ(TQOCRRecognizeMultiFile70(1, files.data(), out.data(), 0, 1), kOcrNotReady);
  // The three refused calls share this output name, so one check covers them all.
  EXPECT_FALSE(fs::exists(out));
}

TEST_F(Exports, InputTypeByExtension) {
  ASSERT_EQ(Init(ProgramDir(), 0, 0, 3), kOcrOk);
  // The bytes are a valid JPEG, so only the extension can be the reason for the refusal.
  const std::string jpeg = Page("page.jpeg", "JPG");
  EXPECT_EQ(Recognize(jpeg, dir / "a.txt"), kOcrBadInputType);
  EXPECT_FALSE(fs::exists(dir / "a.txt"));
  fs::copy_file(jpeg, dir / "page.pcx");
  EXPECT_EQ(Recognize(dir / "page.pcx", dir / "b.txt"), kOcrBadInputType);
  // This file does not exist, yet the answer is a bad type and not unreadable input: the extension
  // is judged before the file is opened.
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
  // The temporary stream closes at the end of the statement, so the bytes are on disk before the
  // call reads them. The .png name gets the file past the extension check.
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
  // A failed read must not leave a partly filled page in the engine for the next call to find.
  EXPECT_EQ(ocr::State().engine->page, nullptr);
}

TEST_F(Exports, OutputThatCannotBeWritten) {
  ASSERT_EQ(Init(ProgramDir()), kOcrOk);
  const std::string page = Page("page.png", "PNG");
  // A missing parent folder is not created; the call reports that the output could not be written.
  EXPECT_EQ(Recognize(page, dir / "missing-folder/out.txt"), kOcrOutputNotWritten);
  EXPECT_EQ(Recognize(page, dir / "out.doc"), kOcrUnknownOutput);
  EXPECT_FALSE(fs::exists(dir / "out.doc"));

  std::vector<char*> files{const_cast<char*>(page.c_str())};
  std::string txt = dir / "missing-folder/out.txt";
  EXPECT_EQ(TQOCRRecognizeMultiFile70(1, files.data(), txt.data(), 0, 1), kOcrOutputNotWritten);
  std::string doc = dir / "out.doc";
  EXPECT_EQ(TQOCRRecognizeMultiFile70(1, files.data(), doc.data(), 0, 1), kOcrUnknownOutput);
  EXPECT_FALSE(fs::exists(doc));
  // The output name is one that was just refused, but the answer is a bad argument: the count is
  // checked before the output type.
  EXPECT_EQ(TQOCRRecognizeMultiFile70(-1, files.data(), doc.data(), 0, 1), kOcrBadArgument);
}

// A page turned by a few degrees, so that a deskew rewrites it, saved as a
// TIFF at `path`.
void SaveSkewedPage(const std::string& path) {
  const auto page = textpages::HorizontalPage(textpages::Script::Simplified, 900, 600, 1, 3);
  QImage turned = page.image.convertToFormat(QImage::Format_RGB32)
                      .transformed(QTransform().rotate(3), Qt::SmoothTransformation);
  // Turning by 3 degrees leaves empty corners. Painting over white makes them paper; they would
  // otherwise turn black in the grey picture.
  QImage white(turned.size(), QImage::Format_RGB32);
  white.fill(Qt::white);
  // The painter is a temporary that ends with this statement, so `white` is complete before it is
  // converted.
  QPainter(&white).drawImage(0, 0, turned);
  const QImage grey = white.convertToFormat(QImage::Format_Grayscale8);
  TIFF* t = TIFFOpen(path.c_str(), "w");
  // A failed ASSERT leaves only this function, not the test that called it. The loop over the
  // cases therefore checks for itself that the file is not empty.
  ASSERT_NE(t, nullptr);
  TIFFSetField(t, TIFFTAG_IMAGEWIDTH, grey.width());
  TIFFSetField(t, TIFFTAG_IMAGELENGTH, grey.height());
  TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, 8);
  TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, 1);
  // Grayscale8 stores black as 0, which is what this setting declares; the opposite one would
  // invert the page.
  TIFFSetField(t, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISBLACK);
  TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, grey.height());
  for (int y = 0; y < grey.height(); ++y)
    TIFFWriteScanline(t, const_cast<uchar*>(grey.constScanLine(y)), static_cast<uint32_t>(y), 0);
  // Closing writes the TIFF directory, so the file can be read back only after this.
  TIFFClose(t);
}

bool IsSymlink(const std::string& path) {
  // symlink_status looks at the link itself, not its target. With the error code, a missing path
  // gives false instead of an exception.
  std::error_code ec;
  return fs::is_symlink(fs::symlink_status(path, ec));
}

// The input, or a layout name beside it that is the input (a hard link or a
// symlink), is neither removed nor changed by the recognition.
TEST_F(Exports, RecognitionLeavesItsInputAlone) {
  ASSERT_EQ(Init(ProgramDir(), 0, 0, 2), kOcrOk);
  // In the last case page.BKI holds the bytes and page.tif is a symlink to it. The call gets
  // page.tif, whose layout name page.BKI is then the input itself.
  struct Case {
    const char* what;
    const char* file;   // the page's bytes
    const char* input;  // the name handed to the call
    const char* link;   // a second name of the page, or none
    bool symbolic;
  } cases[] = {
      {"page named .BKI", "page.BKI", "page.BKI", nullptr, false},
      {".PST a hard link to the page", "page.tif", "page.tif", "page.PST", false},
      {".BKI a hard link to the page", "page.tif", "page.tif", "page.BKI", false},
      {".PST a symlink to the page", "page.tif", "page.tif", "page.PST", true},
      {".BKI a symlink to the page", "page.tif", "page.tif", "page.BKI", true},
      {"input a symlink to a .BKI page", "page.BKI", "page.tif", "page.tif", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A new folder for each case, so layout files from one case cannot get in the way of the next.
    testsupport::TempDir folder;
    SaveSkewedPage(folder / c.file);
    const std::string before = Slurp(folder / c.file);
    ASSERT_FALSE(before.empty());
    if (c.link != nullptr) {
      if (c.symbolic) fs::create_symlink(folder / c.file, folder / c.link);
      else fs::create_hard_link(folder / c.file, folder / c.link);
    }
    std::string input = folder / c.input, out = folder / "out.txt";
    // Passes 1 where Recognize passes 0; with it, layout files are written beside the page, as the
    // end of this test shows.
    const int code = TQOCRRecognizeFile70(input.data(), out.data(), 1, 1);
    // The call may report the layout file it could not write, but the text output must be there
    // either way.
    EXPECT_TRUE(code == kOcrOk || code == kOcrLayoutFileFailed) << code;
    EXPECT_EQ(Slurp(out).substr(0, 2), "\xFF\xFE");
    EXPECT_EQ(Slurp(folder / c.file), before);
    if (c.link != nullptr) {
      // Comparing bytes alone would miss a symlink replaced by a regular file with the same
      // content, so the kind of link is checked too.
      EXPECT_EQ(IsSymlink(folder / c.link), c.symbolic);
      EXPECT_EQ(Slurp(folder / c.link), before);
    }
  }
  // The same page under its own name gets both layout files beside it.
  testsupport::TempDir folder;
  SaveSkewedPage(folder / "page.tif");
  std::string input = folder / "page.tif", out = folder / "out.txt";
  // The counterpart to the cases: with nothing in the way both layout files do appear, so the
  // cases do not pass merely because none are ever written.
  EXPECT_EQ(TQOCRRecognizeFile70(input.data(), out.data(), 1, 1), kOcrOk);
  EXPECT_TRUE(fs::exists(folder / "page.PST"));
  EXPECT_TRUE(fs::exists(folder / "page.BKI"));
}

TEST_F(Exports, OutputThatIsTheInputIsNotWritten) {
  ASSERT_EQ(Init(ProgramDir()), kOcrOk);
  const std::string page = Page("page.png", "PNG");
  const std::string before = Slurp(page);
  // The two names differ as text, so the clash shows only when the link is followed to the file.
  fs::create_symlink(page, dir / "out.txt");
  EXPECT_EQ(Recognize(page, dir / "out.txt"), kOcrOutputNotWritten);
  std::vector<char*> files{const_cast<char*>(page.c_str())};
  std::string out = dir / "out.txt";
  EXPECT_EQ(TQOCRRecognizeMultiFile70(1, files.data(), out.data(), 0, 1), kOcrOutputNotWritten);
  EXPECT_EQ(Slurp(page), before);
}

// Outputs that are no regular file: a FIFO's reader gets the document, a
// device stays a device, a folder is refused and left as it was.
TEST_F(Exports, OutputThatIsADeviceOrAFifoIsWrittenInPlace) {
  ASSERT_EQ(Init(ProgramDir(), 0, 0, 2), kOcrOk);
  const std::string page = Page("page.png", "PNG");
  for (const char* name : {"out.txt", "out.pdf"}) {
    SCOPED_TRACE(name);
    // The reader must be there before the recognition starts, because opening a FIFO for writing
    // normally blocks until someone reads.
    testsupport::FifoReader reader(dir / name);
    ASSERT_TRUE(reader.Made());
    EXPECT_EQ(Recognize(page, dir / name), kOcrOk);
    // As a std::string the mark carries its own length, so two bytes are compared for the text and
    // four for the PDF.
    const std::string magic = std::string(name) == "out.txt" ? "\xFF\xFE" : "%PDF";
    EXPECT_EQ(reader.Text().substr(0, magic.size()), magic);
    fs::remove(dir / name);
  }
  // The output type goes by the extension and a device has none, so each device is reached through
  // a link named .txt.
  fs::create_symlink("/dev/null", dir / "null.txt");
  std::vector<std::string> devices = {dir / "null.txt"};
  // Making a device node usually needs privileges, so this case is added only where it succeeds.
  if (testsupport::MakeOwnNullDevice(dir / "own")) {
    fs::create_symlink(dir / "own", dir / "own.txt");
    devices.push_back(dir / "own.txt");
  }
  for (const std::string& out : devices) {
    SCOPED_TRACE(out);
    EXPECT_EQ(Recognize(page, out), kOcrOk);
    // Writing a new file and renaming it over the name would leave a regular file here.
    EXPECT_TRUE(testsupport::IsCharDevice(out));
  }
  EXPECT_TRUE(testsupport::IsCharDevice("/dev/null"));
  fs::create_directory(dir / "folder.txt");
  EXPECT_EQ(Recognize(page, dir / "folder.txt"), kOcrOutputNotWritten);
  EXPECT_TRUE(fs::is_directory(dir / "folder.txt"));
  EXPECT_TRUE(fs::is_empty(dir / "folder.txt"));
}

// A global, because the callback is a plain function pointer and a lambda that captures cannot
// become one.
std::vector<int> g_progress;

TEST_F(Exports, MultiFileCallSkipsWhatItCannotRead) {
  ASSERT_EQ(Init(ProgramDir(), 0, 0, 2), kOcrOk);
  TQOCRSetCallBack70(nullptr, [](int p) { g_progress.push_back(p); });
  const std::string page = Page("page.png", "PNG");
  std::ofstream(dir / "corrupt.tif") << "II*\0garbage";
  std::string missing = dir / "missing.png", corrupt = dir / "corrupt.tif", jpeg = dir / "x.jpeg";
  // One good page followed by a missing file, a damaged one, a refused extension and a null entry.
  // The call still succeeds on the strength of the first.
  std::vector<char*> files{const_cast<char*>(page.c_str()), missing.data(), corrupt.data(),
                           jpeg.data(), nullptr};
  std::string out = dir / "out.txt";
  g_progress.clear();
  EXPECT_EQ(TQOCRRecognizeMultiFile70(static_cast<int>(files.size()), files.data(), out.data(), 0, 1),
            kOcrOk);
  EXPECT_EQ(Slurp(out).substr(0, 2), "\xFF\xFE");
  ASSERT_FALSE(g_progress.empty());
  // Progress reaches 100 even though the last four entries give no page.
  EXPECT_EQ(g_progress.back(), 100);
  // No layout files are left behind.
  EXPECT_FALSE(fs::exists(dir / "page.PST"));
}

}  // namespace
