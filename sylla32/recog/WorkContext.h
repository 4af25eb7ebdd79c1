// The per-call state of one recognition call: everything from the first
// region to the returned result lives in one WorkContext, allocated cleared
// at the start and freed at the end. Along is the reading direction of a
// line, across the other one.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "glyph/GlyphRecords.h"
#include "glyphk/GlyphCandidates.h"
#include "records/linerecords.h"

struct TrieDictCreator;

namespace sylla32 {

// One character box of a line, in along and across terms.
struct PieceRecord {
  int16_t lineAcrossStart;   // horizontal: line top; vertical: line right edge
  int16_t lineAcrossExtent;  // line height or width
  uint8_t one;               // 1
  uint8_t lineCount;         // low byte of the line's character count
  uint8_t index;             // box index in its line
  uint8_t flags;             // the box's flags byte (bit 7: vertical)
  int16_t acrossStart;       // horizontal: top; vertical: right edge
  int16_t alongStart;        // horizontal: left; vertical: top
  int16_t acrossExtent;
  int16_t alongExtent;
  int16_t reserved[2];
  int16_t lineAlongStart;  // horizontal: line left; vertical: line top
  int16_t subCount;        // 0 for a box of the line
};
static_assert(sizeof(PieceRecord) == 24);
static_assert(offsetof(PieceRecord, acrossStart) == 8 && offsetof(PieceRecord, lineAlongStart) == 20);

// A connected component: its box, the split image's height less the border,
// the label range it covers and whether it still counts.
struct ComponentRecord {
  int32_t minY, minX, maxY, maxX;
  int32_t height, width;
  int32_t pieceHeight;
  int32_t labelLow, labelHigh;
  int32_t valid;
};
static_assert(sizeof(ComponentRecord) == 40);

// One part of a split piece: the piece's record with the box moved to the
// part and subCount holding the candidate count (at most 10), then the
// part's codes and distances.
struct PartRecord {
  PieceRecord box;
  uint16_t codes[10];
  uint16_t dists[10];
};
static_assert(sizeof(PartRecord) == 64);

// The twelve reference sizes of a line, in this order.
struct LineSizes {
  int32_t pieceCount;
  int32_t thickness;  // the line box's across extent
  int32_t acrossStart;
  int32_t acrossEnd;
  int32_t middle;
  int32_t refAlong;
  int32_t refAcross;
  int32_t halfAcross;
  int32_t twoThirdsAcross;
  int32_t halfAlong;
  int32_t twoThirdsAlong;
  int32_t gapThreshold;
};
static_assert(sizeof(LineSizes) == 48);

inline constexpr int kMaxCandidates = 16;  // list capacity; at most 10 in use
inline constexpr int kMaxLinePieces = 255;
inline constexpr int kMaxCommittedPieces = 512;
inline constexpr int kPieceArrayLength = 500;
inline constexpr int kPieceBitmapBytes = 80007;
inline constexpr int kMaxSplitSide = 499;
inline constexpr int kSplitColumns = ((kMaxSplitSide + 7) / 8) * 8 + 2;
inline constexpr int kMaxSplitParts = 495;
inline constexpr int kMaxSplitComponents = 32;
inline constexpr int kMaxSmallComponents = 5;

// One slot of the three-slot candidate ring (slot = piece counter mod 3).
struct RingSlot {
  int32_t gapClass;
  int32_t lineStart;
  int32_t codes[kMaxCandidates];  // decided: the context rules edit these
  int32_t dists[kMaxCandidates];
  int32_t aux[kMaxCandidates];
  int32_t committedCodes[kMaxCandidates];  // as committed, for the alternates
  int32_t committedDists[kMaxCandidates];
  PieceRecord record;
};

inline constexpr int kMaxRunAtoms = 128;

// One atom of a re-segmented run: its box relative to the run's smallest
// left and top, its character's space and the preset count (kNoPreset: none).
struct ResegAtom {
  int32_t left, right, top, bottom;
  int16_t spaces;
  uint16_t presetCount;
  int32_t source;  // index of its character among the run's
};
inline constexpr uint16_t kNoPreset = 0xFFFF;

struct WorkContext {
  // Result building.
  ResultLine* waitingLine;  // takes the pending characters when they come
  ResultChar* pendingFirst;
  ResultChar* pendingLast;
  std::string lineText;  // EUC-KR text of the line being read
  bool failed;           // a result node could not be allocated

  TrieDictCreator* dict;
  void* classifier;
  LineProgressProc progress;  // held per call

  uint8_t pieceBits[kPieceBitmapBytes];
  GlyphFeatureRecord feature;
  GlyphProfiles profiles;
  int32_t inkCount;

  // Candidates of the current piece, ended by -1.
  int32_t codes[kMaxCandidates];
  int32_t dists[kMaxCandidates];
  int32_t aux[kMaxCandidates];
  int32_t lastAux0;  // first auxiliary value the classifier last gave

  RingSlot ring[3];

  int32_t pieceCounter;    // pieces committed to the ring in this call
  int32_t committedCount;  // committed piece records of the current line
  int32_t pieceIndex;      // index of the current piece in its line

  PieceRecord lineRecords[kMaxLinePieces];
  PieceRecord committed[kMaxCommittedPieces];
  int32_t statAlong[kPieceArrayLength];
  int32_t across[kPieceArrayLength];
  int32_t acrossOffset[kPieceArrayLength];
  int32_t acrossEnd[kPieceArrayLength];
  int32_t gapBefore[kPieceArrayLength];
  LineSizes sizes;

  // The current piece.
  PieceRecord current;
  int32_t width;   // along extent as classified
  int32_t height;  // across extent as classified
  int32_t vertical;
  int32_t type;  // low 7 bits of its flags

  int32_t splitAcross;  // line thickness held for the splitter
  char modeLetter;      // 'H' or 'V'
  int32_t noDictionary;

  // Splitting of a touching piece: the 8-bit split image (one-pixel paper
  // border, ink 255) lives for one call; the arrays keep what it wrote.
  uint8_t* splitImage;
  int32_t splitStride;
  int32_t splitHeight;  // with the border
  int32_t forcedMiddle;  // 2: cut at the middle first
  int32_t bestUnsplit;   // the whole piece's best distance
  uint16_t colInk[kSplitColumns];
  uint16_t colTop[kSplitColumns];
  uint16_t colBottom[kSplitColumns];
  uint16_t savedColInk[kSplitColumns];
  int32_t runStart[kPieceArrayLength];
  int32_t runEnd[kPieceArrayLength];
  int32_t runWidth[kPieceArrayLength];
  int32_t runHeight[kPieceArrayLength];
  int32_t runTop[kPieceArrayLength];
  int32_t runBottom[kPieceArrayLength];
  int32_t runGapBefore[kPieceArrayLength];
  ComponentRecord components[kMaxSplitComponents];
  PartRecord parts[kPieceArrayLength];

  // Jamo-structure re-scoring: the record copy it reads and the small
  // components of its glyph.
  GlyphFeatureRecord* jamoRecord;
  ComponentRecord jamoComponents[kMaxSmallComponents];

  // Re-segmentation of a doubtful run: atoms numbered from 1 (stored from
  // index 0), costs per span length and end atom, best sums from best[0]
  // and the run's characters as they were; the cut
  // profiles (ink and ink runs per column of one atom).
  ResegAtom atoms[kMaxRunAtoms];
  uint16_t spanCost[5][kMaxRunAtoms];
  int32_t bestSum[kMaxRunAtoms + 1];
  ResultChar runChars[kMaxRunAtoms];
  uint16_t cutInk[kSplitColumns];
  uint16_t cutRuns[kSplitColumns];

  // Dictionary verification: the 다 its retry appends (its next pointer is
  // cleared after each use; nothing is freed through it).
  ResultChar scratchSyllable;

  // Page the walk reads, for the clipping of boxes.
  int32_t pageWidth;
  int32_t pageHeight;
};

}  // namespace sylla32
