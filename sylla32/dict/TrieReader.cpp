// Reader side of the dictionary: opening a file image in place, the word
// lookups and releasing a record (reader or builder).
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "dict/TrieFile.h"
#include "dict/TrieNodes.h"
#include "sylla32/sylla32.h"
#include "win/regularfile.h"

using namespace sylla32;

namespace {

// Returns a malloc'd copy, since the record releases its strings with std::free; null gives null.
char* CopyString(const char* s) {
  if (s == nullptr) return nullptr;
  const size_t n = std::strlen(s) + 1;
  auto* copy = static_cast<char*>(std::malloc(n));
  if (copy != nullptr) std::memcpy(copy, s, n);
  return copy;
}

// Sets up a reader record on the trie block at image[pos, size); moves pos
// past it. False when the block does not fit in the image.
bool ParseTrieBlock(TrieDictCreator* dict, char* image, int64_t size, int64_t& pos) {
  if (size - pos < kTrieBlockHeader) return false;
  const int32_t cellCount = ReadLe32(image + pos + kColumnMapBytes);
  // The count is compared with the cells that fit: 20 bytes after the header hold 3 whole cells,
  // so a count of 4 is refused.
  if (cellCount < 0 || (size - pos - kTrieBlockHeader) / kCellBytes < cellCount) return false;
  // Only pointers into the image are set, nothing is copied, so the record must not outlive the
  // image. After a text of odd length the map starts at an odd address, which is why Lookup reads
  // it bytewise.
  dict->letterColumns = reinterpret_cast<uint16_t*>(image + pos);
  dict->stateCount = cellCount;
  dict->cells = reinterpret_cast<TrieItem*>(image + pos + kTrieBlockHeader);
  pos += kTrieBlockHeader + kCellBytes * cellCount;
  return true;
}

// Drops what an earlier open left in a reader record.
void ReleaseReader(TrieDictCreator* dict) {
  // Only the records and arrays made while parsing are freed. Columns, cells, text and keyword
  // values lie inside the image and are just nulled along with it.
  if (dict->secondTrie != nullptr) DeleteTrieDictCreator(dict->secondTrie);
  std::free(dict->keywordLists);
  std::free(dict->image);
  dict->secondTrie = nullptr;
  dict->keywordLists = nullptr;
  dict->keywordListCount = 0;
  dict->image = nullptr;
  dict->letterColumns = nullptr;
  dict->cells = nullptr;
  dict->stateCount = 0;
  dict->text = nullptr;
  dict->textLength = 0;
  dict->wordCount = 0;
}

// Every count is checked against the image before anything points into it;
// a refused image leaves the record finding nothing.
bool ParseImage(TrieDictCreator* dict, char* image, int64_t size, int mode) {
  int64_t pos = 0;
  if (mode == 1) {
    if (size < 8) return false;
    // The word count and the text length take 8 bytes. With a text of 5 bytes the first trie block
    // starts at 13.
    const int32_t textLength = ReadLe32(image + 4);
    if (textLength < 0 || size - 8 < textLength) return false;
    dict->wordCount = ReadLe32(image);
    dict->textLength = textLength;
    dict->text = image + 8;
    pos = 8 + int64_t{textLength};
  }
  if (!ParseTrieBlock(dict, image, size, pos)) return false;
  if (mode != 1) return true;

  auto* second = static_cast<TrieDictCreator*>(std::malloc(sizeof(TrieDictCreator)));
  if (second == nullptr) return false;
  InitTrieDictCreator(second);
  // Attached before it is parsed, so that a failure further down lets ReleaseReader in OpenImage
  // find and free it.
  dict->secondTrie = second;
  if (!ParseTrieBlock(second, image, size, pos)) return false;

  if (size - pos < 4) return false;
  const int32_t listCount = ReadLe32(image + pos);
  pos += 4;
  // Each list takes at least the 4 bytes of its length, so this check also keeps the allocation
  // below in proportion to the file.
  if (listCount < 0 || (size - pos) / 4 < listCount) return false;
  dict->keywordListCount = listCount;
  if (listCount == 0) return true;
  dict->keywordLists =
      static_cast<TrieKeywordList*>(std::calloc(static_cast<size_t>(listCount), sizeof(TrieKeywordList)));
  if (dict->keywordLists == nullptr) return false;
  for (int32_t i = 0; i < listCount; ++i) {
    if (size - pos < 4) return false;
    const int32_t n = ReadLe32(image + pos);
    pos += 4;
    if (n < 0 || (size - pos) / 4 < n) return false;
    dict->keywordLists[i].count = n;
    if (n > 0) {
      dict->keywordLists[i].values = reinterpret_cast<int32_t*>(image + pos);
      pos += 4 * int64_t{n};
    }
  }
  return true;
}

// Takes over the image on success and on failure alike. It must be malloc'd and must not be the
// image the record already holds, because that one is freed first.
int OpenImage(TrieDictCreator* dict, char* image, int64_t size, int mode) {
  ReleaseReader(dict);
  dict->image = image;
  if (image != nullptr && size >= 0 && ParseImage(dict, image, size, mode)) return 0;
  // Keep the image (the record owns it) but nothing that points into it.
  dict->image = nullptr;
  ReleaseReader(dict);
  dict->image = image;
  return -1;
}

// Follows the letters from cell to cell: the next cell is column + base, and its check must name
// the cell just left. From the root, column 4 leads to 1 + 4 = 5, which counts only if its check
// is 0. Returns -1 for a word that is not found.
int Lookup(const TrieDictCreator* dict, const char* word, int length, TrieItem** item) {
  if (dict == nullptr || word == nullptr || dict->cells == nullptr) return -1;
  const auto* bytes = reinterpret_cast<const unsigned char*>(word);
  const auto* columns = reinterpret_cast<const char*>(dict->letterColumns);
  const int cellCount = dict->stateCount;
  int prev = 0;
  int base = 1;
  int state = 0;
  int consumed = 0;
  while (consumed < length) {
    int taken = 1;
    const int letter = NextTrieLetter(bytes + consumed, length - consumed, taken);
    consumed += taken;
    // Skipped letters do not move the state, so a word gives the same result with and without
    // them.
    if (letter < 0 || letter >= kTrieLetterCount) continue;
    const uint16_t column = ReadLe16(columns + 2 * letter);
    if (column == kNoColumn) return -1;
    state = column + base;
    // Going on from a leaf adds its base 0xFFFF, which leads past the end or to a cell with
    // another parent, so longer words fail.
    if (state >= cellCount) return -1;
    const TrieItem& cell = dict->cells[state];
    if (cell.check != prev) return -1;
    prev = state;
    base = cell.base;
  }
  if (state >= cellCount) return -1;
  TrieItem& cell = dict->cells[state];
  // An unused cell is all zero, and its check of 0 looks like a child of the root. It is turned
  // away here, having neither flag 1 nor a leaf's base.
  if (cell.flag != 1 && cell.base != 0xFFFF) return -1;
  // The pointer leads into the image and is good only until the record is opened again or deleted.
  if (item != nullptr) *item = &cell;
  if (cell.flag == 1 || cell.flag == 0xFF) return 1;
  return static_cast<int8_t>(cell.flag);
}

}  // namespace

int InitTrieDictCreator(TrieDictCreator* dict) try {
  if (dict == nullptr) return -1;
  // The open calls free what the fields point to, so a new record must pass through here first.
  std::memset(dict, 0, sizeof(*dict));
  return 0;
} catch (...) {
  return -1;
}

int OpenTrieCreator(TrieDictCreator* dict, const char* path, int mode) try {
  if (dict == nullptr || path == nullptr) return -1;
  std::free(dict->dictPath);
  dict->dictPath = CopyString(path);
  std::vector<uint8_t> file;
  char* image = nullptr;
  if (win::ReadRegularFile(path, &file, 0x7FFFFFFF)) {
    // The image must come from malloc because the record frees it. An empty file still gets one
    // byte, so it counts as read and is then refused for its size.
    image = static_cast<char*>(std::malloc(file.empty() ? 1 : file.size()));
    if (image != nullptr && !file.empty()) std::memcpy(image, file.data(), file.size());
  }
  if (image == nullptr) {
    // An unreadable file also drops the dictionary opened before; lookups then find nothing.
    ReleaseReader(dict);
    return -1;
  }
  const long size = static_cast<long>(file.size());
  return OpenImage(dict, image, size, mode);
} catch (...) {
  return -1;
}

// The image belongs to this call from the start, so it is freed even when there is no record to
// keep it.
int OpenTrieCreator(TrieDictCreator* dict, char* image, int size, int mode) try {
  if (dict == nullptr) {
    std::free(image);
    return -1;
  }
  return OpenImage(dict, image, size, mode);
} catch (...) {
  return -1;
}

int OpenTrieCreator(TrieDictCreator* dict, const char* path1, const char* path2) try {
  if (OpenTrieCreator(dict, path1, 1) != 0) return -1;
  // The first file brings a second trie of its own, which is replaced by the one from path2.
  // Deleting it leaves the first image alone, as its cells mark it as a reader.
  if (dict->secondTrie != nullptr) DeleteTrieDictCreator(dict->secondTrie);
  dict->secondTrie = static_cast<TrieDictCreator*>(std::malloc(sizeof(TrieDictCreator)));
  if (dict->secondTrie == nullptr) return -1;
  InitTrieDictCreator(dict->secondTrie);
  return OpenTrieCreator(dict->secondTrie, path2, 0);
} catch (...) {
  return -1;
}

int IsWordTrieCreator(TrieDictCreator* dict, const char* word, int length) try {
  return Lookup(dict, word, length, nullptr);
} catch (...) {
  return -1;
}

int IsWordTrieCreator(TrieDictCreator* dict, const char* word, int length, TrieItem** item) try {
  return Lookup(dict, word, length, item);
} catch (...) {
  return -1;
}

int IsWordWithKeyWordIndex(TrieDictCreator* dict, char* word, int length, int* indices,
                           int& count) try {
  if (count > 0) count = 0;
  return 0;
} catch (...) {
  return -1;
}

// Frees the record itself too, so it must have been allocated with malloc and may not be used
// afterwards.
int DeleteTrieDictCreator(TrieDictCreator* dict) try {
  if (dict == nullptr) return -1;
  if (dict->nodeTable != nullptr) {
    for (int i = 0; i < kTrieMaxNodes; ++i) {
      if (dict->nodeTable[i] != nullptr) {
        std::free(dict->nodeTable[i]->items);
        std::free(dict->nodeTable[i]);
      }
    }
    std::free(dict->nodeTable);
  }
  if (dict->secondTrie != nullptr) DeleteTrieDictCreator(dict->secondTrie);
  // A reader (cells set) has its columns, text and keyword values inside a
  // file image, its own or its parent's; a builder owns them.
  if (dict->cells == nullptr) {
    // A refused reader also comes here without cells, but OpenImage has nulled its columns, text
    // and keyword lists, so nothing inside its image is freed.
    std::free(dict->letterColumns);
    std::free(dict->text);
    if (dict->keywordLists != nullptr) {
      for (int i = 0; i < kTrieLetterCount; ++i) std::free(dict->keywordLists[i].values);
    }
  }
  std::free(dict->keywordLists);
  std::free(dict->nodeWordOffsets);
  std::free(dict->storePath);
  std::free(dict->dictPath);
  std::free(dict->image);
  std::free(dict);
  return 0;
} catch (...) {
  return -1;
}
