// The camera panel's open devices in arrival order. Element 0 is the active
// camera. Entries are found by the runtime's device index (the identity the
// removal reports), never by list position.
#pragma once

#include <optional>
#include <vector>

namespace capture {

class DeviceList {
 public:
  struct Entry {
    int index;   // the runtime's device index
    int handle;  // 0 when the device did not open
  };
  bool Contains(int index) const;
  void Append(int index, int handle) { entries_.push_back({index, handle}); }
  // Removes the entry of that device; its handle, or nothing when unknown.
  std::optional<int> Remove(int index);
  int Active() const { return entries_.empty() ? 0 : entries_.front().handle; }
  bool Empty() const { return entries_.empty(); }
  const std::vector<Entry>& entries() const { return entries_; }
  std::vector<Entry> TakeAll() {
    std::vector<Entry> out;
    out.swap(entries_);
    return out;
  }

 private:
  std::vector<Entry> entries_;
};

}  // namespace capture
