// Business cards as users hand them in: designs of many kinds (Chinese,
// bilingual and English; left, right, centred, two-column, colour-band and
// vertical layouts; word labels, one-letter labels, pictograms or bare
// values) in the held-out faces, each captured as a tight scan, a loose
// scan on a grey lid, and a hand-held photo on a desk (roll 0 to 10 degrees,
// pitch up to 8, blur, noise and uneven light).
#pragma once

#include <string>
#include <vector>

#include "testsupport/CardRenderer.h"

namespace cardtest {

enum class CaptureKind { TightScan, LooseScan, Photo };
const char* CaptureName(CaptureKind kind);

struct CardDesign {
  CardScene scene;  // the card's items in card pixels, its faces and bands
  std::string layout;
  std::string language;  // "zh", "bi" or "en"
  int labels = 0;        // 0 words, 1 one-letter, 2 pictograms, 3 none
};

// `count` designs, every layout and language in turn; the same seed gives
// the same designs.
std::vector<CardDesign> CardDesigns(int count, unsigned seed = 72);

// One capture of a design. Photos take a roll and pitch of their own from
// the design's index unless `roll` (degrees) is given.
struct CaptureOptions {
  CaptureKind kind = CaptureKind::Photo;
  double roll = -1;  // below 0: the design's own
  double pitch = -1;
};
RenderedCard CaptureCard(const CardDesign& design, int index, const CaptureOptions& options);

// The faces the set is drawn in (the held-out lists).
const std::vector<std::string>& HeldOutLatinFaces();
const std::vector<std::string>& HeldOutChineseFaces();

}  // namespace cardtest
