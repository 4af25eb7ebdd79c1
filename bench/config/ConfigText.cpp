// Builds a Config.xml-shaped text: the default settings and one root, a few
// categories and books, and `pages` page elements.
#include "ConfigText.h"

#include "config/AppSettings.h"
#include "config/xml/XmlDocument.h"
#include "win/strings.h"

// Starts from the default settings document, steps into its top element and adds a tree of nodes
// there: root, categories, books, pages. Each level is entered before its children are added and
// left afterwards, so the document's current position decides where a node lands.
std::u16string ConfigTextWithPages(int pages) {
  XmlDocument doc;
  doc.SetDocumentText(AppSettings::FileDefaults(u"中文").BuildDefaultDocument());
  doc.FindNextElement();
  doc.EnterElement();
  // The empty loop moves the position past the existing settings, so the tree is added after them.
  while (doc.FindNextElement()) {
  }
  auto node = [&](const std::u16string& name, int type, const std::u16string& time) {
    doc.AddElement(u"Node");
    doc.SetAttribute(u"name", name);
    doc.SetAttribute(u"type", type);
    doc.SetAttribute(u"createTime", time);
  };
  node(u"书籍", 0, u"2024-01-01 00:00:00_000");
  doc.EnterElement();
  const int booksPerCategory = 10, pagesPerBook = 100;
  int written = 0;
  // All three loops stop once enough pages are written. A category holds up to 10 x 100 pages, so
  // 2,500 pages give three categories, the last with five books; 0 pages leave just the root.
  for (int c = 0; written < pages; ++c) {
    node(u"Category " + win::Utf8ToUtf16(std::to_string(c)), 1, u"2024-01-01 00:00:01_000");
    doc.EnterElement();
    for (int b = 0; b < booksPerCategory && written < pages; ++b) {
      node(u"Book " + win::Utf8ToUtf16(std::to_string(b)), 2, u"2024-01-01 00:00:02_000");
      doc.EnterElement();
      for (int p = 0; p < pagesPerBook && written < pages; ++p, ++written) {
        doc.AddElement(u"Node");
        doc.SetAttribute(u"name", u"/home/operator/Documents/KelvoOutput Books/书籍/Category/Book/Source/20240101_1200" +
                                      win::Utf8ToUtf16(std::to_string(written)) + u".jpg");
        doc.SetAttribute(u"type", 3);
        doc.SetAttribute(u"Seal", 0);
        doc.SetAttribute(u"PaperType", 1);
        doc.SetAttribute(u"ScanPaperType", 0);
        doc.SetAttribute(u"ColorMode", 1);
        doc.SetAttribute(u"ItemType", 0);
        doc.SetAttribute(u"ShenFenZhengType", 1);
      }
      doc.LeaveElement();
    }
    doc.LeaveElement();
  }
  return doc.GetDocumentText();
}
