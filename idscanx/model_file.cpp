/*
 * Reads and writes the model image and its companion list file. ParseModelImage walks the
 * length-prefixed sections, checks their sizes and the indices they hold, and returns views into
 * the caller's bytes without copying. LoadPrototypeLists reads its lists into vectors of their
 * own. Both fill a local result and hand it over after the last check, so a failed parse leaves no
 * partial data. The two writers produce the layouts that the readers expect.
 */
#include "model_file.h"

#include <cstdio>
#include <cstring>
#include <memory>

#include "idscanx/idscanx.h"
#include "win/regularfile.h"

namespace idscanx {
namespace {

// Assembled byte by byte, so the position need not be aligned.
uint32_t ReadU32(const uint8_t* p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
void PutU32(std::vector<uint8_t>& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(uint8_t(v >> (8 * i)));
}

// The bytes are reinterpreted in place, so they must be aligned for T; a trailing partial element
// is left out.
template <typename T>
std::span<const T> View(std::span<const uint8_t> bytes) {
  return {reinterpret_cast<const T*>(bytes.data()), bytes.size() / sizeof(T)};
}

constexpr uint8_t kSignature[4] = {0x67, 0x62, 0x64, 0x62};  // "gbdb"
constexpr uint8_t kListSignature[4] = {'g', 'b', 'l', 's'};

}  // namespace

int ParseModelImage(std::span<const uint8_t> image, ModelSections& out) {
  out = {};
  if (image.data() == nullptr || image.empty()) return -3;
  if (image.size() < 8 || std::memcmp(image.data(), kSignature, 4) != 0 ||
      ReadU32(image.data() + 4) == 0)
    return kErrWrongModel;

  std::array<std::span<const uint8_t>, kSectionCount> sec;
  size_t pos = 8;
  for (int s = 0; s < kSectionCount; ++s) {
    // The subtraction cannot wrap, because pos is held at or below the image size at the end of
    // each round.
    if (image.size() - pos < 4) return kErrWrongModel;
    size_t len = ReadU32(image.data() + pos);
    // The tenth section's length word is not trusted: its size is fixed.
    if (s == kSectionCount - 1) len = kPairStarts * 2;
    pos += 4;
    if (image.size() - pos < len) return kErrWrongModel;
    sec[size_t(s)] = image.subspan(pos, len);
    // A section of 5 bytes advances by 8. The cap after it allows the final section to end without
    // padding.
    pos += (len + 3) & ~size_t(3);
    if (pos > image.size()) pos = image.size();
  }

  const size_t protoBytes = sec[2].size();
  if (sec[0].size() != kClusters * 2 || sec[1].size() != size_t(kDims) * kRawFeatures * 2 ||
      protoBytes % kDims != 0 || protoBytes == 0 || protoBytes / kDims > 32767 ||
      sec[3].size() != protoBytes / kDims * 2 || sec[4].size() != size_t(kClusters) * kDims ||
      sec[5].size() != size_t(kNarrowSlots) * kDims || sec[6].size() != kNarrowSlots * 2 ||
      sec[7].size() != kClassCount * 2 || sec[8].size() % 2 != 0)
    return kErrWrongModel;

  ModelSections m;
  m.prototypeCount = int(protoBytes / kDims);
  m.clusterEnds = View<uint16_t>(sec[0]);
  m.projection = View<int16_t>(sec[1]);
  m.prototypes = sec[2];
  m.prototypeClass = View<int16_t>(sec[3]);
  m.centres = sec[4];
  m.narrow = sec[5];
  m.narrowClass = View<int16_t>(sec[6]);
  m.classCode = View<uint16_t>(sec[7]);
  m.successors = View<int16_t>(sec[8]);
  m.pairStart = View<uint16_t>(sec[9]);

  // What the searches index with must stay inside the image.
  uint16_t prev = 0;
  // Cluster ends may repeat, which marks an empty cluster, but must not fall or pass the prototype
  // count.
  for (uint16_t e : m.clusterEnds) {
    if (e < prev || e > m.prototypeCount) return kErrWrongModel;
    prev = e;
  }
  for (int16_t c : m.prototypeClass)
    if (c < 0 || c >= kClassCount) return kErrWrongModel;
  for (int16_t c : m.narrowClass)
    if (c < 0 || c >= kClassCount) return kErrWrongModel;
  const size_t n9 = m.successors.size();
  // The closing 0 guarantees that a walk from any accepted start meets a terminator inside the
  // section.
  if (n9 > 0 && m.successors[n9 - 1] != 0) return kErrWrongModel;
  for (uint16_t start : m.pairStart)
    if (start != 0 && start >= n9) return kErrWrongModel;

  out = m;
  return 0;
}

std::vector<uint8_t> WriteModelImage(const std::array<std::vector<uint8_t>, kSectionCount>& sections,
                                     uint32_t secondWord) {
  std::vector<uint8_t> out(kSignature, kSignature + 4);
  PutU32(out, secondWord);
  for (const auto& s : sections) {
    // The length is stored without padding: 5 bytes are announced as 5 and followed by three
    // zeros.
    PutU32(out, uint32_t(s.size()));
    out.insert(out.end(), s.begin(), s.end());
    while (out.size() % 4 != 0) out.push_back(0);
  }
  return out;
}

bool ReadWholeFile(const std::string& path, std::vector<uint8_t>& out) {
  return win::ReadRegularFile(path, &out);
}

int LoadPrototypeLists(const std::string& path, int prototypeCount, PrototypeLists& out) {
  std::vector<uint8_t> bytes;
  if (!ReadWholeFile(path, bytes)) return kErrModelFile;
  // An even size means that whole 16-bit values follow the four signature bytes.
  if (bytes.size() < 4 || std::memcmp(bytes.data(), kListSignature, 4) != 0 ||
      bytes.size() % 2 != 0)
    return kErrWrongModel;
  PrototypeLists lists;
  size_t pos = 4;
  for (auto& list : lists) {
    for (;;) {
      if (pos + 2 > bytes.size()) return kErrWrongModel;
      auto v = int16_t(uint16_t(bytes[pos] | bytes[pos + 1] << 8));
      pos += 2;
      // The -1 is stored in the list too, so readers can stop at it without knowing the length.
      list.push_back(v);
      if (v == -1) break;
      if (v < 0 || v >= prototypeCount) return kErrWrongModel;
    }
  }
  // Bytes left after the last list make the file wrong.
  if (pos != bytes.size()) return kErrWrongModel;
  out = std::move(lists);
  return 0;
}

std::vector<uint8_t> WritePrototypeLists(const PrototypeLists& lists) {
  std::vector<uint8_t> out(kListSignature, kListSignature + 4);
  for (const auto& list : lists) {
    for (int16_t v : list) {
      // Stopping at the first -1 and writing the terminator separately gives the same bytes
      // whether or not the list carries its own.
      if (v == -1) break;
      out.push_back(uint8_t(v));
      out.push_back(uint8_t(uint16_t(v) >> 8));
    }
    out.push_back(0xFF);
    out.push_back(0xFF);
  }
  return out;
}

}  // namespace idscanx
