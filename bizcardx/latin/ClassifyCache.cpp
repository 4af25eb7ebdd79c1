/*
 * Remembers classifier results in a small fixed table inside the run context, so that the same
 * cell need not be classified twice. Lookup and store build the same key from position, size and
 * signature, start at the slot its coordinate sum selects and step forward with wrap-around. Both
 * rely on the walk meeting a free slot before it could miss a stored key, which holds as long as
 * slots are freed all together by the clear. A full table takes no new entries.
 */
#include "ClassifyCache.h"

#include <cstring>

#include "PassState.h"

namespace {

struct Key {
  int32_t position;
  int32_t size;
  uint32_t signature;
  int start;
};

Key MakeKey(int16_t x, int16_t y, int16_t height, int16_t width, uint32_t signature) {
  Key k;
  // The low half takes y with its sign, so a negative y borrows from the x half: x 2 and y -1 give
  // 131071. Different pairs still give different values.
  k.position = static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint16_t>(x)) << 16) + y;
  k.size = static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint16_t>(height)) << 16) + width;
  k.signature = signature;
  // The sum may be negative; the start slot is its non-negative remainder.
  const int sum = height + width + x + y;
  // With 30 slots, a sum of 135 starts at slot 15 and a sum of -7 at slot 23.
  k.start = ((sum % kClassifyCacheSlots) + kClassifyCacheSlots) % kClassifyCacheSlots;
  return k;
}

bool Matches(const ClassifyCacheSlot& s, const Key& k) {
  return s.used == 1 && s.size == k.size && s.position == k.position && s.signature == k.signature;
}

}  // namespace

void Latin_ClassifyCacheClear(LatinRunContext& run) { std::memset(run.classifyCache, 0, sizeof run.classifyCache); }

int Latin_ClassifyCacheLookup(LatinRunContext& run, int16_t x, int16_t y, int16_t height, int16_t width,
                              uint32_t signature, uint16_t* codes, uint16_t* distances, uint16_t* attributes,
                              uint8_t* zoneBlock, int32_t* extra) {
  const Key k = MakeKey(x, y, height, width, signature);
  for (int i = 0, slot = k.start; i < kClassifyCacheSlots; ++i, slot = (slot + 1) % kClassifyCacheSlots) {
    const ClassifyCacheSlot& s = run.classifyCache[slot];
    if (Matches(s, k)) {
      std::memcpy(codes, s.codes, sizeof s.codes);
      std::memcpy(distances, s.distances, sizeof s.distances);
      std::memcpy(attributes, s.attributes, sizeof s.attributes);
      std::memcpy(zoneBlock, s.zoneBlock, sizeof s.zoneBlock);
      *extra = s.extra;
      return 0;
    }
    // Store would have used this free slot for the key, so nothing further along can match.
    if (s.used != 1) return 1;
  }
  return 1;
}

int Latin_ClassifyCacheStore(LatinRunContext& run, int16_t x, int16_t y, int16_t height, int16_t width,
                             uint32_t signature, const uint16_t* codes, const uint16_t* distances,
                             const uint16_t* attributes, const uint8_t* zoneBlock, int32_t extra) {
  const Key k = MakeKey(x, y, height, width, signature);
  for (int i = 0, slot = k.start; i < kClassifyCacheSlots; ++i, slot = (slot + 1) % kClassifyCacheSlots) {
    ClassifyCacheSlot& s = run.classifyCache[slot];
    if (Matches(s, k)) return 1;
    if (s.used != 1) {
      std::memcpy(s.codes, codes, sizeof s.codes);
      std::memcpy(s.distances, distances, sizeof s.distances);
      std::memcpy(s.attributes, attributes, sizeof s.attributes);
      std::memcpy(s.zoneBlock, zoneBlock, sizeof s.zoneBlock);
      s.extra = extra;
      s.signature = k.signature;
      s.position = k.position;
      s.size = k.size;
      s.used = 1;
      return 0;
    }
  }
  return 0;
}
