/*
 * Runs the export calls through the function table, as a client would, and inspects the results
 * from outside. One test writes a two-page document and checks it with qpdf, pdfinfo and
 * pdfimages, which must be installed; the other checks what is left in the folder when a document
 * is abandoned or refused.
 */
#include "pdflib/pdflib.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "testsupport/TempDir.h"
#include "testsupport/Shell.h"

namespace {

using testsupport::ReadFile;
using testsupport::TempDir;

using testsupport::Shell;

// A failed save marks the test as failed but returns only from this helper, so the caller goes on.
void WriteImage(const std::string& path, int w, int h, const char* format) {
  QImage image(w, h, QImage::Format_RGB32);
  image.fill(Qt::white);
  QPainter(&image).fillRect(w / 4, h / 4, w / 2, h / 2, Qt::darkBlue);
  image.setDotsPerMeterX(11811);  // 300 dpi
  image.setDotsPerMeterY(11811);
  ASSERT_TRUE(image.save(QString::fromStdString(path), format));
}

std::u16string W(const std::string& s) { return QString::fromStdString(s).toStdU16String(); }

TEST(PdfLib, JpegEmbeddedUnchangedOtherFormatsEncodedPagesSizedByStamp) {
  TempDir dir;
  WriteImage(dir / "a.jpg", 600, 300, "JPEG");
  WriteImage(dir / "b.png", 300, 300, "PNG");
  const PDFlib_api* api = PDF_get_api();
  PDF* p = api->PDF_new();
  api->PDF_set_parameter(p, u"errorpolicy", u"return");
  api->PDF_set_info(p, u"Creator", u"Tomeport");
  const std::string out = dir / "out.pdf";
  ASSERT_EQ(api->PDF_begin_document(p, W(out).c_str(), u""), 1);
  api->PDF_set_value(p, u"compress", 6);
  for (const std::string name : {"a.jpg", "b.png"}) {
    const int image = api->PDF_load_image(p, u"auto", W(dir / name).c_str(), u"");
    ASSERT_NE(image, -1) << name;
    // Zero sizes leave the page to be made by the fit below.
    api->PDF_begin_page_ext(p, 0, 0, u"");
    api->PDF_fit_image(p, image, 0, 0, u"adjustpage");
    // Closed before the page ends, to show that a placed image no longer needs its handle.
    api->PDF_close_image(p, image);
    api->PDF_end_page_ext(p, u"");
  }
  // A failed load in an open document must not keep it from being saved.
  EXPECT_EQ(api->PDF_load_image(p, u"auto", W(dir / "missing.jpg").c_str(), u""), -1);
  ASSERT_EQ(api->PDF_end_document(p, u""), 1);
  api->PDF_delete(p);

  EXPECT_NE(Shell("qpdf --check '" + out + "'").find("No syntax or stream encoding errors"), std::string::npos);
  const std::string info = Shell("pdfinfo -f 1 -l 2 '" + out + "'");
  // At 300 dpi, 600 by 300 pixels are 144 by 72 points, and the 300-pixel square is 72 by 72. This
  // covers both ways of reading the stamp: the JPEG header and the decoded PNG.
  EXPECT_NE(info.find("Page    1 size:  144 x 72 pts"), std::string::npos) << info;
  EXPECT_NE(info.find("Page    2 size:  72 x 72 pts"), std::string::npos) << info;
  Shell("cd '" + dir.path() + "' && pdfimages -all out.pdf img");
  // pdfimages -all writes JPEG streams out as stored, so equal bytes prove there was no second
  // encoding. The .jpg extension of the other image shows that the PNG went in as JPEG.
  EXPECT_EQ(ReadFile(dir / "img-000.jpg"), ReadFile(dir / "a.jpg"));
  EXPECT_TRUE(std::filesystem::exists(dir / "img-001.jpg"));
}

TEST(PdfLib, UnendedOrUnwritableDocumentLeavesNoFileAndOldOneUntouched) {
  TempDir dir;
  WriteImage(dir / "a.jpg", 64, 64, "JPEG");
  const PDFlib_api* api = PDF_get_api();
  const std::string out = dir / "old.pdf";
  testsupport::WriteFile(out, "old bytes");
  PDF* p = api->PDF_new();
  ASSERT_EQ(api->PDF_begin_document(p, W(out).c_str(), u""), 1);
  const int image = api->PDF_load_image(p, u"auto", W(dir / "a.jpg").c_str(), u"");
  api->PDF_begin_page_ext(p, 0, 0, u"");
  api->PDF_fit_image(p, image, 0, 0, u"adjustpage");
  api->PDF_end_page_ext(p, u"");
  api->PDF_delete(p);  // never ended
  EXPECT_EQ(ReadFile(out), "old bytes");
  // The image and the old PDF; a leftover temporary file beside the target would make three.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 2);

  // A folder that does not exist, or a folder of the name, refuses the
  // document at once.
  p = api->PDF_new();
  EXPECT_NE(api->PDF_begin_document(p, W(dir / "none/x.pdf").c_str(), u""), 1);
  api->PDF_delete(p);
  std::filesystem::create_directory(dir / "taken.pdf");
  p = api->PDF_new();
  EXPECT_NE(api->PDF_begin_document(p, W(dir / "taken.pdf").c_str(), u""), 1);
  api->PDF_delete(p);
  EXPECT_TRUE(std::filesystem::is_directory(dir / "taken.pdf"));
  // The two earlier files and the new folder, so neither refusal left anything behind.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 3);
}

}  // namespace
