/*
 * Looks up a word under the first and second readings of its syllables and puts the reading that
 * is found first. With length 0 the ending is searched for: endings of two or three syllables come
 * off before the lookup, while a particle is kept at first and dropped on a second try. Further
 * tries call the same lookup with a nonzero length, which turns the ending search off and so
 * limits the recursion. Swapped codes stay in the chain, some of them even when no word is found.
 */
#include "recog/WordVerification.h"

#include <algorithm>
#include <array>
#include <utility>

#include "recog/ClassSets.h"
#include "sylla32/sylla32.h"

namespace sylla32 {
namespace {

// EUC-KR bytes as written (lead first) to the stored code (lead low).
constexpr uint16_t K(uint16_t euc) { return static_cast<uint16_t>((euc >> 8) | ((euc & 0xFF) << 8)); }

constexpr uint16_t kDa = K(0xB4D9), kGal = K(0xB0A5), kEul = K(0xC0BB), kGeot = K(0xB0CD);
constexpr uint16_t kBon = K(0xBABB), kBo = K(0xBAB8), kHan = K(0xC7D1), kHa = K(0xC7CF);

// Three-syllable endings, known by their last two syllables.
constexpr std::array<std::pair<uint16_t, uint16_t>, 5> kThree{{
    {0xB0D4, 0xBCAD}, {0xC5D7, 0xBCAD}, {0xC7CF, 0xB4D9}, {0xB6F3, 0xB0ED}, {0xB1EE, 0xBFE4}}};
// Here the pair is the whole ending, so two syllables come off.
constexpr std::array<std::pair<uint16_t, uint16_t>, 31> kTwo{{
    {0xBFA1, 0xB0D4}, {0xC7D1, 0xC5D7}, {0xBFA1, 0xBCAD}, {0xC0B8, 0xBCBC}, {0xC8C4, 0xBFA1}, {0xC0B8, 0xB7AF},
    {0xBFA1, 0xB4C2}, {0xC0D6, 0xB5FB}, {0xBEF8, 0xB4D9}, {0xC0D6, 0xB4D9}, {0xBECA, 0xB4D9}, {0xBEDF, 0xBFA9},
    {0xBEEE, 0xBEDF}, {0xBEC6, 0xBEDF}, {0xC0CC, 0xB6F5}, {0xB5E7, 0xC1F6}, {0xBBE7, 0xB6F7}, {0xC0DA, 0xB1E2},
    {0xBFC0, 0xB4D9}, {0xB0A1, 0xB4D9}, {0xC0B8, 0xBDC3}, {0xC0CC, 0xB4D9}, {0xC0B8, 0xB7CE}, {0xC0CC, 0xBFA9},
    {0xB2B2, 0xBCAD}, {0xB1B8, 0xB3AA}, {0xBEC6, 0xBFE4}, {0xB4CF, 0xB4D9}, {0xB8E9, 0xBCAD}, {0xB4CF, 0xB1EE},
    {0xC1F6, 0xB8B8}}};
constexpr std::array<uint16_t, 31> kParticles{
    0xB0A1, 0xC0CC, 0xB8A6, 0xB9C9, 0xC0C7, 0xBFA1, 0xB2B2, 0xB4D9, 0xB5B5, 0xB0ED, 0xC0BD,
    0xB1E2, 0xC0BA, 0xC0BB, 0xBDC3, 0xBEFA, 0xBFB4, 0xB0DA, 0xB4C2, 0xBEDF, 0xBFA9, 0xBEC6,
    0xB7CE, 0xB4B4, 0xB8F8, 0xC1F6, 0xBAD0, 0xB7AF, 0xBFCD, 0xB0FA, 0xBCBC};

template <size_t N>
bool IsEnding(const std::array<std::pair<uint16_t, uint16_t>, N>& list, const ResultChar* prev,
              const ResultChar* last) {
  return std::any_of(list.begin(), list.end(), [&](const auto& e) {
    return K(e.first) == prev->codes[0] && K(e.second) == last->codes[0];
  });
}

bool HasSecond(const ResultChar* ch) { return ch->candidateCount >= 2; }

void SwapFirstTwo(ResultChar* ch) {
  if (HasSecond(ch)) std::swap(ch->codes[0], ch->codes[1]);
}

// The character at position k (0 = head), clamped to the head below 1.
ResultChar* At(ResultChar* head, int k) {
  ResultChar* ch = head;
  for (int i = 0; i < k && ch->next != nullptr; ++i) ch = ch->next;
  return ch;
}

}  // namespace

int FindWordStem(ResultChar* head, ResultChar* last, ResultChar** stemEnd) {
  int n = 1;
  ResultChar* prev = nullptr;
  for (ResultChar* ch = head; ch != last && ch != nullptr; ch = ch->next) {
    prev = ch;
    ++n;
  }
  *stemEnd = prev;
  // Longer endings go first because their last syllable may also be a particle: 0xB4D9 closes
  // several pairs and stands in kParticles. Five syllables with a three-syllable ending leave
  // length 2 and a stem end at position 1.
  if (prev != nullptr && IsEnding(kThree, prev, last)) {
    *stemEnd = At(head, n - 4);
    return n - 3;
  }
  if (prev != nullptr && IsEnding(kTwo, prev, last)) {
    *stemEnd = At(head, n - 3);
    return n - 2;
  }
  // A negative length tells the caller that a particle closes the word; the count still includes
  // it, and stemEnd stays on the syllable before.
  if (std::any_of(kParticles.begin(), kParticles.end(), [&](uint16_t p) { return K(p) == last->codes[0]; }))
    return -n;
  *stemEnd = last;
  return n;
}

uint16_t RelaxFinalSyllable(uint16_t code) {
  if (code == kBon) return kBo;
  if (code == kHan) return kHa;
  return 0;
}

void SwapGeotPair(ResultChar* ch) {
  if (HasSecond(ch) && ch->codes[1] == kGeot && ch->codes[0] != kGeot) SwapFirstTwo(ch);
}

// Tries the stem with its last syllable relaxed and kDa put after it, then restores that syllable
// and the link. The lookup's result is dropped; what can remain is a swap in the other syllables.
void RetryWithHada(ResultChar* head, ResultChar* stemEnd, int length, WorkContext* ctx) {
  const uint16_t relaxed = RelaxFinalSyllable(stemEnd->codes[0]);
  if (relaxed == 0) return;
  const uint16_t code = stemEnd->codes[0];
  const int16_t count = stemEnd->candidateCount;
  ResultChar* next = stemEnd->next;
  stemEnd->codes[0] = relaxed;
  // With a single candidate the lookup cannot swap this syllable, so writing the old first code
  // back restores it.
  stemEnd->candidateCount = 1;
  ResultChar& scratch = ctx->scratchSyllable;
  scratch = ResultChar{};
  scratch.candidateCount = 1;
  scratch.codes[0] = kDa;
  scratch.distance = 10;
  scratch.next = next;
  stemEnd->next = &scratch;
  VerifyWordCandidates(head, &scratch, length + 1, ctx);
  stemEnd->codes[0] = code;
  stemEnd->candidateCount = count;
  stemEnd->next = next;
  scratch.next = nullptr;
}

int VerifyWordCandidates(ResultChar* head, ResultChar* last, int length, WorkContext* ctx) {
  if (ctx == nullptr || ctx->dict == nullptr || head == nullptr || last == nullptr) return kBadWord;
  int n = length;
  ResultChar* stemEnd = nullptr;
  bool stripped = false;
  if (length == 0) {
    n = FindWordStem(head, last, &stemEnd);
    if (stemEnd != nullptr && stemEnd != last && stemEnd->codes[0] == kGal) SwapFirstTwo(stemEnd);
  }
  if (n < 0) {
    n = -n;
    // Pushes the particle's second reading past the limit of 30 used below: distances 50 and 60
    // become 50 and 100, and 100 is over 80. The change stays in the record.
    last->distance2 = static_cast<uint16_t>(std::min(last->distance2 + 40, 0xFFFF));
    stripped = true;
  }
  // Five syllables fill ten bytes of word and leave room for the closing zero.
  if (n < 2 || n > 5) return kBadWord;
  std::array<ResultChar*, 5> syllables{};
  ResultChar* ch = head;
  for (int k = 0; k < n; ++k, ch = ch->next) {
    if (ch == nullptr) return kBadWord;
    syllables[k] = ch;
  }

  int answer = -1;
  // Each bit of row picks a reading, the head in the top bit. Row 0 takes all first readings; with
  // three syllables row 1 changes only the last one and row 4 only the head.
  for (int row = 0; row < (1 << n); ++row) {
    char word[11] = {};
    bool tried = true;
    for (int k = 0; k < n && tried; ++k) {
      const ResultChar* s = syllables[k];
      const int c = (row >> (n - 1 - k)) & 1;
      if (c == 1 && (!HasSecond(s) || s->distance2 > s->distance + 30)) tried = false;
      else if (!IsHangulSyllableCode(s->codes[c])) tried = false;
      word[2 * k] = static_cast<char>(s->codes[c] & 0xFF);
      word[2 * k + 1] = static_cast<char>(s->codes[c] >> 8);
    }
    if (!tried) continue;
    // Without a hit, answer keeps the result of the last row looked up, or -1 if none was. The
    // fallbacks below need a negative value, so 0 skips them.
    answer = IsWordTrieCreator(ctx->dict, word, 2 * n);
    if (answer > 0) {
      for (int k = 0; k < n; ++k)
        if (((row >> (n - 1 - k)) & 1) != 0) std::swap(syllables[k]->codes[0], syllables[k]->codes[1]);
      break;
    }
  }
  // A stem end other than the head means at least two syllables remain without the particle.
  if (stemEnd != nullptr && answer < 0 && stripped && stemEnd != head)
    answer = VerifyWordCandidates(head, stemEnd, n - 1, ctx);
  if (answer < 0 && HasSecond(last) && last->codes[1] == kEul) SwapFirstTwo(last);
  if (answer < 0 && n == 2 && stripped) SwapGeotPair(head);
  // Leaves answer negative, since only the candidates can change here.
  if (stemEnd != nullptr && answer < 0) RetryWithHada(head, stemEnd, n, ctx);
  return answer;
}

}  // namespace sylla32
