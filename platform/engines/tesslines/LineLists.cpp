// Result lists of the line engines (see LineLists.h).
#include "LineLists.h"

#include "ColumnCells.h"

#include <algorithm>
#include <memory>
#include <new>
#include <vector>

namespace tesslines {
namespace {

// What a segmentation region keeps for the recognition call.
struct SegBlock {
  // When only columns were found, its lines are bare boxes without symbols; otherwise they hold
  // the finished reading.
  Block block;
  // RecognizeCjk compares this with the model it wants itself and reads the lines again when the
  // two differ.
  std::string model;  // the model that read it
  bool cells = false;  // only its columns found, to be read cell by cell
};

// SegmentCjk stores a SegBlock in engineData and FreeSegRegions deletes it through this cast, so
// both ends must agree on the type.
SegBlock* SegOf(const _seg_regioninfo* r) { return static_cast<SegBlock*>(r->engineData); }

// A longer UTF-8 sequence has more than one byte and fails the size test, as does empty text.
bool IsAsciiText(const std::string& utf8) {
  return utf8.size() == 1 && static_cast<unsigned char>(utf8[0]) < 0x80;
}

// CJK text runs on without spaces; Latin words inside it keep theirs.
int16_t Spaces(const Symbol& s, const Symbol* previous) {
  // The first symbol of a line has no predecessor and gets no space, even when it starts a word.
  if (!s.wordStart || previous == nullptr) return 0;
  return IsAsciiText(s.choices.front().utf8) && IsAsciiText(previous->choices.front().utf8) ? 1 : 0;
}

// ASCII marks among CJK characters (at a line's end, with one of them
// beside it) become full-width.
void WidenMarks(Line& line) {
  std::vector<Symbol>& s = line.symbols;
  for (size_t i = 0; i < s.size(); ++i) {
    const std::string& text = s[i].choices.front().utf8;
    // Text that FullWidthForm gives back unchanged has nothing to widen.
    if (!IsAsciiText(text) || FullWidthForm(text) == text) continue;
    const bool asciiBefore = i > 0 && IsAsciiText(s[i - 1].choices.front().utf8);
    const bool asciiAfter = i + 1 < s.size() && IsAsciiText(s[i + 1].choices.front().utf8);
    // One ASCII neighbour is enough to keep a mark narrow, so of two marks in a row, as in "字,.",
    // neither is widened. A lone symbol has no neighbour to judge by and stays as it is.
    if (asciiBefore || asciiAfter || s.size() == 1) continue;
    // The alternates are widened with the best choice, because FillCodes turns to them when the
    // code page lacks the best one.
    for (Choice& c : s[i].choices) c.utf8 = FullWidthForm(c.utf8);
  }
}

// The codes of one character: the best choice the code page holds first,
// then the alternates; the replacement when nothing fits.
int FillCodes(const Symbol& s, unsigned codePage, bool english, uint16_t codes[10],
              uint16_t distances[3]) {
  // For each code, the index of the choice it came from, so that a distance is taken from the same
  // choice as its code.
  int sources[10] = {};
  int n = EncodeChoices(s.choices, codePage, english, codes, sources);
  // The caller gets at least one candidate. The replacement takes the confidence of the first
  // choice, so a symbol must have one.
  if (n == 0) {
    codes[0] = kReplacementCode;
    sources[0] = 0;
    n = 1;
  }
  // Up to ten codes are kept but only three distances. With two codes, the third distance is 0.
  for (int i = 0; i < 3; ++i)
    distances[i] = i < n ? static_cast<uint16_t>(DistanceOf(s.choices[sources[i]].confidence, english))
                         : 0;
  return n;
}

// The deleters free a whole chain, not one node, so an early return or an exception also drops the
// regions already linked.
struct RegionsDeleter {
  void operator()(_regioninfo* r) const { FreeRegions(r); }
};
struct SegDeleter {
  void operator()(_seg_regioninfo* r) const { FreeSegRegions(r); }
};
struct EnglishDeleter {
  void operator()(_regioninfoeng* r) const { FreeEnglishRegions(r); }
};

// One result region from a block's lines.
_regioninfo* MakeRegion(const Block& block, const Box& box, unsigned codePage) {
  // Each line and character is linked in as soon as it is made, so if a later allocation throws,
  // the guard reaches and frees all that was built.
  auto* region = new _regioninfo{};
  std::unique_ptr<_regioninfo, RegionsDeleter> guard(region);
  region->left = box.left;
  region->top = box.top;
  region->right = box.right;
  region->bottom = box.bottom;
  region->flags = block.vertical ? 1 : 0;
  // Holds the address of the pointer to fill next: first the region's `first`, then the `next` of
  // the last line. Appending needs no special case for an empty list.
  ResultLine** lineTail = &region->first;
  for (const Line& l : block.lines) {
    auto* line = new ResultLine{};
    *lineTail = line;
    lineTail = &line->next;
    ++region->lineCount;
    line->left = l.left;
    line->top = l.top;
    line->right = l.right;
    line->bottom = l.bottom;
    ResultChar** charTail = &line->first;
    // Starts afresh on each line, so spacing is never measured against the line before.
    const Symbol* previous = nullptr;
    for (const Symbol& s : l.symbols) {
      auto* c = new ResultChar{};
      *charTail = c;
      charTail = &c->next;
      ++line->charCount;
      uint16_t distances[3];
      c->candidateCount = static_cast<int16_t>(FillCodes(s, codePage, false, c->codes, distances));
      c->distance = distances[0];
      c->distance2 = distances[1];
      c->distance3 = distances[2];
      c->spaces = Spaces(s, previous);
      c->left = s.left;
      c->top = s.top;
      c->right = s.right;
      c->bottom = s.bottom;
      c->flags = 'S';  // the default face: Tesseract reports none
      previous = &s;
    }
  }
  return guard.release();
}

bool LockedPage(HGLOBAL image, int width, int height, win::GlobalLockGuard& lock) {
  if (lock.get() == nullptr || width <= 0 || height <= 0) return false;
  // Rows are counted in whole bytes at one bit a pixel: a width of 17 takes 3 bytes, so 10 rows
  // need 30. A smaller memory block is refused before a picture is built from it.
  return GlobalSize(image) >= static_cast<size_t>((width + 7) / 8) * height;
}

// Deletes a `next`-linked chain, each node after `children` freed what it owns.
template <typename Node, typename Children>
void FreeChain(Node* node, Children children) {
  while (node != nullptr) {
    // Fetched before the node is deleted, since it cannot be read afterwards. The loop also keeps
    // the stack flat on long chains.
    Node* next = node->next;
    children(node);
    delete node;
    node = next;
  }
}

}  // namespace

// Null means a failure or an empty block list. One block that fails gives up the whole list, and
// `head` frees the regions made before it.
_seg_regioninfo* SegmentCjk(ReaderSet& readers, const CjkModels& models, HGLOBAL image,
                            int width, int height, const _recblock* blocks) {
  try {
    win::GlobalLockGuard lock(image);
    if (!LockedPage(image, width, height, lock)) return nullptr;
    const PagePicture page(lock.as<unsigned char>(), width, height);
    if (page.get() == nullptr) return nullptr;
    std::unique_ptr<_seg_regioninfo, SegDeleter> head;
    _seg_regioninfo** tail = nullptr;
    for (const _recblock* b = blocks; b != nullptr; b = b->next) {
      const bool vertical = b->kind == 1;
      const bool cells = vertical && models.verticalByCells;
      // A vertical block read by cells still uses the horizontal model: it finds the columns here,
      // and RecognizeCjk passes the same model to ReadBlocksByCells.
      const std::string& model = vertical && !cells ? models.vertical : models.horizontal;
      Reader* reader = readers.Get(model);
      if (reader == nullptr) return nullptr;
      auto seg = std::make_unique<SegBlock>();
      seg->model = model;
      seg->cells = cells;
      // Held within a margin round the page before it is padded or
      // measured: no sum overflows, and a block off the page stays off it.
      constexpr int kMargin = 1024;
      // On a page 2000 wide, a left edge of -5000 becomes -1024 and a right edge of 9000 becomes
      // 3024.
      const Box box{std::clamp(b->left, -kMargin, width + kMargin),
                    std::clamp(b->top, -kMargin, height + kMargin),
                    std::clamp(b->right, -kMargin, width + kMargin),
                    std::clamp(b->bottom, -kMargin, height + kMargin)};
      if (cells) {
        std::vector<Box> columns;
        if (!reader->FindLines(page, box, true, &columns)) return nullptr;
        // FindLines returns boxes alone, so the direction is set by hand and each line gets an
        // empty symbol list.
        seg->block.vertical = true;
        for (const Box& c : columns) seg->block.lines.push_back({c.left, c.top, c.right, c.bottom, {}});
      } else if (!reader->ReadBlock(page, box, vertical, &seg->block)) {
        return nullptr;
      }
      auto* region = new _seg_regioninfo{};
      region->lineCount = static_cast<int32_t>(seg->block.lines.size());
      // Ownership passes to the region only once the region exists. The line count is taken first,
      // because `seg` is empty after the release.
      region->engineData = seg.release();
      if (!head) {
        head.reset(region);
      } else {
        *tail = region;
      }
      tail = &region->next;
    }
    return head.release();
  } catch (...) {
    return nullptr;
  }
}

_regioninfo* RecognizeCjk(ReaderSet& readers, const CjkModels& models, const _seg_regioninfo* seg,
                          HGLOBAL image, int width, int height, unsigned codePage) {
  if (seg == nullptr) return nullptr;
  try {
    std::unique_ptr<PagePicture> page;  // only for blocks read again
    // The page is built at the first call and kept, so the image is not locked when the
    // segmentation's reading can stand. A reader is returned only after `page` is set, which lets
    // callers dereference it.
    const auto readerOnPage = [&](const std::string& model) -> Reader* {
      if (!page) {
        win::GlobalLockGuard lock(image);
        if (!LockedPage(image, width, height, lock)) return nullptr;
        page = std::make_unique<PagePicture>(lock.as<unsigned char>(), width, height);
      }
      return readers.Get(model);
    };
    // The blocks read cell by cell, all at once: a glyph's copies in one
    // block and another pool their readings.
    std::vector<Block> byCells;
    std::vector<std::vector<Line>*> cellBlocks;
    for (const _seg_regioninfo* r = seg; r != nullptr; r = r->next) {
      const SegBlock* sb = SegOf(r);
      if (sb == nullptr) return nullptr;
      // Each region gets an entry, empty if it is not read by cells, so that `index` below finds
      // the right block. The entries are copies and leave the segmentation list unchanged.
      byCells.push_back(sb->cells && !sb->block.lines.empty() ? sb->block : Block{});
    }
    // The pointers are taken only after byCells is complete, since growing the vector would move
    // the blocks they point into.
    for (Block& b : byCells)
      if (!b.lines.empty()) cellBlocks.push_back(&b.lines);
    if (!cellBlocks.empty()) {
      Reader* reader = readerOnPage(models.horizontal);
      if (reader == nullptr) return nullptr;
      // Without the vertical model's data the cells' reading stands alone.
      Reader* vertical = readers.Get(models.vertical);
      // The second script and the shape bank are optional, and null stands for their absence.
      Reader* other = models.otherScript.empty() ? nullptr : readers.Get(models.otherScript);
      ShapeBank* shapes = models.shapeFaces.empty() ? nullptr : &readers.Shapes(models.shapeFaces);
      if (!ReadBlocksByCells(*reader, vertical, other, models.ownCells, models.ownForm, *page, cellBlocks, shapes))
        return nullptr;
    }
    std::unique_ptr<_regioninfo, RegionsDeleter> head;
    _regioninfo** tail = nullptr;
    size_t index = 0;
    for (const _seg_regioninfo* r = seg; r != nullptr; r = r->next, ++index) {
      // Not tested for null again, as the first loop has already been through every region.
      const SegBlock* sb = SegOf(r);
      // Points at the segmentation's own reading until a step has to change it, then at `again`.
      // The later `block != &again` tests keep a step from copying the old reading over an earlier
      // step's result.
      const Block* block = &sb->block;
      Block again;
      // The models passed here may differ from those given to SegmentCjk, which is why the choice
      // is made anew.
      const std::string& wanted = block->vertical && !sb->cells ? models.vertical : models.horizontal;
      const auto pageAndReader = [&] { return readerOnPage(wanted); };
      if (sb->cells && !block->lines.empty()) {
        again = std::move(byCells[index]);
        block = &again;
      } else if (sb->model != wanted && !block->lines.empty()) {
        Reader* reader = pageAndReader();
        if (reader == nullptr) return nullptr;
        again.vertical = block->vertical;
        for (const Line& l : block->lines) {
          Line fresh;
          if (!reader->ReadLine(*page, {l.left, l.top, l.right, l.bottom}, block->vertical, &fresh))
            return nullptr;
          again.lines.push_back(std::move(fresh));
        }
        block = &again;
      }
      // Marks are widened before the Latin runs are read, so the ASCII marks that reading puts in
      // stay narrow. IsMark there knows both widths.
      if (models.fullWidthMarks && !block->vertical && !block->lines.empty()) {
        if (block != &again) again = *block;
        for (Line& l : again.lines) WidenMarks(l);
        block = &again;
      }
      if (!models.latin.empty() && !block->vertical && !block->lines.empty()) {
        Reader* latin = readerOnPage(models.latin);
        if (latin == nullptr) return nullptr;
        if (block != &again) again = *block;
        for (Line& l : again.lines)
          if (!ReadLatinRuns(*latin, *page, l, models.own)) return nullptr;
        block = &again;
      }
      Box box;
      if (!block->lines.empty()) {
        // Starts from the first line rather than zeros, which would hold the minimum at 0. Lines
        // spanning 100 to 140 and 90 to 150 give 90 to 150.
        box = {block->lines[0].left, block->lines[0].top, block->lines[0].right,
               block->lines[0].bottom};
        for (const Line& l : block->lines) {
          box.left = std::min(box.left, l.left);
          box.top = std::min(box.top, l.top);
          box.right = std::max(box.right, l.right);
          box.bottom = std::max(box.bottom, l.bottom);
        }
      }
      _regioninfo* region = MakeRegion(*block, box, codePage);
      if (!head) {
        head.reset(region);
      } else {
        *tail = region;
      }
      tail = &region->next;
    }
    return head.release();
  } catch (...) {
    return nullptr;
  }
}

void FreeSegRegions(_seg_regioninfo* list) {
  // The SegBlock goes with its node; deleting a null engineData does nothing.
  FreeChain(list, [](_seg_regioninfo* r) { delete SegOf(r); });
}

void FreeRegions(_regioninfo* list) {
  FreeChain(list, [](_regioninfo* r) {
    // Works from the inside out: a line's characters go before the line, and the lines before
    // their region. Characters own nothing further.
    FreeChain(r->first, [](ResultLine* l) { FreeChain(l->first, [](ResultChar*) {}); });
  });
}

_regioninfoeng* RecognizeEnglish(ReaderSet& readers, const unsigned char* bits, int width,
                                 int height, const _recblockeng* blocks) {
  try {
    if (bits == nullptr || width <= 0 || height <= 0) return nullptr;
    Reader* reader = readers.Get("eng");
    if (reader == nullptr) return nullptr;
    const PagePicture page(bits, width, height);
    if (page.get() == nullptr) return nullptr;
    std::unique_ptr<_regioninfoeng, EnglishDeleter> head;
    _regioninfoeng** tail = nullptr;
    for (const _recblockeng* b = blocks; b != nullptr; b = b->next) {
      Block block;
      if (!reader->ReadBlock(page, {b->left, b->top, b->right, b->bottom}, false, &block))
        return nullptr;
      auto* region = new _regioninfoeng{};
      // Linked before it is filled, so `head` frees a half-built region if a later step throws.
      if (!head) {
        head.reset(region);
      } else {
        *tail = region;
      }
      tail = &region->next;
      ResultLineEng** lineTail = &region->first;
      for (const Line& l : block.lines) {
        auto* line = new ResultLineEng{};
        *lineTail = line;
        lineTail = &line->next;
        ++region->lineCount;
        line->left = static_cast<int16_t>(l.left);
        line->top = static_cast<int16_t>(l.top);
        line->right = static_cast<int16_t>(l.right);
        line->bottom = static_cast<int16_t>(l.bottom);
        ResultWordEng** wordTail = &line->first;
        ResultWordEng* word = nullptr;
        ResultCharEng** charTail = nullptr;
        for (const Symbol& s : l.symbols) {
          // The null test opens a word for the first symbol even if it is not marked as a word
          // start; without it charTail would have nowhere to point. Four symbols with a start on
          // the third give two words of two characters.
          if (word == nullptr || s.wordStart) {
            word = new ResultWordEng{};
            *wordTail = word;
            wordTail = &word->next;
            ++line->wordCount;
            // The count already includes this word, so the first sees 1 and gets no space, and
            // later ones get one.
            word->spaces = line->wordCount > 1 ? 1 : 0;
            charTail = &word->first;
          }
          auto* c = new ResultCharEng{};
          *charTail = c;
          charTail = &c->next;
          ++word->charCount;
          uint16_t distances[3];
          c->candidateCount = static_cast<int16_t>(FillCodes(s, 0, true, c->codes, distances));
          c->distance = distances[0];
          c->distance2 = distances[1];
          c->distance3 = distances[2];
          c->left = static_cast<int16_t>(s.left);
          c->top = static_cast<int16_t>(s.top);
          c->right = static_cast<int16_t>(s.right);
          c->bottom = static_cast<int16_t>(s.bottom);
          c->flags = 'S';
        }
      }
    }
    return head.release();
  } catch (...) {
    return nullptr;
  }
}

void FreeEnglishRegions(_regioninfoeng* list) {
  FreeChain(list, [](_regioninfoeng* r) {
    FreeChain(r->first, [](ResultLineEng* l) {
      FreeChain(l->first, [](ResultWordEng* w) { FreeChain(w->first, [](ResultCharEng*) {}); });
    });
  });
}

}  // namespace tesslines
