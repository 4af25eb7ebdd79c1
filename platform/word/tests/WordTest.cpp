// The Word layer: typed paragraphs reach document.xml escaped, characters
// XML cannot hold are dropped, and a failed save leaves nothing behind.
#include <gtest/gtest.h>
#include <zip.h>

#include <filesystem>

#include "testsupport/TempDir.h"
#include "word/word.h"

namespace {

// Gives an empty string when the archive or the entry cannot be opened, so the searches in the
// test fail with a plain message instead of crashing.
std::string DocumentXml(const std::string& docx) {
  int err = 0;
  zip_t* z = zip_open(docx.c_str(), ZIP_RDONLY, &err);
  if (z == nullptr) return {};
  std::string out;
  if (zip_file_t* f = zip_fopen(z, "word/document.xml", 0)) {
    char buf[4096];
    zip_int64_t n;
    while ((n = zip_fread(f, buf, sizeof buf)) > 0) out.append(buf, static_cast<size_t>(n));
    zip_fclose(f);
  }
  zip_close(z);
  return out;
}

TEST(Word, TypedParagraphsAreSavedAsDocx) {
  testsupport::TempDir dir;
  WordApplication app;
  EXPECT_FALSE(app.CreateDispatch("Excel.Application"));
  ASSERT_TRUE(app.CreateDispatch("Word.Application"));
  app.SetVisible(false);
  WordDocument doc = app.GetDocuments().Add();
  WordSelection sel = app.GetSelection();
  // These three calls build one paragraph, because only TypeParagraph ends it.
  sel.TypeText(u"a<&>");
  sel.TypeText(u"b\u0001\uFFFF");
  // The first unit is half of a surrogate pair with no partner, so it is dropped while the c after
  // it stays. The emoji is a complete pair and is kept.
  sel.TypeText(std::u16string(1, char16_t(0xD800)) + u"c\U0001F600");
  sel.TypeParagraph();
  // Nothing was typed since the last call, so this stores an empty paragraph, seen below as an
  // empty w:p element.
  sel.TypeParagraph();
  ASSERT_EQ(doc.Paragraphs().size(), 2u);
  // Any extension: the content is still a .docx.
  const std::string path = dir / "out.txt";
  ASSERT_TRUE(doc.SaveAs(path));
  const std::string xml = DocumentXml(path);
  EXPECT_NE(xml.find("<w:t xml:space=\"preserve\">a&lt;&amp;&gt;bc\xF0\x9F\x98\x80</w:t>"), std::string::npos)
      << xml;
  EXPECT_NE(xml.find("</w:p><w:p></w:p>"), std::string::npos);
  doc.Close();
  app.Quit();
  EXPECT_FALSE(doc.SaveAs(dir / "closed.docx"));
}

TEST(Word, FailedSaveNamesTheReasonAndLeavesNoFile) {
  testsupport::TempDir dir;
  WordApplication app;
  ASSERT_TRUE(app.CreateDispatch("Word.Application"));
  WordDocument doc = app.GetDocuments().Add();
  std::string error;
  EXPECT_FALSE(doc.SaveAs(dir / "missing/out.docx", &error));
  EXPECT_FALSE(error.empty());
  // The missing folder was not created, and no temporary file was left beside it.
  EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
}

}  // namespace
