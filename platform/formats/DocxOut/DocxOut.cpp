// DocxOut: a WordprocessingML document zipped through libzip: text blocks as
// paragraphs with their line breaks, tables as tables, a page break between
// pages. East Asian text is tagged with the letter's language and font.
#include "DocxPackage.h"
#include "FlowDocument.h"

namespace {

struct Lang {
  const char* tag;
  const char* font;
};

// Any letter other than B, J or K gets Simplified Chinese.
Lang LangOf(int32_t letter) {
  switch (letter) {
    case 'B':
      return {"zh-TW", "PMingLiU"};
    case 'J':
      return {"ja-JP", "MS Mincho"};
    case 'K':
      return {"ko-KR", "Batang"};
    default:
      return {"zh-CN", "SimSun"};
  }
}

// The text is escaped here, so callers pass it raw, while rPr goes in as finished markup and must
// come before the text element. Without xml:space="preserve" a reader may drop spaces at the ends
// of the text.
std::string Run(const std::string& utf8, const std::string& rPr) {
  return "<w:r>" + rPr + "<w:t xml:space=\"preserve\">" + formats::XmlEscape(utf8) +
         "</w:t></w:r>";
}

// Builds the whole body in one string, page by page and block by block, with the same run
// properties on every piece of text.
std::string DocumentXml(const std::vector<formats::FlowPage>& pages, int32_t letter) {
  const Lang lang = LangOf(letter);
  const std::string rPr = std::string("<w:rPr><w:rFonts w:eastAsia=\"") + lang.font +
                          "\"/><w:lang w:eastAsia=\"" + lang.tag + "\"/></w:rPr>";
  std::string x =
      "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
      "<w:document xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\">"
      "<w:body>";
  for (size_t p = 0; p < pages.size(); ++p) {
    // The break has a paragraph of its own before each page but the first, so no blank page opens
    // or ends the document.
    if (p > 0) x += "<w:p><w:r><w:br w:type=\"page\"/></w:r></w:p>";
    for (const auto& b : pages[p].blocks) {
      if (b.isTable) {
        x += "<w:tbl><w:tblPr><w:tblBorders>";
        // The schema fixes this order of the border elements. A size of 4 is in eighths of a
        // point, so the lines are half a point wide.
        for (const char* side : {"top", "left", "bottom", "right", "insideH", "insideV"})
          x += std::string("<w:") + side + " w:val=\"single\" w:sz=\"4\" w:space=\"0\" w:color=\"000000\"/>";
        x += "</w:tblBorders></w:tblPr><w:tblGrid>";
        for (int c = 0; c < b.table.columns; ++c) x += "<w:gridCol w:w=\"2000\"/>";
        x += "</w:tblGrid>";
        for (int r = 0; r < b.table.rows; ++r) {
          x += "<w:tr>";
          // Each grid position gets its own cell, so every row has as many cells as there are
          // gridCol entries above.
          for (int c = 0; c < b.table.columns; ++c) {
            x += "<w:tc><w:tcPr><w:tcW w:w=\"2000\" w:type=\"dxa\"/></w:tcPr><w:p>";
            const std::string text = formats::Utf8(b.table.At(r, c));
            size_t start = 0;
            for (;;) {
              const size_t nl = text.find('\n', start);
              // Cuts the text at newlines, so "a\nb" becomes a run, a break and a run. At the last
              // piece nl is npos and substr stops at the end of the string. Empty text still gives
              // one empty run, and the cell keeps the paragraph it must have.
              x += Run(text.substr(start, nl - start), rPr);
              if (nl == std::string::npos) break;
              x += "<w:r><w:br/></w:r>";
              start = nl + 1;
            }
            x += "</w:p></w:tc>";
          }
          x += "</w:tr>";
        }
        // The empty paragraph keeps a table that follows directly from running together with this
        // one in Word.
        x += "</w:tbl><w:p/>";
      } else {
        x += "<w:p>";
        for (size_t i = 0; i < b.lines.size(); ++i) {
          if (i > 0) x += "<w:r><w:br/></w:r>";
          x += Run(formats::Utf8(b.lines[i].text), rPr);
        }
        x += "</w:p>";
      }
    }
  }
  // The section properties must be the last child of the body. The page size is in twentieths of a
  // point and is A4 upright.
  x += "<w:sectPr><w:pgSz w:w=\"11906\" w:h=\"16838\"/></w:sectPr></w:body></w:document>";
  return x;
}

std::string WriteDocx(const std::vector<formats::FlowPage>& pages, int32_t letter) {
  return formats::PackDocx(DocumentXml(pages, letter));
}

}  // namespace

// WriteFormat gets WriteDocx as the callback that turns the flow pages into the packed document,
// and its result is returned unchanged.
extern "C" VX_EXPORT int32_t DocxOut(DocPage* pages, const char* fileName, int32_t letter) {
  return formats::WriteFormat(pages, fileName, letter, WriteDocx);
}
