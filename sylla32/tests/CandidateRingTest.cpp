// Candidate lists, the ring, fixed symbols, class sets and the class code
// tables.
#include <gtest/gtest.h>

#include <string>

#include "KoreanClasses.h"
#include "RingTestSupport.h"
#include "recog/ClassCodes.h"
#include "recog/ClassSets.h"
#include "recog/PieceCandidates.h"
#include "recog/ResultNodes.h"

namespace {

// The exchange order is pinned by the two entries at distance 40. The first pass swaps 5 and 6,
// giving 6, 5, 7, 8; the second swaps 5 with 8, giving 6, 8, 7, 5. A stable sort would end 5, 7
// and fail here, so replacing the algorithm changes which tied candidate comes first.
TEST(SortCandidates, OrdersByRisingDistanceUpToTheEnd) {
  int codes[sylla32::kMaxCandidates] = {5, 6, 7, 8, -1};
  int dists[sylla32::kMaxCandidates] = {40, 10, 40, 20};
  EXPECT_EQ(sylla32::SortCandidates(codes, dists, 10), 4);
  // Ties stay in exchange order.
  EXPECT_EQ(std::vector<int>(codes, codes + 5), (std::vector<int>{6, 8, 7, 5, -1}));
  EXPECT_EQ(std::vector<int>(dists, dists + 4), (std::vector<int>{10, 20, 40, 40}));

  // A limit of 0 still ends the list: the -1 overwrites the 3 at index 0.
  int none[sylla32::kMaxCandidates] = {3, 4};
  EXPECT_EQ(sylla32::SortCandidates(none, dists, 0), 0);
  EXPECT_EQ(none[0], -1);
  // An end mark at the front wins over the limit of 10, and what lies behind it stays untouched.
  int empty[sylla32::kMaxCandidates] = {-1, 9};
  int d2[sylla32::kMaxCandidates] = {5, 1};
  EXPECT_EQ(sylla32::SortCandidates(empty, d2, 10), 0);
  EXPECT_EQ(empty[1], 9);
}

// A piece is emitted one commit late. The first commit, at counter 0, fills slot 0 and leaves the
// line empty; the second, at counter 1, sends slot 0 out. Since waitingLine is set, the character
// lands on the line and not in the pending chain.
TEST(CommitCandidates, FirstPieceIsHeldAndTheNextEmitsIt) {
  auto ctx = sylla32_test::NewContext();
  ResultLine line{};
  ctx->waitingLine = &line;
  int codes[sylla32::kMaxCandidates] = {0, 1, 2, -1};
  int dists[sylla32::kMaxCandidates] = {10, 20, 30};
  // The test appends the piece record itself, before the commit.
  ctx->committed[ctx->committedCount++] = sylla32_test::Syllable(0, 0);
  sylla32::CommitCandidates(codes, dists, 0, 2, ctx.get());
  EXPECT_EQ(ctx->ring[0].committedCodes[2], -1);  // at most n kept
  EXPECT_EQ(ctx->pendingFirst, nullptr);
  EXPECT_EQ(line.first, nullptr);
  ctx->pieceCounter = 1;
  ctx->committed[ctx->committedCount++] = sylla32_test::Syllable(30, 1);
  sylla32::CommitCandidates(codes, dists, 1, 10, ctx.get());
  ASSERT_NE(line.first, nullptr);
  EXPECT_EQ(line.charCount, 1);
  EXPECT_EQ(line.first->codes[0], 0xA1B0);
  EXPECT_EQ(line.first->codes[1], 0xA2B0);
  // Two, from the limit of the first commit; the limit of 10 belongs to the piece still held in
  // the ring.
  EXPECT_EQ(line.first->candidateCount, 2);
  EXPECT_EQ(line.first->left, 0);
  sylla32::FreeResultChars(line.first);
}

TEST(CommitSymbolPiece, FixedClassesByCharacter) {
  // The letter and digit samples fit consecutive runs: '5' is 7238 + 5, 'A' is 7238 + 10 and 'z'
  // is 7248 + 26 + 25.
  const std::pair<char, int> cases[] = {{'~', 7300}, {'%', 7381}, {':', 7305}, {'.', 7303},
                                        {'\\', 7330}, {'5', 7243}, {'A', 7248}, {'z', 7299}};
  for (auto [ch, cls] : cases) {
    SCOPED_TRACE(std::string(1, ch));
    auto ctx = sylla32_test::NewContext();
    sylla32::CommitSymbolPiece(ch, ctx.get());
    EXPECT_EQ(ctx->ring[0].codes[0], cls);
    EXPECT_EQ(ctx->ring[0].dists[0], 0);
    EXPECT_EQ(ctx->ring[0].codes[1], -1);
    // A symbol commit advances both counters itself, so the caller adds no record first.
    EXPECT_EQ(ctx->pieceCounter, 1);
    EXPECT_EQ(ctx->committedCount, 1);
  }
}

TEST(RerankCandidates, WorksOnTheFirstTenOnly) {
  auto ctx = sylla32_test::NewContext();
  uint16_t codes[12], dists[12];
  for (int i = 0; i < 12; ++i) {
    codes[i] = static_cast<uint16_t>(100 + i);
    // Distances fall from 200 to 189, so the last two entries, 190 and 189, are the best of all
    // and would move to the front if the sort reached past the tenth.
    dists[i] = static_cast<uint16_t>(200 - i);
  }
  sylla32::RerankCandidates(codes, dists, ctx->sizes, ctx->feature, 20, 20, 12, ctx.get());
  EXPECT_EQ(codes[0], 109);  // the first ten, sorted
  EXPECT_EQ(codes[9], 100);
  EXPECT_EQ(codes[10], 110);
  EXPECT_EQ(dists[11], 189);
}

TEST(ClassSets, Members) {
  // Codes hold the lead byte low. The samples sit on the edges: leads B0 and C9 pass and CA fails,
  // trails A0 and FE pass and FF fails.
  EXPECT_TRUE(sylla32::IsHangulSyllableCode(0xA0B0));
  EXPECT_TRUE(sylla32::IsHangulSyllableCode(0xFEC9));
  EXPECT_FALSE(sylla32::IsHangulSyllableCode(0xA1CA));
  EXPECT_FALSE(sylla32::IsHangulSyllableCode(0xFFB0));
  for (int c : {7300, 7304, 7309, 7320, 7326, 7339, 7375, 7402, 7403}) EXPECT_TRUE(sylla32::IsSmallMarkClass(c)) << c;
  for (int c : {7305, 7321, 7340, 7404}) EXPECT_FALSE(sylla32::IsSmallMarkClass(c)) << c;
  for (int c : {7238, 148, 1982, 6321, 7428, 7478}) EXPECT_TRUE(sylla32::IsJamoLikeClass(c)) << c;
  for (int c : {7240, 0, 7479}) EXPECT_FALSE(sylla32::IsJamoLikeClass(c)) << c;
  // 1804 is 19 * 94 + 18, thus bytes C3 B3 (처); 1813 is nine further on, C3 BC (체).
  EXPECT_TRUE(sylla32::IsClassCheo(1804) && sylla32::IsClassChe(1813));
  for (int c : {7238, 7247, 5618, 3512}) EXPECT_TRUE(sylla32::IsNumeralClass(c)) << c;
  EXPECT_FALSE(sylla32::IsNumeralClass(7248));
  for (int c : {7300, 7311, 7314, 7336, 7337}) EXPECT_TRUE(sylla32::IsSmallPunctClass(c)) << c;
  for (int c : {7309, 7310, 7315, 7338}) EXPECT_FALSE(sylla32::IsSmallPunctClass(c)) << c;
}

// Every class's output against the model builder's table.
TEST(ClassCodes, AllClassesMatchTheModelBuilder) {
  for (int c = 0; c < sylla32::kClassCount; ++c) {
    const std::string want = glyphk_model::KoreanClassEucKr(c);
    const uint16_t code = sylla32::OutputCode(c);
    // A zero high byte means a one-byte character; otherwise the low byte is written first to
    // restore EUC-KR order.
    const std::string got = (code >> 8) == 0 ? std::string(1, static_cast<char>(code))
                                             : std::string{static_cast<char>(code & 0xFF), static_cast<char>(code >> 8)};
    ASSERT_EQ(got, want) << "class " << c;
  }
  // The tables run on to 8192 entries, and the tail past the last class has to be zero.
  for (int c = sylla32::kClassCount; c < 8192; ++c) {
    ASSERT_EQ(sylla32::LeadTable()[c], 0);
    ASSERT_EQ(sylla32::TrailTable()[c], 0);
  }
  EXPECT_EQ(sylla32::OutputCode(-1), 0);
  EXPECT_EQ(sylla32::OutputCode(7479), 0);
  EXPECT_EQ(sylla32::OutputCode(7428), 0xA1A4);  // ㄱ
}

}  // namespace
