// A book-tree node's identity: the local time it was made, as
// "%04d-%02d-%02d %02d:%02d:%02d_%03d" with the milliseconds.
#pragma once

#include <string>

struct NodeClock {
  int year, month, day, hour, minute, second, millisecond;
};

// The local time now.
NodeClock ReadNodeClock();
// The text of the time with `extraMs` added to its milliseconds only (a
// category and its book made together differ by one; 999 + 1 gives 1000).
std::u16string FormatCreateTime(const NodeClock& clock, int extraMs = 0);
