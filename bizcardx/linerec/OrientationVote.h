// The orientation vote: glyph-sized pieces of single-row lines classified in
// several quarter turns, each confident reading voting for its best turn.
#pragma once

#include <cstdint>

#include "LinePieces.h"

// One classified piece: the best class and its distance in each turn
// (0xFFFF for a turn not classified).
struct TurnResult {
  uint16_t cls[4];
  uint16_t distance[4];
  uint16_t best;
  uint16_t width, height;
  uint16_t kind;  // 0 Chinese classifier, 16 Latin
};
static_assert(sizeof(TurnResult) == 24);

inline constexpr int kLatinPieceRoom = 1344;

// The classifiers the vote asks, in one table so tests can script them.
struct OrientationClassifiers {
  // First class and its distance of a 64 x 64 glyph.
  void (*hanzi)(const uint8_t* glyph, uint16_t* cls, uint16_t* distance);
  // First character code and its distance of a packed piece bitmap
  // ((width + 7) / 8 bytes a row); distance 0xFFFF when none.
  void (*latin)(LatinRunContext& run, const uint8_t* bits, int width, int height, uint16_t* code, uint16_t* distance);
};
OrientationClassifiers& Card_OrientationClassifiers();
OrientationClassifiers Card_DefaultOrientationClassifiers();

int Card_TypicalPieceHeight(const LinePiece* pieces, int n);
int32_t Card_TypicalPieceWidth(int* width, const LinePiece* pieces, int n, int rowHeight);
void Card_OrderPiecesByDensity(uint16_t* pieceOrder, const LinePiece* pieces, int n);
int Card_PickOrientationPiece(const uint16_t* pieceOrder, LinePiece* pieces, int n, int mode,
                              int typicalHeight, int typicalWidth, int votesCast);
int Card_ClassifyTurnsChinese(uint8_t* glyph, int vertical, TurnResult* result);
int Card_ClassifyTurnsLatin(LatinRunContext& run, TurnResult* result, uint8_t* pieceBitmap, int vertical);
// 0, or 0x80000002 when the piece passes the room of kLatinPieceRoom bytes.
int32_t Card_CopyPieceBitmap(uint8_t* room, const uint8_t* bitmap, int stride, int left, int right,
                             int top, int bottom);
void Card_TurnGlyphQuarter(uint8_t* glyph);
int Card_IsTurnTellingLetter(int cls, int kind);
int Card_IsTurnBlindHanzi(int cls);
