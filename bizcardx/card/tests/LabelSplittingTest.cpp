// Lines cut before a second field label into the spare records.
#include <gtest/gtest.h>

#include <string>

#include "ScoringFixture.h"
#include "card/fields/TextCoding.h"

namespace {

using cardtest::Gbk;
using cardtest::ScoredCard;
using cardtest::TextLine;

// Rebuilds a line from its two-byte codes, adding the second byte only for wide characters. Spaces
// have no code of their own, so "Tel 010-6255 1234" reads back as "Tel010-62551234".
std::string LineText(const FieldContext& ctx, const FieldLine& l) {
  std::string s;
  for (int i = l.firstChar; i < l.firstChar + l.charCount; ++i) {
    const uint8_t* c = ctx.codes + 2 * i;
    s += static_cast<char>(c[0]);
    if (Field_IsWide(c)) s += static_cast<char>(c[1]);
  }
  return s;
}

// A typed line whose own label leads it: keyEnd and keyLength of n codes and
// one weighted hit over the label.
void Label(FieldLine& l, int type, int n, int start = 0) {
  l.type = static_cast<int16_t>(type);
  // keyEnd is one past the label while hitEnd is its last position: a leading "Tel" has keyEnd 3
  // and hitEnd 2. A label further in leaves keyEnd at 0, because it does not lead the line.
  l.keyEnd[type] = static_cast<int16_t>(start == 0 ? n : 0);
  l.keyLength[type] = static_cast<int16_t>(n);
  l.hitCount[type] = 1;
  l.hitScore[type][0] = 64;
  l.hitStart[type][0] = static_cast<int16_t>(start);
  l.hitEnd[type][0] = static_cast<int16_t>(start + n - 1);
  l.hitLength[type][0] = static_cast<uint8_t>(n);
  l.hitWeight[type][0] = 1;
  // The score shifted by the weight: 64 << 1 = 128.
  l.hitScoreSum[type] = 128;
}

TEST(LabelSplitting, SecondLabelStartsASpareLine) {
  const struct {
    const char* line;
    int ownLabel;
    int type;  // of the new line, -1 none
    const char* front;
    const char* back;
  } cases[] = {
      {"Tel 010-6255 1234 Fax 010-6255 5678", 3, kFieldFax, "Tel010-62551234", "Fax010-62555678"},
      {"电话 010-62551234 传真 010-62555678", 2, kFieldFax, "电话010-62551234", "传真010-62555678"},
      {"Tel 010-6255 1234 Email wang@abc.com", 3, kFieldEmail, "Tel010-62551234", "Emailwang@abc.com"},
      // No '@' after the e-mail label, and a fax label inside a word.
      {"Tel 010-6255 1234 Email wang abc com", 3, -1, nullptr, nullptr},
      {"Tel 010-6255 1234 Fairfax 62551234", 3, -1, nullptr, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    ScoredCard card({{c.line}});
    card.Prepare();
    FieldContext* ctx = card.ctx();
    // No scoring pass runs in this test, so the line gets its type and label hit by hand before
    // the split.
    Label(card.Line(0), kFieldPhone, c.ownLabel);
    const int chars = card.Line(0).charCount;
    ASSERT_EQ(Field_SplitLabelledLines(ctx, nullptr), 0);
    // The second call must change nothing: the counts below still expect one split, and neither
    // half may be cut again.
    ASSERT_EQ(Field_SplitLabelledLines(ctx, nullptr), 0);
    if (c.type < 0) {
      EXPECT_EQ(ctx->lineCount, 1);
      EXPECT_EQ(card.Line(0).charCount, chars);
      continue;
    }
    ASSERT_EQ(ctx->lineCount, 2);
    ASSERT_EQ(ctx->splitCount, 1);
    EXPECT_EQ(ctx->splitSources[0], 0);
    const FieldLine& front = card.Line(0);
    const FieldLine& back = card.Line(1);
    EXPECT_EQ(front.type, kFieldPhone);
    EXPECT_EQ(back.type, c.type);
    EXPECT_EQ(LineText(*ctx, front), Gbk(c.front));
    EXPECT_EQ(LineText(*ctx, back), Gbk(c.back));
    // Cutting the front must also end its spaced text at the new length and put that length in the
    // gap entry after the last gap.
    EXPECT_EQ(front.spacedText[Field_SpacedLength(front)], 0);
    EXPECT_EQ(front.gapTable[front.gapCount + 1], Field_SpacedLength(front));
    // The label heads the new line and counts as its key.
    EXPECT_GT(back.hitScoreSum[c.type], 0);
    // The new label's length in codes: 5 for "Email", 2 for the Chinese fax label, 3 for "Fax".
    EXPECT_EQ(back.keyEnd[c.type], c.type == kFieldEmail ? 5 : back.chineseLine ? 2 : 3);
    // Each phone number has 3 + 8 = 11 digits. Two numbers give 22 over both halves; the e-mail
    // line has only one, so 11 remain.
    EXPECT_EQ(back.digitCount + front.digitCount, 22 - (c.type == kFieldEmail ? 11 : 0));
    // Boxes from the characters, right and bottom one past.
    const CharBox& last = ctx->charBoxes[back.firstChar + back.charCount - 1];
    EXPECT_EQ(back.box.left, ctx->charBoxes[back.firstChar].left);
    EXPECT_EQ(back.box.right, last.left + last.width);
    EXPECT_EQ(back.box.bottom, last.top + last.height);
    EXPECT_LE(front.box.right, back.box.left);
  }
}

TEST(LabelSplitting, ASeventhLabelledFieldStaysInItsLine) {
  std::vector<TextLine> lines;
  // Seven lines that each hold a second label, one more than can be split.
  for (int k = 0; k < 7; ++k) lines.push_back({"Tel 010-6255 1234 Fax 010-6255 5678", static_cast<int16_t>(100 + 50 * k)});
  ScoredCard card(lines);
  card.Prepare();
  for (int k = 0; k < 7; ++k) Label(card.Line(k), kFieldPhone, 3);
  const int chars = card.Line(6).charCount;
  ASSERT_EQ(Field_SplitLabelledLines(card.ctx(), nullptr), 0);
  ASSERT_EQ(Field_SplitLabelledLines(card.ctx(), nullptr), 0);
  EXPECT_EQ(card.ctx()->splitCount, 6);
  EXPECT_EQ(card.ctx()->lineCount, 13);
  for (int k = 0; k < 6; ++k) {
    EXPECT_EQ(card.ctx()->splitSources[k], k);
    EXPECT_EQ(card.Line(7 + k).type, kFieldFax) << k;
  }
  // The seventh line keeps all its characters; with no spare record left, its fax part stays in
  // place and is not lost.
  EXPECT_EQ(card.Line(6).charCount, chars);
}

TEST(LabelSplitting, EmptyWebFrontIsMarkedAndGivesNoRecord) {
  // The line's only web hit lies on the second label.
  ScoredCard card({{"Visit us at www.abc.com"}});
  card.Prepare();
  Label(card.Line(0), kFieldWeb, 3, 11);
  ASSERT_EQ(Field_SplitLabelledLines(card.ctx(), nullptr), 0);
  ASSERT_EQ(card.ctx()->lineCount, 2);
  // The front has no web label of its own once the address is cut off, so it gets this mark in
  // place of a field type.
  EXPECT_EQ(card.Line(0).type, -116);
  const FieldLine& web = card.Line(1);
  EXPECT_EQ(web.type, kFieldWeb);
  EXPECT_EQ(LineText(*card.ctx(), web), "www.abc.com");
  // Here "www" is part of the address, so unlike "Fax" or "Email" it does not count as a key in
  // front of the value.
  EXPECT_EQ(web.keyEnd[kFieldWeb], 0);
  EXPECT_EQ(web.keyLength[kFieldWeb], 0);
  Field_ApplyDefaultTypes(card.ctx());
  // The default types must leave the mark alone, or the leftover words would become a field.
  EXPECT_EQ(card.Line(0).type, -116);
}

TEST(LabelSplitting, ModelEmailListsComeFirstAndMemoryFailureStops) {
  cardtest::TestModel model("12 e c - mel\n", "", "");
  ScoredCard card({{"Tel 010-6255 1234 mel wang@abc.com"}});
  card.Prepare();
  Label(card.Line(0), kFieldPhone, 3);
  // Passes the model, where the other tests pass null, so that the "mel" keyword from its list can
  // mark the cut.
  ASSERT_EQ(Field_SplitLabelledLines(card.ctx(), Card_FieldModel), 0);
  ASSERT_EQ(card.ctx()->lineCount, 2);
  EXPECT_EQ(card.Line(1).type, kFieldEmail);
  EXPECT_EQ(LineText(*card.ctx(), card.Line(1)), "melwang@abc.com");

  ScoredCard again({{"Tel 010-6255 1234 Fax 010-6255 5678"}});
  again.Prepare();
  // The allocator is a global hook, so it is saved and put back for later tests. The check in
  // between is an EXPECT: a failed ASSERT would return before the hook is restored.
  auto* saved = Field_MatchMatrixAllocator;
  Field_MatchMatrixAllocator = [] { return static_cast<MatchMatrix*>(nullptr); };
  EXPECT_EQ(Field_SplitLabelledLines(again.ctx(), nullptr), kCardNoMemory);
  Field_MatchMatrixAllocator = saved;
  EXPECT_EQ(Field_SplitLabelledLines(nullptr, nullptr), kCardBadArgument);
}

}  // namespace
