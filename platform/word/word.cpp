/*
 * Keeps typed text in memory and saves it as a .docx package. The selection appends to the active
 * document's current text, TypeParagraph moves that text into the list of paragraphs, and SaveAs
 * turns the list into XML, packs it and writes the file atomically. The wrapper classes hold
 * shared pointers to one Application and its Documents, so a change made through one wrapper is
 * seen by the others. CreateDispatch has to succeed before Add gives a usable document.
 */
#include "word/word.h"


#include "DocxPackage.h"
#include "win/atomicfile.h"
#include "win/strings.h"

namespace word {

// The text being typed stays in current until TypeParagraph ends it. Once open is false, SaveAs
// refuses the document.
struct Document {
  std::vector<std::u16string> paragraphs;
  std::u16string current;
  bool open = true;
};

// The active document is the one added last, or null once that one is closed.
struct Application {
  std::vector<std::shared_ptr<Document>> documents;
  std::shared_ptr<Document> active;
  bool visible = true;
};

namespace {

bool XmlAllowed(char32_t c) {
  return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) ||
         (c >= 0xE000 && c <= 0xFFFD) || (c >= 0x10000 && c <= 0x10FFFF);
}

// UTF-16 to escaped UTF-8 element text. Characters XML 1.0 cannot hold
// (controls, unpaired surrogates, U+FFFE/U+FFFF) are dropped.
std::string XmlText(std::u16string_view text) {
  std::u16string kept;
  kept.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    char32_t c = text[i];
    if (c >= 0xD800 && c <= 0xDBFF) {
      // A complete pair is copied whole and its second half skipped. It stands for U+10000 or
      // above, which XML allows, so it needs no further check. A high half without a partner is
      // dropped by the continue below.
      if (i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
        kept.append(text.substr(i, 2));
        ++i;
      }
      continue;
    }
    // A lone low surrogate falls between the allowed ranges and is dropped here. Carriage returns
    // go too, so a CR LF pair leaves one line break.
    if (!XmlAllowed(c) || c == 0xD) continue;
    switch (c) {
      case '&': kept += u"&amp;"; break;
      case '<': kept += u"&lt;"; break;
      case '>': kept += u"&gt;"; break;
      default: kept.push_back(static_cast<char16_t>(c));
    }
  }
  return win::Utf16ToUtf8(kept);
}

std::string DocumentXml(const std::vector<std::u16string>& paragraphs) {
  std::string x =
      "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
      "<w:document xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\">"
      "<w:body>";
  for (const auto& p : paragraphs) {
    x += "<w:p>";
    if (!p.empty()) {
      x += "<w:r><w:rPr><w:rFonts w:eastAsia=\"SimSun\"/><w:lang w:eastAsia=\"zh-CN\"/></w:rPr>";
      // A line feed inside typed text is a line break, as in Word.
      size_t start = 0;
      for (;;) {
        const size_t nl = p.find(u'\n', start);
        // For "ab\ncd" the first piece is substr(0, 2) and the second starts at 3. With no further
        // line feed, nl is npos, and substr cuts the huge count down to the rest of the text.
        x += "<w:t xml:space=\"preserve\">" +
             XmlText(std::u16string_view(p).substr(start, nl - start)) + "</w:t>";
        if (nl == std::u16string::npos) break;
        x += "<w:br/>";
        start = nl + 1;
      }
      x += "</w:r>";
    }
    x += "</w:p>";
  }
  x += "<w:sectPr><w:pgSz w:w=\"11906\" w:h=\"16838\"/></w:sectPr></w:body></w:document>";
  return x;
}

}  // namespace
}  // namespace word

bool WordApplication::CreateDispatch(std::string_view progId) {
  if (progId != "Word.Application") return false;
  // A second successful call starts over with a fresh Application, while wrappers handed out
  // earlier keep the old one.
  app_ = std::make_shared<word::Application>();
  return true;
}

WordDocuments WordApplication::GetDocuments() {
  WordDocuments d;
  d.app_ = app_;
  return d;
}

WordSelection WordApplication::GetSelection() {
  WordSelection s;
  s.app_ = app_;
  return s;
}

void WordApplication::SetVisible(bool visible) {
  if (app_) app_->visible = visible;
}

void WordApplication::Quit() {
  if (!app_) return;
  // A WordDocument elsewhere may still share these objects, so clearing the list alone would leave
  // it able to save.
  for (auto& d : app_->documents) d->open = false;
  app_->documents.clear();
  app_->active.reset();
  app_.reset();
}

WordDocument WordDocuments::Add() {
  WordDocument d;
  // Without an application the result has no document behind it: Paragraphs gives an empty list
  // and SaveAs fails.
  if (!app_) return d;
  d.doc_ = std::make_shared<word::Document>();
  d.app_ = app_;
  app_->documents.push_back(d.doc_);
  app_->active = d.doc_;
  return d;
}

void WordSelection::TypeText(std::u16string_view text) {
  if (app_ && app_->active) app_->active->current += text;
}

void WordSelection::TypeParagraph() {
  if (!app_ || !app_->active) return;
  app_->active->paragraphs.push_back(std::move(app_->active->current));
  // A string that was moved from is valid but its content is unspecified, so it is emptied
  // explicitly.
  app_->active->current.clear();
}

std::vector<std::u16string> WordDocument::Paragraphs() const {
  if (!doc_) return {};
  auto out = doc_->paragraphs;
  // Text not yet ended by TypeParagraph counts as a last paragraph, so SaveAs does not lose it. An
  // empty one is left out, so ending a paragraph adds no blank one after it.
  if (!doc_->current.empty()) out.push_back(doc_->current);
  return out;
}

bool WordDocument::SaveAs(const std::string& fileName, std::string* error) {
  auto fail = [&](std::string why) {
    if (error) *error = std::move(why);
    return false;
  };
  if (!doc_ || !doc_->open) return fail("the document is closed");
  const std::string bytes = formats::PackDocx(word::DocumentXml(Paragraphs()));
  // Even an empty document gives XML to pack, so no bytes at all means that packing failed.
  if (bytes.empty()) return fail("the document could not be packed");
  const win::AtomicWriteResult r = win::WriteFileAtomically(fileName, bytes);
  if (!r.ok) return fail(r.message);
  return true;
}

void WordDocument::Close() {
  if (!doc_) return;
  doc_->open = false;
  if (app_) {
    // Matches by pointer, so it has to run before doc_ is reset below. The open flag set above
    // also reaches copies of this wrapper.
    std::erase(app_->documents, doc_);
    if (app_->active == doc_) app_->active.reset();
  }
  doc_.reset();
  app_.reset();
}
