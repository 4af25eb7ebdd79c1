// latin-recut: a line image read with the final word pass, traced. The pass
// runs as built; the probe is linked with the linker's --wrap for the calls
// between the pass's files (tools/bizcardx_probe/CMakeLists.txt), so each traced
// function prints what it was given and what it did and then hands on to
// the real one. Outside the command the wrappers only hand on.
#include "ReCutCommand.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <opencv2/core.hpp>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "LatinProbeSupport.h"
#include "latin/CutPaths.h"
#include "latin/FinalWordPass.h"
#include "latin/LineRecogniser.h"
#include "latin/PassStages.h"
#include "latin/PassState.h"
#include "latin/post/WordFlags.h"
#include "latin/reseg/CutCell.h"
#include "latin/reseg/Lattice.h"
#include "latin/reseg/LatticeContext.h"
#include "latin/reseg/ResegmentWord.h"
#include "latin/reseg/SegmentationSearch.h"
#include "latin/split/PieceTests.h"
#include "seam/RecognitionSeam.h"

// The real functions under the linker's names, and their traced stand-ins.
int RealNeedsResegmentation(LatinWordCand*, LatinWordCand*) __asm__("__real__Z25Latin_NeedsResegmentationP13LatinWordCandS0_");
// Each asm label spells out the mangled name of the function it stands for, parameter types
// included. If a parameter type of the real function changes, its label must change with it, as
// the compiler does not compare the two.
int RealResegmentWord(LatinRunContext&, LatinWordCand*, LatinWordCand*, LatinCharSlot*, const uint8_t*, int) __asm__(
    "__real__Z19Latin_ResegmentWordR15LatinRunContextP13LatinWordCandS2_P13LatinCharSlotPKhi");
LatinCell* RealBuildCutCell(LatinRunContext&, ComponentSet*, LatinWordCand*, uint8_t*) __asm__(
    "__real__Z18Latin_BuildCutCellR15LatinRunContextP12ComponentSetP13LatinWordCandPh");
int RealSearchSegmentation(LatinRunContext&, LatinChar*, LatinCell*) __asm__(
    "__real__Z24Latin_SearchSegmentationR15LatinRunContextP9LatinCharP9LatinCell");
void RealBuildLattice(LatinRunContext&, LatinLattice*, LatinMList*, int, int, int, int, uint8_t*, LatinCell*, const LatinBox*) __asm__(
    "__real__Z18Latin_BuildLatticeR15LatinRunContextP12LatinLatticeP10LatinMListiiiiPhP9LatinCellPK8LatinBox");
void RealPruneLatticeByContext(LatinRunContext&, LatinLattice*, int, LatinCell*, uint8_t*, const LatinMList*) __asm__(
    "__real__Z27Latin_PruneLatticeByContextR15LatinRunContextP12LatinLatticeiP9LatinCellPhPK10LatinMList");

// The labels sit on these declarations so that the definitions further down, written under plain
// names, are emitted as the __wrap_ symbols. The linker's --wrap redirects undefined references
// only, so a call from within the object file that defines the function does not come through
// here.
int TracedNeedsResegmentation(LatinWordCand*, LatinWordCand*) __asm__("__wrap__Z25Latin_NeedsResegmentationP13LatinWordCandS0_");
int TracedResegmentWord(
    LatinRunContext& run, LatinWordCand*, LatinWordCand*, LatinCharSlot*, const uint8_t*,
    int) __asm__("__wrap__Z19Latin_ResegmentWordR15LatinRunContextP13LatinWordCandS2_P13LatinCharSlotPKhi");
LatinCell* TracedBuildCutCell(LatinRunContext& run, ComponentSet*, LatinWordCand*, uint8_t*) __asm__(
    "__wrap__Z18Latin_BuildCutCellR15LatinRunContextP12ComponentSetP13LatinWordCandPh");
int TracedSearchSegmentation(LatinRunContext& run, LatinChar*, LatinCell*) __asm__(
    "__wrap__Z24Latin_SearchSegmentationR15LatinRunContextP9LatinCharP9LatinCell");
void TracedBuildLattice(LatinRunContext& run, LatinLattice*, LatinMList*, int, int, int, int, uint8_t*, LatinCell*, const LatinBox*) __asm__(
    "__wrap__Z18Latin_BuildLatticeR15LatinRunContextP12LatinLatticeP10LatinMListiiiiPhP9LatinCellPK8LatinBox");
void TracedPruneLatticeByContext(LatinRunContext& run, LatinLattice*, int, LatinCell*, uint8_t*, const LatinMList*) __asm__(
    "__wrap__Z27Latin_PruneLatticeByContextR15LatinRunContextP12LatinLatticeiP9LatinCellPhPK10LatinMList");

namespace {

// True only while RunReCut has the recogniser running. The wrappers test it before they print.
bool g_tracing = false;
// Words the trace has already reported, known by address. TracedPass lists the remaining ones as
// not looked at.
std::set<const LatinWordCand*> g_lookedAt;
int g_recut = 0;
// How far the current word got: TracedResegmentWord clears both flags, then the cut cell wrapper
// and the search wrapper set them from inside the real call.
bool g_cellBuilt = false;
bool g_searched = false;

// Takes the first candidate of each character; a character without candidates shows as '~', so the
// text keeps one sign per character.
std::string Reading(const LatinWordCand* w) {
  std::string text;
  for (const LatinChar* c = w->chars.get(); c != nullptr; c = c->next.get()) text += Utf8(c->count > 0 ? c->codes[0] : '~');
  return text;
}

// Each character as code:first score with its doubt marks (D doubtful, R
// to re-cut).
std::string Scores(const LatinWordCand* w) {
  // A character read as 'e' with score 40 and both marks comes out as " e:40DR". The score is
  // printed for a '~' too.
  std::string s;
  for (const LatinChar* c = w->chars.get(); c != nullptr; c = c->next.get()) {
    s += " " + Utf8(c->count > 0 ? c->codes[0] : '~') + ":" + std::to_string(c->scores[0]);
    if ((c->flags & kCharDoubtful) != 0) s += "D";
    if ((c->flags & kCharRecut) != 0) s += "R";
  }
  return s;
}

// Gives "-" for a null cell as well as for one without candidates, so callers can pass a lattice
// entry unchecked.
std::string Code(const LatinCell* c) { return c != nullptr && c->candidateCount > 0 ? Utf8(c->codes[0]) : "-"; }

// Looks at first candidates and plain A to Z only: a word made of accented letters alone counts as
// having no letter.
bool HasLetter(const LatinWordCand* w) {
  for (const LatinChar* c = w->chars.get(); c != nullptr; c = c->next.get())
    if ((c->codes[0] >= 'A' && c->codes[0] <= 'Z') || (c->codes[0] >= 'a' && c->codes[0] <= 'z')) return true;
  return false;
}

// The path the search would take through the lattice as it stands: the
// best decomposition, before any exchange of shared marks. The lattice gets
// its tables back afterwards.
void ShowPath(LatinLattice* work, int last, const LatinCell* W) {
  // The path search writes into the lattice, and the pass goes on using it after this trace. The
  // copy is what keeps the trace from changing the result.
  const auto kept = std::make_unique<LatinLatticeTable>(*work);
  // These tables start at -2, the same value that stands for no path below, so entries left from
  // earlier work cannot pass for answers in this run.
  for (int i = 0; i < kLatticeCuts; ++i)
    for (int j = 0; j < kLatticeCuts; ++j) {
      work->S[i][j] = -2;
      work->N[i][j] = -2;
      work->B[i][j] = -2;
    }
  uint8_t scratch[kLatticeCuts];
  const int average = Latin_BestLatticePath(work, last, W, scratch);
  uint8_t marks[kLatticeCuts] = {};
  // Without a path there is nothing to mark, and marks stays all zero.
  if (average != -2) Latin_MarkLatticePath(work, marks, 0, last);
  // The scores printed below are those the path search left, so they are copied before the next
  // line puts the old tables back.
  const auto found = std::make_unique<LatinLatticeTable>(*work);
  static_cast<LatinLatticeTable&>(*work) = *kept;
  if (average == -2) {
    std::printf("      no path from cut 0 to cut %d\n", last);
    return;
  }
  std::string path;
  int highest = 0;
  // Follows the marked cuts from left to right, taking as the next stop the first marked cut that
  // also has a cell from here. With last 5 and marks on 2 and 5, i = 0 passes 1 and stops at 2,
  // giving "0-2"; i = 2 passes 3 and 4, giving "2-5"; i = 5 ends the loop.
  for (int i = 0; i < last;) {
    int j = i + 1;
    while (j <= last && (marks[j] == 0 || work->P[i][j] == nullptr)) ++j;
    // No marked cut with a cell is left up to last, so the printed path ends early at cut i.
    if (j > last) break;
    path += " " + std::to_string(i) + "-" + std::to_string(j) + " '" + Code(work->P[i][j].get()) + "' " +
            std::to_string(found->C[i][j]);
    highest = std::max<int>(highest, found->C[i][j]);
    i = j;
  }
  std::printf("      best average %d, highest %d, path%s\n", average, highest, path.c_str());
}

// The threshold of the latest lattice build. The context step is not given it, so
// TracedBuildLattice leaves it here for TracedPruneLatticeByContext to print.
int g_threshold = 0;

// Takes the place of the final word pass in the stage table. It notes the words, runs the real
// pass, during which the wrappers print, and then sums up.
void TracedPass(LatinRunContext& run, LatinLineResult* lines, LatinTextBlocks* blocks, const uint8_t* image, int width) {
  // Readings are stored as text before the pass can change them. Afterwards the pointers are only
  // compared, not followed, so the summary does not depend on the words still being there.
  std::vector<std::pair<const LatinWordCand*, std::string>> words;
  for (LatinLineResult* r = lines; r != nullptr; r = r->next.get())
    for (LatinWordSlot* l = r->lines.get(); l != nullptr; l = l->next.get())
      for (LatinWordCand* w = l->words.get(); w != nullptr; w = w->next.get()) {
        words.emplace_back(w, Reading(w));
        // Words carrying either flag are reported here, ahead of the pass, and entered as looked
        // at so that the summary does not count them as skipped.
        if ((w->flags & (kWordKnownWords | kWordExcluded)) == 0) continue;
        g_lookedAt.insert(w);
        std::printf("word \"%s\": not re-cut (flags 0x%X: %s), judged by scores: %s\n", Reading(w).c_str(), w->flags,
                    (w->flags & kWordKnownWords) != 0 ? "word-list words" : "in the word list",
                    Latin_WordReadsWell(w) != 0 ? "good" : "bad");
      }
  // Called directly and not through the stage table, where the entry now points back to this
  // function.
  Latin_FinalWordPass(run, lines, blocks, image, width);
  std::string skipped;
  for (const auto& [w, text] : words)
    if (g_lookedAt.count(w) == 0) skipped += " \"" + text + "\"";
  std::printf("%zu words, %d re-cut%s%s\n", words.size(), g_recut,
              skipped.empty() ? "" : "; not looked at (the run proved mostly bad text):", skipped.c_str());
}

}  // namespace

// The real test runs first in either mode and its answer is returned as it came. The flags and
// doubt marks printed are therefore those the word has after the test.
int TracedNeedsResegmentation(LatinWordCand* word, LatinWordCand* nextLineFirstWord) {
  const int r = RealNeedsResegmentation(word, nextLineFirstWord);
  if (!g_tracing) return r;
  g_lookedAt.insert(word);
  std::printf("word \"%s\" columns %d..%d flags 0x%X:%s\n", Reading(word).c_str(), word->left, word->right,
              word->flags, Scores(word).c_str());
  if (r != 0) return r;
  // The real function returns only a number, so the reason is worked out again here from the word,
  // in this order; "hopeless" is what remains when the first two do not apply. If the rules of the
  // real test change, this list has to follow.
  const char* why = (word->flags & kWordKnownWords) != 0 ? "splits into word-list words"
                    : !HasLetter(word)                    ? "no letter"
                                                          : "hopeless (most characters poor)";
  std::printf("  not re-cut: %s; judged by scores: %s\n", why, Latin_WordReadsWell(word) != 0 ? "good" : "bad");
  return r;
}

int TracedResegmentWord(LatinRunContext& run, LatinWordCand* previousWord, LatinWordCand* word, LatinCharSlot* slots,
                        const uint8_t* lineImage, int lineWidth) {
  if (!g_tracing) return RealResegmentWord(run, previousWord, word, slots, lineImage, lineWidth);
  ++g_recut;
  // Cleared for each word; otherwise a cell or search of the word before would hide the messages
  // below.
  g_cellBuilt = g_searched = false;
  // Copied now because the real call may replace the word's characters.
  const std::string old = Reading(word);
  std::printf("  re-cut: doubtful\n");
  const int good = RealResegmentWord(run, previousWord, word, slots, lineImage, lineWidth);
  // The real call does not say why it stopped, so the two flags tell it: no cell means it ended
  // before cutting, a cell without a search means it ended in between.
  if (!g_cellBuilt) std::printf("  no cut cell: no doubtful character, nothing marked, or a piece not cut\n");
  if (g_cellBuilt && !g_searched) std::printf("  not searched: too many marks for its shape\n");
  const bool changed = (word->flags & kWordReadingChanged) != 0;
  std::printf("  marks now:%s\n  old \"%s\" new \"%s\": %s kept, the word reads %s\n", Scores(word).c_str(),
              old.c_str(), Reading(word).c_str(), changed ? "new" : "old", good != 0 ? "good" : "poor");
  return good;
}

// Only looks at the cell and passes the same pointer on, null included; a null cell leaves
// g_cellBuilt false, which TracedResegmentWord then reports.
LatinCell* TracedBuildCutCell(LatinRunContext& run, ComponentSet* set, LatinWordCand* word, uint8_t* workImage) {
  LatinCell* cell = RealBuildCutCell(run, set, word, workImage);
  if (!g_tracing || cell == nullptr) return cell;
  g_cellBuilt = true;
  const int n = Latin_CutCount(cell);
  // Cut paths are kept in columns of the cell. Adding the offset gives columns of the line image:
  // 12 in the cell with an offset of 100 prints as 112.
  const int dx = run.pass.cellColumnOffset;
  // Box edges are inclusive, hence the + 1: left 3 and right 10 make 8 columns.
  std::printf("  cut cell %d x %d, %d cuts (line columns):\n", cell->box.right - cell->box.left + 1,
              cell->box.bottom - cell->box.top + 1, n);
  for (int b = 0; b < n; ++b) {
    const LatinCutPath* p = Latin_CutAt(cell, b);
    std::printf("    cut %d: left side up to column %d, right side from %d, rows %d..%d flags 0x%X%s ink %d/%d/%d\n", b,
                p->maxLeftEnd + dx, p->minRightStart + dx, p->upperRow, p->lowerRow, p->flags,
                (p->flags & kCutSeam) != 0 ? " straight" : "", p->inkCounters[0], p->inkCounters[1],
                p->inkCounters[2]);
  }
  return cell;
}

// Prints after the real search, so this line follows the lattice lines of that search. Columns
// appear as charBuffer holds them, with no offset added, unlike those of the cut paths.
int TracedSearchSegmentation(LatinRunContext& run, LatinChar* charBuffer, LatinCell* wordCell) {
  const int n = RealSearchSegmentation(run, charBuffer, wordCell);
  if (!g_tracing) return n;
  g_searched = true;
  std::string text;
  for (int k = 0; k < n; ++k)
    text += Utf8(charBuffer[k].count > 0 ? charBuffer[k].codes[0] : '~') + "(" + std::to_string(charBuffer[k].left) +
            ".." + std::to_string(charBuffer[k].right) + ")";
  std::printf("  search: %d characters %s\n", n, text.c_str());
  return n;
}

// Notes the threshold in either mode and hands on; it prints nothing itself.
void TracedBuildLattice(LatinRunContext& run, LatinLattice* work, LatinMList* mList, int T, int H1, int H2, int w0,
                        uint8_t* image, LatinCell* wordCell, const LatinBox* strips) {
  g_threshold = T;
  RealBuildLattice(run, work, mList, T, H1, H2, w0, image, wordCell, strips);
}

void TracedPruneLatticeByContext(LatinRunContext& run, LatinLattice* work, int last, LatinCell* wordCell,
                                 uint8_t* image, const LatinMList* mList) {
  if (!g_tracing) return RealPruneLatticeByContext(run, work, last, wordCell, image, mList);
  // The context rules change the scores in place, so all of them are copied first, as one flat
  // array with [i][j] at i * kLatticeCuts + j.
  auto before = std::make_unique<int16_t[]>(kLatticeCuts * kLatticeCuts);
  for (int i = 0; i < kLatticeCuts; ++i)
    for (int j = 0; j < kLatticeCuts; ++j) before[i * kLatticeCuts + j] = work->C[i][j];
  RealPruneLatticeByContext(run, work, last, wordCell, image, mList);
  std::printf("    threshold %d: candidates (cuts, reading, score, after the context rules)\n", g_threshold);
  // One pair of cuts has two places in the table: for cuts 1 and 3, [1][3] is the main reading and
  // [3][1] the one without marks. Only pairs with a main reading are listed.
  for (int i = 0; i <= last; ++i)
    for (int j = i + 1; j <= last; ++j) {
      const LatinCell* p = work->P[i][j].get();
      if (p == nullptr) continue;
      std::printf("      %d-%d '%s' %d", i, j, Code(p).c_str(), before[i * kLatticeCuts + j]);
      // The second score appears only if the context rules changed it, as in "1-3 'n' 140 -> 150".
      if (work->C[i][j] != before[i * kLatticeCuts + j]) std::printf(" -> %d", work->C[i][j]);
      if (const LatinCell* v = work->P[j][i].get(); v != nullptr) {
        std::printf("; without marks '%s' %d", Code(v).c_str(), before[j * kLatticeCuts + i]);
        if (work->C[j][i] != before[j * kLatticeCuts + i]) std::printf(" -> %d", work->C[j][i]);
      }
      std::printf("\n");
    }
  // Comes after the real pruning so that the path rests on the changed scores.
  ShowPath(work, last, wordCell);
}

// Returns 2 for missing arguments, which makes main print the usage, and 1 when the image or the
// folder cannot be loaded.
int RunReCut(int argc, char** argv) {
  LatinRunContext run;
  if (argc < 4) return 2;
  cv::Mat img;
  std::vector<uint8_t> bits;
  if (!ReadBits(argv[3], img, bits)) return 1;
  // The language is 16 unless a fourth argument names another.
  if (!LoadLatinFolder(argv[2], argc > 4 ? std::atoi(argv[4]) : 16)) return 1;
  run.ResetShapeFamilies();
  // One region over the whole image with inclusive edges: an image of 60 rows gives rows 0 to 59.
  LatinRegionNode whole{0, static_cast<int16_t>(img.rows - 1), 0, static_cast<int16_t>(img.cols - 1), nullptr};
  LatinPassStages& stages = Latin_PassStages();
  // The stage table is shared by the whole process, so it is copied here and put back after the
  // run.
  const LatinPassStages saved = stages;
  stages.finalWordPass = TracedPass;
  g_tracing = true;
  LatinLineResults result =
      Latin_RecogniseLine(run, bits.data(), static_cast<int16_t>(img.cols), static_cast<int16_t>(img.rows), &whole);
  // Tracing ends before the result is printed, so anything called from here on only passes through
  // the wrappers.
  g_tracing = false;
  stages = saved;
  for (const LatinLineResult* r = result.get(); r != nullptr; r = r->next.get())
    for (const LatinWordSlot* l = r->lines.get(); l != nullptr; l = l->next.get()) {
      std::string text;
      for (const LatinWordCand* w = l->words.get(); w != nullptr; w = w->next.get())
        text += std::string(w == l->words.get() ? "" : " ") + Reading(w);
      std::printf("line rows %d..%d: \"%s\"\n", l->top, l->bottom, text.c_str());
    }
  if (result == nullptr) std::printf("nothing read\n");
  Card_FreeLatinDictionaries();
  return 0;
}
