// HtmlOut: an HTML5 document in UTF-8, one section per page, text blocks as
// paragraphs with their line breaks, tables as tables.
#include "FlowDocument.h"

namespace {

// The tag goes into the html element's lang attribute, where it lets browsers pick fonts and glyph
// forms for the language. 'G' and unlisted letters share zh-CN.
const char* LanguageTag(int32_t letter) {
  switch (letter) {
    case 'B':
      return "zh-TW";
    case 'J':
      return "ja";
    case 'K':
      return "ko";
    default:
      return "zh-CN";
  }
}

// Escaping comes first, so that the br tags added afterwards keep their angle brackets. The
// newlines come from table cells, whose lines ReadDocument joins with '\n'; the lines of a text
// block hold none.
std::string Html(const std::u16string& s) {
  std::string e = formats::XmlEscape(formats::Utf8(s));
  std::string out;
  for (char c : e) {
    if (c == '\n')
      out += "<br>";
    else
      out.push_back(c);
  }
  return out;
}

std::string WriteHtml(const std::vector<formats::FlowPage>& pages, int32_t letter) {
  std::string h = "<!DOCTYPE html>\n<html lang=\"";
  h += LanguageTag(letter);
  h += "\">\n<head>\n<meta charset=\"utf-8\">\n<title>OCR</title>\n</head>\n<body>\n";
  for (size_t p = 0; p < pages.size(); ++p) {
    if (p > 0) h += "<hr>\n";
    h += "<div class=\"page\">\n";
    for (const auto& b : pages[p].blocks) {
      if (b.isTable) {
        h += "<table border=\"1\">\n";
        for (int r = 0; r < b.table.rows; ++r) {
          h += "<tr>";
          // An empty cell still gets its td, which keeps the columns aligned.
          for (int c = 0; c < b.table.columns; ++c) h += "<td>" + Html(b.table.At(r, c)) + "</td>";
          h += "</tr>\n";
        }
        h += "</table>\n";
      } else {
        h += "<p>";
        for (size_t i = 0; i < b.lines.size(); ++i) {
          // The break stands between lines, so three lines give two breaks.
          if (i > 0) h += "<br>\n";
          h += Html(b.lines[i].text);
        }
        h += "</p>\n";
      }
    }
    h += "</div>\n";
  }
  h += "</body>\n</html>\n";
  return h;
}

}  // namespace

extern "C" VX_EXPORT int32_t HtmlOut(DocPage* pages, const char* fileName, int32_t letter) {
  return formats::WriteFormat(pages, fileName, letter, WriteHtml);
}
