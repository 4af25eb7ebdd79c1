// Growth of the element index.
#include "config/xml/XmlElementTable.h"

#include <algorithm>
#include <cstring>

// Growth happens in two ways: a last block below 65,536 records is reallocated larger, then new
// blocks are appended until the request fits. From 100 records, a request for 70,000 first
// enlarges that block to 65,536 and then adds one of 4,464.
void XmlElementTable::Reserve(size_t records) {
  if (records <= capacity_) return;
  while (capacity_ < records) {
    if (!blocks_.empty() && lastBlockSize_ < kBlockSize) {
      // Only the last, partly filled block is reallocated.
      const size_t want = std::min(kBlockSize, lastBlockSize_ + (records - capacity_));
      auto grown = std::make_unique_for_overwrite<XmlElementRecord[]>(want);
      std::copy_n(blocks_.back().get(), lastBlockSize_, grown.get());
      // References into the old last block dangle from here on.
      blocks_.back() = std::move(grown);
      capacity_ += want - lastBlockSize_;
      lastBlockSize_ = want;
      continue;
    }
    const size_t want = std::min(kBlockSize, records - capacity_);
    if (blocks_.size() == blocks_.capacity()) blocks_.reserve(blocks_.size() * 2 + 4);
    blocks_.push_back(std::make_unique_for_overwrite<XmlElementRecord[]>(want));
    lastBlockSize_ = want;
    capacity_ += want;
  }
}

void XmlElementTable::Clear() {
  blocks_.clear();
  blocks_.shrink_to_fit();
  lastBlockSize_ = 0;
  capacity_ = 0;
}
