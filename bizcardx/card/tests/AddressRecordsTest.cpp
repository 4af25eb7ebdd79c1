// Address blocks gathered, accepted and joined into one record.
#include <gtest/gtest.h>

#include <string>

#include "ScoringFixture.h"
#include "card/fields/AddressRecords.h"
#include "card/fields/RecordWriting.h"

namespace {

using cardtest::ScoredCard;
using cardtest::TextLine;

// A record with its own buffers. The record points into this same object, so a copy would still
// point at the buffers of the first.
struct Built {
  uint8_t text[512] = {};
  uint8_t classes[256] = {};
  FieldRecord r{};
  Built() {
    r.text = text;
    r.classes = classes;
  }
  // Characters take two bytes each. The second is added only when it is set and the first is 0x80
  // or above, so Latin text comes out as single bytes.
  std::string Text() const {
    std::string s;
    for (int i = 0; i < RecordLength(r); ++i) {
      s += static_cast<char>(text[2 * i]);
      if (text[2 * i + 1] != 0 && text[2 * i] >= 0x80) s += static_cast<char>(text[2 * i + 1]);
    }
    return s;
  }
};

// Lines typed address, neighbours found.
ScoredCard Addresses(const std::vector<TextLine>& lines) {
  ScoredCard card(lines);
  card.Prepare();
  // The type is written after Prepare, so each line is an address whatever Prepare left there.
  for (size_t k = 0; k < lines.size(); ++k) card.Line(static_cast<int>(k)).type = kFieldAddress;
  return card;
}

TEST(AddressRecords, LatinLinesJoinIntoOneRecordWithPieces) {
  ScoredCard card = Addresses({{"12 Harbour Road", 100}, {"Wan Chai.", 140}, {"Hong Kong", 180, 120}});
  Built b;
  ASSERT_EQ(Field_BuildAddress(&b.r, *card.ctx(), card.Line(0)), 0);
  // The joint depends on how a line ends: a comma and a space follow "Road", but after the full
  // stop of "Chai." a space is enough.
  EXPECT_EQ(b.Text(), "12 Harbour Road, Wan Chai. Hong Kong");
  EXPECT_EQ(b.r.type, kFieldAddress);
  ASSERT_EQ(b.r.pieceCount, 3);
  EXPECT_EQ(b.r.box.left, card.Line(0).box.left);
  EXPECT_EQ(b.r.box.top, card.Line(0).box.top);
  EXPECT_EQ(b.r.box.bottom, card.Line(2).box.bottom);
  EXPECT_EQ(b.r.box.right, std::max(card.Line(0).box.right, card.Line(2).box.right));
  // Lines used in the record give up their type, so a later build cannot take them again.
  for (int k = 0; k < 3; ++k) EXPECT_EQ(card.Line(k).type, -1) << k;
}

TEST(AddressRecords, OneLineAcceptance) {
  // Twenty characters, several word gaps: kept only in the lower half.
  for (const auto& [top, kept] : {std::pair<int, bool>{100, false}, {900, true}}) {
    ScoredCard card = Addresses({{"12 Harbour Road Wan Chai", static_cast<int16_t>(top)}});
    Built b;
    ASSERT_EQ(Field_BuildAddress(&b.r, *card.ctx(), card.Line(0)), 0);
    EXPECT_EQ(!b.Text().empty(), kept) << top;
    // The line loses its type whether the record was kept or not; a rejected line must not come
    // back as an address either.
    EXPECT_EQ(card.Line(0).type, -1);
  }
  // Two short Latin lines: the block is rejected and both leave.
  ScoredCard card = Addresses({{"Road 1", 100}, {"Bay", 140}});
  Built b;
  ASSERT_EQ(Field_BuildAddress(&b.r, *card.ctx(), card.Line(0)), 0);
  EXPECT_TRUE(b.Text().empty());
  EXPECT_EQ(card.Line(1).type, -1);
}

TEST(AddressRecords, BlockBounds) {
  AddressBlock block;
  // Long Chinese lines are blocks of their own.
  {
    ScoredCard card = Addresses({{"北京市海淀区中关村大街二十七号中关村大厦", 100},
                                 {"北京市海淀区中关村大街二十八号中关村大厦", 140}});
    // The case rests on lines with more than 15 wide characters, so this is checked before the
    // block sizes.
    ASSERT_GT(card.Line(0).wideCount, 15);
    EXPECT_EQ(Field_GatherAddressBlock(*card.ctx(), 0, &block), 1);
    EXPECT_EQ(Field_GatherAddressBlock(*card.ctx(), 1, &block), 1);
  }
  // A line whose address label was stripped starts a block.
  {
    ScoredCard card = Addresses({{"Harbour Road 12", 100}, {"Wan Chai District", 140}});
    card.Line(1).hitScoreSum[kFieldAddress] = -1;
    EXPECT_EQ(Field_GatherAddressBlock(*card.ctx(), 0, &block), 1);
    ASSERT_EQ(Field_GatherAddressBlock(*card.ctx(), 1, &block), 1);
    EXPECT_EQ(block.lines[0], 1);
  }
  // A gap three times the smallest one ends a paragraph.
  {
    ScoredCard card = Addresses({{"Harbour Road 12", 100}, {"Wan Chai District", 160}, {"Hong Kong", 200}});
    ASSERT_EQ(Field_GatherAddressBlock(*card.ctx(), 1, &block), 2);
    EXPECT_EQ(block.lines[0], 1);
    EXPECT_EQ(block.lines[1], 2);
    EXPECT_EQ(Field_GatherAddressBlock(*card.ctx(), 0, &block), 1);
  }
}

// Both lines are typed address in each case, so the text of the second decides. A phone number
// ends the block with a garbled label, a usual one or none, while digits among address words, such
// as a room, a block or a postcode, let it join.
TEST(AddressRecords, NumberLinesEndTheBlockWhateverTheirLabel) {
  struct Case {
    const char* address;
    const char* next;
    int count;
  } cases[] = {
      {"浙江省杭州市西湖区文三路90号", "吓;0571-899 9278", 1},
      {"35 Fifth Avenue, Suite 3100", "T: +1 212 555 0190", 1},
      {"35 Fifth Avenue, Suite 3100", "0571-8999278", 1},
      // Seven digits or more in an address form still join.
      {"北京市海淀区中关村大街1号", "中关村大厦1203室 100080", 2},
      {"Harbour Road 12", "Room 1203, Block 4567", 2},
      {"Harbour Road 12", "Kowloon 999077", 2},
  };
  for (const Case& c : cases) {
    ScoredCard card = Addresses({{c.address, 100}, {c.next, 140}});
    AddressBlock block;
    EXPECT_EQ(Field_GatherAddressBlock(*card.ctx(), 0, &block), c.count) << c.next;
  }
}

TEST(AddressRecords, TextPastTheRecordKeepsTheLinesLeft) {
  std::vector<TextLine> lines;
  // Each line has 11 characters and each joint adds 2. Nineteen lines make 245 characters, but
  // twenty would make 258, more than the 255 checked below.
  for (int i = 0; i < 20; ++i) lines.push_back({"HarbourRd" + std::to_string(10 + i), static_cast<int16_t>(100 + 40 * i)});
  ScoredCard card = Addresses(lines);
  Built b;
  ASSERT_EQ(Field_BuildAddress(&b.r, *card.ctx(), card.Line(0)), 0);
  const std::string text = b.Text();
  EXPECT_LE(text.size(), 255u);
  EXPECT_EQ(text.substr(0, 17), "HarbourRd10, Harb");
  int left = 0;
  // Lines that did not fit keep their address type, which leaves them for another record. Each of
  // the others must have given exactly one piece.
  for (int k = 0; k < 20; ++k) left += card.Line(k).type == kFieldAddress;
  EXPECT_GT(left, 0);
  EXPECT_EQ(b.r.pieceCount, 20 - left);
  EXPECT_EQ(card.Line(19).type, kFieldAddress);
  // A null record is refused with an error code.
  EXPECT_EQ(Field_BuildAddress(nullptr, *card.ctx(), card.Line(0)), kCardBadArgument);
}

}  // namespace
