// Builder side of the dictionary: loading a word list, building the letter
// trie in memory and laying it out as a double array in a dictionary file.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

#include "dict/TrieFile.h"
#include "dict/TrieNodes.h"
#include "sylla32/sylla32.h"
#include "win/atomicfile.h"
#include "win/regularfile.h"

using namespace sylla32;

namespace {

// The size includes the closing zero, so the longest line that is accepted has 255 bytes.
constexpr int kLineBufferSize = 256;

// Next word-list line into buf (zero-ended). Lines end with CR LF or at the
// end of the text; a line too long for the buffer is skipped whole rather
// than cut into another word. False when the text is used up or the line is
// empty (the list ends there).
bool ReadLine(TrieDictCreator* dict, char (&buf)[kLineBufferSize], int& length, int& offset) {
  for (;;) {
    char* cursor = dict->textCursor;
    char* end = dict->textEnd;
    if (cursor == nullptr || cursor >= end) return false;
    // The offset counts bytes from the start of the text; CreateStates stores it as the place of
    // the word when a second trie is attached.
    offset = static_cast<int>(cursor - dict->text);
    char* lineEnd = cursor;
    while (lineEnd < end && !(lineEnd[0] == '\r' && lineEnd + 1 < end && lineEnd[1] == '\n')) ++lineEnd;
    // The cursor moves on before the length check, so that the continue below goes to the next
    // line instead of meeting the same one again. A lone LF does not end a line.
    dict->textCursor = lineEnd < end ? lineEnd + 2 : end;
    const int64_t n = lineEnd - cursor;
    if (n >= kLineBufferSize) continue;
    std::memcpy(buf, cursor, static_cast<size_t>(n));
    buf[n] = 0;
    length = static_cast<int>(n);
    return length > 0;
  }
}

// Frees the transition lists before the table that points to them. The pointers are nulled so that
// a repeated call or a later DeleteTrieDictCreator does not free them twice; the keyword lists are
// left alone.
void ReleaseStates(TrieDictCreator* dict) {
  if (dict->nodeTable != nullptr) {
    for (int i = 0; i < kTrieMaxNodes; ++i) {
      if (dict->nodeTable[i] != nullptr) {
        std::free(dict->nodeTable[i]->items);
        std::free(dict->nodeTable[i]);
      }
    }
  }
  std::free(dict->nodeTable);
  std::free(dict->nodeWordOffsets);
  std::free(dict->letterColumns);
  dict->nodeTable = nullptr;
  dict->nodeWordOffsets = nullptr;
  dict->letterColumns = nullptr;
}

// Index of the transition on `column` in the sorted list, or the negative
// insertion place minus one.
int FindTransition(const TrieTransitionList& list, const uint16_t* columns, int column) {
  // The order is by column, not by letter. A column never changes once given, so the lists stay
  // sorted while new letters turn up. With columns 0, 3, 5 and a search for 4, lo ends at 2 and
  // the result is -3, which the caller turns back into place 2.
  int lo = 0;
  int hi = list.count - 1;
  while (lo <= hi) {
    const int mid = (lo + hi) / 2;
    const int c = columns[list.items[mid].letter];
    if (c == column) return mid;
    if (c < column) lo = mid + 1;
    else hi = mid - 1;
  }
  return -lo - 1;
}

// Creates the list on the first transition of a node and grows it by one entry each time. `place`
// must come from FindTransition, or the sorting breaks.
bool InsertTransition(TrieTransitionList*& list, int place, TrieTransition t) {
  if (list == nullptr) {
    list = static_cast<TrieTransitionList*>(std::calloc(1, sizeof(TrieTransitionList)));
    if (list == nullptr) return false;
  }
  auto* items = static_cast<TrieTransition*>(
      std::realloc(list->items, sizeof(TrieTransition) * static_cast<size_t>(list->count + 1)));
  // After a failed realloc the old block is still valid and still held by the list, so it gets
  // released with the other states.
  if (items == nullptr) return false;
  std::memmove(items + place + 1, items + place, sizeof(TrieTransition) * static_cast<size_t>(list->count - place));
  items[place] = t;
  list->items = items;
  ++list->count;
  return true;
}

// Collects the whole file in memory, low byte first whatever the host, so that CreateDict can
// still give up before it touches the disk.
class Writer {
 public:
  void U16(uint16_t v) {
    bytes_.push_back(static_cast<unsigned char>(v));
    bytes_.push_back(static_cast<unsigned char>(v >> 8));
  }
  void I32(int32_t v) {
    const auto u = static_cast<uint32_t>(v);
    for (int s = 0; s < 32; s += 8) bytes_.push_back(static_cast<unsigned char>(u >> s));
  }
  void Bytes(const void* p, size_t n) {
    const auto* b = static_cast<const unsigned char*>(p);
    bytes_.insert(bytes_.end(), b, b + n);
  }
  // The fields go out one by one, which makes exactly the 6 bytes per cell that the reader counts
  // with.
  void Cell(const TrieItem& c) {
    U16(c.base);
    U16(c.check);
    bytes_.push_back(c.flag);
    bytes_.push_back(c.reserved);
  }
  const std::vector<unsigned char>& bytes() const { return bytes_; }

 private:
  std::vector<unsigned char> bytes_;
};

// A node whose own cell is already taken but whose children are not placed yet: `cell` is its
// index in the double array, `node` its index in nodeTable, and wordEnd comes from the transition
// that led to it.
struct QueueEntry {
  int cell;
  int node;
  int wordEnd;
};

// The nodes still to place, largest transition count first; among equal
// counts the latest entry comes first.
class BuildQueue {
 public:
  // A node can have up to kTrieLetterCount transitions, so one more bucket is needed. Bucket 0
  // stays empty, since only nodes with children are pushed and Pop reads top_ == 0 as the end.
  BuildQueue() : buckets_(kTrieLetterCount + 1) {}
  void Push(QueueEntry e, int transitions) {
    buckets_[transitions].push_back(e);
    if (transitions > top_) top_ = transitions;
  }
  bool Pop(QueueEntry& e) {
    while (top_ > 0 && buckets_[top_].empty()) --top_;
    if (top_ == 0) return false;
    e = buckets_[top_].back();
    buckets_[top_].pop_back();
    return true;
  }

 private:
  std::vector<std::vector<QueueEntry>> buckets_;
  int top_ = 0;
};

// Places the node trie in a double array; false when a base or a parent
// cell would not fit the 16-bit cell fields.
bool PlaceCells(const TrieDictCreator* dict, std::vector<TrieItem>& cells, int& cellCount) {
  const uint16_t* columns = dict->letterColumns;
  // A base of 0 marks a free cell. Four cells per node is only a first size; the loop below
  // enlarges it when needed.
  cells.assign(static_cast<size_t>(4) * static_cast<size_t>(dict->stateCount > 0 ? dict->stateCount : 1),
               TrieItem{0, 0, 0, 0});
  cells[0].base = 0xFFFF;
  cells[0].check = 0xFFFF;
  const TrieTransitionList* root = dict->nodeTable != nullptr ? dict->nodeTable[0] : nullptr;
  if (root == nullptr || root->count == 0) {
    // No words: the root alone, where no lookup succeeds.
    cells[0].base = 1;
    cells[0].flag = 0xFF;
    cellCount = 1;
    return true;
  }
  // Bases start at 1, so no child can land on the root's cell 0. The root is placed first into an
  // empty array and therefore gets base 1, the value Lookup starts with.
  int minBase = 1;
  int maxUsed = 0;
  BuildQueue queue;
  QueueEntry cur{0, 0, 0};
  do {
    const TrieTransitionList& list = *dict->nodeTable[cur.node];
    // The list is sorted by column, so its last entry reaches furthest. All cells above maxUsed
    // are free, so the search stops at base maxUsed + 1 at the latest, and the size check covers
    // that base plus lastCol.
    const int lastCol = columns[list.items[list.count - 1].letter];
    if (static_cast<size_t>(lastCol + maxUsed + 1) >= cells.size())
      cells.resize(static_cast<size_t>(lastCol + maxUsed + 129), TrieItem{0, 0, 0, 0});
    int b = minBase;
    // Tries each base until all children fall on free cells, starting over with the first child
    // after a clash. For columns 0 and 2 with cells 1 and 4 taken, base 1 fails on cell 1, base 2
    // fails on cell 4, and base 3 takes cells 3 and 5.
    for (int i = 0; i < list.count;) {
      if (cells[static_cast<size_t>(b + columns[list.items[i].letter])].base != 0) {
        ++b;
        i = 0;
      } else {
        ++i;
      }
    }
    // 0xFFFF is the base of a leaf, so no inner node may get it, and a parent's index has to fit
    // the 16-bit check field.
    if (b >= 0xFFFF || cur.cell >= 0xFFFF) return false;
    cells[cur.cell].base = static_cast<uint16_t>(b);
    // Flag 1 marks a word that ends at a node with children. Leaves are not queued and keep base
    // 0xFFFF, which Lookup accepts as a word by itself.
    cells[cur.cell].flag = cur.wordEnd ? 1 : 0xFF;
    // When a search took 300 steps or more, later ones start 3 cells further on. That shortens
    // them but may leave a few free cells unused.
    if (b - minBase >= 300) minBase += 3;
    for (int i = 0; i < list.count; ++i) {
      const TrieTransition& t = list.items[i];
      const int target = b + columns[t.letter];
      // The nonzero base reserves the cell at once, before nodes placed in between can take it;
      // the real base follows when the child is popped. A child on column 4 of the root lands in
      // cell 1 + 4 = 5 with check 0.
      cells[target] = TrieItem{0xFFFF, static_cast<uint16_t>(cur.cell), 0xFF, 0};
      const TrieTransitionList* child = dict->nodeTable[t.node];
      if (child != nullptr && child->count > 0) queue.Push({target, t.node, t.wordEnd}, child->count);
    }
    if (lastCol + b > maxUsed) maxUsed = lastCol + b;
  } while (queue.Pop(cur));
  cellCount = maxUsed + 1;
  return true;
}

void WriteSecondTrie(Writer& out, const TrieDictCreator* second) {
  // The map may lie inside a file image behind a text of odd length, so it is read bytewise
  // instead of as uint16_t.
  const auto* columns = reinterpret_cast<const char*>(second->letterColumns);
  for (int i = 0; i < kTrieLetterCount; ++i) out.U16(columns != nullptr ? ReadLe16(columns + 2 * i) : kNoColumn);
  // Only a reader record has cells; in a builder stateCount counts nodes. Without cells a count of
  // 0 is written, which still makes a complete block.
  const int32_t count = second->cells != nullptr ? second->stateCount : 0;
  out.I32(count);
  if (count > 0) out.Bytes(second->cells, static_cast<size_t>(count) * kCellBytes);
}

// Writes the number of lists, then for each list its length and values, the order ParseImage
// reads. More than kTrieLetterCount lists are refused, as that is the number CreateStates
// allocates.
bool WriteKeywordLists(Writer& out, const TrieDictCreator* dict) {
  const int32_t k = dict->keywordListCount;
  if (k < 0 || k > kTrieLetterCount || (k > 0 && dict->keywordLists == nullptr)) return false;
  out.I32(k);
  for (int32_t i = 0; i < k; ++i) {
    const TrieKeywordList& list = dict->keywordLists[i];
    const int32_t n = list.count > 0 ? list.count : 0;
    if (n > 0 && list.values == nullptr) return false;
    out.I32(n);
    for (int32_t j = 0; j < n; ++j) out.I32(list.values[j]);
  }
  return true;
}

}  // namespace

int OpenStore(TrieDictCreator* dict, const char* wordListPath) try {
  if (dict == nullptr || wordListPath == nullptr) return -1;
  char* path = static_cast<char*>(std::malloc(std::strlen(wordListPath) + 1));
  if (path == nullptr) return -1;
  std::strcpy(path, wordListPath);
  std::free(dict->storePath);
  dict->storePath = path;

  std::FILE* file = win::OpenRegularFile(wordListPath);
  if (file == nullptr) return -1;
  long size = -1;
  if (std::fseek(file, 0, SEEK_END) == 0) size = std::ftell(file);
  // The length is kept in an int32_t, so a larger file is refused here.
  if (size < 0 || size > 0x7FFFFFFF || std::fseek(file, 0, SEEK_SET) != 0) {
    std::fclose(file);
    return -1;
  }
  if (size == 0) {
    std::fclose(file);
    return 0;
  }
  char* text = static_cast<char*>(std::malloc(static_cast<size_t>(size)));
  const bool read = text != nullptr && std::fread(text, 1, static_cast<size_t>(size), file) == static_cast<size_t>(size);
  std::fclose(file);
  if (!read) {
    std::free(text);
    return -1;
  }
  // The old text goes only after the new one has been read completely, so a failed read leaves the
  // earlier list usable.
  std::free(dict->text);
  dict->text = text;
  dict->textLength = static_cast<int32_t>(size);
  // CreateStates moves this cursor and does not rewind it; OpenStore has to run again before the
  // same list can be read a second time.
  dict->textCursor = text;
  dict->textEnd = text + size;
  return 0;
} catch (...) {
  return -1;
}

int CreateStates(TrieDictCreator* dict) try {
  // A reader record (cells set) points into its file image and stays read-only.
  if (dict == nullptr || dict->cells != nullptr) return -1;
  ReleaseStates(dict);
  // An attached second trie selects mode 1, so it must be there before this call: word offsets are
  // recorded and room for the keyword lists is made only then.
  const bool mode1 = dict->secondTrie != nullptr;
  dict->nodeTable = static_cast<TrieTransitionList**>(std::calloc(kTrieMaxNodes, sizeof(TrieTransitionList*)));
  dict->nodeWordOffsets = static_cast<int32_t*>(std::calloc(kTrieMaxNodes, sizeof(int32_t)));
  if (mode1 && dict->keywordLists == nullptr)
    dict->keywordLists = static_cast<TrieKeywordList*>(std::calloc(kTrieLetterCount, sizeof(TrieKeywordList)));
  dict->letterColumns = static_cast<uint16_t*>(std::malloc(sizeof(uint16_t) * kTrieLetterCount));
  if (dict->nodeTable == nullptr || dict->nodeWordOffsets == nullptr || dict->letterColumns == nullptr ||
      (mode1 && dict->keywordLists == nullptr))
    return -1;
  for (int i = 0; i < kTrieLetterCount; ++i) dict->letterColumns[i] = kNoColumn;
  dict->wordCount = 0;
  int nextNode = 1;
  // Letters get columns in order of first appearance. Columns in use therefore stay dense from 0,
  // which keeps the double array short.
  int nextColumn = 0;
  uint16_t* columns = dict->letterColumns;

  char line[kLineBufferSize];
  int length = 0;
  int offset = 0;
  while (ReadLine(dict, line, length, offset)) {
    ++dict->wordCount;
    const int wordOffset = mode1 ? offset : 0;
    const auto* bytes = reinterpret_cast<const unsigned char*>(line);
    int node = 0;
    for (int pos = 0; pos < length;) {
      int taken = 1;
      const int letter = NextTrieLetter(bytes + pos, length - pos, taken);
      pos += taken;
      if (letter < 0) continue;
      const bool last = pos >= length;
      if (columns[letter] == kNoColumn) columns[letter] = static_cast<uint16_t>(nextColumn++);
      // A reference to the table slot, so that InsertTransition can put a new list there for a
      // node that had none. The table itself never moves.
      TrieTransitionList*& list = dict->nodeTable[node];
      const int found = list != nullptr ? FindTransition(*list, columns, columns[letter]) : -1;
      if (found >= 0) {
        TrieTransition& t = list->items[found];
        // A word that is the beginning of an earlier one adds no node: after "abc", the word "ab"
        // only sets wordEnd on the transition for b. A repeated word replaces the stored offset
        // with its own.
        if (last) {
          t.wordEnd = 1;
          dict->nodeWordOffsets[t.node] = wordOffset;
        }
        node = t.node;
        continue;
      }
      // Node numbers are stored in 16 bits, so 65535 is the last usable one.
      if (nextNode >= kTrieMaxNodes) {
        dict->stateCount = nextNode;
        return -1;
      }
      const TrieTransition t{static_cast<uint16_t>(letter), static_cast<uint16_t>(last ? 1 : 0),
                             static_cast<uint16_t>(nextNode)};
      // The place is -found - 1; for a node without a list, found is -1 and the place is 0.
      if (!InsertTransition(list, -found - 1, t)) {
        dict->stateCount = nextNode;
        return -1;
      }
      if (last) dict->nodeWordOffsets[nextNode] = wordOffset;
      node = nextNode++;
    }
  }
  dict->stateCount = nextNode;
  return 0;
} catch (...) {
  return -1;
}

// Needs a finished CreateStates. Unlike the other calls it returns 1 for success and 0 for
// failure, and since the file is written as the last step, a refused trie leaves dictPath
// untouched.
int CreateDict(TrieDictCreator* dict, const char* dictPath) try {
  if (dict == nullptr || dictPath == nullptr || dict->cells != nullptr || dict->letterColumns == nullptr ||
      dict->nodeTable == nullptr)
    return 0;
  try {
    const bool mode1 = dict->secondTrie != nullptr;
    Writer out;
    // ParseImage expects these two counts and the text in front of the first block when it is
    // opened with mode 1.
    if (mode1) {
      out.I32(dict->wordCount);
      out.I32(dict->textLength);
      if (dict->textLength > 0) out.Bytes(dict->text, static_cast<size_t>(dict->textLength));
    }
    for (int i = 0; i < kTrieLetterCount; ++i) out.U16(dict->letterColumns[i]);
    std::vector<TrieItem> cells;
    int cellCount = 0;
    if (!PlaceCells(dict, cells, cellCount)) return 0;
    out.I32(cellCount);
    for (int i = 0; i < cellCount; ++i) out.Cell(cells[static_cast<size_t>(i)]);
    if (mode1) {
      WriteSecondTrie(out, dict->secondTrie);
      if (!WriteKeywordLists(out, dict)) return 0;
    }
    const auto& bytes = out.bytes();
    return win::WriteFileAtomically(dictPath, bytes.data(), bytes.size()).ok ? 1 : 0;
  } catch (const std::bad_alloc&) {
    return 0;
  }
} catch (...) {
  return 0;
}
