// SYLLA32: the Korean text-line recogniser. Its exports have C++ linkage,
// so the parameter types are part of the exported names.
//
// Dictionary: a double-array trie over the Hangul syllables of KS X 1001,
// read from and written to the dictionary file format (Dedodezar.db). A
// TrieDictCreator is either a reader (OpenTrieCreator, lookups) or a builder
// (OpenStore, CreateStates, CreateDict). Records and everything they own come
// from the process heap (malloc/free): DeleteTrieDictCreator frees the record.
#pragma once

#include <cstdint>

#include "records/linerecords.h"

#define SYLLA32_EXPORT __attribute__((visibility("default")))

// One cell of a trie: children lie at base + column of their letter.
struct __attribute__((packed)) TrieItem {
  uint16_t base;   // 0xFFFF: no children
  uint16_t check;  // parent cell; 0xFFFF for the root
  uint8_t flag;    // 1: has children and ends a word; 0xFF otherwise
  uint8_t reserved;
};
static_assert(sizeof(TrieItem) == 6);

// Builder-side transition list of one trie node (see TrieNodes.h).
struct TrieTransitionList;

// A keyword list: values and their count.
struct TrieKeywordList {
  int32_t* values;
  int32_t count;
};

struct TrieDictCreator {
  TrieTransitionList** nodeTable;  // builder: 65536 node slots
  uint16_t* letterColumns;         // 2350 entries, 0xFFFF for an unused letter
  int32_t stateCount;              // reader: cell count; builder: node count
  int32_t wordCount;
  int32_t* nodeWordOffsets;  // builder: per node, offset of the line ending there
  char* text;                // word list text
  int32_t textLength;
  char* textCursor;  // builder: read position in text
  char* textEnd;     // builder: end of text
  TrieItem* cells;   // reader: the main trie's cells
  TrieDictCreator* secondTrie;
  TrieKeywordList* keywordLists;
  int32_t keywordListCount;
  char* storePath;  // builder: the word list path
  char* dictPath;   // reader: the dictionary path
  char* image;      // reader: the whole file; letterColumns, cells, text and
                    // keyword values point into it
};

// Clears every field; 0, or -1 for a null record.
SYLLA32_EXPORT int InitTrieDictCreator(TrieDictCreator* dict);

// Reads a dictionary file in mode 0 (one trie) or 1 (text, two tries,
// keyword lists). 0 on success; -1 when the file cannot be read or is
// malformed (then no lookup finds anything).
SYLLA32_EXPORT int OpenTrieCreator(TrieDictCreator* dict, const char* path, int mode);
// Parses an image allocated with malloc; the record takes it over, also when
// it is refused (-1 for a malformed image).
SYLLA32_EXPORT int OpenTrieCreator(TrieDictCreator* dict, char* image, int size, int mode);
// Opens path1 in mode 1 and replaces its second trie by path2 opened in mode 0.
SYLLA32_EXPORT int OpenTrieCreator(TrieDictCreator* dict, const char* path1, const char* path2);

// 1 when the word (EUC-KR, `length` bytes) is in the main trie, else -1.
SYLLA32_EXPORT int IsWordTrieCreator(TrieDictCreator* dict, const char* word, int length);
// The same; on 1 and with a non-null item, stores the word's last cell there.
SYLLA32_EXPORT int IsWordTrieCreator(TrieDictCreator* dict, const char* word, int length,
                                     TrieItem** item);
// Reports no keyword indices: a positive count becomes 0; returns 0.
SYLLA32_EXPORT int IsWordWithKeyWordIndex(TrieDictCreator* dict, char* word, int length,
                                          int* indices, int& count);
// Releases everything the record owns, its second trie and the record.
SYLLA32_EXPORT int DeleteTrieDictCreator(TrieDictCreator* dict);

// Builder. OpenStore loads the word list (EUC-KR, one word per CR LF line,
// the first empty line ends it): 0, or -1 when it cannot be read.
SYLLA32_EXPORT int OpenStore(TrieDictCreator* dict, const char* wordListPath);
// Builds the node trie: 0, or -1 when memory runs out or the words need more
// than 65536 nodes.
SYLLA32_EXPORT int CreateStates(TrieDictCreator* dict);
// Writes the dictionary (mode 1 when secondTrie is set) through a temporary
// file renamed over dictPath: 1, or 0 when nothing was written.
SYLLA32_EXPORT int CreateDict(TrieDictCreator* dict, const char* dictPath);

// Re-decides the spaces between the words of a recognised result.
SYLLA32_EXPORT void KRWordSeg(_regioninfo* result);

// Recognition. image: the 1-bit page (set bits are ink, leftmost pixel in the
// top bit, rows of (width + 7) / 8 bytes from the top); regions: the line
// engine's segmentation, only read; dictFolder is joined with "Dedodezar.db"
// as it stands, so it ends with a separator; classifier: a glyphk handle the
// caller made. reserved is not read; progress and cancel may be null.
// progress receives each finished line's EUC-KR text, then "\n"; cancel is
// polled after each line, nonzero ending the call after the current region.
// Returns a new result chain for TQ_SYLLA32_FreeInfo, or null on failure.
SYLLA32_EXPORT _regioninfo* TQ_SYLLA32_RecogIdx(unsigned char* image, int width, int height,
                                                _seg_regioninfo* regions, int reserved, char* dictFolder,
                                                void* classifier, LineProgressProc progress,
                                                LineCancelProc cancel);
// The same walk without the word dictionary and without the post-pass.
SYLLA32_EXPORT _regioninfo* TQ_SYLLA32_RecogIdx_NODYNAMIC(unsigned char* image, int width, int height,
                                                          _seg_regioninfo* regions, int reserved,
                                                          char* dictFolder, void* classifier,
                                                          LineProgressProc progress, LineCancelProc cancel);
// Frees a result chain with its lines and characters; null is accepted.
SYLLA32_EXPORT void TQ_SYLLA32_FreeInfo(_regioninfo* regions);
// Accept their argument and do nothing.
SYLLA32_EXPORT void TQ_SYLLA32_EnableRTK(int);
SYLLA32_EXPORT void TQ_SYLLA32_EnableSplit2(int);
