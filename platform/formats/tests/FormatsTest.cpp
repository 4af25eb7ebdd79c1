// The format libraries' files opened by real readers: LibreOffice headless
// (one start for all text conversions, one for the spreadsheets, each with
// a private profile) and Python's XML parser for the two markup formats.
#include <gtest/gtest.h>

#include <filesystem>

#include "pdfmaker/tests/DocPageFixture.h"
#include "pdfmaker/tests/ReaderTools.h"
#include "testsupport/TempDir.h"
#include "win/dynlib.h"
#include "win/messagebox.h"

namespace {

using readers::Quote;
using readers::RunCommand;
using Entry = int32_t (*)(DocPage*, const char*, int32_t);

// A function pointer into a shared library is usable only while the library is loaded, so the
// handle and the pointer travel together.
struct Library {
  win::Library lib;
  Entry entry = nullptr;
};

// Leaves entry null when the library did not load; callers check it before the first call.
Library Load(const char* name, const char* entry) {
  Library l;
  l.lib = win::Library(win::LoadLibraryFromFolder(VELLOX_PROGRAM_DIR, name));
  if (l.lib) l.entry = l.lib.Symbol<Entry>(entry);
  return l;
}

struct Sample {
  std::vector<std::string> lines;
  std::vector<std::string> cells;  // 2 x 2
};

// Text in the script of the letter: Traditional Chinese for B, Japanese for J, Korean for K,
// Simplified Chinese otherwise. The second default line carries &, < and >, which the markup
// writers have to escape.
Sample SampleFor(int letter) {
  switch (letter) {
    case 'B':
      return {{"繁體中文測試", "第二行 ABC"}, {"甲", "乙", "丙", "丁"}};
    case 'J':
      return {{"日本語のテキスト", "二行目 ABC"}, {"表", "外", "名前", "値"}};
    case 'K':
      return {{"한국어 텍스트", "둘째 줄 ABC"}, {"가", "나", "다", "라"}};
    default:
      return {{"扫描仪识别文字", "第二行 A&B <c>"}, {"甲", "乙", "丙", "丁"}};
  }
}

// The text block lies above the table, so a reader meets the two lines before the four cells. The
// comparisons in the tests depend on that order.
void BuildPage(fixture::DocBuilder& b, int letter) {
  const Sample s = SampleFor(letter);
  DocPage* p = b.AddPage(2480, 3508);
  b.AddText(p, 200, 200, 2000, 200, s.lines, letter, 60);
  b.AddBilevel(p, 200, 600, 100, 100);  // not carried into these formats
  b.AddTable(p, 200, 900, 2, 2, 400, 100, s.cells, letter);
}

class FormatsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Messages are collected instead of shown and answered with OK, so a failing library neither
    // blocks the run nor goes unnoticed.
    win::SetMessageBoxHook([this](HWND, const std::u16string& text, const std::u16string&, UINT) {
      messages_.push_back(win::Utf16ToUtf8(text));
      return IDOK;
    });
  }
  // The hook captures this, so it has to go before the fixture does.
  void TearDown() override { win::SetMessageBoxHook({}); }

  // Runs one library on the sample page and returns the path written, or an empty string when
  // there is no entry point. It uses EXPECT because gtest's fatal assertions cannot stand in a
  // function that returns a value.
  std::string Write(const char* library, const char* entry, int letter, const std::string& name) {
    Library l = Load(library, entry);
    EXPECT_NE(l.entry, nullptr) << library;
    if (l.entry == nullptr) return {};
    fixture::DocBuilder b;
    BuildPage(b, letter);
    const std::string path = dir_ / ("in/" + name);
    std::filesystem::create_directories(dir_ / "in");
    EXPECT_EQ(l.entry(b.First(), path.c_str(), letter), 1) << name;
    return path;
  }

  // One LibreOffice start converting all files to the given filter.
  void Convert(const std::vector<std::string>& files, const std::string& filter) {
    // The profile sits in the fixture's temporary folder, so the run shares neither settings nor a
    // profile lock with another LibreOffice.
    std::string cmd = "soffice --headless --norestore -env:UserInstallation=file://" +
                      dir_.path() + "/profile --convert-to " + Quote(filter) + " --outdir " +
                      Quote(dir_ / "out");
    for (const auto& f : files) cmd += " " + Quote(f);
    const auto r = RunCommand(cmd);
    ASSERT_EQ(r.status, 0) << r.output;
  }

  std::string Out(const std::string& name) const { return readers::Normalised(dir_ / ("out/" + name)); }

  static std::string Expected(const std::vector<std::string>& parts) {
    std::string all;
    for (const auto& p : parts) all += p + "\n";
    return all;
  }
  // Normalised works on a file, so the expected text is first written to one. Both sides then pass
  // through the same normalisation, and differences it removes do not count.
  std::string NormalisedText(const std::string& text) {
    testsupport::WriteFile(dir_ / "expected.txt", text);
    return readers::Normalised(dir_ / "expected.txt");
  }

  testsupport::TempDir dir_;
  std::vector<std::string> messages_;
};

TEST_F(FormatsTest, TextFormatsOpenInLibreOffice) {
  // Library and entry are separate fields because the RTF variants share the entry name RtfOut.
  // The name stems must differ: the results land in one folder, where rtf_g.rtf becomes rtf_g.txt.
  struct Case {
    const char* library;
    const char* entry;
    int letter;
    const char* name;
  } cases[] = {
      {"HtmlOut", "HtmlOut", 'G', "html_g.html"},  {"HtmlOut", "HtmlOut", 'J', "html_j.html"},
      {"RtfOut", "RtfOut", 'G', "rtf_g.rtf"},      {"RtfOut", "RtfOut", 'B', "rtf_b.rtf"},
      {"RtfOut", "RtfOut", 'J', "rtf_j.rtf"},      {"RtfOut", "RtfOut", 'K', "rtf_k.rtf"},
      {"RtfPlain", "RtfOut", 'G', "plain_g.rtf"},  {"RtfFlow", "RtfOut", 'B', "flow_b.rtf"},
      {"RtfA4", "RtfOut", 'G', "a4_g.rtf"},        {"DocxOut", "DocxOut", 'G', "docx_g.docx"},
      {"DocxOut", "DocxOut", 'K', "docx_k.docx"},
  };
  std::vector<std::string> files;
  for (const Case& c : cases) files.push_back(Write(c.library, c.entry, c.letter, c.name));
  Convert(files, "txt:Text (encoded):UTF8");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Sample s = SampleFor(c.letter);
    const std::string stem = std::filesystem::path(c.name).stem().string();
    // The same six lines are expected from each format: both text lines, then the cells row by
    // row. For rtf_j the cells come out as 表, 外, 名前, 値, one to a line.
    EXPECT_EQ(Out(stem + ".txt"),
              NormalisedText(Expected({s.lines[0], s.lines[1], s.cells[0], s.cells[1],
                                       s.cells[2], s.cells[3]})));
  }
  EXPECT_TRUE(messages_.empty());
}

TEST_F(FormatsTest, WorkbookCellsOpenInLibreOffice) {
  const std::string g = Write("XlsOut", "XlsOut", 'G', "cells_g.xls");
  const std::string k = Write("XlsOut", "XlsOut", 'K', "cells_k.xls");
  // 44 and 34 are the character codes of the comma and the double quote, so the fields come out
  // separated by commas as the expected text has them.
  Convert({g, k}, "csv:Text - txt - csv (StarCalc):44,34,76");
  for (int letter : {'G', 'K'}) {
    const Sample s = SampleFor(letter);
    // The grid makes the sheet two columns wide, so each text line is followed by an empty second
    // field and the blank row is a lone comma.
    const std::string csv = testsupport::ReadFile(
        dir_ / (letter == 'G' ? "out/cells_g.csv" : "out/cells_k.csv"));
    // Lines one to a row, an empty row, then the grid.
    EXPECT_EQ(csv, s.lines[0] + ",\n" + s.lines[1] + ",\n,\n" + s.cells[0] + "," + s.cells[1] +
                       "\n" + s.cells[2] + "," + s.cells[3] + "\n")
        << csv;
  }
}

TEST_F(FormatsTest, MarkupFormatsAreWellFormed) {
  for (const char* lib : {"UomlOut", "DolOut"}) {
    const std::string path = Write(lib, lib, 'G', std::string(lib) + ".xml");
    // minidom stops with an error on malformed XML and then prints no text, so the one comparison
    // below covers both form and content. The parser also undoes the escaping, so & and < come
    // back as plain characters. Only the "line" elements are compared, not the cells.
    const auto r = RunCommand(
        "python3 -c 'import sys,xml.dom.minidom as m;"
        "d=m.parse(sys.argv[1]);"
        "sys.stdout.write(\"|\".join(n.firstChild.data for n in d.getElementsByTagName(\"line\")))' " +
        Quote(path));
    EXPECT_EQ(r.output, "扫描仪识别文字|第二行 A&B <c>") << lib;
  }
}

TEST_F(FormatsTest, BadInputKeepsTheOldFile) {
  const std::string old = dir_ / "old.html";
  testsupport::WriteFile(old, "old");
  Library html = Load("HtmlOut", "HtmlOut");
  ASSERT_NE(html.entry, nullptr);
  EXPECT_EQ(html.entry(nullptr, old.c_str(), 'G'), 0);
  fixture::DocBuilder b;
  DocPage* p = b.AddPage(100, 100);
  // The writer does not accept this item type; the second message below is its answer.
  b.AddItem(p, 4, p);
  EXPECT_EQ(html.entry(b.First(), old.c_str(), 'G'), 0);
  fixture::DocBuilder good;
  BuildPage(good, 'G');
  // The page is good this time, but the folder "none" does not exist, so the failure comes from
  // creating the file.
  EXPECT_EQ(html.entry(good.First(), (dir_ / "none/x.html").c_str(), 'G'), 0);
  // Fatal, because the next lines index into the messages.
  ASSERT_EQ(messages_.size(), 3u);
  EXPECT_EQ(messages_[0], "Page is empty.");
  EXPECT_EQ(messages_[1], "无法标识类型!");
  // rfind from position 0 tests for a prefix; the rest of the message is left open.
  EXPECT_EQ(messages_[2].rfind("创建文件 ", 0), 0u);
  // Both rejected pages named this file, so a writer must check its input before it opens the
  // target.
  EXPECT_EQ(testsupport::ReadFile(old), "old");
}

}  // namespace
