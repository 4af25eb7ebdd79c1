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

#include "config/xml/XmlDocument.h"
#include "config/xml/XmlEncoding.h"
#include "win/atomicfile.h"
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

bool ReadAll(int fd, std::string& bytes, int& error) {
  struct stat st {};
  if (fstat(fd, &st) != 0) {
    error = errno;
    return false;
  }
  if (S_ISREG(st.st_mode)) bytes.reserve(static_cast<size_t>(st.st_size));
  char buffer[65536];
  for (;;) {
    const ssize_t got = read(fd, buffer, sizeof buffer);
    if (got < 0) {
      if (errno == EINTR) continue;
      error = errno;
      return false;
    }
    if (got == 0) return true;
    bytes.append(buffer, static_cast<size_t>(got));
  }
}

}  // namespace

bool XmlDocument::ReadTextFile(const std::string& path, std::u16string& text,
                               std::u16string& log, XmlFileFlags& flags) {
  text.clear();
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    FileError(log, errno, {});
    return false;
  }
  std::string bytes;
  int error = 0;
  const bool ok = ReadAll(fd, bytes, error);
  close(fd);
  if (!ok) {
    FileError(log, error, {});
    return false;
  }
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
    std::string().swap(bytes);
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
  XmlTextConverter converter(Effective(encoding), u"UTF-16", body.data(), body.size());
  const size_t needed = converter.Convert(nullptr);
  text.reserve(needed + needed / 100);
  text.resize(needed);
  converter.Convert(text.data());
  Record(log, xml_result::kConvertedTo, u"encoding", u"UTF-16", u"length",
         static_cast<long long>(text.size()));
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
    } else {
      XmlTextConverter converter(u"UTF-16", Effective(encoding), text.data(), text.size());
      const size_t at = bytes.size();
      units = converter.Convert(nullptr);
      bytes.resize(at + units);
      converter.Convert(bytes.data() + at);
      Record(log, xml_result::kConvertedFrom, u"encoding", u"UTF-16", u"length",
             static_cast<long long>(text.size()));
      if (converter.LostCharacter()) Record(log, xml_result::kConversionLoss);
    }
  }

  const win::AtomicWriteResult result = win::WriteFileAtomically(path, bytes);
  if (!result.ok) {
    FileError(log, result.error, result.message);
    return false;
  }
  Record(log, xml_result::kWrite, u"encoding", encoding, u"length", static_cast<long long>(units));
  return true;
}
