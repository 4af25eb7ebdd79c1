// XmlDocument: the program's XML class for Config.xml and the language
// files. A document is its complete UTF-16 text, markup included, plus an
// index of its elements and a position naming a current element. Edits
// rewrite the text in place and patch the index; nothing is re-parsed after
// an edit. Failures are false results or empty texts, never exceptions.
//
// Position: the parent (whose children form the current level, 0 = the
// document), the current element (0 = before the parent's first child) and
// a remembered child that EnterElement resumes from after LeaveElement.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "config/xml/XmlElementTable.h"
#include "config/xml/XmlResult.h"

// The byte-order mark of the file a text was read from, written back on save.
enum class XmlByteOrderMark : uint8_t { kNone, kUtf8, kUtf16Le, kUtf16Be };

// What a text was read from when its encoding could not decode every byte
// (each such byte became a substitute character): saving writes these bytes
// again where the text still holds what was read from them.
struct XmlReadOriginal {
  std::string bytes;        // after the mark, NUL bytes removed
  std::u16string text;      // what was read from them
  std::u16string encoding;  // the conversion used ("" = the system code page)
};

struct XmlFileFlags {
  XmlByteOrderMark mark = XmlByteOrderMark::kNone;
  // Null when the text was read without substitutes.
  std::shared_ptr<const XmlReadOriginal> original;
};

// While parsing: an element whose start tag is open, and where its name is.
struct XmlOpenElement {
  int element;
  size_t nameStart;
  size_t nameLength;
};

class XmlDocument {
 public:
  enum AddOptions : unsigned {
    kAddDefault = 0,
    kNoLineBreaks = 1,  // no CR LF after the new element (result logs)
  };

  XmlDocument();
  XmlDocument(const XmlDocument&) = delete;
  XmlDocument& operator=(const XmlDocument&) = delete;

  // Replaces the text (none: the empty text), empties the result log and
  // parses. Returns IsWellFormed().
  bool SetDocumentText(std::u16string_view text);
  bool SetDocumentText();
  // Reads the file (byte-order mark, declared or detected encoding) and
  // parses it. An unreadable file leaves an empty document.
  bool LoadFile(const std::string& path);
  // Writes the text in the encoding it names (UTF-8 when none) or with the
  // mark it was read with. The old file is replaced only by a complete new
  // one; false when that could not be done.
  bool SaveFile(const std::string& path);

  // One element at the top level, and the last parse met no error.
  bool IsWellFormed() const;

  void ResetPosition();
  // The next sibling of the current element (the parent's first child
  // without one) whose name matches; any element for an empty name.
  bool FindNextElement(std::u16string_view name = {});
  bool EnterElement();
  bool LeaveElement();

  std::u16string GetElementName() const;
  std::u16string GetElementText() const;
  bool SetElementText(std::u16string_view text);
  std::u16string GetAttribute(std::u16string_view name) const;
  bool SetAttribute(std::u16string_view name, std::u16string_view value);
  bool SetAttribute(std::u16string_view name, int value);
  bool AddElement(std::u16string_view name, unsigned options = kAddDefault);
  bool RemoveElement();

  const std::u16string& GetDocumentText() const { return text_; }
  const std::u16string& GetResultLog() const { return log_; }
  XmlFileFlags GetFileFlags() const { return fileFlags_; }

  // The index, for callers that inspect structure (tests, tools).
  const XmlElementRecord& ElementRecord(int i) const { return table_[static_cast<size_t>(i)]; }
  int ElementRecordCount() const { return recordCount_; }
  int ParentElement() const { return parent_; }
  int CurrentElement() const { return current_; }

  // File transfer (used by LoadFile and SaveFile).
  static bool ReadTextFile(const std::string& path, std::u16string& text, std::u16string& log,
                           XmlFileFlags& flags);
  static bool WriteTextFile(const std::string& path, std::u16string_view text,
                            std::u16string& log, XmlFileFlags& flags);
  // Appends (or updates) one result record while the log holds at most 999
  // characters.
  static void AddResult(std::u16string& log, const XmlResult& result);

 private:
  bool Parse();
  void ParseElements();
  int NewRecord();
  void UnendOpen(const std::vector<XmlOpenElement>& open, size_t from, size_t offset2);

  XmlElementRecord& Rec(int i) { return table_[static_cast<size_t>(i)]; }
  const XmlElementRecord& Rec(int i) const { return table_[static_cast<size_t>(i)]; }
  int LastChild(int parent) const;
  std::u16string_view NameOf(int element) const;
  // Replaces `count` characters at `offset` by `with`; returns the change.
  int ReplaceText(size_t offset, size_t count, std::u16string_view with);
  // After the text changed by delta at a place inside `element`'s parent
  // (after `element` itself): moves every later element and resizes every
  // ancestor.
  void ShiftAfter(int element, int delta);
  void ShiftSubtree(int first, int delta);
  void ShiftDescendants(int element, int delta);
  void LinkAfter(int element, int reference, int parent);
  void Unlink(int element);

  std::u16string text_;
  std::u16string log_;
  int parent_ = 0;
  int current_ = 0;
  int rememberedChild_ = 0;
  int recordCount_ = 1;
  int releasedHead_ = 0;
  XmlFileFlags fileFlags_;
  XmlElementTable table_;
};
