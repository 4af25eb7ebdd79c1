/*
 * Turns a DocPage list into a finished file for whichever format writer is passed in. WriteFormat
 * drives the work: ReadDocument copies the linked pages into FlowPage values, the writer makes
 * bytes from them, and these are saved atomically. Texts are kept both as code-page bytes and as
 * UTF-16, because the RTF writer works from the bytes and the others from the decoded text. A
 * failure shows a message box and returns 0. The remaining functions are text helpers shared by
 * the writers.
 */
#include "FlowDocument.h"

#include <algorithm>

#include "records/doccoordinates.h"
#include "win/atomicfile.h"
#include "win/codepage.h"
#include "win/messagebox.h"
#include "win/strings.h"

namespace formats {

UINT CodePageOf(int32_t letter) { return DocLetterCodePage(letter); }

// No piece is ever empty, which lets Rtf::Text read ch[0]. Code page 932 has its own test because
// 0xA1 to 0xDF are single-byte katakana there: 0xB1 stands alone in 932 but starts a pair in the
// others. A lead byte at the very end becomes a piece of one byte.
std::vector<std::string> SplitCharacters(const std::string& bytes, UINT codePage) {
  std::vector<std::string> out;
  for (size_t i = 0; i < bytes.size();) {
    const auto b = static_cast<unsigned char>(bytes[i]);
    const bool lead = codePage == 932 ? ((b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC))
                                      : (b >= 0x81 && b <= 0xFE);
    const size_t n = lead && i + 1 < bytes.size() ? 2 : 1;
    out.push_back(bytes.substr(i, n));
    i += n;
  }
  return out;
}

namespace {

// Lines of a text: CR LF (or a lone CR or LF) ends a line; a last line
// without an end is kept.
std::vector<std::string> SplitLines(const char* text) {
  std::vector<std::string> lines;
  if (text == nullptr) return lines;
  std::string cur;
  // Set only by a character, so "A\r\n" gives one line without an empty second one, while "A\n\nB"
  // gives three.
  bool open = false;
  for (const char* p = text; *p != 0; ++p) {
    if (*p == '\r' || *p == '\n') {
      if (*p == '\r' && p[1] == '\n') ++p;
      lines.push_back(cur);
      cur.clear();
      open = false;
    } else {
      cur.push_back(*p);
      open = true;
    }
  }
  if (open) lines.push_back(cur);
  return lines;
}

}  // namespace

// On failure out may already hold the pages before the bad item, so it is only usable when the
// result is true.
bool ReadDocument(const DocPage* pages, int32_t letter, std::vector<FlowPage>* out,
                  std::string* error) {
  const UINT cp = CodePageOf(letter);
  out->clear();
  for (const DocPage* p = pages; p != nullptr; p = p->next) {
    FlowPage page;
    page.width = HeldDocCoordinate(p->width);
    page.height = HeldDocCoordinate(p->height);
    // The RTF writer divides by dpi, so zero and negative values are replaced here.
    page.dpi = p->dpi > 0 ? p->dpi : 300;
    for (int i = 0; p->items != nullptr && i < p->itemCount; ++i) {
      const DocItem& item = p->items[i];
      // Tested before the null check below, so a bad type fails the whole document even when its
      // object is null. Valid types other than text and table are passed over silently.
      if (item.type < 0 || item.type > 3) {
        *error = "无法标识类型!";
        return false;
      }
      if (item.object == nullptr) continue;
      if (item.type == kDocItemText) {
        const auto& t = *static_cast<const DocTextBlock*>(item.object);
        FlowBlock b;
        b.vertical = (t.flags & kDocTextVertical) != 0;
        b.left = HeldDocCoordinate(t.left);
        b.top = HeldDocCoordinate(t.top);
        b.width = HeldDocCoordinate(t.width);
        b.height = HeldDocCoordinate(t.height);
        b.fontSize = t.fontSize;
        for (std::string& l : SplitLines(t.text)) {
          // Decoded before the next line moves the bytes away.
          std::u16string u = win::ToUtf16(l, cp);
          b.lines.push_back({std::move(l), std::move(u)});
        }
        // A block with null or empty text has no lines and is dropped; one that holds just a line
        // end has one empty line and stays.
        if (!b.lines.empty()) page.blocks.push_back(std::move(b));
      } else if (item.type == kDocItemTable) {
        const auto& t = *static_cast<const DocTable*>(item.object);
        if (t.cellCount <= 0 || t.cells == nullptr) continue;
        FlowBlock b;
        b.isTable = true;
        b.left = HeldDocCoordinate(t.left);
        b.top = HeldDocCoordinate(t.top);
        b.width = HeldDocCoordinate(t.width);
        b.height = HeldDocCoordinate(t.height);
        for (int c = 0; c < t.cellCount; ++c) {
          b.table.rows = std::max(b.table.rows, HeldDocCoordinate(t.cells[c].row) + 1);
          b.table.columns = std::max(b.table.columns, HeldDocCoordinate(t.cells[c].column) + 1);
        }
        // Grids come from the page's layout; a corrupt one must not make a
        // huge sheet.
        if (b.table.rows <= 0 || b.table.columns <= 0 ||
            static_cast<long long>(b.table.rows) * b.table.columns > 1 << 20)
          continue;
        // The limit above keeps n at or below 1048576, so the int index arithmetic in
        // FlowTable::At cannot overflow. Cells without text keep the empty strings assigned here.
        const size_t n = static_cast<size_t>(b.table.rows) * static_cast<size_t>(b.table.columns);
        b.table.cells.assign(n, {});
        b.table.cellBytes.assign(n, {});
        for (int c = 0; c < t.cellCount; ++c) {
          const DocTableCell& cell = t.cells[c];
          if (cell.row < 0 || cell.column < 0 || cell.text == nullptr || cell.hasText == 0)
            continue;
          std::string bytes;
          for (const std::string& l : SplitLines(cell.text->text)) {
            // Empty lines before the first text leave no newline, but later ones do: "\nA\n\nB"
            // becomes "A\n\nB".
            if (!bytes.empty()) bytes += '\n';
            bytes += l;
          }
          const size_t at = static_cast<size_t>(cell.row) * b.table.columns + cell.column;
          // Both grids share one index and must be filled together. If two cells with text name
          // the same place, the later one wins.
          b.table.cells[at] = win::ToUtf16(bytes, cp);
          b.table.cellBytes[at] = bytes;
        }
        page.blocks.push_back(std::move(b));
      }
    }
    out->push_back(std::move(page));
  }
  return true;
}

int32_t WriteFormat(const DocPage* pages, const char* fileName, int32_t letter,
                    FormatWriterFn write) {
  if (pages == nullptr) {
    MessageBoxA(nullptr, "Page is empty.", nullptr, MB_OK);
    return 0;
  }
  std::vector<FlowPage> doc;
  std::string error;
  if (!ReadDocument(pages, letter, &doc, &error)) {
    MessageBoxA(nullptr, error.c_str(), nullptr, MB_OK);
    return 0;
  }
  const std::string bytes = write(doc, letter);
  const std::string name = fileName != nullptr ? fileName : "";
  // A missing name, a writer that returned nothing and a failed save all end in the same message.
  if (name.empty() || bytes.empty() || !win::WriteFileAtomically(name, bytes).ok) {
    const std::string text = "创建文件 " + name + " 失败, 检查是否已关闭同名文件!";
    MessageBoxA(nullptr, text.c_str(), "Error!", MB_OK);
    return 0;
  }
  return 1;
}

std::string Utf8(const std::u16string& s) { return win::Utf16ToUtf8(s); }

std::string XmlEscape(const std::string& utf8) {
  std::string out;
  out.reserve(utf8.size());
  for (char c : utf8) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      default:
        // Control characters are not allowed in XML 1.0.
        if (static_cast<unsigned char>(c) < 0x20 && c != '\t' && c != '\n') break;
        // Bytes of multi-byte UTF-8 sequences pass through here. The test above needs its unsigned
        // cast: as signed chars they would be negative, count as below 0x20 and be lost.
        out.push_back(c);
    }
  }
  return out;
}

}  // namespace formats
