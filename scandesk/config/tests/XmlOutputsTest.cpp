// Load, parse, edit and save on a table of files, each compared with the
// outputs recorded for it: the text, the result logs, the element index and
// the bytes written. A change to the reading, parsing or writing code that
// alters any of them for any of these files fails here.
#include <gtest/gtest.h>

#include <cinttypes>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "config/xml/XmlDocument.h"
#include "testsupport/TempDir.h"
#include "XmlTestUtil.h"

namespace {

using testsupport::ReadFile;
using testsupport::TempDir;
using testsupport::WriteFile;

// FNV-1a over everything one case produces.
class Digest {
 public:
  // The length follows the bytes as eight values, lowest first, so the limits between pieces
  // count: "ab" then "c" is hashed differently from "a" then "bc", and an empty piece still enters
  // the hash.
  void Add(const void* data, size_t size) {
    const auto* p = static_cast<const unsigned char*>(data);
    for (size_t i = 0; i < size; ++i) hash_ = (hash_ ^ p[i]) * 0x100000001B3ull;
    const uint64_t n = size;
    for (int i = 0; i < 8; ++i) hash_ = (hash_ ^ ((n >> (8 * i)) & 0xFF)) * 0x100000001B3ull;
  }
  void Add(std::string_view s) { Add(s.data(), s.size()); }
  void Add(std::u16string_view s) { Add(s.data(), s.size() * sizeof(char16_t)); }
  // Takes the integer as it lies in memory, so the digest depends on the byte order of the
  // machine, as it does for the UTF-16 text above.
  void Add(int64_t v) { Add(&v, sizeof v); }
  uint64_t Value() const { return hash_; }

 private:
  uint64_t hash_ = 0xCBF29CE484222325ull;
};

// The order of the calls is part of the recorded digests; moving, adding or dropping one changes
// the digest of every case. Record numbers and all flag bits count here, so an index with the same
// tree but other numbering does not pass.
void AddDocument(Digest& d, const XmlDocument& doc) {
  d.Add(doc.GetDocumentText());
  d.Add(doc.GetResultLog());
  d.Add(static_cast<int64_t>(doc.IsWellFormed()));
  d.Add(static_cast<int64_t>(doc.GetFileFlags().mark));
  d.Add(static_cast<int64_t>(doc.GetFileFlags().original != nullptr));
  d.Add(static_cast<int64_t>(doc.ElementRecordCount()));
  for (int i = 0; i < doc.ElementRecordCount(); ++i) {
    const XmlElementRecord& r = doc.ElementRecord(i);
    // Copied field by field into int64_t, so padding and the widths of the members stay out of the
    // digest.
    const int64_t fields[] = {r.start,  r.length,     r.startTagLength, r.endTagLength, r.flags,
                              r.parent, r.firstChild, r.nextSibling,    r.prevSibling};
    for (int64_t f : fields) d.Add(f);
  }
}

// Loads `bytes` from a file, saves them unchanged, edits the root's first
// level and saves again.
uint64_t Outputs(const std::string& bytes) {
  TempDir dir;
  Digest d;
  WriteFile(dir / "in.xml", bytes);
  XmlDocument doc;
  // Return values are hashed rather than asserted, since the table holds damaged files too, and
  // the result for those is as much on record as that for a good one.
  d.Add(static_cast<int64_t>(doc.LoadFile(dir / "in.xml")));
  AddDocument(d, doc);
  d.Add(static_cast<int64_t>(doc.SaveFile(dir / "same.xml")));
  d.Add(ReadFile(dir / "same.xml"));
  d.Add(doc.GetResultLog());

  doc.ResetPosition();
  if (doc.FindNextElement()) {
    doc.EnterElement();
    // The result is not checked. A root without children has no first child to move to, and the
    // name, attribute and text then read are part of the record too.
    doc.FindNextElement();
    d.Add(doc.GetElementName());
    d.Add(doc.GetAttribute(u"name"));
    d.Add(doc.GetElementText());
    doc.AddElement(u"Node");
    // Markup characters and both quotes need escaping, and the CJK character is one that a file
    // declared as windows-1252 cannot hold in its own encoding, so the handling of that on saving
    // is in the digest.
    doc.SetAttribute(u"name", u"新 <&> \"'");
    doc.SetAttribute(u"type", 3);
    doc.SetElementText(u"a&b\r\n");
    doc.LeaveElement();
  } else {
    // Reached for texts without an element, such as the empty file: the edit then creates the
    // root.
    doc.AddElement(u"Setting");
  }
  AddDocument(d, doc);
  d.Add(static_cast<int64_t>(doc.SaveFile(dir / "edited.xml")));
  d.Add(ReadFile(dir / "edited.xml"));
  d.Add(doc.GetResultLog());

  // The same text parsed from memory.
  XmlDocument again;
  // The index patched by the edits and the one from a fresh parse both enter the digest. They are
  // not compared with each other here.
  d.Add(static_cast<int64_t>(again.SetDocumentText(doc.GetDocumentText())));
  AddDocument(d, again);
  return d.Value();
}

std::string Utf16Le(std::u16string_view text, bool mark) {
  std::string out = mark ? "\xFF\xFE" : "";
  // Splitting by value keeps the result independent of the machine: U+4E2D becomes 2D 4E here and
  // 4E 2D in Utf16Be.
  for (char16_t c : text) {
    out += static_cast<char>(c & 0xFF);
    out += static_cast<char>(c >> 8);
  }
  return out;
}

std::string Utf16Be(std::u16string_view text) {
  std::string out = "\xFE\xFF";
  for (char16_t c : text) {
    out += static_cast<char>(c >> 8);
    out += static_cast<char>(c & 0xFF);
  }
  return out;
}

const std::string kDecl = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n";

// A Config.xml of `pages` page nodes in books of 100 and categories of ten books.
std::string ConfigWithPages(int pages) {
  std::string s = kDecl + "<Setting>\r\n<LanguageMode>\xE4\xB8\xAD\xE6\x96\x87</LanguageMode>\r\n<Root>\r\n";
  // Counts across all books, and each loop tests it, so the text can stop in mid-book once the
  // number is reached. 3 pages make one category with one book; 55,000 make 55 categories of 1,000
  // pages.
  int written = 0;
  for (int c = 0; written < pages; ++c) {
    s += "<Node name=\"Category " + std::to_string(c) + "\" type=\"1\" createTime=\"2024-01-01 00:00:01_000\">\r\n";
    for (int b = 0; b < 10 && written < pages; ++b) {
      s += "<Node name=\"Book " + std::to_string(b) + "\" type=\"2\" createTime=\"2024-01-01 00:00:02_000\">\r\n";
      for (int p = 0; p < 100 && written < pages; ++p, ++written)
        s += "<Node name=\"/home/operator/Documents/Books/\xE4\xB9\xA6\xE7\xB1\x8D/Book/Source/20240101_1200" +
             std::to_string(written) +
             ".jpg\" type=\"3\" Seal=\"0\" PaperType=\"1\" ScanPaperType=\"0\" ColorMode=\"1\" ItemType=\"0\" "
             "ShenFenZhengType=\"1\"/>\r\n";
      s += "</Node>\r\n";
    }
    s += "</Node>\r\n";
  }
  return s + "</Root>\r\n</Setting>\r\n";
}

std::string Nested(int depth, bool closed) {
  std::string s = "<root>";
  // Names repeat every seven levels, n0 to n6, so in a deep text an end tag has several open
  // elements of its name to choose from. Levels divisible by three carry no attribute: "<n0>t<n1
  // a='1'>t<n2 a='1'>t<n3>t".
  for (int i = 0; i < depth; ++i) s += "<n" + std::to_string(i % 7) + (i % 3 ? " a='1'>" : ">") + "t";
  // Without these end tags, "</root>" arrives while all the nested tags are still open.
  if (closed)
    for (int i = depth; i-- > 0;) s += "</n" + std::to_string(i % 7) + ">";
  return s + "</root>";
}

std::string Repeated(std::string_view piece, int times) {
  std::string s;
  for (int i = 0; i < times; ++i) s += piece;
  return s;
}

// Start tags of many lengths and attribute shapes (quoted values holding
// '>', '=' and the other quote, blanks around '=', values without quotes,
// names without values, '/' before '>'), so that every shape meets every
// offset of a block of units.
std::string LongTags() {
  static const char* const kAttributes[] = {" a=\"v>w=x'y\"", " b='p\"q>r'", " c = \"3\"", " d",
                                            " e=f",          " g=h/",         " i=\"/\"",  " j=>",
                                            " k=\t\"t\"",    " l=\"\"",        " m=''"};
  constexpr size_t kCount = std::size(kAttributes);
  std::string s = "<root>\r\n";
  for (int pad = 0; pad < 24; ++pad)
    for (size_t first = 0; first < kCount; ++first) {
      // Each step of pad moves the attributes one unit further from the '<'. With 24 lengths and
      // 11 starting pieces the loops write 264 tags.
      const std::string name = "n" + std::string(static_cast<size_t>(pad), 'x');
      s += "<" + name;
      for (size_t k = 0; k < 3; ++k) s += kAttributes[(first + k) % kCount];
      s += pad % 3 == 0 ? "/>" : pad % 3 == 1 ? " />" : ">t</" + name + ">";
      s += "\r\n";
    }
  return s + "</root>\r\n<tail a=\"a value that is never closed, longer than a block";
}

// ASCII runs of every length up to 40 ended by a character of two, three
// or four bytes, or by bytes that do not decode.
std::string Utf8Runs() {
  // In order: valid characters of two, three and four bytes; a byte that UTF-8 never uses; a
  // three-byte character cut short; an overlong form; an encoded surrogate; and U+FFFD itself,
  // which is valid although it is also the usual replacement for bad bytes.
  static const char* const kEnds[] = {"\xC3\xA9", "\xE4\xB8\xAD", "\xF0\x9F\x98\x80", "\xFF",
                                      "\xE4\xB8",  "\xC0\xAF",       "\xED\xA0\x80",     "\xEF\xBF\xBD"};
  std::string s = kDecl + "<r>\r\n";
  for (size_t run = 0; run <= 40; ++run)
    for (const char* end : kEnds) s += "<l>" + std::string(run, 'a') + end + "</l>\r\n";
  return s + "</r>\r\n";
}

struct Case {
  const char* name;
  // A function, so that a large text is built when its case runs and released after it, and not
  // for the whole table at once.
  std::function<std::string()> bytes;
  uint64_t digest;
};

const std::vector<Case>& Cases() {
  static const std::vector<Case> cases = {
      {"empty file", [] { return std::string(); }, 0x58a728f56d7d9b76ull},
      {"mark only", [] { return std::string("\xEF\xBB\xBF"); }, 0x05c6b19702b50b62ull},
      {"config as written", [] { return ConfigWithPages(3); }, 0xddf12bd80962d34dull},
      {"utf-8 mark",
       [] { return "\xEF\xBB\xBF<?xml encoding=\"windows-1252\"?><r>\xC3\xA9</r>\r\n"; }, 0xdafb9c07e780d3d8ull},
      {"utf-16le mark",
       [] { return Utf16Le(u"<?xml version=\"1.0\"?>\r\n<r a=\"\u4E2D\">\u6587</r>\r\n", true); }, 0xdbb8ccbd8c03f77dull},
      {"utf-16be mark", [] { return Utf16Be(u"<r>\u4E2D<s/></r>"); }, 0x53b8479598aee0d9ull},
      {"utf-16le nuls and no mark", [] { return Utf16Le(u"<r>ab</r>", false); }, 0x835586b3919ce408ull},
      {"gbk declared",
       [] { return "<?xml version=\"1.0\" encoding=\"GBK\"?>\r\n<r n=\"\xD6\xD0\">\xCE\xC4</r>\r\n"; }, 0x14a0772c4158a1a8ull},
      {"gb2312 with undecodable bytes",
       [] {
         // The bad bytes stand between lines that decode, so the digest also covers the text that
         // comes after them.
         return "<?xml version=\"1.0\" encoding=\"gb2312\"?>\r\n<r>\r\n<a>\xD6\xD0</a>\r\n<b>\x80\xFF</b>\r\n"
                "<c>\xCE\xC4</c>\r\n</r>\r\n";
       },
       0xd2a5f5174cc74b80ull},
      {"shift_jis declared",
       [] { return "<?xml version=\"1.0\" encoding=\"Shift_JIS\"?>\r\n<r>\x93\xFA\x96\x7B</r>\r\n"; }, 0x500050b3dcba4cd2ull},
      {"iso-2022-jp with a bad byte",
       [] {
         // ESC $ B switches to two-byte characters, ";z" is one of them, and ESC ( B returns to
         // ASCII. The decoder has to carry this state, and 0xFF has no meaning in a seven-bit
         // encoding.
         return "<?xml version=\"1.0\" encoding=\"iso-2022-jp\"?>\r\n<r>\x1B$B;z\x1B(B\r\n<a>\xFF</a>\r\n</r>\r\n";
       },
       0x3cb3e6e9a9e068baull},
      {"windows-1252 declared",
       [] { return "<?xml version=\"1.0\" encoding=\"windows-1252\"?>\r\n<r>caf\xE9 \x80</r>\r\n"; }, 0x83be427c49e8ef37ull},
      {"utf-16 declared without a mark",
       [] { return "<?xml version=\"1.0\" encoding=\"UTF-16\"?>\r\n<r>\xE4\xB8\xAD</r>\r\n"; }, 0xecafe1cfa7696a60ull},
      {"utf-32 declared", [] { return "<?xml version=\"1.0\" encoding=\"UTF-32\"?>\r\n<r>x</r>\r\n"; }, 0x668ac8fc1600ffe9ull},
      {"unknown encoding declared",
       [] { return "<?xml version=\"1.0\" encoding=\"x-nothing\"?>\r\n<r>x\xE9</r>\r\n"; }, 0xf5dfac83f2f875e7ull},
      {"undeclared, not utf-8, starting with <", [] { return std::string("<r>caf\xE9</r>\r\n"); }, 0x3bed7c756a1ad405ull},
      {"undeclared, not utf-8, starting with a blank", [] { return std::string(" <r>caf\xE9</r>\r\n"); }, 0x339f52196d6d736bull},
      {"undeclared utf-8", [] { return std::string("\r\n<r>\xE4\xB8\xAD</r>"); }, 0x6a20e569b658d8f8ull},
      {"nul bytes in 8-bit text",
       [] { return std::string("<?xml version=\"1.0\"?>\r\n<r>\0a\0b</r>\0\r\n", 29); }, 0x6b2c91a24610d50eull},
      {"html meta charset",
       [] {
         return "<html><head><meta http-equiv=\"content-type\" content=\"text/html; charset=GBK\">"
                "</head><body>\xD6\xD0</body></html>";
       },
       0x1747ee6414c44bbdull},
      {"markup of every kind",
       [] {
         return kDecl +
                "<!DOCTYPE r [<!ELEMENT r ANY><!ATTLIST r a CDATA #IMPLIED><!-- c --><?pi x?>]>\r\n"
                "<r a=1 b='2' c = \"3\" d>\r\n<!-- note -->\r\n<![CDATA[<x>]]>\r\n<?pi data?>\r\n"
                "<e/>\r\n<f>a &amp; b &lt; c &#x4E2D; &#20013; &nbsp; &bogus;</f>\r\n<g h=\"x>y\">t</g>\r\n</r>\r\n";
       },
       0xd35ed0af6cfc8d4aull},
      {"syntax errors",
       [] {
         // The quote opened after "c=" has no partner in the rest of the text, so the digest also
         // fixes how parsing treats the tags behind it.
         return kDecl +
                "<r>\r\n</lone>\r\n<!x>\r\n<!-x>\r\n<![x>\r\n< a>\r\n<b c=\"unclosed>\r\n<d/>\r\n<e>text"
                "\r\n</r>\r\n<second/>\r\n";
       },
       0xa67436af403853ffull},
      {"unterminated comment", [] { return kDecl + "<r><!-- never ends </r>"; }, 0xd6e05f82b82175f5ull},
      {"unterminated start tag", [] { return kDecl + "<r><a b=\"1\""; }, 0x52a6e31933c5206eull},
      {"unended start tags", [] { return kDecl + "<r><a><b><c/><d>x</d></r>"; }, 0x28c2d2d5f1a7d8dcull},
      {"end tags closing by a leading part", [] { return std::string("<r><a b><ab/></a b></r>"); }, 0x51992df770ef1858ull},
      {"no root", [] { return kDecl + "<!-- nothing -->\r\n"; }, 0xa4cdeb1630b3ac3cull},
      {"deep, closed", [] { return Nested(300, true); }, 0x2f64da674ac5e90full},
      {"deep, unended", [] { return Nested(300, false); }, 0x420bc7fbd59f961eull},
      {"many unended", [] { return kDecl + "<Config>" + Repeated("<a>", 5000); }, 0x7cf17223c7a58bf3ull},
      {"long start tags", [] { return LongTags(); }, 0xf7b01066933661f2ull},
      {"utf-8 runs", [] { return Utf8Runs(); }, 0x6bac86934a442ff0ull},
      {"config of 55,000 pages", [] { return ConfigWithPages(55000); }, 0xcb6fe20a11e3889aull},
  };
  return cases;
}

TEST(XmlOutputs, EachFileReadParsedAndWrittenAsRecorded) {
  for (const Case& c : Cases()) {
    const uint64_t digest = Outputs(c.bytes());
    // Not fatal, so one run reports each case that differs, with the new value in the hexadecimal
    // form of the table. The digest tells that an output changed, not which one.
    EXPECT_EQ(digest, c.digest) << c.name << ": 0x" << std::hex << digest;
  }
}

}  // namespace
