// The text file per text code, byte for byte, and the layout file read back
// field by field.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include "ResultLists.h"
#include "output/OutputFiles.h"
#include "testsupport/TempDir.h"
#include "text/ResultText.h"

namespace {

using resultlists::Wide;

// Binary mode keeps CR LF as written. A file that cannot be opened yields an empty string, so a
// missing file shows up as a failed comparison.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Two lines: GBK 啊 (B0 A1) then "A", and "b".
std::unique_ptr<ocr::COCREngine> TwoLines(char outputLetter, char textCode, uint16_t wide) {
  auto engine = resultlists::NewEngine();
  engine->outputLetter = outputLetter;
  engine->textCode = textCode;
  resultlists::AddBlock(*engine, {10, 10, 500, 100}, ocr::kKindHorizontalText, 2);
  // Static, so the lists outlive the call; emptied first, so that regions of an earlier case do
  // not run on into this one.
  static resultlists::Lists lists;
  lists = {};
  _regioninfo* r = lists.Region({10, 10, 500, 100});
  ResultLine* l = lists.Line(r, {10, 10, 500, 40});
  lists.Char(l, wide, {10, 10, 40, 40});
  lists.Char(l, 'A', {50, 10, 70, 40});
  lists.TextLine(r, "b", 10, 50);
  EXPECT_TRUE(ocr::LoadLineResults(*engine, lists.First()));
  EXPECT_TRUE(ocr::AssembleText(*engine));
  return engine;
}

TEST(TextFile, BytesPerTextCode) {
  struct Case {
    char letter, code;
    uint16_t wide;
    std::string want;
  };
  // The 16 bytes of a 'T' string are the mark FF FE and seven two-byte units, low byte first:
  // U+554A as 4A 55, then A, CR, LF, b, CR, LF. The length is passed because the first zero byte
  // would otherwise end the string, and the literals are split because a hex escape would take the
  // following A as one more digit.
  const Case cases[] = {
      {'G', 'T', Wide(0xB0, 0xA1), std::string("\xFF\xFE\x4A\x55" "A\0\r\0\n\0b\0\r\0\n\0", 16)},
      {'G', 'U', Wide(0xB0, 0xA1), "\xEF\xBB\xBF\xE5\x95\x8A" "A\r\nb\r\n"},
      {'G', 'S', Wide(0xB0, 0xA1), "\xB0\xA1" "A\r\nb\r\n"},
      {'G', 'D', Wide(0xB0, 0xA1), "\xB0\xA1" "A\r\nb\r\n"},
      // Big5 A4 40 is 一; 'S' keeps the letter's bytes.
      {'B', 'S', Wide(0xA4, 0x40), "\xA4\x40" "A\r\nb\r\n"},
      {'B', 'T', Wide(0xA4, 0x40), std::string("\xFF\xFE\x00\x4E" "A\0\r\0\n\0b\0\r\0\n\0", 16)},
      // A code the code page cannot decode becomes a replacement, not a lost page.
      {'G', 'U', Wide(0xFF, 0xFF), ""},
  };
  testsupport::TempDir dir;
  for (const Case& c : cases) {
    auto engine = TwoLines(c.letter, c.code, c.wide);
    // All cases share one path, so the whole-file comparison also shows that a shorter text leaves
    // no tail of a longer one behind.
    const std::string path = dir / "result.txt";
    ASSERT_EQ(ocr::WriteOutput(*engine, path), 1);
    const std::string got = ReadFile(path);
    // An empty expectation marks the undecodable code: the replacement's bytes are left open, and
    // just the UTF-8 mark and the text after it are checked.
    if (c.want.empty()) {
      EXPECT_EQ(got.substr(0, 3), "\xEF\xBB\xBF");
      EXPECT_NE(got.find("A\r\nb\r\n"), std::string::npos);
    } else {
      EXPECT_EQ(got, c.want) << c.letter << c.code;
    }
  }
}

TEST(TextFile, FailedWriteKeepsTheOldFileAndOtherTypes) {
  testsupport::TempDir dir;
  auto engine = TwoLines('G', 'S', Wide(0xB0, 0xA1));
  EXPECT_EQ(ocr::WriteOutput(*engine, dir / "missing/result.txt"), 0);
  const std::string path = dir / "result.TXT";
  { std::ofstream(path) << "old"; }
  ::chmod(dir.path().c_str(), 0500);
  // The folder admits no new entry now, while the old file's own mode is unchanged. A result of 0
  // with the old bytes intact therefore needs a write that goes through a new entry in the folder
  // instead of truncating the file in place.
  const int written = ocr::WriteOutput(*engine, path);
  ::chmod(dir.path().c_str(), 0700);
  // Root ignores the permission bits, so the write may succeed there and nothing can be expected
  // of it.
  if (::geteuid() != 0) {
    EXPECT_EQ(written, 0);
    EXPECT_EQ(ReadFile(path), "old");
  }
  EXPECT_EQ(ocr::WriteOutput(*engine, dir / "result.html"), 0);
  EXPECT_FALSE(std::ifstream(dir / "result.html").good());
  EXPECT_EQ(ocr::TypeCodeFor('H', "a.pdf"), 30);
  EXPECT_EQ(ocr::TypeCodeFor('B', "a.PDF"), 0);
}

// Reads the layout file as a reader of the format would.
class LayoutReader {
 public:
  explicit LayoutReader(std::string bytes) : b_(std::move(bytes)) {}
  int32_t Int() {
    EXPECT_LE(at_ + 4, b_.size());
    // A read past the end records a failure and returns 0 without moving on, so the test runs to
    // its end instead of indexing outside the string.
    if (at_ + 4 > b_.size()) return 0;
    uint32_t v = 0;
    // Low byte first: E7 03 00 00 gives 0xE7 + 0x300 = 999. The cast through uint8_t stops bytes
    // from 0x80 up being sign-extended over the higher ones.
    for (int i = 0; i < 4; ++i) v |= static_cast<uint32_t>(static_cast<uint8_t>(b_[at_ + i])) << (8 * i);
    at_ += 4;
    return static_cast<int32_t>(v);
  }
  std::string Take(size_t n) {
    std::string s = b_.substr(at_, n);
    // Moves by the full n even when fewer bytes were left, so after a short read AtEnd() is false.
    at_ += n;
    return s;
  }
  bool AtEnd() const { return at_ == b_.size(); }

 private:
  std::string b_;
  size_t at_ = 0;
};

TEST(LayoutFile, WrittenAndReadBackFieldByField) {
  testsupport::TempDir dir;
  auto engine = resultlists::NewEngine(1000, 800);
  engine->pagePath = dir / "page.tif";
  resultlists::AddBlock(*engine, {10, 10, 500, 100}, ocr::kKindHorizontalText, 1);
  ocr::CTable* table = resultlists::AddTable(*engine, {100, 200, 402, 302}, 1, 2, 150, 100, 1);
  resultlists::AddBlock(*engine, {600, 600, 700, 700}, ocr::kKindPicture, 0);
  engine->layoutRoot->sealRect = std::make_unique<RECT>(RECT{800, 10, 900, 110});
  resultlists::Lists lists;
  lists.TextLine(lists.Region({10, 10, 500, 100}), "hi", 10, 10);
  lists.TextLine(lists.Region(table->Child(0)->Rect()), "a", 110, 220);
  lists.TextLine(lists.Region(table->Child(1)->Rect()), "b", 260, 220);
  ASSERT_TRUE(ocr::LoadLineResults(*engine, lists.First()));
  ASSERT_TRUE(ocr::AssembleText(*engine));
  ASSERT_EQ(ocr::WriteLayoutFile(*engine), 1);

  LayoutReader r(ReadFile(dir / "page.PST"));
  EXPECT_EQ(r.Take(3), "tif");
  EXPECT_EQ(r.Int(), 0);
  // The page's edges are inclusive: a width of 1000 gives 999, a height of 800 gives 799.
  EXPECT_EQ(r.Int(), 999);
  EXPECT_EQ(r.Int(), 0);
  EXPECT_EQ(r.Int(), 799);
  EXPECT_EQ(r.Int(), 4);  // three blocks and the seal
  // A block is stored as left, right, top, bottom and kind, not in RECT's order of left, top,
  // right, bottom.
  for (int v : {10, 500, 10, 100, 1}) EXPECT_EQ(r.Int(), v);
  for (int v : {100, 402, 200, 302, 8}) EXPECT_EQ(r.Int(), v);
  EXPECT_EQ(r.Int(), 1);  // rows
  EXPECT_EQ(r.Int(), 2);  // columns
  EXPECT_EQ(r.Int(), 2);  // cells of row 0
  for (int k = 0; k < 2; ++k) {
    const ZonerCell& z = table->zonerTable->cells[0][k];
    // 18 values of 4 bytes: the first 72 bytes of the cell in memory must match the file.
    int32_t cell[18];
    for (int32_t& v : cell) v = r.Int();
    EXPECT_EQ(std::memcmp(cell, &z, sizeof cell), 0) << "cell " << k;
  }
  for (int v : {600, 700, 600, 700, 4}) EXPECT_EQ(r.Int(), v);
  for (int v : {800, 900, 10, 110, 32}) EXPECT_EQ(r.Int(), v);
  const auto text = ocr::TextOf(*engine);
  // Fatal on a mismatch, since this length decides where the records after the text begin.
  ASSERT_EQ(r.Int(), static_cast<int32_t>(text.size()));
  EXPECT_EQ(r.Take(text.size()), std::string(reinterpret_cast<const char*>(text.data()), text.size()));
  // Four characters and the spare record.
  const std::string records = r.Take(5 * 55);
  const auto held = ocr::RecordsOf(*engine);
  // "hi", "a" and "b" make four records of 55 bytes: the first 220 bytes equal the engine's own,
  // and the last 55 are zero.
  EXPECT_EQ(records.substr(0, 4 * 55), std::string(reinterpret_cast<const char*>(held.data()), 4 * 55));
  EXPECT_EQ(records.substr(4 * 55), std::string(55, '\0'));
  EXPECT_TRUE(r.AtEnd());
}

TEST(LayoutFile, RewrittenPageGetsItsCopyOrKeepsItsOwnTag) {
  testsupport::TempDir dir;
  auto engine = resultlists::NewEngine(200, 100);
  engine->pagePath = dir / "page.png";
  resultlists::AddBlock(*engine, {10, 10, 100, 50}, ocr::kKindPicture, 0);
  engine->pageRewritten = 1;
  ASSERT_EQ(ocr::WriteLayoutFile(*engine), 1);
  EXPECT_EQ(ReadFile(dir / "page.PST").substr(0, 3), "BKI");
  EXPECT_TRUE(std::ifstream(dir / "page.BKI").good());
  EXPECT_EQ(engine->pageRewritten, 0);
  // The copy cannot be saved (a folder holds its name): the image's own tag.
  engine->pageRewritten = 1;
  ::unlink((dir / "page.BKI").c_str());
  // A directory cannot be replaced by a plain file, so saving the copy fails even for root. The
  // layout file must still be written, and the flag stays set.
  ASSERT_EQ(::mkdir((dir / "page.BKI").c_str(), 0700), 0);
  ASSERT_EQ(ocr::WriteLayoutFile(*engine), 1);
  EXPECT_EQ(ReadFile(dir / "page.PST").substr(0, 3), "png");
  EXPECT_EQ(engine->pageRewritten, 1);
  // No block: no layout file.
  engine->layoutRoot->DeleteChildren();
  // Success with nothing to describe: the layout file left by the call before must be gone too.
  ASSERT_EQ(ocr::WriteLayoutFile(*engine), 1);
  EXPECT_FALSE(std::ifstream(dir / "page.PST").good());
  // A folder that is gone: 0.
  engine->pagePath = dir / "gone/page.png";
  // A block is needed again, since a page without one has just been seen to report success.
  resultlists::AddBlock(*engine, {10, 10, 100, 50}, ocr::kKindPicture, 0);
  EXPECT_EQ(ocr::WriteLayoutFile(*engine), 0);
}

}  // namespace
