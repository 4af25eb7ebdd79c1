// The outline of a re-cut piece as a polygon: the lower contour and the
// reversed upper contour joined into one ring of nodes, dominant points
// picked from the chain directions, and the ring simplified to the vertices
// that keep it within a deviation limit.
#pragma once

#include <cstdint>
#include <vector>

#include "CellContours.h"
#include "Records.h"

inline constexpr uint8_t kPolyVertex = 4;

// List kinds of a node: where its contour point lives.
inline constexpr uint8_t kPolyLower = 1;
inline constexpr uint8_t kPolyUpper = 2;
inline constexpr uint8_t kPolyLowerOpposite = 3;
inline constexpr uint8_t kPolyUpperOpposite = 4;

struct LatinPolyNode {
  int16_t x;
  int16_t y;
  int16_t stepX;  // to the next kept node
  int16_t stepY;
  int32_t index;  // of its contour point in its list; -1 for a reference point
  uint8_t flags;
  uint8_t run;  // never filled: always 0
  uint8_t direction;
  uint8_t kind;
  LatinPolyNode* next;
  LatinPolyNode* prev;
};

// The ring of all outline points in one block (block[0] is its head; the
// nodes link to one another, so the block must not be resized); empty when
// a contour list is empty.
std::vector<LatinPolyNode> Latin_BuildContourRing(LatinCell* piece);
// Builds and simplifies the ring: returns the block holding its nodes, *ring
// its first vertex (null, and the block empty, when there is no ring).
std::vector<LatinPolyNode> Latin_ContourPolygon(LatinCell* piece, LatinPolyNode** ring);
void Latin_MarkDominantPoints(LatinPolyNode* ring, int size, int limit);
// Returns the limit it ended with (halved while fewer than 3 vertices
// result; 0 when even that did not give 3). Relinks the ring through its
// vertices and returns its first vertex in *first.
int Latin_SimplifyRing(LatinPolyNode* ring, int size, int limit, LatinPolyNode** first);
// Splits the chain from..to at its farthest nodes while it deviates too far
// from its chord.
void Latin_SplitChainAtDeviation(LatinPolyNode* from, LatinPolyNode* to, int limit, int size);

// +1 when the node's column lies between its neighbours' going right, -1
// going left, 0 at a turn.
int Latin_VertexColumnTrend(const LatinPolyNode* node);
// Signed turn at node in whole degrees, -179..180; negative turns inward
// (a concave corner of the outline).
int Latin_VertexTurnAngle(const LatinPolyNode* node, const LatinPolyNode* previous, const LatinPolyNode* next);
// The node's contour point; null for a reference point.
LatinContourPoint* Latin_VertexPoint(const LatinPolyNode* node, LatinCell* piece);
// ORs bits into the flag byte of the node's contour point.
void Latin_MarkVertexPoint(const LatinPolyNode* node, uint8_t bits, LatinCell* piece);
