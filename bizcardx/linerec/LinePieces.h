// Cutting the card's lines into pieces (column runs of ink, trimmed to the
// rows they use), their stroke densities and the order the lines are read in.
#pragma once

#include <cstdint>

#include "RecognitionSeam.h"

inline constexpr int kPieceRoom = 1024;

inline constexpr int16_t kPieceOrdinary = 16;
inline constexpr int16_t kPieceTiny = 3;
inline constexpr int16_t kPieceColon = 4;

// One piece, in its line bitmap's coordinates (columns along the text).
struct LinePiece {
  int16_t top, left, right, bottom;
  int16_t height, width;
  int16_t sampledColumns;
  int16_t density;  // stroke starts per sampled column x 100
  int16_t kind;
  int16_t tested;  // orientation vote: 0 untried, 1 taken, -1 rejected
  int16_t piecesInLine;
  uint16_t lineIndex;  // 16 bits, so lines 256 apart stay apart
};

struct LinePieceSpan {
  int16_t density;
  int16_t pieceCount;
  int16_t firstPiece;
};

// Bitmap length (along the text) and thickness of a line.
void Card_LineExtent(const LineImage& line, int* length, int* thickness);

int32_t Card_CutLinesIntoPieces(LinePiece* pieces, int32_t* order, LinePieceSpan* spans,
                                const LineImage* lines, int lineCount);
int32_t Card_CutLineByColumns(LinePiece* pieces, int* count, int alreadyUsed, int lineIndex,
                              uint8_t* columnMask, const uint8_t* bitmap, int length, int thickness);
void Card_MeasureStrokeDensity(LinePieceSpan* span, int count, const uint8_t* bitmap,
                               LinePiece* pieces, int length);
void Card_SortLinesByDensity(int32_t* order, int frontCount, const LinePieceSpan* spans);
