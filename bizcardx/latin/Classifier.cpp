/*
 * Finds the prototypes nearest to a packed glyph by comparing 64-byte feature vectors, and turns
 * them into codes, distances and attributes. Candidates come from the nearest clusters, or from
 * the shortlists for very narrow glyphs, and the adaptive classes join them before the best ten
 * are sorted out. The work happens in the run's own grids and tables, so one run cannot serve two
 * calls at the same time.
 */
#include "Classifier.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "CandidateTable.h"
#include "CellResults.h"
#include "Dictionaries.h"
#include "GlyphFeatures.h"
#include "PassState.h"

namespace {

constexpr int kNearestClusters = 20;
constexpr int kClusterTake = 300;
constexpr int kClusterEarlyStop = 150;
constexpr size_t kMinTable = 400;

// The run's scratch tables, sized from the loaded models.
void SizeTables(LatinRunContext& run) {
  size_t shortlists = 0, clusters = 0;
  for (int m = 0; m < latinModelCount; ++m) {
    shortlists += static_cast<size_t>(latinModels[m].shortlistCount);
    clusters += static_cast<size_t>(latinModels[m].clusterCount);
  }
  // The table must hold either all shortlists or 300 cluster members, each with every adaptive
  // class behind them. It grows but never shrinks.
  const size_t need = std::max({kMinTable, shortlists + kAdaptiveClasses,
                                static_cast<size_t>(kClusterTake) + kAdaptiveClasses});
  if (run.candidates.size() < need) run.candidates.resize(need);
  if (run.clusters.size() < std::max<size_t>(clusters, 1)) run.clusters.resize(std::max<size_t>(clusters, 1));
}

const uint8_t* Prototype(const LatinModel& m, int i) { return m.prototypes + 64 * i; }

}  // namespace

void Latin_GlyphFeatures(LatinFeatureGrids& grids, uint8_t* bits, int width, int height, uint8_t* featuresOut,
                         int* inkWidthOut, int* inkHeightOut) {
  uint8_t raw[kLatinRawFeatures] = {};
  // Trimming comes before the size is measured, and it changes the caller's bits.
  Latin_TrimEdgeColumns(bits, width, height);
  Latin_NormaliseGlyph(grids, bits, width, height, inkHeightOut, inkWidthOut);
  Latin_DensityFeatures(grids, raw);
  Latin_DirectionFeatures(grids, raw + 64);
  Latin_ProjectFeatures(featuresOut, raw);
}

int Latin_ClassifyGlyph(LatinRunContext& run, uint8_t* bits, int width, int height, LatinClassResult* resultOut,
                        int32_t* modelsOut, uint8_t* features) {
  resultOut->count = 0;
  SizeTables(run);
  int w = 0, h = 0;
  Latin_GlyphFeatures(run.grids, bits, width, height, features, &w, &h);
  std::vector<LatinTriple>& clusterTable = run.clusters;

  // Only classes whose count equals the target take part. Model -1 marks them, and their index is
  // the adaptive slot.
  int adaptive = 0;
  for (int j = 0; j < kAdaptiveClasses; ++j)
    if (run.adaptiveCounts[j] == adaptiveTarget)
      run.adaptive[adaptive++] = {Latin_FeatureDistance(features, run.adaptivePrototypes[j]), j, -1};

  LatinTriple* table = run.candidates.data();
  int n = 0;
  // Ink more than four times as tall as wide, such as 41 rows by 10 columns, is compared with the
  // shortlists and skips the clusters.
  if (h > 4 * w) {
    for (int m = 0; m < latinModelCount; ++m)
      for (int i = 0; i < latinModels[m].shortlistCount; ++i)
        table[n++] = {0, Latin_ShortlistEntry(latinModels[m], i), m};
  } else {
    int clusters = 0;
    for (int m = 0; m < latinModelCount; ++m)
      for (int c = 0; c < latinModels[m].clusterCount; ++c)
        clusterTable[clusters++] = {Latin_FeatureDistance(features, latinModels[m].clusterCentres + 64 * c), c, m};
    const int nearest = std::min(clusters, kNearestClusters);
    if (clusters > nearest) Latin_SelectTriples(clusterTable.data(), nearest, clusters);
    Latin_SortTriples(clusterTable.data(), 0, nearest - 1);
    for (int k = 0; k < nearest && n < kClusterTake; ++k) {
      const LatinTriple& c = clusterTable[k];
      // The clusters are sorted, so the first one too far away ends the search. With 150
      // candidates in hand and the nearest centre at 100, a centre at 201 stops it.
      if (n >= kClusterEarlyStop && c.key > 2 * clusterTable[0].key) break;
      const LatinModel& m = latinModels[c.model];
      // Cluster ends are running totals over the prototypes, so a cluster starts where the one
      // before it ended.
      const int from = c.index == 0 ? 0 : Latin_ClusterEnd(m, c.index - 1);
      const int to = Latin_ClusterEnd(m, c.index);
      for (int i = from; i < to && n < kClusterTake; ++i) table[n++] = {0, i, c.model};
    }
  }
  // Fills the keys entered as 0 above. The adaptive entries are appended afterwards because they
  // have their distance already and their model of -1 must not index latinModels.
  for (int k = 0; k < n; ++k)
    table[k].key = Latin_FeatureDistance(features, Prototype(latinModels[table[k].model], table[k].index));
  for (int k = 0; k < adaptive; ++k) table[n++] = run.adaptive[k];

  const int kept = std::min(n, 10);
  // The ten best are brought to the front first, so only those need sorting.
  if (n > 10) Latin_SelectTriples(table, 10, n);
  Latin_SortTriples(table, 0, kept - 1);
  resultOut->count = static_cast<int16_t>(kept);
  for (int k = 0; k < kept; ++k) {
    resultOut->classes[k] = static_cast<int16_t>(table[k].index);
    // Distances are reported as a quarter of the key, so 1003 becomes 250, and capped to fit 16
    // bits.
    resultOut->distances[k] = static_cast<uint16_t>(std::min(table[k].key / 4, 65535));
    modelsOut[k] = table[k].model;
  }
  return kept;
}

int Latin_DecodeClassString(LatinRunContext& run, uint8_t* bits, int width, int height, uint16_t* codesOut,
                            uint16_t* distancesOut, uint16_t* attributesOut, uint8_t* features) {
  LatinClassResult result;
  int32_t models[10];
  const int count = Latin_ClassifyGlyph(run, bits, width, height, &result, models, features);
  for (int i = 0; i < count; ++i) {
    const int cls = result.classes[i];
    if (models[i] < 0) {
      codesOut[i] = adaptiveCodes[cls];
      attributesOut[i] = static_cast<uint16_t>(adaptiveInfo[cls][0] | kAttrAdaptive);
    } else {
      const LatinModel& m = latinModels[models[i]];
      codesOut[i] = m.protoCodes[cls];
      attributesOut[i] = m.protoInfo[4 * cls + 2];
      // Looks back one place, since an adaptive candidate learns only now that a model's candidate
      // with another code follows it.
      if (i > 0 && (attributesOut[i - 1] & kAttrAdaptive) != 0 && codesOut[i - 1] != codesOut[i])
        attributesOut[i - 1] |= kAttrAdaptiveBeforeOther;
    }
    distancesOut[i] = result.distances[i];
  }
  return count;
}
