/*
 * Turns a Latin model held in memory into the bytes of its file, and makes a small starter model.
 * The serialiser works out the whole size first, then a writer fills zeroed storage front to back.
 * The size formula and the sequence of writes must therefore change together.
 */
#include "ModelFormat.h"

#include <cstring>

namespace {

size_t Pad4(size_t n) { return (n + 3) & ~size_t{3}; }

// Writes into storage sized beforehand.
class Writer {
 public:
  explicit Writer(size_t size) : out_(size, 0) {}
  void U32(uint32_t v) {
    for (int i = 0; i < 4; ++i) out_[at_++] = static_cast<uint8_t>(v >> (8 * i));
  }
  void U16(uint16_t v) {
    out_[at_++] = static_cast<uint8_t>(v & 0xFF);
    out_[at_++] = static_cast<uint8_t>(v >> 8);
  }
  void Bytes(const void* data, size_t n) {
    // An empty vector may hand over a null pointer, which memcpy must not get even for zero bytes.
    if (n > 0) std::memcpy(out_.data() + at_, data, n);
    at_ += n;
  }
  // Skipped bytes stay zero from the constructor.
  void Align4() { at_ = Pad4(at_); }
  std::vector<uint8_t> Take() { return std::move(out_); }

 private:
  std::vector<uint8_t> out_;
  size_t at_ = 0;
};

}  // namespace

std::vector<uint8_t> SerialiseLatinModel(const LatinModelData& m) {
  const size_t n = m.prototypes.size(), c = m.centres.size();
  // Only the prototype count is written for codes and info, so both need one entry per prototype.
  const size_t size = 4 + Pad4(m.name.size()) + 4 + 64 * n + Pad4(m.codes.size()) + 4 * m.info.size() + 4 +
                      64 * c + 4 * m.clusterEnds.size() + 4 + 2 * m.shortlist.size();
  Writer w(size);
  w.U32(static_cast<uint32_t>(m.name.size()));
  w.Bytes(m.name.data(), m.name.size());
  w.Align4();
  w.U32(static_cast<uint32_t>(n));
  for (const LatinVector& p : m.prototypes) w.Bytes(p.data(), p.size());
  w.Bytes(m.codes.data(), m.codes.size());
  w.Align4();
  for (const auto& r : m.info) w.Bytes(r.data(), r.size());
  w.U32(static_cast<uint32_t>(c));
  for (const LatinVector& v : m.centres) w.Bytes(v.data(), v.size());
  for (int32_t e : m.clusterEnds) w.U32(static_cast<uint32_t>(e));
  w.U32(static_cast<uint32_t>(m.shortlist.size()));
  for (uint16_t s : m.shortlist) w.U16(s);
  return w.Take();
}

LatinModelData StarterLatinModel(const std::string& name, const std::string& codes) {
  LatinModelData m;
  m.name = name;
  for (size_t i = 0; i < codes.size(); ++i) {
    LatinVector p;
    // The cast wraps at 256: the code at index 26 gets 260 - 256 = 4.
    p.fill(static_cast<uint8_t>(10 * i));
    m.prototypes.push_back(p);
    m.codes.push_back(static_cast<uint8_t>(codes[i]));
    m.info.push_back({0, 0, static_cast<uint8_t>(i % 2), 0});
    m.shortlist.push_back(static_cast<uint16_t>(i));
  }
  m.centres.push_back(LatinVector{});
  // An end index is one past the cluster's last prototype.
  m.clusterEnds.push_back(static_cast<int32_t>(codes.size()));
  return m;
}
