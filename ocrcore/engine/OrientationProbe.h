// The orientation probe: which way a page must be turned to read upright,
// told by recognising a few of its text regions as the page stands, after a
// half turn and after a quarter turn each way.
#pragma once

#include <string>
#include <vector>

#include "engine/COCREngine.h"
#include "win/types.h"

namespace ocr {

// Answers of the probe.
inline constexpr int kReadsUpright = 0;
inline constexpr int kTurnClockwise = 1;
inline constexpr int kTurnHalf = 2;
inline constexpr int kTurnCounterClockwise = 3;
inline constexpr int kProbeFailed = -1;

// A recognition this sure (in percent) ends the probe.
inline constexpr int kSureEnough = 85;
inline constexpr size_t kMaxProbeRegions = 10;

struct ProbeRegion {
  RECT box;      // left, top, right, bottom
  int kind = 0;  // 0 horizontal text, 1 vertical text
};

// Share (0 to 100) of the assembled text's characters whose records are of
// certainty class 'A'; spaces, CR and the two-byte codes led by 0x84, 0xA2,
// 0xA6 or 0xA9 do not count. 0 when the engine holds no text.
int Sureness(const COCREditor& editor);

// The answer when no pass was sure enough, from the sureness of the page as
// it stands (s0), after a half turn (s2), a quarter turn clockwise (s1) and
// counter-clockwise (s3).
int ChooseOrientation(int s0, int s2, int s1, int s3);

// The probe regions of the engine's segmented layout root (tables are
// rebuilt for their cells). Empty with `*uprightAtOnce` set when the page
// has no text region and no table.
std::vector<ProbeRegion> PickProbeRegions(COCREngine& engine, bool* uprightAtOnce);

// Replaces the engine's layout root with one block per region.
void SetProbeLayout(COCREngine& engine, const std::vector<ProbeRegion>& regions);

// The regions of a W x H page after the page was turned (answer codes
// kTurnHalf, kTurnClockwise, kTurnCounterClockwise); kinds switch with a
// quarter turn.
std::vector<ProbeRegion> TurnRegions(const std::vector<ProbeRegion>& regions, int turn, int32_t width,
                                     int32_t height);

// The probe over `imagePath` on the engine: -1, 0, 1, 2 or 3. The passes'
// layout files go to a private temporary folder, removed before return;
// the engine is left without a page. `passes` (when given) receives the
// number of recognition passes run.
int ProbeOrientation(COCREngine& engine, const std::string& imagePath, int* passes = nullptr);

}  // namespace ocr
