/*
 * Runs one diagnostic command per call against the Latin recogniser and prints the outcome to
 * standard output. Most commands load a dictionary folder, pack an image into bits, call the
 * recogniser's own stages on it and free the dictionaries before returning. Read and Split also
 * put wrappers into the recogniser's global function tables; these record or print, call the real
 * function and are taken out again after the run. The wrappers reach the saved functions and their
 * notes through the globals of this namespace, so those must be filled before the recogniser is
 * called. Exit code 1 stands for a failed load or read, 2 for too few arguments.
 */
#include "LatinCommands.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <map>
#include <memory>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>
#include <string>
#include <utility>
#include <vector>

#include "LatinProbeSupport.h"
#include "ReCutCommand.h"
#include "latin/BitRect.h"
#include "latin/CellBitmap.h"
#include "latin/CellContours.h"
#include "latin/Classifier.h"
#include "latin/ColumnBlocks.h"
#include "latin/Components.h"
#include "latin/CutPaths.h"
#include "latin/Dictionaries.h"
#include "latin/KnownWord.h"
#include "latin/LineRecogniser.h"
#include "latin/PassStages.h"
#include "latin/PieceReader.h"
#include "latin/RereadUnresolved.h"
#include "latin/ShapeTests.h"
#include "latin/Stemmer.h"
#include "latin/TextLines.h"
#include "latin/WordImagePool.h"
#include "latin/WordTrie.h"
#include "latin/post/LineZones.h"
#include "latin/post/WordFlags.h"
#include "latin/split/SplitterRules.h"
#include "seam/ModelFile.h"

namespace {

// A cell with another's box, pixels and reading that owns none of them.
void SharePixelsAndReading(const LatinCell& from, LatinCell* to) {
  LatinCell_Init(to);
  std::copy(std::begin(from.codes), std::end(from.codes), to->codes);
  std::copy(std::begin(from.distances), std::end(from.distances), to->distances);
  std::copy(std::begin(from.attributes), std::end(from.attributes), to->attributes);
  to->score = from.score;
  std::copy(std::begin(from.zoneBlock), std::end(from.zoneBlock), to->zoneBlock);
  to->candidateCount = from.candidateCount;
  to->firstInkRow = from.firstInkRow;
  to->lastInkRow = from.lastInkRow;
  to->hasMarks = from.hasMarks;
  to->bodyTop = from.bodyTop;
  to->box = from.box;
  // The pixels are shared, so the source cell must outlive the copy, and only the source may go to
  // LatinCell_Release, as Cell does with its pair.
  to->bitmap = from.bitmap;
  to->rowWidth = from.rowWidth;
  to->depth = from.depth;
  to->depthValue = from.depthValue;
  to->flags = from.flags;
  std::memcpy(to->piecePoints, from.piecePoints, sizeof to->piecePoints);
  to->pieceCount = from.pieceCount;
}

// The language falls back to 16 when no third argument is given; atoi turns an argument that is
// not a number into 0.
int Dict(int argc, char** argv) {
  const int language = argc > 3 ? std::atoi(argv[3]) : 16;
  if (!LoadLatinFolder(argv[2], language)) return 1;
  for (int s = 0; s < latinModelCount; ++s) {
    const LatinModel& m = latinModels[s];
    std::string codes;
    // Each prototype code is added once, so the string's length is the number of distinct codes:
    // prototypes coded 65, 65, 66 count as 2.
    for (int i = 0; i < m.protoCount; ++i)
      if (codes.find(static_cast<char>(m.protoCodes[i])) == std::string::npos) codes += static_cast<char>(m.protoCodes[i]);
    std::printf("slot %d: %d prototypes, %d clusters, %d on the shortlist, %zu codes\n", s, m.protoCount,
                m.clusterCount, m.shortlistCount, codes.size());
  }
  for (int code = 99; code <= 112; ++code)
    if (latinLangLoaded[code]) std::printf("loaded %d %s\n", code, Card_DictionaryName(code));
  std::printf("word list: %d cells\n", latinWordTrie->cellCount);
  // Freed last, because the model slots, the loaded flags and the word list printed above all
  // belong to the loaded dictionaries.
  Card_FreeLatinDictionaries();
  return 0;
}

int Word(int argc, char** argv) {
  if (argc < 4) return 2;
  if (!LoadLatinFolder(argv[2], 16)) return 1;
  const std::string w = argv[3];
  // The lookups get the argument's raw bytes and n counts bytes, so a letter typed as two UTF-8
  // bytes counts twice.
  const int n = static_cast<int>(w.size());
  // One byte longer than the word and zero filled, so a stem no longer than the word still ends in
  // a zero for the %s below.
  std::vector<char> stem(w.size() + 1);
  int stemLength = 0;
  Latin_StemWord(w.data(), stem.data(), n, &stemLength);
  std::printf("contains %d, prefix %d, stem \"%s\", known %d\n", Latin_TrieContains(latinWordTrie.get(), w.data(), n),
              Latin_TriePrefixLength(latinWordTrie.get(), w.data(), n), stem.data(), Latin_IsKnownWord(w.data(), n));
  Card_FreeLatinDictionaries();
  return 0;
}

// A glyph image file read with the English model.
int Classify(LatinRunContext& run, int argc, char** argv) {
  if (argc < 4) return 2;
  cv::Mat img;
  std::vector<uint8_t> bits;
  // The image is read before the dictionaries are loaded, so a bad path can return at once with
  // nothing to free.
  if (!ReadBits(argv[3], img, bits)) return 1;
  if (!LoadLatinFolder(argv[2], 16)) return 1;
  // Cell, Read, Cuts and Split do the same: the reset comes after the models are loaded and before
  // the first glyph is read with this context.
  run.ResetShapeFamilies();
  // The result count indexes these arrays directly, so the decoder may report at most ten
  // candidates.
  uint16_t codes[10], distances[10], attributes[10];
  uint8_t features[64];
  // The whole image counts as the glyph, blank margins included; Cell instead hands the classifier
  // each component cut to its own box.
  const int n = Latin_DecodeClassString(run, bits.data(), img.cols, img.rows, codes, distances, attributes, features);
  for (int i = 0; i < n; ++i)
    std::printf("%d: code %3u '%c' distance %5u attributes 0x%04X\n", i, codes[i],
                codes[i] >= 0x20 && codes[i] < 0x7F ? codes[i] : '?', distances[i], attributes[i]);
  Card_FreeLatinDictionaries();
  return 0;
}

void PrintComponents(const char* name, const LatinComponentList& list) {
  std::printf("%s: %d\n", name, Latin_Size(list));
  for (const std::unique_ptr<LatinComponent>& c : list) {
    std::printf("  box (%d, %d, %d, %d) pixels %d\n", c->box.left, c->box.top, c->box.right, c->box.bottom,
                c->pixels);
  }
}

// The connected components of an image: the full build with its asides, or
// the fast build's tallest component.
int Comps(LatinRunContext& run, int argc, char** argv) {
  cv::Mat img;
  std::vector<uint8_t> bits;
  if (!ReadBits(argv[2], img, bits)) return 1;
  int minimumSize = 1;
  bool fast = false;
  // The option and the number may come in either order, and the last number wins. Any argument
  // other than --fast goes through atoi, so a misspelt option sets the minimum size to 0. The fast
  // build takes no minimum size.
  for (int i = 3; i < argc; ++i) {
    if (std::strcmp(argv[i], "--fast") == 0)
      fast = true;
    else
      minimumSize = std::atoi(argv[i]);
  }
  ComponentSet set;
  Latin_InitComponentSet(&set);
  int rc;
  if (fast) {
    // Each value packs a first and a last index into 32 bits, which Latin_PairLow and
    // Latin_PairHigh take apart again. They are printed only when the build reports success.
    uint32_t rows = 0, cols = 0;
    rc = Latin_BuildComponentsFast(&set, bits.data(), img.cols, img.rows, &rows, &cols);
    std::printf("fast build: %d\n", rc);
    if (rc)
      std::printf("tallest: rows %d..%d columns %d..%d\n", Latin_PairLow(rows), Latin_PairHigh(rows),
                  Latin_PairLow(cols), Latin_PairHigh(cols));
  } else {
    rc = Latin_BuildComponents(run, &set, bits.data(), img.cols, img.rows, minimumSize, 0);
    std::printf("build: %d\n", rc);
    PrintComponents("components", set.components);
    PrintComponents("asides", set.asides);
  }
  // Serves both builds, since either one fills the same set; nothing from its lists may be used
  // after this.
  Latin_FreeComponents(&set);
  // The builders return nonzero for success, so the result is turned round to make an exit code.
  // Card_LoadLatinDictionaries works the other way, with 0 for success.
  return rc ? 0 : 1;
}

// The text lines of an image taken as one region: each line's rows, its band
// strips and the column blocks of its rows.
int Lines(char** argv) {
  cv::Mat img;
  std::vector<uint8_t> bits;
  if (!ReadBits(argv[2], img, bits)) return 1;
  // The bounds run rows first, then columns, and include their last index: an image 600 wide and
  // 400 high gives 0..399 and 0..599. They are 16-bit values, which limits the image size.
  LatinRegionNode whole{0, static_cast<int16_t>(img.rows - 1), 0, static_cast<int16_t>(img.cols - 1), nullptr};
  LatinLineResults regions = Latin_SegmentRegions(&whole, bits.data(), img.cols, img.rows);
  int n = 0;
  // The results form a chain in which each node owns the next, so the loops walk it with plain
  // pointers and regions must stay alive until the printing ends.
  for (const LatinLineResult* r = regions.get(); r != nullptr; r = r->next.get(), ++n) {
    std::printf("region %d: ink rows %d..%d columns %d..%d, %d lines\n", n, r->top, r->bottom, r->left, r->right,
                r->lineCount);
    for (const LatinWordSlot* l = r->lines.get(); l != nullptr; l = l->next.get()) {
      std::printf("  line rows %d..%d, %d strips\n", l->top, l->bottom, l->wordCount);
      for (const LatinWordCand* s = l->words.get(); s != nullptr; s = s->next.get())
        std::printf("    strip rows %d..%d columns %d..%d centre %d\n", s->top, s->bottom, s->left, s->right,
                    static_cast<int32_t>(s->flags));
      // Both ends belong to the line, hence the +1: columns 40..55 make a width of 16.
      const int w = l->right - l->left + 1, h = l->bottom - l->top + 1;
      std::vector<uint8_t> line(static_cast<size_t>(Latin_BytesPerRow(w)) * h, 0);
      // Cuts the line out of the page into its own zeroed bitmap, because the block splitter takes
      // a bitmap that holds just one line.
      Latin_RectToBits(bits.data(), Latin_BytesPerRow(img.cols), Latin_PackPair(l->top, l->bottom),
                       Latin_PackPair(l->left, l->right), line.data());
      std::printf("    blocks:");
      // The blocks are counted from the line's own left edge, so l->left is added to get image
      // columns: a block 0..5 in a line starting at column 40 prints as 40..45.
      for (const LatinColumnBlock& b :
           Latin_SplitLineIntoBlocks(line.data(), static_cast<int16_t>(w), static_cast<int16_t>(h)))
        std::printf(" %d..%d", b.left + l->left, b.right + l->left);
      std::printf("\n");
    }
  }
  const bool found = regions != nullptr;
  return found ? 0 : 1;
}

// Prints each candidate as character, code and distance, so code 65 at distance 120 reads
// A(65)120. Codes outside 0x21..0x7E show as '?', which includes the space; the number in brackets
// still tells them apart.
void PrintCandidates(const char* label, int n, const uint16_t* codes, const uint16_t* distances) {
  std::printf("  %s:", label);
  for (int i = 0; i < n; ++i)
    std::printf(" %c(%u)%u", codes[i] >= 0x21 && codes[i] < 0x7F ? codes[i] : '?', codes[i], distances[i]);
  std::printf("\n");
}

// Each component of an image read as a cell: the classifier's candidates,
// those left after the cell rules, the score and the shape tests.
int Cell(LatinRunContext& run, int argc, char** argv) {
  if (argc < 4) return 2;
  cv::Mat img;
  std::vector<uint8_t> bits;
  if (!ReadBits(argv[3], img, bits)) return 1;
  if (!LoadLatinFolder(argv[2], argc > 4 ? std::atoi(argv[4]) : 16)) return 1;
  run.ResetShapeFamilies();
  // Finds the first and last rows with ink, which the reader takes as the vertical extent of the
  // text. Ink in rows 5 to 20 gives 5 and 20; a blank image leaves both at -1.
  int top = -1, bottom = -1;
  for (int y = 0; y < img.rows; ++y)
    if (cv::countNonZero(img.row(y)) > 0) {
      if (top < 0) top = y;
      bottom = y;
    }
  {
    // The reader sits in an inner block so that it is destroyed before the dictionaries are freed
    // below.
    LatinPieceReader reader(run, bits.data(), img.cols, img.rows, top, bottom);
    if (!reader.HasComponents()) std::printf("no components\n");
    for (int i = 0; reader.HasComponents() && i < Latin_Size(reader.Components()); ++i) {
      LatinCell cell;
      const int score = reader.ReadComponent(i, false, &cell);
      int inkHeight = 0;
      // ReadComponent leaves the candidates as they stand after the cell rules, so the classifier
      // is run a second time on the packed pixels to show what it gave before them. An empty
      // result means there is nothing to classify, and the raw count is then 0.
      std::vector<uint8_t> packed = LatinPieceReader::Packed(&cell, &inkHeight);
      uint16_t codes[10], distances[10], attributes[10];
      uint8_t features[64];
      const int raw = packed.empty() ? 0
                                     : Latin_DecodeClassString(run, packed.data(), cell.box.right - cell.box.left + 1,
                                                               inkHeight, codes, distances, attributes, features);
      std::printf("cell %d: box (%d, %d, %d, %d) ink rows %d..%d marks %d score %d\n", i, cell.box.left, cell.box.top,
                  cell.box.right, cell.box.bottom, cell.firstInkRow, cell.lastInkRow, cell.hasMarks, score);
      PrintCandidates("classifier", raw, codes, distances);
      PrintCandidates("after rules", cell.candidateCount, cell.codes, cell.distances);
      // DecideIl1 rewrites candidates: it runs on a copy sharing the bitmap.
      LatinCell copy;
      SharePixelsAndReading(cell, &copy);
      // C++ fixes no order for evaluating these arguments. With DecideIl1 working on the copy, its
      // rewritten candidates cannot reach the tests that read cell, whichever call runs first.
      std::printf("  two dots %d, ring %d, upright mark %d, no full column %d, lower-left foot %d, I/l/1 %d, "
                  "leans right %d, right edge %d, accent %d\n",
                  LatinCell_HasTwoDotsAbove(&cell), LatinCell_HasRingAbove(&cell), LatinCell_TopMarkIsUpright(&cell),
                  LatinCell_LacksFullColumn(&cell), LatinCell_HasLowerLeftFoot(&cell), LatinCell_DecideIl1(&copy),
                  LatinCell_LeansRight(&cell), LatinCell_RightEdgeBalance(&cell), LatinCell_ClassifyAccent(&cell));
      // Releases the pixels that copy also points to, so copy must not be used after this; it goes
      // out of scope at the end of this pass of the loop.
      LatinCell_Release(&cell);
    }
  }
  Card_FreeLatinDictionaries();
  return 0;
}

// A word's work flags as the word passes left them, and the line guesses
// its final characters give.
struct WordNote {
  uint32_t flags;
  // Number of entries in guesses that were filled in; PrintWordNote shows just these.
  int count;
  LatinZoneGuess guesses[kZoneGuessSlots];
};
// Keyed by the word's address, so a note can be found only while the word keeps its place in the
// result, from the moment NoteWordsThenClear records it until Read prints it.
std::map<const LatinWordCand*, WordNote> g_wordNotes;
// The stage that NoteWordsThenClear stands in for. Read must set it before the wrapper is
// installed, because the wrapper calls it without a null check.
void (*g_clearWorkFlags)(LatinRunContext&, LatinLineResult*) = nullptr;

// Takes the place of the clearWorkFlags stage during Read. It notes the flags of every word in
// every line and region first and runs the real stage last, since the flags would otherwise be
// gone before Read could print them.
void NoteWordsThenClear(LatinRunContext& run, LatinLineResult* regions) {
  for (LatinLineResult* r = regions; r != nullptr; r = r->next.get())
    for (LatinWordSlot* l = r->lines.get(); l != nullptr; l = l->next.get())
      for (LatinWordCand* w = l->words.get(); w != nullptr; w = w->next.get()) {
        WordNote note{w->flags, 0, {}};
        size_t length = 0;
        for (const LatinChar* c = w->chars.get(); c != nullptr; c = c->next.get()) ++length;
        // One slot per character, and at least one, so that a word without characters still passes
        // a valid pointer.
        std::vector<LatinCharSlot> slots(std::max<size_t>(length, 1));
        // The passes below read the word's characters in a copy of its own
        // fields, which they may change.
        LatinWordCand copy = Latin_WordFields(*w);
        // The character chain has a single owner, so it is lent to the copy rather than
        // duplicated. Until it is moved back below, the word itself has no characters; leaving
        // that step out would strip them from the recogniser's result.
        copy.chars = std::move(w->chars);
        const int n = Latin_FillCharSlots(run, &copy, slots.data());
        // The slots must be filled before their zones are settled, and settled before the word's
        // lines are estimated from them.
        Latin_SettleSlotZones(run, slots.data(), n);
        int tHeight = -1;
        // The estimate adds to these entries, so each starts from reset metrics with a seen count
        // of zero.
        for (LatinZoneGuess& g : note.guesses) {
          Latin_ResetLineMetrics(&g);
          g.seen = 0;
        }
        Latin_EstimateWordZones(run, &copy, slots.data(), n, note.guesses, &note.count, &tHeight);
        w->chars = std::move(copy.chars);
        // A second pass over the same word replaces its earlier note, so the last state before
        // clearing is the one printed.
        g_wordNotes[w] = note;
      }
  g_clearWorkFlags(run, regions);
}

void PrintWordNote(const LatinWordCand* w) {
  // Uses find rather than the index operator, so a word that was never noted prints nothing and
  // gets no empty entry.
  const auto it = g_wordNotes.find(w);
  if (it == g_wordNotes.end()) return;
  const WordNote& n = it->second;
  // Keeps just the three case style bits, so the printed number does not mix in the other work
  // flags that share the field.
  const uint32_t style = n.flags & (kWordStyleLower | kWordStyleCapitals | kWordStyleInitial);
  std::printf("    flags 0x%X: case style %u, line guesses %s, word list %s\n", n.flags, style,
              (n.flags & kWordHasGuesses) != 0 ? "yes" : "no", (n.flags & kWordInWordList) != 0 ? "yes" : "no");
  for (int i = 0; i < n.count; ++i)
    std::printf("    guess seen %u: upper %d mean %d base %d descender %d\n", n.guesses[i].seen,
                n.guesses[i].upperLine, n.guesses[i].meanLine, n.guesses[i].baseLine, n.guesses[i].descLine);
}

// An image read through the line recogniser as one region: its lines, words
// (with their work flags and line guesses) and characters with their codes
// and scores.
int Read(LatinRunContext& run, int argc, char** argv) {
  if (argc < 4) return 2;
  cv::Mat img;
  std::vector<uint8_t> bits;
  if (!ReadBits(argv[3], img, bits)) return 1;
  if (!LoadLatinFolder(argv[2], argc > 4 ? std::atoi(argv[4]) : 16)) return 1;
  run.ResetShapeFamilies();
  LatinRegionNode whole{0, static_cast<int16_t>(img.rows - 1), 0, static_cast<int16_t>(img.cols - 1), nullptr};
  LatinPassStages& stages = Latin_PassStages();
  // The real stage is saved before the table entry is replaced. In the other order the wrapper
  // would save itself and call itself without end.
  g_clearWorkFlags = stages.clearWorkFlags;
  stages.clearWorkFlags = NoteWordsThenClear;
  LatinLineResults result =
      Latin_RecogniseLine(run, bits.data(), static_cast<int16_t>(img.cols), static_cast<int16_t>(img.rows), &whole);
  // Put back as soon as the recogniser returns; the notes stay in g_wordNotes for the printing
  // below.
  stages.clearWorkFlags = g_clearWorkFlags;
  // An empty result is reported but is not an error: the loops below do nothing and the exit code
  // is still 0.
  if (result == nullptr) std::printf("nothing read\n");
  for (const LatinLineResult* r = result.get(); r != nullptr; r = r->next.get())
    for (const LatinWordSlot* l = r->lines.get(); l != nullptr; l = l->next.get()) {
      std::printf("line rows %d..%d columns %d..%d, %d words\n", l->top, l->bottom, l->left, l->right, l->wordCount);
      for (const LatinWordCand* w = l->words.get(); w != nullptr; w = w->next.get()) {
        std::string text;
        // A character without candidates shows as '~', which keeps its place in the word visible.
        for (const LatinChar* c = w->chars.get(); c != nullptr; c = c->next.get()) text += Utf8(c->count > 0 ? c->codes[0] : '~');
        std::printf("  word \"%s\" spacesBefore %d columns %d..%d\n", text.c_str(), w->spacesBefore, w->left,
                    w->right);
        PrintWordNote(w);
        for (const LatinChar* c = w->chars.get(); c != nullptr; c = c->next.get()) {
          std::printf("    box (%d, %d, %d, %d) flags 0x%X:", c->left, c->top, c->right, c->bottom, c->flags);
          // Prints at most ten candidates, whatever count says.
          for (int k = 0; k < c->count && k < 10; ++k)
            std::printf(" %s(%u) %u", Utf8(c->codes[k]).c_str(), c->codes[k], c->scores[k]);
          std::printf("\n");
        }
      }
    }
  Card_FreeLatinDictionaries();
  return 0;
}

// The main component of a glyph image traced: its contours with their
// marks, and the kept cut paths, as text art. Contour points show as 'u'
// (upper), 'l' (lower) or 'b' (both) over the ink; a notch (upper flag 2,
// lower flag 1) as 'N'; every cut's column in its middle row as its digit.
int Cuts(LatinRunContext& run, int argc, char** argv) {
  if (argc < 4) return 2;
  cv::Mat img;
  std::vector<uint8_t> bits;
  if (!ReadBits(argv[3], img, bits)) return 1;
  if (!LoadLatinFolder(argv[2], 16)) return 1;
  run.ResetShapeFamilies();
  int top = -1, bottom = -1;
  for (int y = 0; y < img.rows; ++y)
    if (cv::countNonZero(img.row(y)) > 0) {
      if (top < 0) top = y;
      bottom = y;
    }
  {
    LatinPieceReader reader(run, bits.data(), img.cols, img.rows, top, bottom);
    // A negative index means that the image has no component to trace.
    const int main = reader.MainComponent();
    if (main < 0) {
      std::printf("no components\n");
    } else {
      const auto* comp = reader.Components()[static_cast<size_t>(main)].get();
      LatinCell cell;
      LatinCell_Init(&cell);
      cell.box = comp->box;
      const int w = cell.box.right - cell.box.left + 1, h = cell.box.bottom - cell.box.top + 1;
      // Room for one contour point per pixel of the box, up to the cap: a box of 30 by 40 asks for
      // 1200 points unless kLatinContourCap is lower.
      const int room = std::min(w * h, kLatinContourCap);
      LatinCell_MakeContourLists(&cell, room);
      cell.cutPaths = std::make_unique<LatinCutPathList>();
      // Zero means that the bitmap could not be set up. The tracing and printing are then skipped,
      // but the cleanup below still runs.
      if (LatinCell_ClearBitmap(&cell, nullptr) != 0) {
        // The order matters: the contours are traced from the painted pixels, and the cut paths
        // refer to contour points by index.
        LatinCell_PaintFromPiece(run, &cell, comp);
        LatinCell_TraceContours(&cell);
        Latin_FindCutPaths(run, &cell, 1);
        std::vector<std::string> art(static_cast<size_t>(h), std::string(static_cast<size_t>(w), '.'));
        // The bitmap holds one byte per pixel and its rows are rowWidth apart, which need not
        // equal the box width w.
        for (int y = 0; y < h; ++y)
          for (int x = 0; x < w; ++x)
            if (cell.bitmap[y * cell.rowWidth + x] != 0) art[y][x] = '#';
        // The contours are drawn after the ink so that their letters replace the '#', and the
        // upper one goes first, so a lower point landing on a 'u' turns it into 'b'.
        for (int which : {kLatinUpperContour, kLatinLowerContour}) {
          const LatinContourPoint* p = Latin_CellContour(&cell, which);
          for (int i = 0; i < Latin_ContourCount(cell.contourLists[which]); ++i) {
            char& c = art[p[i].y][p[i].x];
            const bool notch = (p[i].flags & (which == kLatinUpperContour ? 2 : 1)) != 0;
            c = notch ? 'N' : (c == 'u' || c == 'l') ? 'b' : (which == kLatinUpperContour ? 'u' : 'l');
          }
        }
        for (int i = 0; i < static_cast<int>(cell.cutPaths->size()); ++i) {
          const auto* cut = (*cell.cutPaths)[i].get();
          // A path of 21 rows is marked in row 10. The digit goes one column right of the left
          // part's end, so a left end of 7 marks column 8, and a left end of -1 marks column 0.
          // Cuts from 10 on show their last digit, so cut 12 appears as 2.
          const int r = cut->rowCount / 2;
          if (cut->leftEnd[r] + 1 >= 0 && cut->leftEnd[r] + 1 < w) art[r][cut->leftEnd[r] + 1] = static_cast<char>('0' + i % 10);
        }
        for (const std::string& row : art) std::printf("%s\n", row.c_str());
        for (int i = 0; i < static_cast<int>(cell.cutPaths->size()); ++i) {
          const auto* cut = (*cell.cutPaths)[i].get();
          std::printf("cut %d: upper %d lower %d rows %d..%d flags 0x%X%s ink %d/%d/%d path", i, cut->upperIndex,
                      cut->lowerIndex, cut->upperRow, cut->lowerRow, cut->flags,
                      (cut->flags & kCutRejected) != 0 ? " rejected" : "", cut->inkCounters[0], cut->inkCounters[1],
                      cut->inkCounters[2]);
          // One pair per row of the path: where the left part ends and where the right part
          // starts.
          for (int r = 0; r < cut->rowCount; ++r) std::printf(" %d/%d", cut->leftEnd[r], cut->rightStart[r]);
          std::printf("\n");
        }
      }
      // Outside the bitmap check, because the contour lists were made before it and need freeing
      // on both paths.
      LatinCell_FreeContourLists(&cell);
      LatinCell_Release(&cell);
    }
  }
  Card_FreeLatinDictionaries();
  return 0;
}

// Set as the splitter's traceChoice hook. Entry k of the table belongs to leftBounds[k], and best
// is the index that gets the star. An entry without candidates prints '-' as its character.
void ShowChoice(int E, const LatinCell* table, const int* leftBounds, int count, int best) {
  std::printf("right boundary %d: %d candidates\n", E, count);
  for (int k = 0; k < count; ++k) {
    const LatinCell& e = table[k];
    std::printf("  %c left %d columns %d..%d: %s score %d distance %d bits 0x%X\n", k == best ? '*' : ' ',
                leftBounds[k], e.box.left, e.box.right, e.candidateCount > 0 ? Utf8(e.codes[0]).c_str() : "-",
                e.score, e.distances[0], e.attributes[0]);
  }
}

// The names are matched to the rules by position alone, so their order must follow the splitter's
// rule chain. Adding, removing or moving a rule there needs the same change here; a missing name
// at the end would compile and leave a null pointer.
constexpr const char* kRuleNames[kLatinSplitRuleCount] = {
    "PairCode", "N", "M", "U", "W", "CapN", "CapD", "CapT", "G", "CapG", "I", "DotClass", "B3", "O", "P", "H", "CapH",
    "Tail", "Y", "V", "Code20", "T", "X", "A", "CapJ", "CapM", "CapF", "B", "7", "D", "CapU", "CapL", "L", "Umlaut"};
// The splitter's table as it was before tracing. The wrappers call the real functions through it,
// and Split restores the table from it, so it must be filled before any wrapper is installed.
LatinSplitterRules g_untraced;

// Rule i as the splitter calls it, printing every score it changed.
template <int I>
int TracedRule(LatinRunContext& run, LatinSplitContext* x) {
  // The rule changes scores in place, so they are copied first and compared after the call. P's
  // score is kept apart because P is reached by its own pointer.
  std::vector<int16_t> before(static_cast<size_t>(x->count));
  for (int k = 0; k < x->count; ++k) before[static_cast<size_t>(k)] = x->table[k].score;
  const int16_t p = x->P->score;
  const int r = g_untraced.chain[I](run, x);
  auto code = [](const LatinCell& c) { return c.candidateCount > 0 ? Utf8(c.codes[0]) : std::string("-"); };
  if (x->P->score != p)
    std::printf("    rule %s: P %s (%d..%d) %d -> %d\n", kRuleNames[I], code(*x->P).c_str(), x->a, x->b, p, x->P->score);
  for (int k = 0; k < x->count; ++k)
    if (x->table[k].score != before[static_cast<size_t>(k)])
      std::printf("    rule %s: %s (left %d) %d -> %d against P %s\n", kRuleNames[I], code(x->table[k]).c_str(),
                  x->leftBounds[k], before[static_cast<size_t>(k)], x->table[k].score, code(*x->P).c_str());
  // The rule's own result is passed on unchanged, so tracing does not alter how the chain
  // proceeds.
  return r;
}

// Puts TracedRule<0>, TracedRule<1> and so on into the matching places of the chain. The index is
// a template argument, so each place gets a separate function that knows its rule without carrying
// any state.
template <int... I>
void TraceRules(std::integer_sequence<int, I...>) {
  ((Latin_SplitterRules().chain[I] = TracedRule<I>), ...);
}

void TracedDoubt(LatinRunContext& run, LatinCell* W, LatinCell* table, int count, int k) {
  g_untraced.markDoubt(run, W, table, count, k);
  // Looks at the two bits under mask 0x300 after the real function has run: attributes of 0x0234
  // print as doubt 0x200. Bits that were set before the call are printed as well.
  if (const uint16_t bits = table[k].attributes[0] & 0x300; bits != 0)
    std::printf("    doubt 0x%X on entry %d\n", bits, k);
}

// The splitter's output list as codes with their columns.
std::string CellList(const LatinCellList* out) {
  // Each entry starts with a space, as in " r(0..9) n(11..20)", which is why the formats that
  // print this list have no space before it.
  std::string text;
  for (const LatinCellPtr& c : *out) {
    text += " " + (c->candidateCount > 0 ? Utf8(c->codes[0]) : std::string("-")) + "(" +
            std::to_string(c->box.left) + ".." + std::to_string(c->box.right) + ")";
  }
  return text;
}

// The pass edits the list in place, so its text is taken before and after. Only a change in the
// first codes, the columns or the number of cells shows up; a change in scores alone prints
// nothing.
void TracedMerge(LatinRunContext& run, LatinCell* W, LatinCellList* out, int* rights, int* lefts, uint8_t* buffer) {
  const std::string before = CellList(out);
  g_untraced.mergeForcedRuns(run, W, out, rights, lefts, buffer);
  if (const std::string after = CellList(out); after != before)
    std::printf("    forced runs merged:%s ->%s\n", before.c_str(), after.c_str());
}

// Compares the list's text around the real pass in the same way as TracedMerge, so a pass that
// inserts nothing stays silent.
void TracedInsert(LatinRunContext& run, int* mark, LatinCellList* out, uint8_t* buffer) {
  const std::string before = CellList(out);
  g_untraced.insertStrayMarks(run, mark, out, buffer);
  if (const std::string after = CellList(out); after != before)
    std::printf("    stray marks put back:%s ->%s\n", before.c_str(), after.c_str());
}

// A glyph image re-read as one unresolved glyph of a word as high as the
// image: every right boundary's candidate table (the chosen entry starred),
// the scores each competition rule changed, the doubt marks, what the
// closing passes changed and the characters read.
int Split(LatinRunContext& run, int argc, char** argv) {
  if (argc < 4) return 2;
  cv::Mat img;
  std::vector<uint8_t> bits;
  if (!ReadBits(argv[3], img, bits)) return 1;
  if (!LoadLatinFolder(argv[2], 16)) return 1;
  run.ResetShapeFamilies();
  std::vector<uint8_t> item = Latin_NewPoolItem(img.cols, img.rows, 1);
  // The pool has not been made yet at this point, so only the dictionaries need freeing.
  if (item.empty()) {
    Card_FreeLatinDictionaries();
    return 1;
  }
  Latin_MakeWordImagePool(run);
  const size_t bytes = bits.size();
  // The rows are copied exactly as ReadBits packs them, so the pool item must use the same row
  // length. An image of 20 by 30 has 3 bytes per row and 90 in all, and the byte at offset 90,
  // just past the pixels, is set to 1.
  std::memcpy(Latin_PoolItemBits(item.data()), bits.data(), bytes);
  Latin_PoolItemBits(item.data())[bytes] = 1;
  run.wordImagePool->push_back(std::move(item));
  // Copied before the first replacement below; a later copy would hold the wrappers, which would
  // then call themselves.
  g_untraced = Latin_SplitterRules();
  Latin_SplitterRules().traceChoice = ShowChoice;
  TraceRules(std::make_integer_sequence<int, kLatinSplitRuleCount>());
  Latin_SplitterRules().markDoubt = TracedDoubt;
  Latin_SplitterRules().mergeForcedRuns = TracedMerge;
  Latin_SplitterRules().insertStrayMarks = TracedInsert;
  // The bounds include their last index. The same pairs are passed twice, so the glyph and its
  // word cover the same area.
  const int rows[2] = {0, img.rows - 1}, columns[2] = {0, img.cols - 1};
  std::vector<LatinChar> out(128);
  const int n = Latin_RereadUnresolved(run, 0, out.data(), rows, columns, rows, columns);
  // Assigning the whole table undoes all the replacements at once, including the traceChoice hook.
  Latin_SplitterRules() = g_untraced;
  std::printf("%d characters:", n);
  for (int i = 0; i < n; ++i)
    std::printf(" %s(%d..%d)", Utf8(out[static_cast<size_t>(i)].count > 0 ? out[static_cast<size_t>(i)].codes[0] : '~').c_str(),
                out[static_cast<size_t>(i)].left, out[static_cast<size_t>(i)].right);
  std::printf("\n");
  Latin_FreeWordImagePool(run);
  Card_FreeLatinDictionaries();
  return 0;
}

}  // namespace

// The recogniser's working state lives in run for this one call, so nothing in it carries over
// between commands. A result of -1 leaves the caller free to offer the arguments to another
// command handler.
int RunLatinCommand(int argc, char** argv) {
  LatinRunContext run;
  const std::string cmd = argv[1];
  if (cmd == "latin-dict") return Dict(argc, argv);
  if (cmd == "latin-word") return Word(argc, argv);
  if (cmd == "latin-classify") return Classify(run, argc, argv);
  if (cmd == "latin-comps") return Comps(run, argc, argv);
  if (cmd == "latin-lines") return Lines(argv);
  if (cmd == "latin-cell") return Cell(run, argc, argv);
  if (cmd == "latin-read") return Read(run, argc, argv);
  if (cmd == "latin-cuts") return Cuts(run, argc, argv);
  if (cmd == "latin-split") return Split(run, argc, argv);
  if (cmd == "latin-recut") return RunReCut(argc, argv);
  return -1;
}
