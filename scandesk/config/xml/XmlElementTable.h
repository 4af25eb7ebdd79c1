// The element index of an XmlDocument: one record per element, kept in
// blocks of 65,536 records so that growing never moves a full block.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <type_traits>
#include <vector>

// Trivial, so that the table's blocks are allocated without being written;
// a record is zeroed (XmlElementRecord{}) when it is taken.
struct XmlElementRecord {
  enum Flags : uint32_t {
    kFirstChild = 1u << 0,  // the first child of its parent
    kUnended = 1u << 1,     // the start tag was never closed by an end tag
    kIllFormed = 1u << 2,   // record 0 only: the last parse met an error
  };

  int32_t start;   // offset of '<' in the text
  int32_t length;  // through the end tag (the start tag alone when there is none)
  uint32_t startTagLength;
  uint32_t endTagLength;  // 0 for an empty-tag or unended element
  uint32_t flags;
  int32_t parent;
  int32_t firstChild;   // 0: none
  int32_t nextSibling;  // 0: none
  // Of a first child: the last child of the parent; else the previous sibling.
  int32_t prevSibling;
};
static_assert(sizeof(XmlElementRecord) == 36);
static_assert(std::is_trivially_default_constructible_v<XmlElementRecord>);

class XmlElementTable {
 public:
  static constexpr size_t kBlockSize = 65536;

  XmlElementRecord& operator[](size_t i) { return blocks_[i / kBlockSize][i % kBlockSize]; }
  const XmlElementRecord& operator[](size_t i) const {
    return blocks_[i / kBlockSize][i % kBlockSize];
  }
  size_t Capacity() const { return capacity_; }
  // Makes room for at least `records` records.
  void Reserve(size_t records);
  // Frees every block.
  void Clear();

 private:
  // Full blocks hold kBlockSize records; the last may be shorter.
  std::vector<std::unique_ptr<XmlElementRecord[]>> blocks_;
  size_t lastBlockSize_ = 0;
  size_t capacity_ = 0;
};
