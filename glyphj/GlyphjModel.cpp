/*
 * Reads the two model files into one process-wide Model and hands out a pointer to it. LoadOnce
 * holds the mutex while it reads both files and has ParseModel check and split them, and publishes
 * the result only if that worked. LoadedModel takes no lock, so the first load has to finish
 * before other threads search. Once set, the model is not replaced.
 */
#include "GlyphjModel.h"

#include <memory>
#include <mutex>

#include "win/regularfile.h"

namespace glyphj {
namespace {

std::unique_ptr<Model> g_model;
std::mutex g_loadMutex;

int16_t ReadI16(const uint8_t* p) { return static_cast<int16_t>(p[0] | (p[1] << 8)); }

}  // namespace

bool ParseModel(const std::vector<uint8_t>& db, const std::vector<uint8_t>& cls, Model* out) {
  // A longer file is read as far as the model goes; a shorter one is refused.
  if (db.size() < kModelBytes || cls.size() != kClusterTableBytes) return false;
  Model m;
  m.positions.resize(kClasses);
  for (int i = 0; i < kClasses; ++i) {
    m.positions[i] = ReadI16(&cls[2 * i]);
    // These values later index protoOffset and protoCount, so one outside 0..6775 rejects the
    // table.
    if (m.positions[i] < 0 || m.positions[i] >= kClasses) return false;
  }
  m.bounds.resize(kClusters + 2);
  for (int i = 0; i < kClusters + 2; ++i) m.bounds[i] = ReadI16(&cls[2 * (kClasses + i)]);
  if (m.bounds[0] != 0 || m.bounds[kClusters] != kVerticalFirst || m.bounds[kClusters + 1] != kClasses)
    return false;
  // With the ends fixed above, this order keeps each bound within 0..6776; two equal bounds make
  // an empty cluster.
  for (int i = 0; i + 1 < kClusters + 2; ++i)
    if (m.bounds[i + 1] < m.bounds[i]) return false;

  size_t at = 0;
  auto take = [&](size_t n) {
    std::vector<uint8_t> v(db.begin() + static_cast<std::ptrdiff_t>(at),
                           db.begin() + static_cast<std::ptrdiff_t>(at + n));
    at += n;
    return v;
  };
  m.symbolMeans = take(kSymbolMeansBytes);
  m.prototypes = take(kPrototypesBytes);
  m.centres = take(kCentresBytes);
  m.classMeans = take(kClassMeansBytes);
  at += kUnusedBytes;
  m.matrix.resize(kFeature * kRaw);
  for (size_t i = 0; i < m.matrix.size(); ++i) m.matrix[i] = ReadI16(&db[at + 2 * i]);

  m.protoOffset.resize(kClasses);
  m.protoCount.resize(kClasses);
  for (int c = 0; c < kClasses; ++c) {
    if (c < kSymbolFirst) {
      m.protoOffset[c] = 320u * c;
      m.protoCount[c] = 5;
    } else {
      // The classes before this one fill 6355 x 320 = 2033600 bytes, and class 6775 ends at
      // 2249152, the size of the block.
      m.protoOffset[c] = 2033600u + 512u * (c - kSymbolFirst);
      m.protoCount[c] = 8;
    }
  }
  *out = std::move(m);
  return true;
}

const Model* LoadedModel() { return g_model.get(); }

int LoadOnce(const char* folder) {
  std::lock_guard<std::mutex> lock(g_loadMutex);
  // An earlier success wins even if folder is null or differs. A failed load leaves g_model empty,
  // so a later call can try again.
  if (g_model) return 1;
  if (!folder) return 0;
  const std::string prefix(folder);
  std::vector<uint8_t> db, cls;
  if (!win::ReadRegularFile(prefix + "glyphj.db", &db) ||
      !win::ReadRegularFile(prefix + "glyphj.cls", &cls))
    return 0;
  auto model = std::make_unique<Model>();
  if (!ParseModel(db, cls, model.get())) return 0;
  g_model = std::move(model);
  return 1;
}

}  // namespace glyphj
