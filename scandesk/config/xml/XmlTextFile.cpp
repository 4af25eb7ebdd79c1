// XmlDocument::ReadTextFile and WriteTextFile: moving a document's text
// between a file and UTF-16, with byte-order marks, declared or detected
// encodings and code-page conversion. Files are transferred whole; a save
// replaces the old file only with a complete new one.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <unordered_map>
#include <vector>

#include "config/xml/XmlChars.h"
#include "config/xml/XmlDocument.h"
#include "config/xml/XmlEncoding.h"
#include "win/atomicfile.h"
#include "win/codepage.h"
#include "win/strings.h"

namespace {

struct Mark {
  const char* bytes;
  size_t size;
  std::u16string_view name;
  XmlByteOrderMark kind;
};

constexpr Mark kMarks[] = {
    {"\xEF\xBB\xBF", 3, u"UTF-8", XmlByteOrderMark::kUtf8},
    {"\xFF\xFE", 2, u"UTF-16LE", XmlByteOrderMark::kUtf16Le},
    {"\xFE\xFF", 2, u"UTF-16BE", XmlByteOrderMark::kUtf16Be},
};

void Record(std::u16string& log, std::u16string_view name, std::u16string_view textName = {},
            std::u16string_view text = {}, std::u16string_view numberName = {},
            long long number = 0) {
  XmlResult r;
  r.name = name;
  r.textName = textName;
  r.text = std::u16string(text);
  r.numberName = numberName;
  r.number = number;
  XmlDocument::AddResult(log, r);
}

void FileError(std::u16string& log, int error, std::string message) {
  if (message.empty()) message = std::strerror(error);
  message = message.substr(0, message.find_first_of("\r\n"));
  if (message.size() > 100) message.resize(100);
  Record(log, xml_result::kFileError, u"msg", win::Utf8ToUtf16(message), u"n", error);
}

// Names a text may declare for UTF-16 or UTF-32: without a byte-order mark
// such a file was readable as 8-bit text, so it is read and written as the
// system code page.
std::u16string_view Effective(std::u16string_view encoding) {
  const auto cp = XmlEncodingCodePage(encoding);
  if (cp && (*cp == 1200 || *cp == 1201 || *cp == 12000 || *cp == 12001 || *cp == kXmlUtf32Code))
    return {};
  return encoding;
}

unsigned ConversionCodePage(std::u16string_view encoding) {
  return XmlEncodingCodePage(encoding).value_or(GetACP());
}

// `text` in `encoding`, appended to `out`. UTF-8 (also the system code
// page) is written straight into `out`.
void AppendEncoded(std::u16string_view text, std::u16string_view encoding, std::string& out, bool& lost) {
  lost = false;
  if (ConversionCodePage(encoding) == CP_UTF8) {
    out.reserve(out.size() + text.size() + text.size() / 2);
    win::AppendUtf16AsUtf8(text, out);
    return;
  }
  XmlTextConverter converter(u"UTF-16", encoding, text.data(), text.size());
  const size_t at = out.size();
  out.resize(at + converter.Convert(nullptr));
  converter.Convert(out.data() + at);
  lost = converter.LostCharacter();
}

std::string Encode(std::u16string_view text, std::u16string_view encoding, bool* lost = nullptr) {
  std::string bytes;
  bool lostCharacter = false;
  AppendEncoded(text, encoding, bytes, lostCharacter);
  if (lost != nullptr) *lost = lostCharacter;
  return bytes;
}

std::u16string Decode(std::string_view bytes, std::u16string_view encoding) {
  XmlTextConverter converter(encoding, u"UTF-16", bytes.data(), bytes.size());
  std::u16string text(converter.Convert(nullptr), u'\0');
  converter.Convert(text.data());
  return text;
}

// What the conversion puts in place of bytes it cannot decode.
bool HoldsSubstitute(std::u16string_view text, unsigned codePage) {
  const char16_t substitute = codePage == CP_UTF8 ? u'\uFFFD' : u'?';
  return xml_detail::FindUnit(text.data(), 0, text.size(), substitute) != text.size();
}

// The original's lines (each through its '\n'), decoded one by one.
struct OriginalLine {
  std::string_view bytes;
  std::u16string text;
  bool substituted;  // its bytes do not come back from its text
};

// Empty when lines do not decode on their own into the text as read
// (a stateful encoding): then the text is one piece.
std::vector<OriginalLine> LinesOf(const XmlReadOriginal& original) {
  std::vector<OriginalLine> lines;
  std::u16string joined;
  std::string_view rest(original.bytes);
  while (!rest.empty()) {
    const size_t end = std::min(rest.find('\n'), rest.size() - 1) + 1;
    OriginalLine line{rest.substr(0, end), Decode(rest.substr(0, end), original.encoding), false};
    line.substituted = Encode(line.text, original.encoding) != line.bytes;
    joined += line.text;
    lines.push_back(std::move(line));
    rest.remove_prefix(end);
  }
  if (joined != original.text) lines.clear();
  return lines;
}

std::vector<std::u16string_view> LinesOf(std::u16string_view text) {
  std::vector<std::u16string_view> lines;
  while (!text.empty()) {
    const size_t end = std::min(text.find(u'\n'), text.size() - 1) + 1;
    lines.push_back(text.substr(0, end));
    text.remove_prefix(end);
  }
  return lines;
}

// The bytes of `text` in the original's encoding, keeping the original
// bytes of every line that still reads as it was read (the lines before
// and after the edits, and, between them, lines with undecodable bytes met
// again in order). `lost`: a line whose undecodable bytes were not kept
// was written with substitutes, or the conversion lost a character.
std::string KeepUndecodable(const XmlReadOriginal& original, std::u16string_view text, bool& lost) {
  lost = false;
  if (text == original.text) return original.bytes;
  const unsigned codePage = ConversionCodePage(original.encoding);
  const std::vector<OriginalLine> old = LinesOf(original);
  const std::vector<std::u16string_view> now = LinesOf(text);
  size_t head = 0;
  while (head < old.size() && head < now.size() && old[head].text == now[head]) ++head;
  size_t tail = 0;
  while (tail < old.size() - head && tail < now.size() - head &&
         old[old.size() - 1 - tail].text == now[now.size() - 1 - tail])
    ++tail;

  std::string out;
  out.reserve(original.bytes.size() + text.size());
  for (size_t i = 0; i < head; ++i) out += old[i].bytes;
  // Old lines with undecodable bytes between the edits, by their text.
  struct Candidates {
    std::vector<size_t> lines;
    size_t first = 0;
  };
  std::unordered_map<std::u16string_view, Candidates> substituted;
  for (size_t k = head; k < old.size() - tail; ++k)
    if (old[k].substituted) substituted[old[k].text].lines.push_back(k);
  size_t next = head;  // the first old line between the edits not passed yet
  bool substituteWritten = false, substitutedLeft = false;
  for (size_t i = head; i < now.size() - tail; ++i) {
    if (auto it = substituted.find(now[i]); it != substituted.end()) {
      Candidates& c = it->second;
      while (c.first < c.lines.size() && c.lines[c.first] < next) ++c.first;
      if (c.first < c.lines.size()) {
        const size_t match = c.lines[c.first++];
        for (size_t k = next; k < match; ++k) substitutedLeft |= old[k].substituted;
        out += old[match].bytes;
        next = match + 1;
        continue;
      }
    }
    bool lineLost = false;
    out += Encode(now[i], original.encoding, &lineLost);
    lost |= lineLost;
    substituteWritten |= HoldsSubstitute(now[i], codePage);
  }
  for (size_t k = next; k < old.size() - tail; ++k) substitutedLeft |= old[k].substituted;
  for (size_t i = old.size() - tail; i < old.size(); ++i) out += old[i].bytes;
  // Without lines, `old` is empty and the whole text was converted.
  if (old.empty()) substitutedLeft = true;
  lost |= substitutedLeft && substituteWritten;
  return out;
}

// A file's bytes, read straight into a buffer of the file's size (grown
// only when the file grows while it is read).
struct FileBytes {
  std::unique_ptr<char[]> data;
  size_t size = 0;
  std::string_view View() const { return {data.get(), size}; }
};

bool ReadAll(int fd, FileBytes& bytes, int& error) {
  struct stat st {};
  if (fstat(fd, &st) != 0) {
    error = errno;
    return false;
  }
  size_t capacity = S_ISREG(st.st_mode) ? static_cast<size_t>(st.st_size) + 1 : 65536;
  bytes.data = std::make_unique_for_overwrite<char[]>(capacity);
  bytes.size = 0;
  for (;;) {
    if (bytes.size == capacity) {
      capacity *= 2;
      auto grown = std::make_unique_for_overwrite<char[]>(capacity);
      std::memcpy(grown.get(), bytes.data.get(), bytes.size);
      bytes.data = std::move(grown);
    }
    const ssize_t got = read(fd, bytes.data.get() + bytes.size, capacity - bytes.size);
    if (got < 0) {
      if (errno == EINTR) continue;
      error = errno;
      return false;
    }
    if (got == 0) return true;
    bytes.size += static_cast<size_t>(got);
  }
}

}  // namespace

bool XmlDocument::ReadTextFile(const std::string& path, std::u16string& text,
                               std::u16string& log, XmlFileFlags& flags) {
  text.clear();
  flags.original.reset();
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    FileError(log, errno, {});
    return false;
  }
  FileBytes file;
  int error = 0;
  const bool ok = ReadAll(fd, file, error);
  close(fd);
  if (!ok) {
    FileError(log, error, {});
    return false;
  }
  const std::string_view bytes = file.View();
  if (bytes.size() / 2 > static_cast<size_t>(INT32_MAX / 2)) {
    FileError(log, EFBIG, {});
    return false;
  }

  size_t position = 0;
  size_t unitSize = 1;
  std::u16string encoding;
  flags.mark = XmlByteOrderMark::kNone;
  for (const Mark& m : kMarks) {
    if (bytes.size() >= m.size && std::memcmp(bytes.data(), m.bytes, m.size) == 0) {
      flags.mark = m.kind;
      encoding = m.name;
      unitSize = m.size == 2 ? 2 : 1;
      position = m.size;
      Record(log, xml_result::kBom);
      break;
    }
  }
  if (flags.mark == XmlByteOrderMark::kNone && !bytes.empty()) {
    const size_t head = std::min<size_t>(1024, bytes.size());
    encoding = XmlEncodingFromText(win::Utf8ToUtf16(std::string_view(bytes.data(), head)));
    if (encoding.empty() && bytes[0] == '<') encoding = u"UTF-8";
  }

  const size_t units = (bytes.size() - position) / unitSize;
  Record(log, xml_result::kRead, u"encoding", encoding, u"length", static_cast<long long>(units));
  if (units == 0) return true;

  if (unitSize == 2) {
    std::u16string wide(units, u'\0');
    std::memcpy(wide.data(), bytes.data() + position, units * 2);
    file = {};
    const bool bigEndian = flags.mark == XmlByteOrderMark::kUtf16Be;
    for (char16_t& u : wide) u = bigEndian ? be16toh(u) : le16toh(u);
    const size_t before = wide.size();
    std::erase(wide, u'\0');
    if (wide.size() != before)
      Record(log, xml_result::kNullsRemoved, {}, {}, u"count", static_cast<long long>(before - wide.size()));
    if (bigEndian) Record(log, xml_result::kEndianSwap);
    text = std::move(wide);
    return true;
  }

  std::string_view body(bytes.data() + position, units);
  std::string cleaned;
  if (body.find('\0') != std::string_view::npos) {
    cleaned.reserve(body.size());
    for (char c : body)
      if (c != '\0') cleaned += c;
    Record(log, xml_result::kNullsRemoved, {}, {}, u"count",
           static_cast<long long>(body.size() - cleaned.size()));
    body = cleaned;
  }
  if (encoding.empty()) {
    if (XmlIsValidUtf8(body.data(), body.size())) {
      encoding = u"UTF-8";
      XmlResult update;
      update.name = xml_result::kRead;
      update.textName = u"encoding";
      update.text = encoding;
      update.update = true;
      AddResult(log, update);
    }
    Record(log, xml_result::kUtf8Detection);
  }
  const std::u16string_view conversion = Effective(encoding);
  const unsigned codePage = ConversionCodePage(conversion);
  bool substitutes;
  if (codePage == CP_UTF8) {
    // Straight into the text, with room for the first edits.
    text.reserve(body.size() + body.size() / 100);
    substitutes = win::AppendUtf8AsUtf16(body, text);
  } else {
    XmlTextConverter converter(conversion, u"UTF-16", body.data(), body.size());
    const size_t needed = converter.Convert(nullptr);
    text.reserve(needed + needed / 100);
    text.resize(needed);
    converter.Convert(text.data());
    substitutes = HoldsSubstitute(text, codePage);
  }
  Record(log, xml_result::kConvertedTo, u"encoding", u"UTF-16", u"length",
         static_cast<long long>(text.size()));
  // Bytes that did not decode became substitutes: keep what was read, so
  // that saving does not write the substitutes in their place.
  if (substitutes && Encode(text, conversion) != body) {
    auto original = std::make_shared<XmlReadOriginal>();
    original->bytes.assign(body);
    original->text = text;
    original->encoding.assign(conversion);
    flags.original = std::move(original);
  }
  return true;
}

bool XmlDocument::WriteTextFile(const std::string& path, std::u16string_view text,
                                std::u16string& log, XmlFileFlags& flags) {
  std::string bytes;
  std::u16string encoding;
  size_t unitSize = 1;
  const Mark* mark = nullptr;
  for (const Mark& m : kMarks)
    if (m.kind == flags.mark) mark = &m;
  if (mark != nullptr) {
    bytes.assign(mark->bytes, mark->size);
    encoding = mark->name;
    unitSize = mark->size == 2 ? 2 : 1;
    Record(log, xml_result::kBom);
  } else if (!text.empty()) {
    encoding = XmlEncodingFromText(text);
    if (encoding.empty()) encoding = u"UTF-8";
  }

  size_t units = 0;
  if (!text.empty()) {
    if (unitSize == 2) {
      const bool bigEndian = flags.mark == XmlByteOrderMark::kUtf16Be;
      const size_t at = bytes.size();
      bytes.resize(at + text.size() * 2);
      char* out = bytes.data() + at;
      for (char16_t u : text) {
        const uint16_t v = bigEndian ? htobe16(u) : htole16(u);
        std::memcpy(out, &v, 2);
        out += 2;
      }
      if (bigEndian) Record(log, xml_result::kEndianSwap);
      units = text.size();
    } else if (const XmlReadOriginal* original = flags.original.get();
               original != nullptr &&
               ConversionCodePage(original->encoding) == ConversionCodePage(Effective(encoding))) {
      bool lost = false;
      const std::string kept = KeepUndecodable(*original, text, lost);
      bytes += kept;
      units = kept.size();
      Record(log, xml_result::kConvertedFrom, u"encoding", u"UTF-16", u"length",
             static_cast<long long>(text.size()));
      if (lost) Record(log, xml_result::kConversionLoss);
    } else {
      const size_t at = bytes.size();
      bool lostCharacter = false;
      AppendEncoded(text, Effective(encoding), bytes, lostCharacter);
      units = bytes.size() - at;
      Record(log, xml_result::kConvertedFrom, u"encoding", u"UTF-16", u"length",
             static_cast<long long>(text.size()));
      // A text read with substitutes now written in another encoding: the
      // bytes they stand for are lost where the text still holds them.
      const bool substitutesWritten =
          flags.original != nullptr &&
          HoldsSubstitute(text, ConversionCodePage(flags.original->encoding));
      if (lostCharacter || substitutesWritten) Record(log, xml_result::kConversionLoss);
    }
  }

  // A document may list files this thread put in place with their folder
  // syncs deferred: those reach the disk before it does (while it is flushed).
  const win::AtomicWriteResult result = win::WriteListingAtomically(path, bytes);
  if (!result.ok) {
    FileError(log, result.error, result.message);
    return false;
  }
  Record(log, xml_result::kWrite, u"encoding", encoding, u"length", static_cast<long long>(units));
  return true;
}
