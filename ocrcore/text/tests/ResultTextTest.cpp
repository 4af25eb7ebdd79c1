// The escaped text and character records built from engine lists, the
// English pass merged into a CJK page, and the text put in layout order.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "ResultLists.h"
#include "text/EscapedText.h"
#include "text/ResultText.h"

namespace {

using resultlists::Wide;

std::string Hex(std::basic_string_view<uint8_t> bytes) {
  std::string out;
  char b[4];
  for (uint8_t v : bytes) {
    std::snprintf(b, sizeof b, "%02X ", v);
    out += b;
  }
  if (!out.empty()) out.pop_back();
  return out;
}

std::string Plain(const ocr::COCREngine& e) {
  const auto t = ocr::TextOf(e);
  return ocr::DecodedBytes(t.data(), t.data() + t.size());
}

TEST(ResultText, EscapesSpacesAndLineEnds) {
  resultlists::Lists lists;
  _regioninfo* r = lists.Region({100, 100, 600, 200});
  ResultLine* l = lists.Line(r, {100, 100, 600, 139});
  lists.Char(l, Wide(0xB0, 0xA1), {100, 100, 139, 139});
  lists.Char(l, 'A', {160, 105, 179, 139}, 2);
  ocr::COCREngine engine;
  ASSERT_TRUE(ocr::LoadLineResults(engine, lists.First()));
  EXPECT_TRUE(engine.resultsLoaded);
  // An escape is 80, lead, trail, index low, index high, 80. The first character is B0 A1 with
  // index 0; two plain spaces follow; 'A' has lead 0 and index 1; the line end is plain CR LF.
  EXPECT_EQ(Hex(ocr::TextOf(engine)), "80 B0 A1 00 00 80 20 20 80 00 41 01 00 80 0D 0A");
  EXPECT_EQ(engine.lineEnds, 1);
  // Two records and the spare one.
  EXPECT_EQ(ocr::RecordsOf(engine).size(), 3u * 55u);
}

TEST(ResultText, RecordFieldsOfHorizontalAndVerticalRegions) {
  resultlists::Lists lists;
  lists.Region({0, 0, 10, 10});  // no lines: no block number
  _regioninfo* h = lists.Region({100, 100, 600, 200});
  ResultLine* hl = lists.Line(h, {100, 100, 600, 139});
  // Distances 151, 81 and 80 in this test sit right at the CJK limits: 151 is above 150 and gives
  // 'E', 81 is above 80 and gives 'D', 80 is above neither and gives 'A'.
  ResultChar* c = lists.Char(hl, 'x', {100, 110, 119, 139}, 0, 151, 'K' | 0x100 | 0x200);
  c->candidateCount = 3;
  c->codes[1] = Wide(0xB0, 0xA1);
  c->codes[2] = 'y';
  lists.Char(hl, 'y', {130, 110, 149, 139}, 0, 81);
  _regioninfo* v = lists.Region({700, 100, 800, 900}, true);
  lists.Line(v, {700, 100, 750, 900});  // an empty line keeps its number
  ResultLine* vl = lists.Line(v, {760, 100, 800, 900});
  lists.Char(vl, Wide(0xB0, 0xA1), {760, 120, 800, 120}, 0, 80);
  ocr::COCREngine engine;
  ASSERT_TRUE(ocr::LoadLineResults(engine, lists.First()));

  const DocCharBox a = ocr::RecordAt(engine, 0);
  EXPECT_EQ(a.lineLeft, 100);
  EXPECT_EQ(a.lineTop, 100);
  EXPECT_EQ(a.lineHeight, 40);
  EXPECT_EQ(a.lineWidth, 0);
  EXPECT_EQ(a.block, 0);
  EXPECT_EQ(a.line, 0);
  EXPECT_EQ(a.character, 0);
  EXPECT_EQ(a.fontClass, 'K');
  EXPECT_EQ(a.top, 110);
  EXPECT_EQ(a.left, 100);
  EXPECT_EQ(a.height, 30);
  EXPECT_EQ(a.width, 20);
  EXPECT_EQ(a.certainty, 'E');
  // Records hold a one-byte code in the high byte, 'x' (0x78) as 0x7800, with the low byte, where
  // a lead byte would be, at 0.
  EXPECT_EQ(a.codes[0], 'x' << 8);
  EXPECT_EQ(a.codes[1], Wide(0xB0, 0xA1));
  EXPECT_EQ(a.codes[2], 'y' << 8);
  EXPECT_EQ(a.codes[3], 0);
  EXPECT_EQ(a.flags, 0x202);
  EXPECT_EQ(ocr::RecordAt(engine, 1).certainty, 'D');
  EXPECT_EQ(ocr::RecordAt(engine, 1).character, 1);

  const DocCharBox b = ocr::RecordAt(engine, 2);
  EXPECT_EQ(b.block, 1);
  EXPECT_EQ(b.line, 1);
  EXPECT_EQ(b.lineLeft, 800);  // the line's right edge
  EXPECT_EQ(b.lineHeight, 41);  // the line's width
  EXPECT_EQ(b.fontClass, 0x80 | 'S');
  // The axes swap in a vertical region. The box 760, 120, 800, 120 gives top 800 and left 120,
  // then 800 - 760 + 1 = 41 as height and 120 - 120 + 1 = 1 as width.
  EXPECT_EQ(b.top, 800);  // right
  EXPECT_EQ(b.left, 120);  // top
  EXPECT_EQ(b.height, 41);  // width
  EXPECT_EQ(b.width, 1);  // height, at least 1
  EXPECT_EQ(b.certainty, 'A');
  // Lines: the horizontal one, then the vertical region's two.
  EXPECT_EQ(Plain(engine), "xy\r\n\r\n\xB0\xA1\r\n");
}

TEST(ResultText, EmptyResultAndCandidateCountZero) {
  ocr::COCREngine engine;
  ASSERT_TRUE(ocr::LoadLineResults(engine, nullptr));
  EXPECT_EQ(Hex(ocr::TextOf(engine)), "0D 0A");

  resultlists::Lists lists;
  _regioninfo* r = lists.Region({0, 0, 100, 100});
  ResultLine* l = lists.Line(r, {0, 0, 100, 30});
  // With no candidates the text still takes the code in codes[0], while the record's codes stay 0.
  lists.Char(l, 'a', {0, 0, 10, 30})->candidateCount = 0;
  lists.Char(l, 'b', {20, 0, 30, 30})->candidateCount = 40;  // more than ten: ten
  // The same engine is loaded again; the earlier line end must not remain in front of the text.
  ASSERT_TRUE(ocr::LoadLineResults(engine, lists.First()));
  EXPECT_EQ(Plain(engine), "ab\r\n");
  EXPECT_EQ(ocr::RecordAt(engine, 0).codes[0], 0);
}

TEST(ResultText, EnglishPageFoldsHighCodesToTilde) {
  resultlists::EnglishLists lists;
  _regioninfoeng* r = lists.Region();
  lists.TextLine(r, u"caf\u00e9  ok", 100, 200);
  lists.TextLine(r, u"x", 100, 240);
  ocr::COCREngine engine;
  ASSERT_TRUE(ocr::LoadEnglishResults(engine, lists.First()));
  EXPECT_EQ(Plain(engine), "caf~  ok\r\nx\r\n");
  const DocCharBox e = ocr::RecordAt(engine, 3);
  EXPECT_EQ(e.codes[0], '~' << 8);
  // The CJK record tested above has 0 here; an English one holds the line's width: eight
  // characters of 20 pixels, spaces included, plus 1 for the inclusive edge.
  EXPECT_EQ(e.lineWidth, 20 * 8 + 1);
  EXPECT_EQ(e.lineAttribute, 0);
  EXPECT_EQ(e.certainty, 'A');
  EXPECT_EQ(ocr::RecordAt(engine, 6).line, 1);
}

TEST(ResultText, DecodeGivesBytesAndRecordIndexes) {
  ocr::Bytes text{' '};
  ocr::AppendEscape(text, 0xB0, 0xA1, 7);
  ocr::AppendEscape(text, 0, 'A', 300);
  text.push_back(0xA9);
  text.push_back(0xA5);  // a plain two-byte character
  text.push_back('\r');
  text.push_back('\n');
  ocr::DecodedText d;
  ASSERT_TRUE(ocr::DecodeEscapedText(text.data(), text.data() + text.size(), &d));
  EXPECT_EQ(d.bytes, " \xB0\xA1" "A\xA9\xA5\r\n");
  // One entry per item, not per byte: eight bytes here make six entries, with -1 for an item that
  // has no record.
  EXPECT_EQ(d.index, (std::vector<int32_t>{-1, 7, 300, -1, -1, -1}));
}

// A Chinese block, an English block and a second Chinese block: the English
// lines go between, their records after the Chinese ones, renumbered.
TEST(ResultText, EnglishPassMergesInLayoutOrder) {
  auto engine = resultlists::NewEngine();
  resultlists::AddBlock(*engine, {100, 100, 900, 200}, ocr::kKindHorizontalText, 1);
  resultlists::AddBlock(*engine, {100, 300, 900, 400}, ocr::kKindEnglishText, 2);
  resultlists::AddBlock(*engine, {100, 500, 900, 600}, ocr::kKindHorizontalText, 1);
  resultlists::Lists cjk;
  cjk.TextLine(cjk.Region({100, 100, 900, 200}), "AB", 100, 100);
  cjk.TextLine(cjk.Region({100, 500, 900, 600}), "C", 100, 500);
  resultlists::EnglishLists english;
  _regioninfoeng* er = english.Region();
  english.TextLine(er, u"hi", 100, 300);
  english.TextLine(er, u"yo", 100, 340);
  ASSERT_TRUE(ocr::LoadLineResults(*engine, cjk.First()));
  ASSERT_TRUE(ocr::MergeEnglishResults(english.First(), *engine));
  EXPECT_EQ(Plain(*engine), "AB\r\nhi\r\nyo\r\nC\r\n");
  // Four English characters follow the three of the first pass: A, B and C keep records 0 to 2,
  // and h, i, y, o take 3 to 6.
  EXPECT_EQ(engine->charRecordCursor, 7u);
  // The escapes still point at their own records.
  const auto text = ocr::TextOf(*engine);
  const uint8_t* end = text.data() + text.size();
  // Steps item by item, since a byte inside an escape can be 80 too, as in index 128.
  for (const uint8_t* p = text.data(); p < end; p += ocr::ItemLength(p, end)) {
    if (!ocr::IsEscape(p, end)) continue;
    const DocCharBox box = ocr::RecordAt(*engine, ocr::EscapeIndex(p));
    EXPECT_EQ(box.codes[0] >> 8, p[2]);
    // English block numbers follow the CJK blocks 0 and 1, so the English lines are block 2
    // although they lie between them.
    EXPECT_EQ(box.block, p[2] >= 'a' ? 2 : p[2] == 'C' ? 1 : 0) << p[2];
  }
  ASSERT_TRUE(ocr::AssembleText(*engine));
  EXPECT_EQ(Plain(*engine), "AB\r\nhi\r\nyo\r\nC\r\n");
  EXPECT_EQ(engine->lineEnds, 4);
}

TEST(ResultText, AssemblyFollowsLayoutAndSkipsPictures) {
  auto engine = resultlists::NewEngine();
  resultlists::AddBlock(*engine, {100, 100, 900, 200}, ocr::kKindHorizontalText, 2);
  // A picture takes no lines, so the first block gets "one" and "two" and the last gets "three".
  resultlists::AddBlock(*engine, {100, 300, 900, 400}, ocr::kKindPicture, 0);
  resultlists::AddBlock(*engine, {100, 500, 900, 600}, ocr::kKindVerticalText, 1);
  resultlists::Lists lists;
  _regioninfo* r = lists.Region({100, 100, 900, 200});
  lists.TextLine(r, "one", 100, 100);
  lists.TextLine(r, "two", 100, 140);
  lists.TextLine(lists.Region({100, 500, 900, 600}), "three", 100, 500);
  ASSERT_TRUE(ocr::LoadLineResults(*engine, lists.First()));
  ASSERT_TRUE(ocr::AssembleText(*engine));
  EXPECT_EQ(Plain(*engine), "one\r\ntwo\r\nthree\r\n");
  // A block claiming more lines than there are takes what is left.
  engine->layoutRoot->Child(0)->textLines = 9;
  ASSERT_TRUE(ocr::AssembleText(*engine));
  EXPECT_EQ(Plain(*engine), "one\r\ntwo\r\nthree\r\n");
}

}  // namespace

namespace {

// Every escape's record holds the escape's own code.
void ExpectEscapesMatchRecords(const ocr::COCREngine& engine, size_t* escapes) {
  // The count goes out through a pointer because the ASSERT macros need a void function; a failure
  // there ends this helper, not the calling test.
  const auto text = ocr::TextOf(engine);
  const uint8_t* end = text.data() + text.size();
  *escapes = 0;
  for (const uint8_t* p = text.data(); p < end; p += ocr::ItemLength(p, end)) {
    if (!ocr::IsEscape(p, end)) continue;
    ++*escapes;
    // Puts the escape's bytes in record form: 00 41 gives 0x4100 and B0 A1 gives 0xA1B0.
    const uint16_t code = p[1] == 0 ? static_cast<uint16_t>(p[2] << 8) : static_cast<uint16_t>(p[1] | (p[2] << 8));
    ASSERT_EQ(ocr::RecordAt(engine, ocr::EscapeIndex(p)).codes[0], code) << ocr::EscapeIndex(p);
  }
}

TEST(ResultText, CharactersPastTheRecordIndexBecomePlainText) {
  // 70,000 characters: 700 lines of 100, each line its own two-byte code.
  constexpr int kLines = 700, kPerLine = 100;
  resultlists::Lists lists;
  _regioninfo* r = lists.Region({0, 0, 30000, 30000});
  std::string want;
  for (int i = 0; i < kLines; ++i) {
    ResultLine* l = lists.Line(r, {0, i * 40, 30000, i * 40 + 39});
    // Lead runs from B0 to D7 and trail from A1 to FA, and neighbouring lines always differ, so a
    // record index off by a line would show as a wrong code.
    const auto lead = static_cast<uint8_t>(0xB0 + i % 40), trail = static_cast<uint8_t>(0xA1 + i % 90);
    for (int k = 0; k < kPerLine; ++k) {
      lists.Char(l, Wide(lead, trail), {k * 40, i * 40, k * 40 + 39, i * 40 + 39});
      want += static_cast<char>(lead);
      want += static_cast<char>(trail);
    }
    want += "\r\n";
  }
  ocr::COCREngine engine;
  ASSERT_TRUE(ocr::LoadLineResults(engine, lists.First()));
  // Record 0 counts too, so indexes up to the limit give limit + 1 records; the buffer has one
  // more, the spare.
  EXPECT_EQ(engine.charRecordCursor, ocr::kMaxRecordIndex + 1);
  EXPECT_EQ(ocr::RecordsOf(engine).size(), (ocr::kMaxRecordIndex + 2) * 55);
  EXPECT_EQ(Plain(engine), want);  // nothing lost
  size_t escapes = 0;
  ExpectEscapesMatchRecords(engine, &escapes);
  EXPECT_EQ(escapes, ocr::kMaxRecordIndex + 1);

  // The English pass appended to a nearly full page keeps records while
  // indexes fit.
  ocr::Bytes records((ocr::kMaxRecordIndex - 2) * 55, 0), englishRecords(5 * 55, 0), englishText;
  for (size_t i = 0; i < 5; ++i) {
    // The + 1 picks the high byte of codes[0], where a record keeps a one-byte code.
    englishRecords[i * 55 + offsetof(DocCharBox, codes) + 1] = static_cast<uint8_t>('a' + i);
    ocr::AppendEscape(englishText, 0, static_cast<uint8_t>('a' + i), static_cast<uint16_t>(i));
  }
  ocr::AppendEnglishRecords(records, ocr::kMaxRecordIndex - 2, englishRecords, englishText);
  // Indexes limit - 2, limit - 1 and limit are still free, so three of the five records fit.
  EXPECT_EQ(records.size(), (ocr::kMaxRecordIndex + 1) * 55);
  EXPECT_EQ(ocr::DecodedBytes(englishText.data(), englishText.data() + englishText.size()), "abcde");
  // 'a', 'b' and 'c' keep 6-byte escapes, and 'd' and 'e' shrink to one plain byte each; the third
  // escape, at offset 12, has the last index.
  EXPECT_EQ(englishText.size(), 3 * 6 + 2u);
  EXPECT_EQ(ocr::EscapeIndex(englishText.data() + 12), ocr::kMaxRecordIndex);
}

}  // namespace
