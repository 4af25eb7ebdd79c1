// Script regions of a line: the line cut into phrases at wide gaps and
// changes of text height, each phrase judged Chinese or Latin by the sizes
// of its pieces against the line's typical glyph, split at a label's colon,
// and neighbours of one script joined again.
#pragma once

#include <cstdint>

#include "LineRecognition.h"

inline constexpr int kRegionHalfRoom = kRegionRoom / 2;
inline constexpr int kPhraseRoom = 10;

inline constexpr int16_t kRegionChinese = 0;
inline constexpr int16_t kRegionLatin = 16;
inline constexpr int16_t kRegionDenseLatin = 5;
inline constexpr int16_t kRegionMark = 255;
inline constexpr int16_t kRegionAbsorbed = 3;
inline constexpr int16_t kPieceChinese = 0;

int32_t Card_CutLineIntoPhrases(ScriptRegion* regions, int* count, const uint8_t* bitmap, int length,
                                const LinePieceSpan* span, LinePiece* pieces, int vertical,
                                int thickness);
void Card_SplitPhrasesBySize(ScriptRegion* out, int* count, const ScriptRegion* in,
                             const LinePiece* pieces);
int32_t Card_JudgeRegionScripts(ScriptRegion* out, const ScriptRegion* in, int* count,
                                LinePiece* pieces);
int32_t Card_JudgeRunScript(int* kind, int* typicalWidth, int* typicalHeight, LinePiece* pieces,
                            int first, int last);
int32_t Card_TypicalGlyphSize(int* typicalWidth, int* typicalHeight, const LinePiece* pieces, int n);
int Card_TryMergePieces(LinePiece* first, int count, int typicalWidth, int typicalHeight);
// rowCounts: room for the piece's rows.
int Card_IsColonPiece(const uint8_t* bitmap, LinePiece* piece, int stride, int* rowCounts);
// Joins region a into its right neighbour when their scripts and bands
// agree; the running band follows.
int Card_TryJoinRegions(ScriptRegion* a, int* bandTop, int* bandBottom);
void Card_JoinScriptRegions(ScriptRegion* regions, int* count);
