// DocxOut: a WordprocessingML document zipped through libzip: text blocks as
// paragraphs with their line breaks, tables as tables, a page break between
// pages. East Asian text is tagged with the letter's language and font.
#include <zip.h>

#include <memory>

#include "FlowDocument.h"

namespace {

struct Lang {
  const char* tag;
  const char* font;
};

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

std::string Run(const std::string& utf8, const std::string& rPr) {
  return "<w:r>" + rPr + "<w:t xml:space=\"preserve\">" + formats::XmlEscape(utf8) +
         "</w:t></w:r>";
}

std::string DocumentXml(const std::vector<formats::FlowPage>& pages, int32_t letter) {
  const Lang lang = LangOf(letter);
  const std::string rPr = std::string("<w:rPr><w:rFonts w:eastAsia=\"") + lang.font +
                          "\"/><w:lang w:eastAsia=\"" + lang.tag + "\"/></w:rPr>";
  std::string x =
      "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
      "<w:document xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\">"
      "<w:body>";
  for (size_t p = 0; p < pages.size(); ++p) {
    if (p > 0) x += "<w:p><w:r><w:br w:type=\"page\"/></w:r></w:p>";
    for (const auto& b : pages[p].blocks) {
      if (b.isTable) {
        x += "<w:tbl><w:tblPr><w:tblBorders>";
        for (const char* side : {"top", "left", "bottom", "right", "insideH", "insideV"})
          x += std::string("<w:") + side + " w:val=\"single\" w:sz=\"4\" w:space=\"0\" w:color=\"000000\"/>";
        x += "</w:tblBorders></w:tblPr><w:tblGrid>";
        for (int c = 0; c < b.table.columns; ++c) x += "<w:gridCol w:w=\"2000\"/>";
        x += "</w:tblGrid>";
        for (int r = 0; r < b.table.rows; ++r) {
          x += "<w:tr>";
          for (int c = 0; c < b.table.columns; ++c) {
            x += "<w:tc><w:tcPr><w:tcW w:w=\"2000\" w:type=\"dxa\"/></w:tcPr><w:p>";
            const std::string text = formats::Utf8(b.table.At(r, c));
            size_t start = 0;
            for (;;) {
              const size_t nl = text.find('\n', start);
              x += Run(text.substr(start, nl - start), rPr);
              if (nl == std::string::npos) break;
              x += "<w:r><w:br/></w:r>";
              start = nl + 1;
            }
            x += "</w:p></w:tc>";
          }
          x += "</w:tr>";
        }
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
  x += "<w:sectPr><w:pgSz w:w=\"11906\" w:h=\"16838\"/></w:sectPr></w:body></w:document>";
  return x;
}

constexpr const char* kContentTypes =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
    "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
    "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
    "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
    "<Override PartName=\"/word/document.xml\" "
    "ContentType=\"application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml\"/>"
    "</Types>";

constexpr const char* kRels =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
    "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
    "<Relationship Id=\"rId1\" "
    "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument\" "
    "Target=\"word/document.xml\"/>"
    "</Relationships>";

// Zips the parts in memory; empty on failure.
std::string Zip(const std::vector<std::pair<const char*, std::string>>& parts) {
  zip_error_t error;
  zip_error_init(&error);
  zip_source_t* buffer = zip_source_buffer_create(nullptr, 0, 0, &error);
  if (buffer == nullptr) return {};
  zip_source_keep(buffer);
  struct SourceFree {
    void operator()(zip_source_t* s) const { zip_source_free(s); }
  };
  std::unique_ptr<zip_source_t, SourceFree> keep(buffer);
  zip_t* archive = zip_open_from_source(buffer, ZIP_TRUNCATE, &error);
  if (archive == nullptr) return {};
  for (const auto& [name, data] : parts) {
    zip_source_t* src = zip_source_buffer(archive, data.data(), data.size(), 0);
    if (src == nullptr || zip_file_add(archive, name, src, ZIP_FL_ENC_UTF_8) < 0) {
      if (src != nullptr) zip_source_free(src);
      zip_discard(archive);
      return {};
    }
  }
  if (zip_close(archive) != 0) {
    zip_discard(archive);
    return {};
  }
  zip_stat_t st;
  zip_stat_init(&st);
  if (zip_source_stat(buffer, &st) != 0 || zip_source_open(buffer) != 0) return {};
  std::string out(static_cast<size_t>(st.size), '\0');
  const zip_int64_t got = zip_source_read(buffer, out.data(), out.size());
  zip_source_close(buffer);
  if (got != static_cast<zip_int64_t>(out.size())) return {};
  return out;
}

std::string WriteDocx(const std::vector<formats::FlowPage>& pages, int32_t letter) {
  const std::string document = DocumentXml(pages, letter);
  return Zip({{"[Content_Types].xml", kContentTypes},
              {"_rels/.rels", kRels},
              {"word/document.xml", document}});
}

}  // namespace

extern "C" VX_EXPORT int32_t DocxOut(DocPage* pages, const char* fileName, int32_t letter) {
  return formats::WriteFormat(pages, fileName, letter, WriteDocx);
}
