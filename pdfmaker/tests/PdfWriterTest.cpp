// The object writer's bytes: a document built by hand from the format's
// strings must come out byte for byte, and the tables grow past the old
// fixed limits.
#include "PdfWriter.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdarg>
#include <cstdio>
#include <filesystem>
#include <map>

#include "ReaderTools.h"
#include "testsupport/TempDir.h"
#include "win/messagebox.h"
#include "win/strings.h"

namespace pdfmaker {
namespace {

// Writes small PDFs through PdfWriter and compares them with files that Golden assembles
// independently, or checks return codes and reported messages where bytes are not the point.
// Fixed() supplies a set clock, producer and author, so two runs give identical output. A test
// opens the writer, initialises pages, draws, then calls WriteFile; Golden must append its objects
// in the writer's own order, because the offsets it collects end up in the cross-reference table.
// The last test exercises MemoryStream's growth by itself.
SYSTEMTIME FixedClock() {
  SYSTEMTIME t{};
  t.wYear = 2026;
  t.wMonth = 3;
  t.wDay = 5;
  t.wHour = 7;
  t.wMinute = 8;
  t.wSecond = 9;
  return t;
}

// The producer and author here, and the clock's date and time, are repeated as literals in
// Golden::Info, so change both together.
PdfWriterSettings Fixed() {
  PdfWriterSettings s;
  s.producer = "Test Producer";
  s.author = "Test Author";
  s.clock = FixedClock;
  return s;
}

// The expected file, written with printf formats and offsets counted.
class Golden {
 public:
  std::string bytes;
  std::map<int, long> offsets;
  // In the format attribute, argument 1 is the implicit this, so the format string is argument 2.
  // Binary data bypasses this function and goes straight into bytes, because %s would stop at the
  // first zero byte.
  void F(const char* format, ...) __attribute__((format(printf, 2, 3))) {
    char buf[1024];
    va_list a;
    va_start(a, format);
    const int n = std::vsnprintf(buf, sizeof buf, format, a);
    va_end(a);
    bytes.append(buf, static_cast<size_t>(n));
  }
  void Obj(int n) {
    // Taken before the header is appended, so the offset points at the first digit of "n 0 obj",
    // as a cross-reference entry requires.
    offsets[n] = static_cast<long>(bytes.size());
    F("%d 0 obj\n", n);
  }
  // The info object must be the highest number, since it sets the table size: info 7 gives "0 8",
  // seven objects plus the free entry 0. Every number from 1 to info needs an earlier Obj call, as
  // a missing one would silently be listed at offset 0.
  void Tail(int info) {
    const long xref = static_cast<long>(bytes.size());
    F("xref\n");
    F("0 %d\n", info + 1);
    F("0000000000 65535 f \n");
    // Each entry is exactly 20 bytes, including the space before the newline; readers rely on that
    // width to index the table.
    for (int k = 1; k <= info; ++k) F("%010ld 00000 n \n", offsets[k]);
    F("trailer\n");
    F("<<\n");
    F("/Size %d\n", info + 1);
    F("/Root %d 0 R\n", 1);
    F("/Info %d 0 R\n", info);
    F(">>\n");
    F("startxref\n");
    F("%ld\n", xref);
    F("%%%%EOF\n");
  }
  // Objects 1 to 4 have fixed numbers: catalog, outlines, page tree and procedure set. The tree
  // holds a single page, so this suits one-page documents only. The procSet text must bring its
  // own newline.
  void Head(int pageObject, const char* procSet) {
    F("%%PDF-%d.%d\n%s\n", 1, 3, "\x25\xE2\xE3\xCF\xD3");
    Obj(1);
    F("<<\n");
    F("/Type /Catalog\n");
    F("/Pages %d 0 R\n", 3);
    F("/Outlines %d 0 R\n", 2);
    F(">>\n");
    F("endobj\n");
    Obj(2);
    F("<<\n");
    F("/Type /Outlines\n");
    F("/Count %d\n", 0);
    F(">>\n");
    F("endobj\n");
    Obj(3);
    F("<<\n");
    F("/Type /Pages\n");
    F("/Count %d\n", 1);
    F("/Kids [ ");
    F("%d 0 R ", pageObject);
    F("]\n>>\n");
    F("endobj\n");
    Obj(4);
    F("%s", procSet);
    F("endobj\n");
  }
  // Matches only while the writer also compresses with zlib's default level. Empty content still
  // packs to a few bytes, so /Length is not 0 even for a blank page. The length excludes the
  // newline placed before endstream.
  void Contents(int n, const std::string& content) {
    std::string packed(compressBound(content.size()), '\0');
    uLongf size = packed.size();
    compress(reinterpret_cast<Bytef*>(packed.data()), &size,
             reinterpret_cast<const Bytef*>(content.data()), content.size());
    packed.resize(size);
    Obj(n);
    F("<<\n/Length %ld\n/Filter [%s]\n>>\nstream\n", static_cast<long>(packed.size()),
      "/FlateDecode");
    bytes += packed;
    F("\nendstream\n");
    F("endobj\n");
  }
  void Info(int n) {
    Obj(n);
    F("<<\n");
    F("/Creator (ZendrikOCR)\n");
    F("/CreationDate (%s %s)\n", "03/05/26", "07:08:09");
    F("/Producer (Test Producer)\n");
    F("/Title (NONE)\n");
    F("/Author (Test Author)\n");
    F("/Subject (OCR-PDF)\n");
    F("/Keywords (ZendrikOCR)\n");
    F(">>\n");
    F("endobj\n");
  }
};

class PdfWriterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Stands in for the message box, so no dialog blocks the run and tests can check the text. The
    // lambda holds this, which is why TearDown must clear the hook before the fixture is
    // destroyed.
    win::SetMessageBoxHook([this](HWND, const std::u16string& text, const std::u16string&, UINT) {
      messages_.push_back(win::Utf16ToUtf8(text));
      return IDOK;
    });
  }
  void TearDown() override { win::SetMessageBoxHook({}); }
  testsupport::TempDir dir_;
  std::vector<std::string> messages_;
};

TEST_F(PdfWriterTest, EmptyPageIsByteExact) {
  PdfWriter w(Fixed());
  w.Open();
  w.SetCompression(1);
  ASSERT_EQ(w.PageInit(1, "0 0 595 842", "0 0 595 842"), 0);
  const std::string path = dir_ / "empty.pdf";
  ASSERT_EQ(w.WriteFile(path, 'G'), 0);

  Golden g;
  g.Head(5, "[/PDF /Text]\n");
  g.Obj(5);
  g.F("<<\n");
  g.F("/Type /Page\n");
  g.F("/Parent %d 0 R\n", 3);
  g.F("/Resources <</Font <<");
  g.F(">>");
  g.F("/ProcSet %d 0 R >>\n", 4);
  g.F("/MediaBox [%s]\n", "0 0 595 842");
  g.F("/CropBox [%s]\n", "0 0 595 842");
  g.F("/Rotate %d\n", 0);
  g.F("/Contents %d 0 R\n", 6);
  g.F(">>\n");
  g.F("endobj\n");
  g.Contents(6, "");
  g.Info(7);
  g.Tail(7);
  const std::string file = testsupport::ReadFile(path);
  EXPECT_EQ(file, g.bytes);
  EXPECT_NE(file.find("xref\n0 8\n"), std::string::npos);
  // The byte comparison would miss a mistake shared by Golden and the writer; qpdf gives an
  // independent judgement.
  EXPECT_EQ(readers::RunCommand("qpdf --check " + path).status, 0);
}

TEST_F(PdfWriterTest, TextPageIsByteExact) {
  PdfWriter w(Fixed());
  w.Open();
  w.SetCompression(1);
  w.PageInit(1, "0 0 595 842", "0 0 595 842");
  w.SetFont("#CB#CE#CC#E5", "GBK-EUC-H", 48);
  // The colour keeps red in its low byte, so 0x0000FF becomes "1.000 0.000 0.000 rg".
  w.BeginText(0x0000FF);
  w.ShowChar(300, 600, 0, "(a)");
  w.ShowChar(330, 600, 0, "\xB0\xA1");
  w.EndText();
  // Selected after the text ends, so this font shows nothing and must come out without a ToUnicode
  // map.
  w.SetFont("CourierNew", "GBK-EUC-H", 30);
  const std::string path = dir_ / "text.pdf";
  ASSERT_EQ(w.WriteFile(path, 'G'), 0);

  Golden g;
  g.Head(5, "[/PDF /Text]\n");
  g.Obj(5);
  g.F("<<\n/Type /Page\n/Parent %d 0 R\n/Resources <</Font <<", 3);
  g.F("/%s %d 0 R", "F0", 7);
  g.F("/%s %d 0 R", "F1", 11);  // after F0 and its ToUnicode map
  g.F(">>");
  g.F("/ProcSet %d 0 R >>\n/MediaBox [%s]\n/CropBox [%s]\n/Rotate %d\n/Contents %d 0 R\n>>\n", 4,
      "0 0 595 842", "0 0 595 842", 0, 6);
  g.F("endobj\n");
  std::string content;
  // Sizes and positions are scaled by 0.24, from 300 dpi pixels to points: 48 gives 11.52, 300
  // gives 72, and 330 gives 79.2, written as the whole number 79.
  content += "/F0 11.520 Tf\n";
  content += "\nBT\n1.000 0.000 0.000 rg\n";
  content += "1 0 0 1 72 144 Tm\n(\\(a\\)) Tj\n";
  // A double-byte character is written in hex, whereas ASCII is a literal string with its
  // parentheses escaped.
  content += "1 0 0 1 79 144 Tm\n<B0A1> Tj\n";
  content += "ET\n";
  content += "/F1 7.200 Tf\n";
  g.Contents(6, content);
  // Fonts carry the widths of their half-width glyphs; a font that showed
  // text carries the ToUnicode map of the codes it showed.
  int n = 7;
  // F0 takes objects 7 to 10 (font, descendant, descriptor, map) and F1 takes 11 to 13, which
  // leaves 14 for the info object.
  for (const char* base : {"#CB#CE#CC#E5", "CourierNew"}) {
    const bool shown = n == 7;
    g.Obj(n);
    g.F("<<\n/Type /Font\n/Subtype /Type0\n/Name /%s\n/BaseFont /%s-%s\n/Encoding /%s\n",
        shown ? "F0" : "F1", base, "GBK-EUC-H", "GBK-EUC-H");
    g.F("/DescendantFonts [%d 0 R]\n", n + 1);
    if (shown) g.F("/ToUnicode %d 0 R\n", n + 3);
    g.F(">>\nendobj\n");
    g.Obj(n + 1);
    g.F("<<\n/Type /Font\n/Subtype /CIDFontType0\n/BaseFont /%s\n/FontDescriptor %d 0 R\n", base,
        n + 2);
    g.F("/CIDSystemInfo<</Registry(Adobe)/Ordering(GB1)/Supplement 0>>\n/W [814 907 500 7716 [500]]\n>>\nendobj\n");
    g.Obj(n + 2);
    g.F("<<\n/Type /FontDescriptor\n/Ascent %d\n/CapHeight %d\n/Descent %d\n/Flags %ld\n", 1000,
        1000, -200, 4L);
    g.F("/FontBBox [%d %d %d %d]\n/ItalicAngle %g\n/StemV %d\n>>\nendobj\n", 0, -200, 1000, 1000,
        0.0, 100);
    if (shown) {
      // The four entries are the distinct codes shown, in ascending order: the three characters of
      // "(a)" and B0A1. This stream has no filter, although compression is on for page contents.
      const std::string map =
          "/CIDInit /ProcSet findresource begin\n12 dict begin\nbegincmap\n"
          "/CIDSystemInfo <</Registry (Adobe) /Ordering (UCS) /Supplement 0>> def\n"
          "/CMapName /Adobe-Identity-UCS def\n/CMapType 2 def\n"
          "2 begincodespacerange\n<00> <80>\n<8140> <FEFE>\nendcodespacerange\n"
          "4 beginbfchar\n<28> <0028>\n<29> <0029>\n<61> <0061>\n<B0A1> <554A>\nendbfchar\n"
          "endcmap\nCMapName currentdict /CMap defineresource pop\nend\nend";
      g.Obj(n + 3);
      g.F("<<\n/Length %d\n>>\nstream\n", static_cast<int>(map.size()));
      g.bytes += map;
      g.F("\nendstream\nendobj\n");
    }
    n += shown ? 4 : 3;
  }
  g.Info(14);
  g.Tail(14);
  EXPECT_EQ(testsupport::ReadFile(path), g.bytes);
}

TEST_F(PdfWriterTest, PagesAndImagesGrowPastTheOldLimits) {
  // 1200 pages, each with an image: beyond 1000 pages, 5001 images would
  // not be reached but 6000 objects are (2 per page + images + fonts).
  const std::string jpeg = dir_ / "a.jpg";
  testsupport::WriteFile(jpeg, std::string("\xFF\xD8\xFF\xD9", 4));
  PdfWriter w(Fixed());
  w.Open();
  w.SetCompression(1);
  for (int p = 1; p <= 1200; ++p) {
    ASSERT_EQ(w.PageInit(p, "0 0 100 100", "0 0 100 100"), 0);
    // Five imports of one file on each of 1200 pages make 6000 image objects; the total checked
    // below shows that repeats are not shared.
    for (int i = 0; i < 5; ++i)
      ASSERT_EQ(w.ImportImage(jpeg, 0, 0, 0, 10, 10, true, 1, 1, 3, 3), 0);
  }
  // A missing picture returns 2, shows no message and uses up no object number, so the count below
  // is unaffected.
  EXPECT_EQ(w.ImportImage(dir_ / "missing.jpg", 0, 0, 0, 10, 10, true, 1, 1, 3, 3), 2);
  const std::string path = dir_ / "many.pdf";
  ASSERT_EQ(w.WriteFile(path, 'G'), 0);
  EXPECT_TRUE(messages_.empty());
  const std::string file = testsupport::ReadFile(path);
  EXPECT_NE(file.find("/Count 1200\n"), std::string::npos);
  EXPECT_NE(file.find("xref\n0 8406\n"), std::string::npos);  // 4 + 2400 + 6000 + info + free
  EXPECT_EQ(file.find("/Length 0\n"), std::string::npos);
}

TEST_F(PdfWriterTest, PageSwitchingAndWarnings) {
  PdfWriter w(Fixed());
  w.Open();
  EXPECT_EQ(w.PageInit(0, "", ""), -1);
  EXPECT_EQ(w.PageInit(1, "0 0 1 1", "0 0 1 1"), 0);
  EXPECT_EQ(w.PageInit(2, "0 0 1 1", "0 0 1 1"), 0);
  // Repeating a page number succeeds but warns, so it accounts for the second of the three
  // messages; the valid switch to page 2 adds none.
  EXPECT_EQ(w.PageInit(1, "0 0 1 1", "0 0 1 1"), 0);  // switches back
  EXPECT_EQ(w.SetCurrentPage(3), -1);
  EXPECT_EQ(w.SetCurrentPage(2), 0);
  ASSERT_EQ(messages_.size(), 3u);
  EXPECT_EQ(messages_[0], "警告错误:Page number must be >= 1 \n出错模块:PageInit()");
  EXPECT_EQ(messages_[1], "警告错误:This page is already initialized\n出错模块:PageInit()");
  EXPECT_EQ(messages_[2],
            "警告错误:Cannot switch to page,because it has not been initialized\n"
            "出错模块:SetCurrentPage()");
  // Warnings do not mark the writer as failed, unlike the fatal error in the next test.
  EXPECT_FALSE(w.Failed());

  // A write that cannot open its file is a failure the caller sees.
  EXPECT_EQ(w.WriteFile(dir_ / "no/such/folder/x.pdf", 'G'), -1);
  EXPECT_EQ(messages_.back(),
            "警告错误:Cannot open output file:" + (dir_ / "no/such/folder/x.pdf") +
                "\n出错模块:SaveFile()");
}

TEST_F(PdfWriterTest, FatalErrorsAndFailedSavesAreFailures) {
  PdfWriter early(Fixed());
  early.Init();  // before Open
  EXPECT_TRUE(early.Failed());
  EXPECT_EQ(early.WriteFile(dir_ / "early.pdf", 'G'), -1);
  // Still one message after WriteFile: a writer that has already failed returns -1 without
  // reporting again or creating the file.
  ASSERT_EQ(messages_.size(), 1u);
  EXPECT_EQ(messages_[0], "致命错误:cpdf_open() has not been called.\n出错模块:Init()");
  EXPECT_FALSE(std::filesystem::exists(dir_ / "early.pdf"));

  // A full disk shows only when the file is closed.
  PdfWriter full(Fixed());
  full.Open();
  full.PageInit(1, "0 0 10 10", "0 0 10 10");
  // Linux's /dev/full opens normally but refuses written data with a no-space error.
  EXPECT_EQ(full.WriteFile("/dev/full", 'G'), -1);
}

TEST(MemoryStreamTest, GrowthKeepsDataAndTerminator) {
  MemoryStream s;
  ASSERT_TRUE(s.Valid());
  EXPECT_EQ(s.capacity(), 256u);
  std::string all;
  for (int i = 0; i < 3000; ++i) {
    const std::string piece = std::to_string(i) + ",";
    ASSERT_TRUE(s.Write(piece));
    all += piece;
  }
  EXPECT_EQ(std::string(s.data(), s.size()), all);
  EXPECT_EQ(s.data()[s.size()], 0);
  // The pieces total 13,890 bytes (20 + 270 + 3,600 + 10,000), which needs six doublings.
  EXPECT_EQ(s.capacity(), 16384u);  // doubled from 256
  std::string big(0x30000, 'x');
  ASSERT_TRUE(s.Write(big));
  // The stream now holds 210,498 bytes. Capacity doubles from 16,384 to 65,536, then takes three
  // steps to 262,144; two would stop at 196,608.
  EXPECT_EQ(s.capacity(), 0x10000u + 3 * 0x10000u);  // 64 KiB steps above 64 KiB
}

}  // namespace
}  // namespace pdfmaker
