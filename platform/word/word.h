// Word automation, on Linux: the application, its documents and the
// selection as an in-memory document model. Typed text goes into the
// document last added, one paragraph per TypeParagraph; SaveAs writes a real
// .docx (the packaging DocxOut uses). Nothing runs hidden or stays open: the
// objects live as long as their wrappers.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "win/types.h"

namespace word {
struct Application;
struct Document;
}  // namespace word

class VX_EXPORT WordDocument {
 public:
  WordDocument() = default;
  bool IsAttached() const { return doc_ != nullptr; }
  // Writes the document as .docx under `fileName`, whatever its extension:
  // a temporary file renamed over the target, so a failed write leaves
  // nothing partial. False (with the reason in `error`) when it fails.
  bool SaveAs(const std::string& fileName, std::string* error = nullptr);
  // Detaches the document from its application; its text is dropped.
  void Close();
  // The paragraphs so far; an unfinished last paragraph counts as one.
  std::vector<std::u16string> Paragraphs() const;

 private:
  friend class WordDocuments;
  std::shared_ptr<word::Document> doc_;
  std::shared_ptr<word::Application> app_;
};

class VX_EXPORT WordDocuments {
 public:
  WordDocuments() = default;
  bool IsAttached() const { return app_ != nullptr; }
  // A new empty document, which becomes the one the selection types into.
  WordDocument Add();

 private:
  friend class WordApplication;
  std::shared_ptr<word::Application> app_;
};

class VX_EXPORT WordSelection {
 public:
  WordSelection() = default;
  bool IsAttached() const { return app_ != nullptr; }
  // Appends to the current paragraph of the active document.
  void TypeText(std::u16string_view text);
  // Ends the current paragraph.
  void TypeParagraph();

 private:
  friend class WordApplication;
  std::shared_ptr<word::Application> app_;
};

class VX_EXPORT WordApplication {
 public:
  WordApplication() = default;
  // Only "Word.Application" is known; false for any other name.
  bool CreateDispatch(std::string_view progId);
  bool IsAttached() const { return app_ != nullptr; }
  WordDocuments GetDocuments();
  WordSelection GetSelection();
  void SetVisible(bool visible);
  // Closes every document and detaches the application.
  void Quit();

 private:
  std::shared_ptr<word::Application> app_;
};
