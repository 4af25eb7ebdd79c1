// Files: byte-order marks, declared and detected encodings, NUL removal,
// byte-identical round trips, and saves that never destroy the old file.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>
#include <filesystem>
#include <functional>

#include "testsupport/TempDir.h"
#include "config/xml/XmlDocument.h"
#include "config/xml/XmlEncoding.h"
#include "XmlTestUtil.h"

namespace {

using testsupport::ReadFile;
using testsupport::TempDir;
using testsupport::WriteFile;

// Holds copies of what one load produced, so a document can load its next file while the earlier
// results are still being checked.
struct Loaded {
  bool ok;
  std::u16string text;
  std::u16string log;
};

Loaded Load(const std::string& path, XmlDocument& doc) {
  const bool ok = doc.LoadFile(path);
  return {ok, doc.GetDocumentText(), doc.GetResultLog()};
}

// Loads, saves to another file unchanged and returns that file's bytes.
std::string RoundTrip(const TempDir& dir, const std::string& bytes, std::u16string* text = nullptr,
                      std::u16string* log = nullptr) {
  WriteFile(dir / "in.xml", bytes);
  XmlDocument doc;
  doc.LoadFile(dir / "in.xml");
  if (text) *text = doc.GetDocumentText();
  // The log has to be copied before the save, because SaveFile clears it.
  if (log) *log = doc.GetResultLog();
  EXPECT_TRUE(doc.SaveFile(dir / "out.xml"));
  return ReadFile(dir / "out.xml");
}

TEST(XmlTextFile, ConfigAsWrittenReadsAsUtf8WithoutDetection) {
  TempDir dir;
  const std::string bytes =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<Setting>\r\n<LanguageMode>\xE4\xB8\xAD\xE6\x96\x87"
      "</LanguageMode>\r\n</Setting>\r\n";
  std::u16string text, log;
  EXPECT_EQ(RoundTrip(dir, bytes, &text, &log), bytes);
  EXPECT_NE(text.find(u"<LanguageMode>\u4E2D\u6587</LanguageMode>\r\n"), std::u16string::npos);
  // The two lengths count different things: bytes for the read, UTF-16 units for the converted
  // text. The two Chinese characters take six bytes but two units, so the second number is four
  // smaller. Comparing the whole log also shows that no detection entry was added.
  EXPECT_EQ(log, U("<read encoding=\"UTF-8\" length=\"" + std::to_string(bytes.size()) +
                   "\"/><converted_to encoding=\"UTF-16\" length=\"" +
                   std::to_string(text.size()) + "\"/>"));
}

TEST(XmlTextFile, ByteOrderMarks) {
  TempDir dir;
  // The UTF-16 strings need their explicit size of 18, since a zero byte would end them early.
  // Their logged length of 8 counts the units after the mark: three for the start tag, one for the
  // character, four for the end tag.
  struct Case {
    std::string bytes;
    std::u16string_view text;
    std::u16string_view logStart;
  } cases[] = {
      // The mark decides; the declared encoding plays no part.
      {"\xEF\xBB\xBF<?xml encoding=\"windows-1252\"?><r>\xC3\xA9</r>",
       u"<?xml encoding=\"windows-1252\"?><r>\u00E9</r>", u"<bom/><read encoding=\"UTF-8\""},
      {std::string("\xFF\xFE<\0r\0>\0\x2D\x4E<\0/\0r\0>\0", 18), u"<r>\u4E2D</r>",
       u"<bom/><read encoding=\"UTF-16LE\" length=\"8\"/>"},
      {std::string("\xFE\xFF\0<\0r\0>\x4E\x2D\0<\0/\0r\0>", 18), u"<r>\u4E2D</r>",
       u"<bom/><read encoding=\"UTF-16BE\" length=\"8\"/><endian_swap/>"},
  };
  for (const Case& c : cases) {
    std::u16string text, log;
    EXPECT_EQ(RoundTrip(dir, c.bytes, &text, &log), c.bytes);
    EXPECT_EQ(text, c.text);
    // With a start position of 0, rfind can match only at index 0, which makes this a prefix test
    // and leaves the rest of the log open.
    EXPECT_EQ(log.rfind(c.logStart, 0), 0u) << U8(log);
  }
}

TEST(XmlTextFile, DetectionWithoutMarkOrDeclaration) {
  TempDir dir;
  XmlDocument doc;
  // First byte '<': UTF-8 without the test, even when not valid UTF-8.
  WriteFile(dir / "a.xml", "<r>\xB5\xA5</r>");
  Loaded a = Load(dir / "a.xml", doc);
  EXPECT_TRUE(a.ok);
  // 0xB5 and 0xA5 both have the form of continuation bytes, with no lead byte before them, so each
  // becomes its own replacement character.
  EXPECT_EQ(a.text, u"<r>\uFFFD\uFFFD</r>");
  EXPECT_EQ(a.log.find(u"utf8_detection"), std::u16string::npos);
  // First byte a blank, valid UTF-8: the test runs and finds UTF-8.
  WriteFile(dir / "b.xml", " <r>\xE4\xB8\xAD</r>");
  Loaded b = Load(dir / "b.xml", doc);
  EXPECT_EQ(b.text, u" <r>\u4E2D</r>");
  // The length counts bytes: four before the character, three for it and four for the end tag.
  EXPECT_EQ(b.log.rfind(u"<read encoding=\"UTF-8\" length=\"11\"/><utf8_detection/>", 0), 0u)
      << U8(b.log);
  // First byte a blank, bytes that fail the test (GBK): the system code
  // page is UTF-8 here, so they read as replacement characters rather than
  // as Chinese.
  WriteFile(dir / "c.xml", " <r>\xB5\xA5</r>");
  Loaded c = Load(dir / "c.xml", doc);
  EXPECT_EQ(c.text, u" <r>\uFFFD\uFFFD</r>");
  EXPECT_EQ(c.log.rfind(u"<read encoding=\"\" length=\"10\"/><utf8_detection/>", 0), 0u);
}

TEST(XmlTextFile, DeclaredEncodings) {
  TempDir dir;
  struct Case {
    const char* declared;
    std::string body;            // bytes inside <r>…</r>
    std::u16string_view text;    // what they read as
  } cases[] = {
      {"GBK", "\xD6\xD0\xCE\xC4", u"\u4E2D\u6587"},
      {"gb2312", "\xD6\xD0", u"\u4E2D"},
      {"Big5", "\xA4\xA4", u"\u4E2D"},
      {"Shift_JIS", "\x93\xFA\x96\x7B", u"\u65E5\u672C"},
      {"EUC-KR", "\xC7\xD1", u"\uD55C"},
      {"windows-1252", "\x80\xE9", u"\u20AC\u00E9"},
      {"ISO-8859-1", "\xE9", u"\u00E9"},
      {"koi8-r", "\xC1", u"\u0430"},
      // Not in the table: the system code page (UTF-8).
      {"x-unknown", "\xC3\xA9", u"\u00E9"},
      // In the table, but no converter on this system: also UTF-8.
      {"x-iscii-de", "\xC3\xA9", u"\u00E9"},
      {"x-mac-japanese", "\xC3\xA9", u"\u00E9"},
      // UTF-16 named without a mark: the file was readable as 8-bit text.
      {"utf-16", "\xC3\xA9", u"\u00E9"},
  };
  for (const Case& c : cases) {
    // Apart from the body the file is ASCII, so only the body bytes depend on the declared name.
    // In the Shift_JIS case the second character ends in 0x7B, an ASCII '{' when read alone, so
    // the bytes have to be decoded as pairs.
    const std::string bytes =
        std::string("<?xml version=\"1.0\" encoding=\"") + c.declared + "\"?>\r\n<r>" + c.body + "</r>\r\n";
    std::u16string text, log;
    EXPECT_EQ(RoundTrip(dir, bytes, &text, &log), bytes) << c.declared;
    EXPECT_NE(text.find(u"<r>" + std::u16string(c.text) + u"</r>"), std::u16string::npos)
        << c.declared << " " << U8(text);
  }
}

TEST(XmlTextFile, EncodingNames) {
  EXPECT_EQ(XmlEncodingCodePage(u"GBK"), 936u);
  EXPECT_EQ(XmlEncodingCodePage(u"gb2312"), 936u);
  EXPECT_EQ(XmlEncodingCodePage(u"ks_c_5601-1987"), 949u);
  EXPECT_EQ(XmlEncodingCodePage(u"cp1256 "), 1256u);  // the table's name with a space
  EXPECT_EQ(XmlEncodingCodePage(u"UTF-32"), kXmlUtf32Code);
  EXPECT_EQ(XmlEncodingCodePage(u"utf-32"), 12000u);
  // An empty name yields the UTF-8 code page, whereas an unknown one yields no value, so callers
  // can tell the two apart.
  EXPECT_EQ(XmlEncodingCodePage(u""), 65001u);
  EXPECT_EQ(XmlEncodingCodePage(u"nonsense"), std::nullopt);
  EXPECT_EQ(XmlEncodingCodePage(std::u16string(100, u'a')), std::nullopt);
  EXPECT_EQ(XmlEncodingFromText(u"<?xml version='1.0' encoding='Big5'?><r/>"), u"Big5");
  EXPECT_EQ(XmlEncodingFromText(u"<r/>"), u"");
  // A declaration counts only at the very start of the text: one leading blank is enough to have
  // it ignored.
  EXPECT_EQ(XmlEncodingFromText(u" <?xml version='1.0' encoding='Big5'?><r/>"), u"");
  // Here the charset comes from an HTML meta element, found regardless of case and after a
  // comment. The next check puts such an element behind the closing head tag, where it no longer
  // counts.
  EXPECT_EQ(XmlEncodingFromText(
                u"<!-- x --><HTML><Head><META HTTP-EQUIV=\"content-type\" "
                u"content=\"text/html; charset=gb2312\"></head>"),
            u"gb2312");
  EXPECT_EQ(XmlEncodingFromText(u"<html><head></head><meta http-equiv='Content-Type' "
                                u"content='text/html; charset=gb2312'>"),
            u"");
}

TEST(XmlTextFile, Utf8Test) {
  EXPECT_TRUE(XmlIsValidUtf8("abc\xE4\xB8\xAD", 6));
  // 0xE4 announces a three-byte sequence, so two bytes are a truncated character. In the next
  // check 0xF8 would lead a five-byte form, which is refused even with all its followers present.
  EXPECT_FALSE(XmlIsValidUtf8("\xE4\xB8", 2));
  EXPECT_FALSE(XmlIsValidUtf8("\xF8\x80\x80\x80\x80", 5));
  // These are the GBK bytes of U+4E2D. They pass although 0xD0 is not of the form 10xxxxxx, while
  // 0x41, with its top bit clear, fails in the same place. A true result therefore does not
  // promise that every sequence decodes.
  EXPECT_TRUE(XmlIsValidUtf8("\xD6\xD0", 2));  // only the bit shapes count
  EXPECT_FALSE(XmlIsValidUtf8("\xD6\x41", 2));
  EXPECT_TRUE(XmlIsValidUtf8("ok\0\xFF", 4));  // stops at the zero byte
}

TEST(XmlTextFile, NulsAreRemoved) {
  TempDir dir;
  XmlDocument doc;
  // The explicit size of 12 keeps the zero bytes in the string. The log gives the length before
  // removal, and nine units remain in the text.
  WriteFile(dir / "n.xml", std::string("<r>a\0b\0\0</r>", 12));
  Loaded l = Load(dir / "n.xml", doc);
  EXPECT_TRUE(l.ok);
  EXPECT_EQ(l.text, u"<r>ab</r>");
  EXPECT_EQ(l.log.rfind(u"<read encoding=\"UTF-8\" length=\"12\"/><nulls_removed count=\"3\"/>", 0),
            0u)
      << U8(l.log);
}

TEST(XmlTextFile, EmptyFile) {
  TempDir dir;
  XmlDocument doc;
  WriteFile(dir / "e.xml", "");
  Loaded l = Load(dir / "e.xml", doc);
  EXPECT_FALSE(l.ok);  // no root element
  EXPECT_EQ(l.text, u"");
  EXPECT_EQ(l.log, u"<read encoding=\"\" length=\"0\"/>");
  // Record 0, which stands for the document itself, exists even when there are no elements.
  EXPECT_EQ(doc.ElementRecordCount(), 1);
}

TEST(XmlTextFile, ConversionLossOnSave) {
  TempDir dir;
  XmlDocument doc;
  // U+1F600 does not fit in one UTF-16 unit, so the text holds it as a surrogate pair that has to
  // survive the trip through UTF-8.
  doc.SetDocumentText(u"<?xml version=\"1.0\" encoding=\"UTF-8\"?><r>\u4E2D\U0001F600</r>");
  ASSERT_TRUE(doc.SaveFile(dir / "u.xml"));
  EXPECT_EQ(doc.GetResultLog().find(u"conversion_loss"), std::u16string::npos);
  XmlDocument back;
  back.LoadFile(dir / "u.xml");
  EXPECT_EQ(back.GetDocumentText(), doc.GetDocumentText());

  // windows-1252 has a byte for U+00E9 but none for U+4E2D, which is written as '?'. SaveFile
  // still returns true, so the loss shows only in the log.
  doc.SetDocumentText(u"<?xml version=\"1.0\" encoding=\"windows-1252\"?><r>\u00E9\u4E2D</r>");
  ASSERT_TRUE(doc.SaveFile(dir / "w.xml"));
  EXPECT_NE(doc.GetResultLog().find(u"<conversion_loss/>"), std::u16string::npos);
  EXPECT_NE(ReadFile(dir / "w.xml").find("<r>\xE9?</r>"), std::string::npos);
}

// An encoding without a converter reads as UTF-8, where these bytes do not
// decode: saving keeps them wherever their lines are left as read, and
// reports the loss where an edited line holds them.
TEST(XmlTextFile, UndecodableBytesSurviveSaving) {
  TempDir dir;
  const std::string a = "<a v=\"1\">\x8A\x8E\x8C</a>\r\n", c = "<c>\xE0\xEF</c>\r\n";
  const std::string original = "<?xml version=\"1.0\" encoding=\"MacCyrillic\"?>\r\n<Config>\r\n" + a +
                               "<b v=\"2\"/>\r\n" + c + "</Config>\r\n";
  // FindNextElement clears the remembered child, so entering leaves no current element and the
  // next search starts at the first child of Config.
  auto enter = [](XmlDocument& doc) {
    doc.ResetPosition();
    doc.FindNextElement(u"Config");
    doc.EnterElement();
  };
  auto set = [&](const char16_t* element, const char16_t* value) {
    // The returned function outlives this call, so it captures by copy. It has to return void,
    // because a failed ASSERT_TRUE leaves with a plain return.
    return [=](XmlDocument& doc) {
      enter(doc);
      ASSERT_TRUE(doc.FindNextElement(element));
      ASSERT_TRUE(doc.SetAttribute(u"v", value));
    };
  };
  auto replaced = [&](const std::string& from, const std::string& to, std::string s = {}) {
    if (s.empty()) s = original;
    // The pattern must occur in the string, or replace throws on the npos position. Only the first
    // occurrence changes; passing an earlier result as the third argument chains two replacements.
    s.replace(s.find(from), from.size(), to);
    return s;
  };
  struct Case {
    const char* what;
    std::function<void(XmlDocument&)> edit;
    std::string expected;
    bool loss;
  } cases[] = {
      {"unchanged", [](XmlDocument&) {}, original, false},
      {"clean line edited", set(u"b", u"3"), replaced("v=\"2\"", "v=\"3\""), false},
      {"edits before and after the undecodable lines",
       [&](XmlDocument& doc) {
         // The first edit lengthens the text before the undecodable lines and the second adds a
         // line behind them. Those lines move but keep their content, so their bytes still have to
         // come back.
         doc.ResetPosition();
         doc.FindNextElement(u"Config");
         ASSERT_TRUE(doc.SetAttribute(u"n", u"1"));
         enter(doc);
         ASSERT_TRUE(doc.AddElement(u"d"));
       },
       replaced("</Config>", "<d/>\r\n</Config>", replaced("<Config>", "<Config n=\"1\">")), false},
      {"undecodable line removed",
       [&](XmlDocument& doc) {
         // RemoveElement also takes the line break after the element, which is why the expected
         // file lacks the entire line.
         enter(doc);
         ASSERT_TRUE(doc.FindNextElement(u"c"));
         ASSERT_TRUE(doc.RemoveElement());
       },
       replaced(c, ""), false},
      {"undecodable line edited", set(u"a", u"9"),
       replaced(a, "<a v=\"9\">\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD</a>\r\n"), true},
  };
  WriteFile(dir / "in.xml", original);
  for (const Case& k : cases) {
    XmlDocument doc;
    doc.LoadFile(dir / "in.xml");
    // Guards the premise: without replacement characters in the text, the cases would say nothing
    // about undecodable bytes.
    ASSERT_NE(doc.GetDocumentText().find(u'\uFFFD'), std::u16string::npos);
    k.edit(doc);
    ASSERT_TRUE(doc.SaveFile(dir / "out.xml")) << k.what;
    EXPECT_EQ(ReadFile(dir / "out.xml"), k.expected) << k.what;
    EXPECT_EQ(doc.GetResultLog().find(u"<conversion_loss/>") != std::u16string::npos, k.loss)
        << k.what << " " << U8(doc.GetResultLog());
  }
}

TEST(XmlTextFile, BytesAConverterCannotDecodeSurviveSaving) {
  // 0x81 has no character in windows-1252: it reads as '?', and comes back.
  TempDir dir;
  // In the text, 0x81 and the literal question mark after it look the same, so the text alone
  // cannot tell the save which byte to write for each.
  const std::string bytes = "<?xml version=\"1.0\" encoding=\"windows-1252\"?>\r\n<r>\xE9\x81?</r>\r\n";
  std::u16string text, log;
  EXPECT_EQ(RoundTrip(dir, bytes, &text, &log), bytes);
  // Splitting the literal avoids two question marks followed by '<', which is a trigraph for '{'
  // before C++17.
  EXPECT_NE(text.find(u"<r>\u00E9?" u"?</r>"), std::u16string::npos) << U8(text);
  EXPECT_EQ(log.find(u"conversion_loss"), std::u16string::npos);
}

TEST(XmlTextFile, FailedSaveKeepsTheOldFile) {
  TempDir dir;
  const std::string old = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<Setting/>\r\n";
  WriteFile(dir / "Config.xml", old);
  XmlDocument doc;
  doc.SetDocumentText(u"<Setting>" + std::u16string(100000, u'x') + u"</Setting>");
  // A file-size limit makes the write fail part-way, as a full disk would.
  rlimit saved{};
  getrlimit(RLIMIT_FSIZE, &saved);
  // Writing past the limit raises SIGXFSZ, which ends the process by default. With the signal
  // ignored, the write fails with an error instead.
  auto previous = std::signal(SIGXFSZ, SIG_IGN);
  rlimit small = saved;
  // Only the soft limit drops. The hard limit stays as it was, so the process may raise the soft
  // one again.
  small.rlim_cur = 4096;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  const bool saved_ok = doc.SaveFile(dir / "Config.xml");
  // The limit is lifted before the checks, since it applies to every file the process writes,
  // including redirected test output.
  setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, previous);
  EXPECT_FALSE(saved_ok);
  EXPECT_EQ(ReadFile(dir / "Config.xml"), old);
  EXPECT_NE(doc.GetResultLog().find(u"<file_error msg=\""), std::u16string::npos);
  // No temporary file is left behind.
  int files = 0;
  for (const auto& e : std::filesystem::directory_iterator(dir.path())) files += e.is_regular_file();
  EXPECT_EQ(files, 1);
}

TEST(XmlTextFile, SaveThroughSymlinkKeepsLinkAndMode) {
  TempDir dir;
  WriteFile(dir / "real.xml", "<r/>");
  // The mode is set explicitly because the one a new file gets depends on the umask.
  chmod((dir / "real.xml").c_str(), 0640);
  std::filesystem::create_symlink(dir / "real.xml", dir / "link.xml");
  XmlDocument doc;
  doc.SetDocumentText(u"<r>new</r>");
  ASSERT_TRUE(doc.SaveFile(dir / "link.xml"));
  // is_symlink looks at the link itself. A save that renamed a new file onto this path would
  // replace the link and leave real.xml with its old text.
  EXPECT_TRUE(std::filesystem::is_symlink(dir / "link.xml"));
  EXPECT_EQ(ReadFile(dir / "real.xml"), "<r>new</r>");
  struct stat st {};
  stat((dir / "real.xml").c_str(), &st);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
}

TEST(XmlTextFile, UnwritablePathReportsFailure) {
  XmlDocument doc;
  doc.SetDocumentText(u"<r/>");
  EXPECT_FALSE(doc.SaveFile("/nonexistent/folder/Config.xml"));
  EXPECT_NE(doc.GetResultLog().find(u"<file_error"), std::u16string::npos);
}

}  // namespace
