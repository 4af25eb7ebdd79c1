// Encoding names, detection and conversion for XML files.
#include "config/xml/XmlEncoding.h"

#include <endian.h>

#include <array>
#include <cstring>
#include <vector>

#include "config/xml/XmlChars.h"
#include "config/xml/XmlEncodingTable.h"
#include "config/xml/XmlNameMatch.h"
#include "config/xml/XmlTokenizer.h"
#include "win/codepage.h"
#include "win/strings.h"

using namespace xml_detail;

namespace {

constexpr unsigned kNameBuckets = 155;

// Holds pointers into the static name table, grouped by hash, so a lookup compares only the names
// of one bucket.
struct NameBuckets {
  std::array<std::vector<const XmlEncodingName*>, kNameBuckets> slots;
  NameBuckets() {
    for (size_t i = 0; i < kXmlEncodingNameCount; ++i)
      slots[XmlHashSum(kXmlEncodingNames[i].name, kNameBuckets)].push_back(&kXmlEncodingNames[i]);
  }
};

// Built on the first call and kept for the life of the program.
const NameBuckets& Names() {
  static const NameBuckets names;
  return names;
}

// The sizes must match first, because XmlCompareChars reads the same count of units from both
// sides.
bool EqualsIgnoreCase(std::u16string_view a, std::u16string_view b) {
  return a.size() == b.size() && XmlCompareChars(a.data(), b.data(), a.size(), true);
}

}  // namespace

std::optional<unsigned> XmlEncodingCodePage(std::u16string_view name) {
  if (name.empty()) return GetACP();
  // Tested before folding, so case matters here: "UTF-32LE" gets the built-in code, while "utf-32"
  // goes on to the table lookup.
  if (name.substr(0, 6) == u"UTF-32") return kXmlUtf32Code;
  if (name.size() >= 100) return std::nullopt;
  std::u16string folded(name);
  for (char16_t& c : folded) c = FoldAscii(c);
  // The hash is a plain sum, so names with the same letters in another order share a bucket; the
  // full comparison decides.
  for (const XmlEncodingName* e : Names().slots[XmlHashSum(folded, kNameBuckets)])
    if (e->name == folded) return e->codePage;
  return std::nullopt;
}

// Walks the nodes from the start until one settles the answer. An XML declaration counts only at
// offset 0; otherwise the first start tag must be html, and the search runs through its meta tags
// until the head ends, the text ends or a node is malformed.
std::u16string XmlEncodingFromText(std::u16string_view text) {
  XmlTokenizer scan(text, 0, true);
  XmlNodeToken node;
  bool html = false;
  for (;;) {
    const int kind = scan.NextNode(node);
    if (kind == kXmlEndOfText || kind == kXmlMalformed) return {};
    // The view starts at offset 0, so node offsets stay valid in it, and stops at the tag's end,
    // so the attribute scanners below cannot read into later markup.
    const std::u16string_view tag = text.substr(0, node.start + node.length);
    if (kind == kXmlProcessingInstruction && node.start == 0) {
      if (!scan.TokenEquals(u"xml")) return {};
      // Skips the two characters "<?"; the meta scanners skip only "<".
      XmlTokenizer attributes(tag, node.start + 2, true);
      if (!attributes.FindAttribute(u"encoding")) return {};
      return std::u16string(attributes.Token());
    }
    if (kind == kXmlEndTag && scan.TokenEquals(u"head")) return {};
    if (kind != kXmlStartTag) continue;
    if (!html) {
      if (!scan.TokenEquals(u"html")) return {};
      html = true;
      continue;
    }
    if (!scan.TokenEquals(u"meta")) continue;
    XmlTokenizer equiv(tag, node.start + 1, true);
    if (!equiv.FindAttribute(u"http-equiv") || !EqualsIgnoreCase(equiv.Token(), u"Content-Type"))
      continue;
    XmlTokenizer content(tag, node.start + 1, true);
    if (!content.FindAttribute(u"content")) return {};
    const std::u16string_view value = content.Token();
    XmlTokenizer tokens(value, 0, true);
    // The charset sits inside the content value, as in "text/html; charset=utf-8", so the value is
    // scanned as tokens: charset, then "=", then the name to return.
    while (tokens.NextToken()) {
      if (!tokens.TokenEquals(u"charset")) continue;
      if (!tokens.NextToken() || tokens.Token() != u"=") continue;
      if (tokens.NextToken()) return std::u16string(tokens.Token());
      return {};
    }
    return {};
  }
}

bool XmlIsValidUtf8(const char* bytes, size_t count) {
  const auto* b = reinterpret_cast<const unsigned char*>(bytes);
  size_t i = 0;
  while (i < count && b[i] != 0) {
    const unsigned char lead = b[i++];
    if (lead < 0x80) continue;
    size_t more;
    // The bits below the top one give the number of followers: 0xC3 has 0x20 clear and takes one,
    // 0xE2 takes two, 0xF0 takes three, and 0xF8 is refused.
    if (!(lead & 0x20)) more = 1;
    else if (lead & 0x10) {
      if (lead & 0x08) return false;
      more = 3;
    } else {
      more = 2;
    }
    // A sequence cut off by the end of the input fails, and so does one broken by a zero byte,
    // whose top bit is clear.
    for (size_t k = 0; k < more; ++k, ++i)
      if (i >= count || !(b[i] & 0x80)) return false;
  }
  return true;
}

namespace {

// The built-in UTF-32 code: little-endian units; undecodable input becomes '?'.
std::u16string Utf32ToUtf16(const char* bytes, size_t units) {
  std::u16string out;
  out.reserve(units);
  for (size_t i = 0; i < units; ++i) {
    uint32_t cp;
    // Copied bytewise, since the input need not be aligned for a 32-bit read.
    std::memcpy(&cp, bytes + i * 4, 4);
    cp = le32toh(cp);
    if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
      out += u'?';
    } else if (cp > 0xFFFF) {
      // Splits into a surrogate pair: U+1F600 leaves 0xF600, whose upper bits give 0xD83D and
      // lower ten bits 0xDE00.
      cp -= 0x10000;
      out += char16_t(0xD800 + (cp >> 10));
      out += char16_t(0xDC00 + (cp & 0x3FF));
    } else {
      out += char16_t(cp);
    }
  }
  return out;
}

std::string Utf16ToUtf32(std::u16string_view text) {
  std::string out;
  out.reserve(text.size() * 4);
  for (size_t i = 0; i < text.size(); ++i) {
    uint32_t cp = text[i];
    // A high surrogate joins only with a low one right after it, and the increment below consumes
    // both. A surrogate left alone becomes '?'.
    if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
        text[i + 1] <= 0xDFFF) {
      cp = 0x10000 + ((cp - 0xD800) << 10) + (text[++i] - 0xDC00);
    } else if (cp >= 0xD800 && cp <= 0xDFFF) {
      cp = u'?';
    }
    const uint32_t le = htole32(cp);
    out.append(reinterpret_cast<const char*>(&le), 4);
  }
  return out;
}

unsigned CodePageOf(std::u16string_view name) {
  // A name without a code page converts as the system ANSI code page.
  return XmlEncodingCodePage(name).value_or(GetACP());
}

}  // namespace

// Only the pointer to the source is kept, so the data must outlive the first Convert call. Units
// are char16_t for a "UTF-16" source and bytes for any other.
XmlTextConverter::XmlTextConverter(std::u16string_view sourceEncoding,
                                   std::u16string_view targetEncoding, const void* source,
                                   size_t sourceUnits)
    : source_(sourceEncoding), target_(targetEncoding), data_(source), units_(sourceUnits) {}

void XmlTextConverter::Run() {
  // Convert is normally called twice, for the length and then for the data; the work is done on
  // the first call only.
  if (done_) return;
  done_ = true;
  const bool fromWide = source_ == u"UTF-16";
  const bool toWide = target_ == u"UTF-16";
  std::u16string wide;
  if (fromWide) {
    wide.assign(static_cast<const char16_t*>(data_), units_);
  } else {
    const unsigned cp = CodePageOf(source_);
    const char* bytes = static_cast<const char*>(data_);
    // The division drops one to three trailing bytes that do not fill a unit.
    if (cp == kXmlUtf32Code)
      wide = Utf32ToUtf16(bytes, units_ / 4);
    else
      wide = win::ToUtf16(std::string_view(bytes, units_), cp);
  }
  if (toWide) {
    wide_ = std::move(wide);
    wideResult_ = true;
    return;
  }
  const unsigned cp = CodePageOf(target_);
  if (cp == kXmlUtf32Code) {
    bytes_ = Utf16ToUtf32(wide);
    return;
  }
  bool lost = false;
  bytes_ = win::FromUtf16(wide, cp, &lost);
  // The loss flag counts only for code pages that can report it.
  lost_ = lost && win::CodePageReportsLoss(cp);
}

// The buffer must hold the length returned by the null call; no terminator is written.
// LostCharacter has its answer only after a call to this.
size_t XmlTextConverter::Convert(void* target) {
  Run();
  const size_t n = wideResult_ ? wide_.size() : bytes_.size();
  if (target != nullptr) {
    if (wideResult_)
      std::memcpy(target, wide_.data(), n * sizeof(char16_t));
    else
      std::memcpy(target, bytes_.data(), n);
  }
  return n;
}
