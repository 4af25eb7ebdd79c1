/*
 * Checks a model file and builds the handle that the matcher searches. The file is a 24-byte-field
 * header followed by tables laid end to end, whose sizes come from the header, so the header is
 * checked before any table is located. Multi-byte tables are then decoded into arrays of their
 * own, while the byte tables are used in place. The handle therefore has to keep the file image
 * for as long as its view is in use.
 */
#include "GlyphkModel.h"

#include <cstring>
#include <new>

namespace glyphk {
namespace {

// Assembles the value byte by byte, low byte first, so neither the alignment of p nor the byte
// order of the machine matters.
int16_t ReadI16(const uint8_t* p) { return static_cast<int16_t>(p[0] | (p[1] << 8)); }
int32_t ReadI32(const uint8_t* p) {
  return static_cast<int32_t>(static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
                              (static_cast<uint32_t>(p[2]) << 16) |
                              (static_cast<uint32_t>(p[3]) << 24));
}

}  // namespace

// Writes out only when every check has passed. The view holds pointers into file, which must
// outlive it or be moved along with it.
bool IndexModel(const std::vector<uint8_t>& file, ModelView* out) {
  if (file.size() < static_cast<size_t>(kHeaderSize)) return false;
  const uint8_t* p = file.data();
  ModelHeader h;
  h.leadCount = ReadI16(p + 0);
  h.leadWidth = ReadI16(p + 2);
  h.featureDim = ReadI16(p + 4);
  h.projDim = ReadI16(p + 6);
  h.reserved = ReadI16(p + 8);
  h.prototypeCount = ReadI16(p + 10);
  h.clusterCount = ReadI16(p + 12);
  h.clustersKept = ReadI16(p + 14);
  h.clusterSplit = ReadI16(p + 16);
  h.auxFlag = ReadI16(p + 18);
  h.reserved2 = ReadI32(p + 20);

  if (h.leadCount < 0 || h.leadWidth <= 0) return false;
  if (h.featureDim != kFeatureDim) return false;
  // The distance loops step through 8 values at a time without a remainder, so any other length
  // would read past the end of a vector.
  if (h.projDim < 8 || h.projDim > 64 || h.projDim % 8 != 0) return false;
  if (h.prototypeCount <= 0 || h.clusterCount <= 0) return false;
  // The matcher's fixed arrays are sized by this limit, and its lists need at least one slot.
  if (h.clustersKept <= 0 || h.clustersKept > kMaxClustersKept) return false;
  // A split at 0 or at the cluster count is allowed and leaves one group empty; searching that
  // group finds nothing.
  if (h.clusterSplit < 0 || h.clusterSplit > h.clusterCount) return false;

  const size_t P = static_cast<size_t>(h.prototypeCount);
  const size_t C = static_cast<size_t>(h.clusterCount);
  const size_t F = static_cast<size_t>(h.featureDim);
  const size_t D = static_cast<size_t>(h.projDim);
  size_t offset = kHeaderSize;
  // Compares with the bytes that remain instead of adding to the offset, so a huge size cannot
  // wrap around. A size of 0 gives a valid pointer, which lets a model with no lead entries pass.
  auto take = [&](size_t bytes) -> const uint8_t* {
    if (offset > file.size() || file.size() - offset < bytes) return nullptr;
    const uint8_t* at = p + offset;
    offset += bytes;
    return at;
  };
  ModelView v;
  v.header = h;
  const size_t leadBytes = static_cast<size_t>(h.leadCount) * static_cast<size_t>(h.leadWidth);
  if (!(v.lead = take(leadBytes))) return false;
  if (!(v.mean = take(F * 2))) return false;
  if (!(v.projection = take(D * F * 2))) return false;
  const uint8_t* prototypes = take(P * D);
  if (!prototypes) return false;
  v.prototypes = reinterpret_cast<const int8_t*>(prototypes);
  if (!(v.codes = take(P * 2))) return false;
  const uint8_t* centres = take(C * D);
  if (!centres) return false;
  v.centres = reinterpret_cast<const int8_t*>(centres);
  if (!(v.ends = take(C * 2))) return false;
  if (h.auxFlag != 0) {
    const uint8_t* aux = take(P);
    if (!aux) return false;
    v.aux = reinterpret_cast<const int8_t*>(aux);
  }
  // Cluster ends rise (equal ends make an empty cluster) and stay within P.
  int previous = 0;
  // The matcher uses these ends as indexes without checks of its own. Ends 3, 3, 7 pass and make
  // the second cluster empty; 3, 2 is refused.
  for (size_t c = 0; c < C; ++c) {
    const int end = ReadI16(v.ends + 2 * c);
    if (end < previous || end > h.prototypeCount) return false;
    previous = end;
  }
  *out = v;
  return true;
}

// Takes over the file image and returns a handle the caller owns, or nullptr when the file is
// refused or memory runs out.
GlyphkHandle* CreateHandle(std::vector<uint8_t> file) {
  ModelView view;
  if (!IndexModel(file, &view)) return nullptr;
  GlyphkHandle* handle = new (std::nothrow) GlyphkHandle;
  if (!handle) return nullptr;
  try {
    const ModelHeader& h = view.header;
    handle->mean.resize(h.featureDim);
    for (int i = 0; i < h.featureDim; ++i) handle->mean[i] = ReadI16(view.mean + 2 * i);
    const size_t n = static_cast<size_t>(h.projDim) * h.featureDim;
    handle->projection.resize(n);
    for (size_t i = 0; i < n; ++i) handle->projection[i] = ReadI16(view.projection + 2 * i);
    handle->codes.resize(h.prototypeCount);
    for (int i = 0; i < h.prototypeCount; ++i)
      handle->codes[i] = static_cast<uint16_t>(ReadI16(view.codes + 2 * i));
    handle->ends.resize(h.clusterCount);
    for (int i = 0; i < h.clusterCount; ++i) handle->ends[i] = ReadI16(view.ends + 2 * i);
  } catch (const std::bad_alloc&) {
    // The handle is still held by a plain pointer here, so a failed resize must free it by hand.
    delete handle;
    return nullptr;
  }
  // The view points into the file image; moving the vector keeps its buffer.
  handle->file = std::move(file);
  handle->view = view;
#if defined(__x86_64__) || defined(__i386__)
  // Set once per handle from the running processor; on other architectures the field keeps its
  // initial value.
  handle->packed = __builtin_cpu_supports("sse2") ? 1 : 0;
#endif
  return handle;
}

}  // namespace glyphk
